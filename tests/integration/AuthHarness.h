#pragma once

// Signing in against the stand-in: a session with an in-memory store and a
// clock the test moves (AuthHarness), with helpers for token bodies and
// failures; and the sign-in screen's models over a signed-out app model
// (AuthTesting::SignInHarness).

#include "BrowserOpener.h"
#include "ClientHarness.h"
#include "Connection/APIError.h"
#include "Connection/AuthSession.h"
#include "Connection/MemoryTokenStore.h"
#include "Connection/normalizeError.h"
#include "Services/SignIn/BrowserSignIn.h"
#include "SignIn/AuthViewModel.h"
#include "integration/Services/AppModel/AppModelHarness.h"
#include "integration/Services/AppModel/SignInDrivers.h"
#include "support/Failures.h"
#include "support/QtPrinters.h"
#include "support/TimeEntries.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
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

// The sign-in screen's models over a signed-out app model on the stateful
// stand-in: the screen's model, a browser whose opener the test controls (or
// that follows the start address to the server's redirect), and the hosted
// server over https for the passkey flows.
namespace AuthTesting {

using namespace AppModelTesting;
using Quorvel::AuthViewModel;
using Quorvel::BrowserSignIn;

// The user's browser: records what it opens; with `follow`, it loads the
// address and hands the server's redirect target to the sign-in, as the
// desktop's scheme handler does.
class TestBrowser final : public QuorvelPlatform::BrowserOpener {
public:
    bool answer = true;
    bool follow = false;
    QList<QUrl> opened;
    QNetworkAccessManager* manager = nullptr;
    std::function<void(QUrl)> callback;

    bool open(const QUrl& url) override
    {
        opened.append(url);
        if (answer && follow && manager) {
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            QNetworkReply* reply = manager->get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, callback = callback] {
                const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
                reply->deleteLater();
                if (callback && location.isValid()) callback(location);
            });
        }
        return answer;
    }
};

class SignInHarness : public AppModelHarness {
protected:
    // The real browser sign-in over the test's browser and window.
    AppModel::Seams authSeams()
    {
        AppModel::Seams s = seams();
        browserOpener->manager = &manager;
        browser = std::make_shared<BrowserSignIn>(
            browserOpener, BrowserSignIn::Window{[this] { return &window; }, [](QObject*) {}});
        browserOpener->callback = [b = std::weak_ptr<BrowserSignIn>(browser)](QUrl url) {
            if (auto held = b.lock()) held->receiveCallback(url);
        };
        s.browserSignIn = browser;
        s.passkeyAuthorization = passkeys;
        return s;
    }

    // Signed out on the stand-in's own address (an own server), with the
    // screen's model on it.
    void startSignedOut()
    {
        model = makeModel(authSeams());
        QuorvelTest::waitFor(model->start());
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);
        view = std::make_unique<AuthViewModel>();
        view->setApp(model.get());
    }

    // The hosted server at "https://localhost:<port>/", reached over loopback.
    void startHosted()
    {
        QUrl hosted = serverURL();
        hosted.setScheme(QStringLiteral("https"));
        hosted.setHost(QStringLiteral("localhost"));
        AppModel::Seams s = authSeams();
        s.liveSync.delays = {std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1)};
        QuorvelTest::AppModelParts parts = modelParts();
        parts.urlSession = {&manager, std::make_shared<LoopbackTransport>(urlSession.transport)};
        parts.fixedServer = hosted;
        parts.cloud = hosted;
        parts.seams = std::move(s);
        model = QuorvelTest::makeAppModel(std::move(parts));
        QuorvelTest::waitFor(model->start());
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);
        view = std::make_unique<AuthViewModel>();
        view->setApp(model.get());
    }

    void loadServerInfo()
    {
        QuorvelTest::waitFor(model->loadServerInfo());
        ASSERT_TRUE(model->serverInfo());
    }

    void TearDown() override
    {
        view.reset();
        AppModelHarness::TearDown();
    }

    int requests(const QByteArray& method, const QByteArray& path) const { return server.requestCount(method, path); }

    QObject window;
    std::shared_ptr<TestBrowser> browserOpener = std::make_shared<TestBrowser>();
    std::shared_ptr<BrowserSignIn> browser;
    std::shared_ptr<FakePasskeyAuthorization> passkeys = std::make_shared<FakePasskeyAuthorization>();
    std::unique_ptr<AuthViewModel> view;
};

} // namespace AuthTesting
