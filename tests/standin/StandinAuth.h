#pragma once

#include "standin/StandinServer.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace QuorvelStandin {

// The stand-in's accounts and tokens: register and login issue a token pair,
// refresh rotates it (the old refresh token stops working), logout revokes,
// and the browser sign-in's exchange takes a code the test handed out (once,
// with any non-empty verifier) or one that the start address handed out for
// a provider's account (once, only with the verifier of the start's PKCE
// challenge).
class StandinAuth {
public:
    struct Lifetimes {
        qint64 accessSeconds = 15 * 60;
        qint64 refreshSeconds = 30 * 24 * 60 * 60;
    };

    void setLifetimes(Lifetimes lifetimes) { m_lifetimes = lifetimes; }
    void addUser(const QString& email, const QString& password, const QString& fullName = {});
    // A browser sign-in code that the exchange turns into the user's tokens.
    void addExternalCode(const QString& code, const QString& email) { m_externalCodes.insert(code, {email, {}}); }
    // The account that signs in at the provider: GET
    // /api/auth/external/<provider>/start answers 302 to its redirectUri with
    // a fresh code bound to the codeChallenge (S256).
    void addExternalAccount(const QString& provider, const QString& email) { m_externalAccounts.insert(provider, email); }
    // A fresh live token pair of the user, as login answers it: for scripted
    // answers of sign-in routes the stand-in does not serve (passkeys).
    // The device name is the one the sign-in sent.
    Answer issueTokens(const QString& email, const QString& deviceName = {});

    // The answer when the request is one of the sign-in operations.
    std::optional<Answer> handle(const RecordedRequest& request);

    // The user's e-mail address when the access token is live.
    std::optional<QString> userForAccessToken(const QByteArray& token) const;
    // The device name that the sign-in behind a live access token sent (none when it sent none).
    std::optional<QString> deviceForAccessToken(const QByteArray& token) const;
    std::optional<QString> fullName(const QString& email) const;
    void setFullName(const QString& email, const QString& fullName);
    // Whether the user signs in with this password; setPassword replaces it.
    bool checkPassword(const QString& email, const QString& password) const;
    void setPassword(const QString& email, const QString& password);
    // Revokes every token of the user but the access token `kept` and the
    // refresh token issued with it (the other devices are signed out).
    void revokeOtherTokens(const QString& email, const QByteArray& kept);
    // The user and all its tokens are gone: its password signs in no more.
    void removeUser(const QString& email);
    bool isRefreshTokenLive(const QByteArray& token) const;
    QStringList passwordResetRequests() const { return m_resetRequests; }

    // The state kept between runs of the stand-in program (its --state
    // file): a JSON object that restore() reads back.
    QJsonObject snapshot() const;
    void restore(const QJsonObject& state);
private:
    struct User {
        QString password;
        QString fullName;
    };
    struct Token {
        QString email;
        QDateTime expiresAt;
        bool revoked = false;
        QString deviceName;
    };

    static QString newToken(const char* prefix);

    Lifetimes m_lifetimes;
    QHash<QString, User> m_users;
    QHash<QByteArray, Token> m_accessTokens;
    QHash<QByteArray, Token> m_refreshTokens;
    QHash<QByteArray, QByteArray> m_refreshOf; // access token → the refresh token issued with it
    QStringList m_resetRequests;
    struct ExternalCode {
        QString email;
        QString challenge; // empty: any non-empty verifier
    };
    QHash<QString, ExternalCode> m_externalCodes;
    QHash<QString, QString> m_externalAccounts;
};

} // namespace QuorvelStandin
