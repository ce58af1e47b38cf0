// Choosing the server, what it says about itself, its health, and links into
// the web app.

#include "integration/Services/AppModel/AppModelHarness.h"

#include "Records/ServerResponse.h"
#include "Services/ServerAddress/ServerAddress.h"

#include <QTcpServer>

namespace {

using namespace AppModelTesting;

// Tests that need a signed-out model call startSignedOut first and may then switch servers or ask
// for health through check, which waits for the coroutine and hands back its answer. Tests of an
// address alone build a model from its parts and read it without starting it.
class AppModelServerTest : public AppModelHarness {
protected:
    void startSignedOut()
    {
        model = makeModel();
        QuorvelTest::waitFor(model->start());
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);
    }

    bool check(const QUrl& address) { return QuorvelTest::waitFor(model->checkServer(address)); }

    // Yields an address where a connection is refused at once. Listening without naming a port
    // lets the system pick a free one, and closing the listener leaves nobody there.
    static QUrl refusingAddress()
    {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
        // The port has to be read before close, because a QTcpServer that is not listening reports
        // 0.
        const quint16 port = probe.serverPort();
        probe.close();
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }
};

TEST_F(AppModelServerTest, TheServerChangesOnlyWhileSignedOutAndToAnotherAddress)
{
    const QUrl own(QStringLiteral("https://time.example.org:8443"));

    // Starting, and signed in: nothing changes.
    model = makeModel();
    // The model is built but not started, so it has not reached signedOut and the call must have
    // no effect.
    model->useServer(own);
    EXPECT_EQ(model->server(), serverURL());
    storeSignIn();
    startOnline();
    model->useServer(own);
    EXPECT_EQ(model->server(), serverURL());
    // A refused switch must not be remembered either, or a later model could start on the other
    // server.
    EXPECT_FALSE(defaults->contains(QStringLiteral("ownServer")));
    model.reset();
    // Tokens are stored under the server's absolute address. Left in place, the ones from
    // storeSignIn would sign the next model in, and startSignedOut would not end in signedOut.
    tokens->remove(QuorvelKit::absoluteText(serverURL()));

    startSignedOut();
    // Holding the old client keeps it alive, so a new one cannot be allocated at the same address
    // and pass for it in the pointer comparisons below.
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = model->client();
    QSignalSpy clients(model.get(), &AppModel::clientChanged);
    // Choosing the address already in use is a no-op: same client object, no signal, nothing
    // written to the settings.
    model->useServer(serverURL());
    EXPECT_EQ(model->client(), client);
    EXPECT_EQ(clients.count(), 0);
    EXPECT_FALSE(defaults->contains(QStringLiteral("ownServer")));

    model->useServer(own);
    EXPECT_EQ(model->server(), own);
    EXPECT_NE(model->client(), client);
    EXPECT_EQ(model->client()->session()->server(), own);
    EXPECT_EQ(defaults->value(QStringLiteral("ownServer")), QVariant(QStringLiteral("https://time.example.org:8443")));

    // Going back to the hosted server removes the setting instead of storing the hosted address,
    // so a missing "ownServer" means the hosted one.
    model->useServer(cloud);
    EXPECT_EQ(model->server(), cloud);
    EXPECT_FALSE(defaults->contains(QStringLiteral("ownServer")));
}

TEST_F(AppModelServerTest, AStoredOwnServerIsUsedOnlyOverHTTPSOrOnTheLocalNetwork)
{
    const struct {
        const char* stored;
        bool used;
    } cases[] = {
        {"http://time.example.org:8080", false},
        {"http://8.8.8.8", false},
        {"http://[2001:db8::1]:8080", false},
        {"http://10.0.0.5:8080", true},
        {"http://nas.local", true},
        {"http://[fd00::1]", true},
        {"https://time.example.org", true},
    };
    for (const auto& [stored, used] : cases) {
        SCOPED_TRACE(stored);
        // The setting is written before the model is built, and the model is not started here: the
        // choice already shows after construction.
        defaults->setValue(QStringLiteral("ownServer"), QString::fromUtf8(stored));
        QuorvelTest::AppModelParts parts = modelParts();
        // A fixed server would settle the address by itself; clearing it lets the stored one
        // count.
        parts.fixedServer = std::nullopt;
        model = QuorvelTest::makeAppModel(std::move(parts));
        const QUrl address(QString::fromUtf8(stored));
        EXPECT_EQ(model->server(), used ? address : cloud);
        EXPECT_EQ(model->client()->session()->server(), used ? address : cloud);
        // An address that is turned down is still reported through refusedServer, while the model
        // itself falls back to the hosted server.
        EXPECT_EQ(model->refusedServer(), used ? std::nullopt : std::optional<QUrl>(address));
        model.reset();
    }
}

