#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("AppModel/AppModel.h")
Q_MOC_INCLUDE("Desktop/Desktop.h")

namespace Quorvel {

class AppModel;
class Desktop;

// The tray item's label: the running timer's clock (`AppModel.menuBarClock`),
// else "Quorvel". Linux trays show no text beside the icon, so the app puts
// it in the item's tooltip. Keeps nothing of its own.
class MenuBarLabel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    MenuBarLabel(AppModel* model, Desktop* desktop, QObject* parent = nullptr);
    ~MenuBarLabel() override;

    QString text() const;

signals:
    void textChanged();

private:
    QPointer<AppModel> m_model;
    QPointer<Desktop> m_desktop;
};

} // namespace Quorvel
