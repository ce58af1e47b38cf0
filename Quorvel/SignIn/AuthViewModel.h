#pragma once

#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace Quorvel {

class AppModel;

// The signed-out screen: which form the card shows (the mode), the e-mail
// address the sign-in, registration and forgotten-password forms share, the
// card's title and subtitle, the footer's links and the server row. The
// forms themselves sign in, register, send reset links and choose servers;
// they move the screen on through this model.
class AuthViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    // "resetSent", "signIn", "register", "forgotPassword" or "server".
    Q_PROPERTY(QString modeName READ modeName NOTIFY modeChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // The address the reset link went to (resetSent only).
    Q_PROPERTY(QString resetAddress READ resetAddress NOTIFY modeChanged)
    Q_PROPERTY(QString title READ title NOTIFY modeChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY modeChanged)
    // Sign-in offers "Create an account" unless the server said registration is closed.
    Q_PROPERTY(bool offersRegistration READ offersRegistration NOTIFY offersRegistrationChanged)
    Q_PROPERTY(bool showsServerRow READ showsServerRow NOTIFY modeChanged)
    // The footer's link row of the mode: "createAccount" ("New to Quorvel?"
    // with "Create an account"), "signIn" ("Already have an account?" with
    // "Sign in"), "backToSignIn", or "" for none.
    Q_PROPERTY(QString linkRow READ linkRow NOTIFY linkRowChanged)
    Q_PROPERTY(QString serverLabel READ serverLabel NOTIFY serverLabelChanged)
    // The hosted server's name in the server choice (AppModel::cloudName).
    Q_PROPERTY(QString cloudName READ cloudName NOTIFY serverLabelChanged)

public:
    // Written `register_` here; QML reads `modeName`.
    enum class Mode { resetSent, signIn, register_, forgotPassword, server };
    Q_ENUM(Mode)

    explicit AuthViewModel(QObject* parent = nullptr);

    AppModel* app() const { return m_app; }
    void setApp(AppModel* app);
    Mode mode() const { return m_mode; }
    QString modeName() const;
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString resetAddress() const { return m_resetAddress; }
    QString title() const;
    QString subtitle() const;
    bool offersRegistration() const { return m_offersRegistration; }
    bool showsServerRow() const { return m_mode == Mode::signIn || m_mode == Mode::register_; }
    QString linkRow() const;
    QString serverLabel() const { return m_serverLabel; }
    QString cloudName() const { return m_cloudName; }

    // `cloudName` for the hosted server, else the host (not encoded), else
    // the whole address.
    static QString serverLabel(const QUrl& server, const QUrl& cloud,
                               const QString& cloudName = QStringLiteral("Quorvel Cloud"));

    // The screen appeared: loads the server's information once.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void showSignIn() { setMode(Mode::signIn); }
    Q_INVOKABLE void showRegister() { setMode(Mode::register_); }
    Q_INVOKABLE void showForgotPassword() { setMode(Mode::forgotPassword); }
    Q_INVOKABLE void showServer() { setMode(Mode::server); }
    // The forgotten-password form sent a link to `address`.
    Q_INVOKABLE void showResetSent(const QString& address);

signals:
    void appChanged();
    void modeChanged();
    void emailChanged();
    void offersRegistrationChanged();
    void serverLabelChanged();
    void linkRowChanged();

private:
    void setMode(Mode mode);
    void refresh();

    QPointer<AppModel> m_app;
    InputConnections m_appConnections;
    Mode m_mode = Mode::signIn;
    QString m_email;
    QString m_resetAddress;
    bool m_offersRegistration = true;
    QString m_serverLabel;
    QString m_cloudName = QStringLiteral("Quorvel Cloud");
    bool m_loadStarted = false;
};

} // namespace Quorvel
