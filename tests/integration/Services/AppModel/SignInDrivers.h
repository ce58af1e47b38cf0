#pragma once

// Scripted stand-ins for the platform's browser and passkey sheets, and a
// transport that reaches the loopback stand-in for a hosted https address,
// so the hosted server's passkey flows run against it.

#include "Client/ClientTransport.h"
#include "Connection/ExternalSignIn.h"
#include "Connection/PasskeyAssertionOptions.h"
#include "Connection/PasskeyError.h"
#include "Connection/PasskeyRegistrationOptions.h"
#include "Services/SignIn/BrowserSignIn.h"
#include "Services/SignIn/PasskeyAuthorization.h"
#include "Support/Async.h"

#include "standin/StandinServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <optional>
#include <vector>

namespace AppModelTesting {

// The browser: records every address it is asked to open and answers as
// told, after `release()` while it holds.
class FakeBrowserSignIn final : public Quorvel::BrowserSignIn {
public:
    // The callback address, or none (the user closed the browser).
    std::optional<QUrl> answer;
    bool fails = false;
    bool holds = false;
    QList<QUrl> opened;
    QList<QString> states;
    QList<QUrl> callbacks;
    // The answer comes back with the sign-in's state in its query (in place
    // of any it had), as the server's redirect brings it; false hands
    // `answer` back as it is.
    bool addsState = true;

    QCoro::Task<std::optional<QUrl>> open(QUrl url, QString state) override
    {
        opened.append(url);
        states.append(state);
        QuorvelKit::Notifier wake;
        m_wake = &wake;
        while (holds) co_await wake.next();
        m_wake = nullptr;
        if (fails) throw QuorvelKit::ExternalSignInError::failed();
        if (!answer || !addsState) co_return answer;
        QUrl withState = *answer;
        QUrlQuery query(withState);
        query.removeAllQueryItems(QStringLiteral("state"));
        query.addQueryItem(QStringLiteral("state"), state);
        withState.setQuery(query);
        co_return withState;
    }

    void receiveCallback(QUrl url) override { callbacks.append(url); }

    bool isWaiting() const { return m_wake != nullptr; }
    void release()
    {
        holds = false;
        if (m_wake) m_wake->notify();
    }

private:
    QuorvelKit::Notifier* m_wake = nullptr;
};

// The authenticator: answers a fixed credential (or fails as told) and keeps
// what it was asked.
class FakePasskeyAuthorization final : public Quorvel::PasskeyAuthorization {
public:
    QString credential = QStringLiteral(R"({"id":"cred-1","type":"public-key"})");
    std::optional<QuorvelKit::PasskeyError> fails;
    std::vector<QuorvelKit::PasskeyAssertionOptions> assertions;
    std::vector<QuorvelKit::PasskeyRegistrationOptions> registrations;

    QCoro::Task<QString> assertPasskey(QuorvelKit::PasskeyAssertionOptions options, QuorvelKit::CancelToken) override
    {
        assertions.push_back(options);
        if (fails) throw *fails;
        co_return QString(credential);
    }
    QCoro::Task<QString> registerPasskey(QuorvelKit::PasskeyRegistrationOptions options, QuorvelKit::CancelToken) override
    {
        registrations.push_back(options);
        if (fails) throw *fails;
        co_return QString(credential);
    }
};

// Sends every request of an "https://<host>:<port>" address to
// "http://127.0.0.1:<port>": the stand-in speaks plain HTTP on loopback.
class LoopbackTransport final : public QuorvelAPI::ClientTransport {
public:
    explicit LoopbackTransport(std::shared_ptr<QuorvelAPI::ClientTransport> inner) : m_inner(std::move(inner)) {}

    QCoro::Task<QuorvelAPI::ResponseWithBody> send(QuorvelAPI::HTTPRequest request, std::optional<QByteArray> body,
                                                   QUrl baseURL, QString operationID,
                                                   QuorvelAPI::CallAbort abort) override
    {
        baseURL.setScheme(QStringLiteral("http"));
        baseURL.setHost(QStringLiteral("127.0.0.1"));
        return m_inner->send(std::move(request), std::move(body), std::move(baseURL), std::move(operationID),
                             std::move(abort));
    }

private:
    std::shared_ptr<QuorvelAPI::ClientTransport> m_inner;
};

// A challenge of 16 bytes in base64url.
inline const QString passkeyChallenge = QStringLiteral("AAECAwQFBgcICQoLDA0ODw");

inline QByteArray compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The server's answer carrying passkey options as text.
inline QuorvelStandin::Answer optionsAnswer(const QByteArray& optionsJson, std::optional<QString> challengeToken)
{
    QJsonObject o{{QStringLiteral("optionsJson"), QString::fromUtf8(optionsJson)}};
    if (challengeToken) o.insert(QStringLiteral("challengeToken"), *challengeToken);
    return QuorvelStandin::Answer::json(200, compact(o));
}

inline QByteArray assertionOptions(const QString& rpId)
{
    return compact({{QStringLiteral("challenge"), passkeyChallenge}, {QStringLiteral("rpId"), rpId}});
}

inline QByteArray registrationOptions(const QString& rpId)
{
    return compact({{QStringLiteral("challenge"), passkeyChallenge},
                    {QStringLiteral("rp"), QJsonObject{{QStringLiteral("id"), rpId}}},
                    {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("dXNlcg")},
                                                         {QStringLiteral("name"), QStringLiteral("ann@example.com")}}}});
}

inline QByteArray challengeBytes()
{
    QByteArray bytes;
    for (char b = 0; b < 16; ++b) bytes.append(b);
    return bytes;
}


} // namespace AppModelTesting