TEST(ServerAddress, AnAddressFromTheSettingsOrTheEnvironmentTakesPlainHTTPOnlyToALocalHost)
{
    using Quorvel::ServerAddress::serverURL;
    EXPECT_EQ(serverURL(QStringLiteral("http://api.example.com")), std::nullopt);
    EXPECT_EQ(serverURL(QStringLiteral("http://API.Example.com/path")), std::nullopt);
    EXPECT_EQ(serverURL(QStringLiteral("http://172.32.0.1")), std::nullopt);
    // The scheme is checked as well as the host: a local host does not make ftp acceptable.
    EXPECT_EQ(serverURL(QStringLiteral("ftp://localhost")), std::nullopt);
    EXPECT_EQ(serverURL(QStringLiteral("http://127.0.0.1:8783")), QUrl(QStringLiteral("http://127.0.0.1:8783")));
    EXPECT_EQ(serverURL(QStringLiteral("http://LOCALHOST:1")), QUrl(QStringLiteral("http://LOCALHOST:1")));
    EXPECT_EQ(serverURL(QStringLiteral("https://api.example.com/v1")), QUrl(QStringLiteral("https://api.example.com/v1")));
}

TEST_F(AppModelServerTest, AServerDescriptionThatComesAfterASwitchIsDropped)
{
    QuorvelStandin::StandinServer other;
    ASSERT_TRUE(other.listen());
    other.auth();
    // Both fields are the opposite of the late answer's below, so either one tells whose
    // description the model holds.
    other.account().setServer(QJsonObject{{QStringLiteral("hosted"), true}, {QStringLiteral("registrationOpen"), false}});

    startSignedOut();
    Answer late = Answer::json(200, R"({"hosted":false,"registrationOpen":true})");
    // The delay keeps the first server's answer on its way while the model switches to the other
    // one.
    late.delayMs = 300;
    server.script("GET", "/api/server", late);
    const auto done = std::make_shared<bool>(false);
    // The model and the flag are passed as parameters because a coroutine copies those into its
    // frame. Captures would belong to the lambda object, which is gone after this statement while
    // the load still runs.
    [](AppModel* m, std::shared_ptr<bool> done) -> QCoro::Task<void> {
        co_await m->loadServerInfo();
        *done = true;
    }(model.get(), done);
    // The request must have reached the first server before the switch; otherwise there would be
    // no late answer to drop.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("GET", "/api/server") == 1; }));

    model->useServer(other.url(QStringLiteral("/")));
    // The switch clears the old description at once, and the new server's arrives without the test
    // asking for it.
    EXPECT_FALSE(model->serverInfo());
    ASSERT_TRUE(runUntil([&] { return model->serverInfo().has_value(); }));
    EXPECT_TRUE(model->serverInfo()->hosted);
    // The old load still finishes when its answer is dropped. Only after that, and a short settle
    // for stray writes, do the checks below prove anything.
    ASSERT_TRUE(runUntil([&] { return *done; }));
    settle(50);
    ASSERT_TRUE(model->serverInfo());
    EXPECT_TRUE(model->serverInfo()->hosted);
    EXPECT_FALSE(model->serverInfo()->registrationOpen);
}

