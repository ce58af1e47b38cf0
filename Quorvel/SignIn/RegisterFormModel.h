#pragma once

#include "SignIn/AuthFormModel.h"

#include <QVariant>

namespace Quorvel {

// The registration form: full name, the shared e-mail, a password of at
// least `minimumPasswordLength` user-perceived characters and, when the server names terms, the
// agreement. A new account is signed in and loaded; the form stays pending
// until then.
class RegisterFormModel : public AuthFormModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY fullNameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool acceptTerms READ acceptTerms WRITE setAcceptTerms NOTIFY acceptTermsChanged)
    // The agreement shows only while the server's information names terms.
    Q_PROPERTY(bool showsTerms READ showsTerms NOTIFY termsChanged)
    Q_PROPERTY(QString termsUrl READ termsUrl NOTIFY termsChanged)
    Q_PROPERTY(QVariant privacyUrl READ privacyUrl NOTIFY termsChanged)

public:
    static constexpr int minimumPasswordLength = 8;

    explicit RegisterFormModel(QObject* parent = nullptr);

    QString fullName() const { return m_fullName; }
    void setFullName(const QString& name);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    bool acceptTerms() const { return m_acceptTerms; }
    void setAcceptTerms(bool accept);
    bool showsTerms() const { return !m_termsUrl.isEmpty(); }
    QString termsUrl() const { return m_termsUrl; }
    QVariant privacyUrl() const { return m_privacyUrl; }

    // The names a server's field errors may go beside: "acceptTerms" only
    // while the agreement shows, so otherwise its message reaches the banner.
    QSet<QString> knownNames() const;

    // "Create account".
    Q_INVOKABLE void submit();

signals:
    void fullNameChanged();
    void passwordChanged();
    void acceptTermsChanged();
    void termsChanged();

protected:
    void attached() override;

private:
    void refreshTerms();

    QString m_fullName;
    QString m_password;
    bool m_acceptTerms = false;
    QString m_termsUrl;
    QVariant m_privacyUrl;
};

} // namespace Quorvel
