#pragma once

#include "SignIn/AuthFormModel.h"

namespace Quorvel {

// The sign-in form: the shared e-mail, a password, the banner (the form's
// failure, else the app model's sign-in notice) and the passkey button on
// the hosted server over https.
class SignInFormModel : public AuthFormModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    // "error", "notice" or "" (no banner), and its text.
    Q_PROPERTY(QString bannerKind READ bannerKind NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY bannerChanged)
    Q_PROPERTY(bool showsPasskey READ showsPasskey NOTIFY showsPasskeyChanged)

public:
    explicit SignInFormModel(QObject* parent = nullptr);

    QString password() const { return m_password; }
    void setPassword(const QString& password);
    QString bannerKind() const { return m_bannerKind; }
    QString bannerText() const { return m_bannerText; }
    bool showsPasskey() const { return m_showsPasskey; }

    // "Sign in": checks the trimmed e-mail and the password, then signs in.
    Q_INVOKABLE void submit();
    // "Sign in with a passkey".
    Q_INVOKABLE void usePasskey();

signals:
    void passwordChanged();
    void bannerChanged();
    void showsPasskeyChanged();

protected:
    void attached() override;

private:
    void refresh();

    QString m_password;
    QString m_bannerKind;
    QString m_bannerText;
    bool m_showsPasskey = false;
};

} // namespace Quorvel
