#pragma once

#include "ClientHarness.h"
#include "Connection/APIError.h"
#include "Connection/AuthSession.h"
#include "Connection/MemoryTokenStore.h"
#include "Connection/normalizeError.h"
#include "support/Failures.h"
#include "support/QtPrinters.h"
#include "support/TimeEntries.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>

namespace QuorvelTest {

using QuorvelAPI::Instant;

// 2030-01-01T00:00:00Z, the test clock's start.
inline constexpr Instant testStart = Instant::fromMillis(1'893'456'000'000);

inline QByteArray isoText(Instant at)
{
    return QDateTime::fromMSecsSinceEpoch(at.flooredMillis(), Qt::UTC).toString(Qt::ISODateWithMs).toUtf8();
}


// An AuthTokensResponse body.
inline QByteArray tokensBody(const QByteArray& access, const QByteArray& refresh, Instant accessExpiresAt,
                             std::optional<bool> newAccount = std::nullopt)
{
    QByteArray body = R"({"accessToken":")" + access + R"(","accessTokenExpiresAt":")" + isoText(accessExpiresAt)
        + R"(","refreshToken":")" + refresh + R"(","refreshTokenExpiresAt":"2031-01-01T00:00:00Z")";
    if (newAccount) body += *newAccount ? R"(,"newAccount":true)" : R"(,"newAccount":false)";
    return body + '}';
}

inline QJsonObject bodyObject(const QuorvelStandin::RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// The error a task fails with, after normalizeError; null when it succeeds.
// Tasks that move large bodies pass a longer `timeout` than waitFor's default.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T>&& task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    try {
        QuorvelTest::waitFor(std::move(task), timeout);
    } catch (...) {
        return QuorvelKit::normalizeError(std::current_exception());
    }
    return nullptr;
}

// The APIError a failure holds; a test failure when it is something else.
inline std::optional<QuorvelKit::APIError> apiErrorOf(std::exception_ptr failure)
{
    if (!failure) {
        ADD_FAILURE() << "did not fail";
        return std::nullopt;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const QuorvelKit::APIError& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "failed with another error: " << e.what();
    }
    return std::nullopt;
}


// A loopback port on which nothing listens.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A session on the stand-in with an in-memory store and a clock the test moves.
class AuthHarness : public ClientHarness {
protected:
    void SetUp() override
    {
        ClientHarness::SetUp();
        session = makeSession(server.url());
    }
    void TearDown() override
    {
        session.reset();
        ClientHarness::TearDown();
    }

    std::unique_ptr<QuorvelKit::AuthSession> makeSession(const QUrl& base)
    {
        auto made = std::make_unique<QuorvelKit::AuthSession>(base, store, QStringLiteral("Linux app on box"), transport);
        made->setClock([this] { return now; });
        return made;
    }

    QString key() const { return session->storeKey(); }

    int countOf(const QByteArray& method, const QByteArray& path) const
    {
        int n = 0;
        for (const auto& r : server.requests())
            if (r.method == method && r.path == path) ++n;
        return n;
    }
    QList<QuorvelStandin::RecordedRequest> requestsTo(const QByteArray& path) const
    {
        QList<QuorvelStandin::RecordedRequest> found;
        for (const auto& r : server.requests())
            if (r.path == path) found.append(r);
        return found;
    }

    // Signs in through a scripted login whose access token expires at `expiresAt`.
    void signInWith(const QByteArray& access, const QByteArray& refresh, Instant expiresAt)
    {
        server.script("POST", "/api/auth/login", QuorvelStandin::Answer::json(200, tokensBody(access, refresh, expiresAt)));
        QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw")));
    }

    Instant now = testStart;
    std::shared_ptr<QuorvelKit::MemoryTokenStore> store = std::make_shared<QuorvelKit::MemoryTokenStore>();
    std::unique_ptr<QuorvelKit::AuthSession> session;
};

// Starts every task before awaiting any, so they run side by side.
template <typename T>
QCoro::Task<std::vector<std::exception_ptr>> allOutcomes(std::vector<QCoro::Task<T>> tasks)
{
    std::vector<std::exception_ptr> outcomes;
    for (auto& task : tasks) {
        try {
            co_await std::move(task);
            outcomes.push_back(nullptr);
        } catch (...) {
            outcomes.push_back(QuorvelKit::normalizeError(std::current_exception()));
        }
    }
    co_return outcomes;
}

} // namespace QuorvelTest
