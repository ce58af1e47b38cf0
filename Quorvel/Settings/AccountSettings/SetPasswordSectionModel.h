#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace Quorvel {

class ActionRunner;
class AppModel;

// The Account tab's password section for an account without a password:
// the server e-mails the user a link that sets one (the forgot-password
// request, sent without the user's token).
class SetPasswordSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit SetPasswordSectionModel(QObject* parent = nullptr);
    ~SetPasswordSectionModel() override;

    AppModel* app() const { return m_app; }
    void setApp(AppModel* app);
    // A link request runs (the model's action runner is busy).
    bool sending() const;
    const QString& error() const { return m_error; }

    Q_INVOKABLE void sendLink();

signals:
    void appChanged();
    void sendingChanged();
    void errorChanged();
    // A link request ended (tests).
    void sendEnded();

private:
    void setError(const QString& error);

    QPointer<AppModel> m_app;
    ActionRunner* m_actions;
    QString m_error;
};

} // namespace Quorvel
