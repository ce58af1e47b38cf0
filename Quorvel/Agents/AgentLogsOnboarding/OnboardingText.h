#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Quorvel {

// Text helpers of the onboarding's small views.
class OnboardingText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Upper case the same in every locale (QString::toUpper).
    Q_INVOKABLE QString upperCased(const QString& text) const { return text.toUpper(); }
};

} // namespace Quorvel