TEST_F(AppModelServerTest, AServerIsHealthyOnlyWhenItSaysSoExactly)
{
    startSignedOut();
    EXPECT_TRUE(check(serverURL()));
    const auto asked = server.requests().back();
    EXPECT_EQ(asked.target, "/health");
    EXPECT_FALSE(asked.header("Authorization").has_value());

    // Each answer differs in one way from the accepted one, status 200 with exactly "Healthy" as
    // the body.
    const struct {
        const char* name;
        Answer answer;
    } unhealthy[] = {
        {"other letter case", Answer::text(200, "healthy", "text/plain")},
        {"a line break after", Answer::text(200, "Healthy\n", "text/plain")},
        {"no content", Answer::empty(204)},
        {"a redirect to a healthy route", Answer::empty(302).header("Location", "/elsewhere/health")},
        {"another status", Answer::text(503, "Healthy", "text/plain")},
    };
    // The redirect's target would pass as healthy, so a check that followed redirects would
    // succeed. The count of 0 after the loop shows that it is not asked.
    server.script("GET", "/elsewhere/health", Answer::text(200, "Healthy", "text/plain"));
    for (const auto& c : unhealthy) {
        SCOPED_TRACE(c.name);
        server.script("GET", "/health", c.answer);
        EXPECT_FALSE(check(serverURL()));
    }
    EXPECT_EQ(server.requestCount("GET", "/elsewhere/health"), 0);

    EXPECT_FALSE(check(refusingAddress()));

    // "health" is one more segment of the address's path.
    server.script("GET", "/base/health", Answer::text(200, "Healthy", "text/plain"));
    EXPECT_TRUE(check(server.url(QStringLiteral("/base"))));
    // Scripted again because a scripted answer serves one request. Both forms of the address must
    // lead to /base/health, the second without a doubled slash.
    server.script("GET", "/base/health", Answer::text(200, "Healthy", "text/plain"));
    EXPECT_TRUE(check(server.url(QStringLiteral("/base/"))));
}

TEST_F(AppModelServerTest, AnAnswerAfterTheTimeOutIsNoHealth)
{
    // The time-out of 1 s is shorter than the 3 s delay of the answer below. The transport is
    // replaced before startSignedOut, since the model takes it when it is built.
    urlSession.transport = std::make_shared<QuorvelAPI::URLLoadingTransport>(&manager, 1s);
    startSignedOut();
    Answer slow = Answer::text(200, "Healthy", "text/plain");
    slow.delayMs = 3000;
    server.script("GET", "/health", slow);
    EXPECT_FALSE(check(serverURL()));
    EXPECT_TRUE(check(serverURL())); // the stateful answer, at once
}

TEST_F(AppModelServerTest, WebLinksGoToTheWebAppOfTheHostedServerAndToAnOwnServerItself)
{
    // The temporary model lives until the end of the return statement, which is long enough
    // because the link leaves as a string. It is not started: links depend on the addresses alone.
    const auto linkOn = [&](const QUrl& server, const QUrl& webApp, const QString& path) {
        QuorvelTest::AppModelParts parts = modelParts();
        parts.fixedServer = server;
        parts.cloudWebApp = webApp;
        return QuorvelTest::makeAppModel(std::move(parts))->webURL(path).toString();
    };
    EXPECT_EQ(linkOn(cloud, cloudWebApp, QStringLiteral("reports")), QStringLiteral("https://app.cloud.example/reports"));
    // The web app's own path stays in front of the link's path.
    EXPECT_EQ(linkOn(cloud, QUrl(QStringLiteral("https://app.cloud.example/base/")), QStringLiteral("settings/account")),
              QStringLiteral("https://app.cloud.example/base/settings/account"));
    // On an own server the web app's address plays no part, and the port is kept.
    EXPECT_EQ(linkOn(QUrl(QStringLiteral("https://time.example.org:8443")), cloudWebApp, QStringLiteral("reports")),
              QStringLiteral("https://time.example.org:8443/reports"));
    EXPECT_EQ(linkOn(QUrl(QStringLiteral("http://nas")), cloudWebApp, QStringLiteral("projects/")),
              QStringLiteral("http://nas/projects/"));

    // A build whose web address is unusable links to the hosted server itself.
    qputenv("QuorvelServerURL", "https://cloud.example");
    qputenv("QuorvelWebURL", "ftp://app.cloud.example");
    // The link check compares against the harness's hosted address, so the environment must first
    // be shown to yield the same one.
    ASSERT_EQ(Quorvel::ServerAddress::cloud(), cloud);
    EXPECT_EQ(linkOn(cloud, Quorvel::ServerAddress::cloudWebApp(), QStringLiteral("reports")),
              QStringLiteral("https://cloud.example/reports"));
    // Environment variables belong to the whole process and would reach later tests.
    qunsetenv("QuorvelServerURL");
    qunsetenv("QuorvelWebURL");
}

} // namespace
