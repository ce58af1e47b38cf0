#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Quorvel {

// The key cap's measures: a cap is at least `minimumSide` square, and a key of
// two or more characters (as the user sees them) gets 3 points on each side.
class KeycapMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int minimumSide = 18;

    using QObject::QObject;

    Q_INVOKABLE static int sidePadding(const QString& key);
};

} // namespace Quorvel
