#pragma once

#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace Quorvel {

class AppModel;

// What the Account tab reads of the user's record to choose its content:
// whether someone is signed in (the sections exist only then) and whether
// the account has a password (absent counts as having one), which picks
// the password section. It holds no editing state.
class AccountSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY meChanged)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY meChanged)

public:
    using QObject::QObject;

    AppModel* app() const { return m_app; }
    void setApp(AppModel* app);
    bool signedIn() const;
    bool hasPassword() const;

signals:
    void appChanged();
    void meChanged();

private:
    QPointer<AppModel> m_app;
    InputConnections m_appConnections;
};

} // namespace Quorvel
