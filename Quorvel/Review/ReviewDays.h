#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("Services/Desktop/Desktop.h")

namespace Quorvel {

class Desktop;

// Opens the day review from a view: the days as "yyyy-MM-dd" texts, in
// order; unreadable texts are left out, and no day opens nothing.
class ReviewDays : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static void open(Quorvel::Desktop* desktop, const QStringList& days);
};

} // namespace Quorvel
