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
// with any non-empty verifier).
class StandinAuth {
public:
    struct Lifetimes {
        qint64 accessSeconds = 15 * 60;
        qint64 refreshSeconds = 30 * 24 * 60 * 60;
    };

    void setLifetimes(Lifetimes lifetimes) { m_lifetimes = lifetimes; }
    void addUser(const QString& email, const QString& password, const QString& fullName = {});
    // A browser sign-in code that the exchange turns into the user's tokens.
    void addExternalCode(const QString& code, const QString& email) { m_externalCodes.insert(code, email); }
    // A fresh live token pair of the user, as login answers it: for scripted
    // answers of sign-in routes the stand-in does not serve (passkeys).
    Answer issueTokens(const QString& email);

    // The answer when the request is one of the sign-in operations.
    std::optional<Answer> handle(const RecordedRequest& request);

    // The user's e-mail address when the access token is live.
    std::optional<QString> userForAccessToken(const QByteArray& token) const;
    std::optional<QString> fullName(const QString& email) const;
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
    };

    static QString newToken(const char* prefix);

    Lifetimes m_lifetimes;
    QHash<QString, User> m_users;
    QHash<QByteArray, Token> m_accessTokens;
    QHash<QByteArray, Token> m_refreshTokens;
    QStringList m_resetRequests;
    QHash<QString, QString> m_externalCodes;
};

} // namespace QuorvelStandin
