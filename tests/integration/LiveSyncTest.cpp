// The live-sync client against the stand-in's hub: addresses, refusals,
// frames, the watch protocol, the run loop, silence and loss.
#include "AuthHarness.h"
#include "Operations/SignInOperations.h"
#include "Records/LogoutRequest.h"

#include "Client/Client.h"
#include "Connection/AuthMiddleware.h"
#include "Connection/SyncConnectionMiddleware.h"
#include "Operations/SignInOperations.h"
#include "Records/LogoutRequest.h"
#include "Sync/LiveSync.h"
#include "standin/StandinHub.h"
#include "standin/StandinTimeEntries.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QMutex>
#include <QNetworkAccessManager>

using namespace std::chrono_literals;
using QuorvelKit::APIError;
using QuorvelKit::LiveSync;
using QuorvelKit::LiveSyncError;
using QuorvelKit::SyncChange;
using QuorvelKit::SyncConnection;
using QuorvelStandin::Answer;
using QuorvelStandin::StandinHub;

namespace {

// The token holds "/", "+" and "=" on purpose: each has to be percent-encoded in a query, giving
// %2F, %2B and %3D in `escapedToken`. A token of plain letters would look the same in both forms
// and prove nothing about the escaping.
const QByteArray accessToken = "tok/A+1=";
const QByteArray escapedToken = "tok%2FA%2B1%3D";
// The character U+001E, which ends each frame of the hub's protocol.
const QByteArray RS = "\x1e";

bool hubWaitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    return StandinHub::waitUntil(done, timeoutMs);
}

QString messageOf(std::exception_ptr failure)
{
    if (!failure) return QStringLiteral("<none>");
    try {
        std::rethrow_exception(failure);
    } catch (const LiveSyncError& e) {
        return e.message;
    } catch (const APIError& e) {
        return QStringLiteral("APIError %1 %2").arg(e.status).arg(e.title.value_or(QString()));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Signs a session in, builds a live-sync client on it and records what that client signals in
// plain members the tests can poll. The records belong to the fixture, not to the client, so they
// run on over stop() and over a replaced client until a test clears them.
class LiveSyncTest : public QuorvelTest::AuthHarness {
protected:
    void SetUp() override
    {
        AuthHarness::SetUp();
        // The path prefix shows that addresses are built on the server's base path and not on its
        // root.
        base = server.url(QStringLiteral("/base"));
        session = makeSession(base);
        // The login answer has to be scripted before signIn() sends its request. The token gets an
        // hour from the fixture's `now`.
        server.script("POST", "/base/api/auth/login",
                      Answer::json(200, QuorvelTest::tokensBody(accessToken, "ref-1", QuorvelTest::plusSeconds(now, 3600))));
        QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw")));
        // Drops the login from the log, so that a test's first recorded request is the
        // negotiation.
        server.clearRequests();
        hub = &server.hub();
        live = makeLive();
    }

    void TearDown() override
    {
        // Tests may have destroyed the client already, hence the check. The client was given a
        // bare pointer to the session, so it goes before the base class tears down, with a short
        // run of the loop in between for work still queued.
        if (live) live->stop();
        live.reset();
        server.settle(30);
        AuthHarness::TearDown();
    }

    std::unique_ptr<LiveSync> makeLive()
    {
        auto made = std::make_unique<LiveSync>(session.get(), sync, &nam);
        LiveSync::Timings timings;
        // Short waits keep the tests quick, and five different values let a test tell from a
        // recorded wait which step was used.
        timings.delays = {10ms, 20ms, 50ms, 100ms, 300ms};
        timings.keepAlive = 5s;
        timings.silence = 10s;
        timings.negotiationTimeout = 5s;
        made->setTimings(timings);
        // Factors are taken from `jitters` in turn, starting over at the end: with three of them,
        // calls 0 to 5 use 0, 1, 2, 0, 1, 2. An empty list gives 1.0, which leaves the delays
        // exact. The lambda reads the fixture on each call, so tests can fill the list after the
        // client is made.
        made->setJitter([this] { return jitters.empty() ? 1.0 : jitters[jitterCalls++ % jitters.size()]; });
        // The client is also the context object of these connections, so they end when it is
        // destroyed and a replacement starts with its own.
        QObject::connect(made.get(), &LiveSync::changed, made.get(),
                         [this](const SyncChange& change) { changes.push_back(change); });
        QObject::connect(made.get(), &LiveSync::reconnected, made.get(), [this] { ++reconnects; });
        QObject::connect(made.get(), &LiveSync::attemptEnded, made.get(),
                         [this](std::exception_ptr e) { failures.append(messageOf(e)); });
        QObject::connect(made.get(), &LiveSync::backoffScheduled, made.get(),
                         [this](std::chrono::milliseconds delay) { backoffs.push_back(delay); });
        return made;
    }

    // Needs a client: `live` must not be null here.
    bool connected() const { return live->state() == LiveSync::State::connected; }
    // Starts and waits for the first connection and its watch.
    void startConnected(int connection = 0)
    {
        live->start();
        // The hub keeps counting over earlier connections, so a test that already had some passes
        // the current count and waits for one more. The condition covers the state and the count;
        // tests that need a confirmed watch wait for watched() as well. A failed assertion leaves
        // this helper, not the calling test.
        ASSERT_TRUE(hubWaitUntil([&] { return connected() && hub->connectionCount() > connection; }));
    }
    QList<QByteArray> sent(int connection = 0) const { return hub->messagesAfterHandshake(connection); }
    // The frames sent on a connection, one per message, each ending in U+001E
    // (key order is free).
    QList<QJsonObject> sentFrames(int connection = 0) const
    {
        QList<QJsonObject> frames;
        for (const QByteArray& message : sent(connection)) {
            EXPECT_TRUE(message.endsWith(RS) && message.count('\x1e') == 1) << message.toStdString();
            // The closing U+001E is cut off before parsing, since it is not part of the JSON.
            // Comparing parsed objects is what makes the key order irrelevant.
            frames.append(QJsonDocument::fromJson(message.chopped(1)).object());
        }
        return frames;
    }
    static QList<QJsonObject> objects(std::initializer_list<const char*> texts)
    {
        QList<QJsonObject> list;
        for (const char* text : texts) list.append(QJsonDocument::fromJson(text).object());
        return list;
    }

    QUrl base;
    QNetworkAccessManager nam;
    std::shared_ptr<SyncConnection> sync = std::make_shared<SyncConnection>();
    // Owned by `server`; set in SetUp().
    StandinHub* hub = nullptr;
    std::unique_ptr<LiveSync> live;
    std::vector<SyncChange> changes;
    int reconnects = 0;
    QStringList failures;
    std::vector<std::chrono::milliseconds> backoffs;
    std::vector<double> jitters;
    // Position in `jitters`, counted over all clients of a test. Setting it picks the next factor.
    std::size_t jitterCalls = 0;
};

TEST(LiveSyncAddresses, SocketAndNegotiationAddresses)
{
    struct Case {
        const char* server;
        const char* socket;
        const char* negotiation;
    };
    // The rows cover http to ws and https to wss, a base path with and without a closing slash, no
    // path at all, and a base address whose own query is dropped. The "+" in the id must become
    // %2B, since a bare "+" in a query is often read as a space.
    const Case cases[] = {
        {"http://h:8080/base", "ws://h:8080/base/api/hubs/sync?id=c%2B1&access_token=a%20b",
         "http://h:8080/base/api/hubs/sync/negotiate?negotiateVersion=1"},
        {"https://h/base/", "wss://h/base/api/hubs/sync?id=c%2B1&access_token=a%20b",
         "https://h/base/api/hubs/sync/negotiate?negotiateVersion=1"},
        {"https://h", "wss://h/api/hubs/sync?id=c%2B1&access_token=a%20b",
         "https://h/api/hubs/sync/negotiate?negotiateVersion=1"},
        {"http://h/?x=1", "ws://h/api/hubs/sync?id=c%2B1&access_token=a%20b",
         "http://h/api/hubs/sync/negotiate?negotiateVersion=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        const QUrl server(QString::fromUtf8(c.server));
        EXPECT_EQ(LiveSync::socketURL(server, QStringLiteral("c+1"), QStringLiteral("a b")).toEncoded(), QByteArray(c.socket));
        EXPECT_EQ(LiveSync::negotiationURL(server).toEncoded(), QByteArray(c.negotiation));
    }
}

// The hidden part runs from "access_token=" up to the next "&", so the parameter after it and the
// rest of the message stay readable.
TEST(LiveSyncAddresses, RedactsTheAccessToken)
{
    EXPECT_EQ(LiveSync::redacted(QStringLiteral("Error opening ws://h/api/hubs/sync?id=1&access_token=abc%2F&x=1: nope")),
              QStringLiteral("Error opening ws://h/api/hubs/sync?id=1&access_token=<hidden>&x=1: nope"));
}

TEST(LiveSyncFrames, SplitsAndSkips)
{
    // Splitting at U+001E leaves an empty piece, an array, broken JSON and a bare string between
    // two objects. Only the objects come out, in their order.
    const QString message = QStringLiteral("{\"type\":6}\x1e\x1e[1,2]\x1enot json\x1e\"text\"\x1e{\"type\":1}\x1e");
    const auto frames = LiveSync::framesOf(message);
    // Stops the test on a wrong count, because the next lines index into the result.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].value(QStringLiteral("type")).toInt(), 6);
    EXPECT_EQ(frames[1].value(QStringLiteral("type")).toInt(), 1);
    EXPECT_EQ(LiveSync::encodeFrame(QJsonObject{{QStringLiteral("type"), 6}}), QByteArray("{\"type\":6}\x1e"));
}

TEST_F(LiveSyncTest, NegotiatesOpensTheSocketAndPublishesTheConnectionId)
{
    startConnected();
    ASSERT_GE(server.requestCount(), 1);
    const auto negotiation = server.requests().first();
    // The negotiation is a POST with no body at all, so it carries neither a content type nor a
    // length. It has no connection id either, as that comes with its answer.
    EXPECT_EQ(negotiation.requestLine, QByteArray("POST /base/api/hubs/sync/negotiate?negotiateVersion=1 HTTP/1.1"));
    EXPECT_EQ(negotiation.header("Authorization"), QByteArray("Bearer " + accessToken));
    EXPECT_TRUE(negotiation.body.isEmpty());
    EXPECT_EQ(negotiation.headerCount("Content-Type"), 0);
    EXPECT_EQ(negotiation.headerCount("Content-Length"), 0);
    EXPECT_EQ(negotiation.headerCount("X-Sync-Connection"), 0);
    // The negotiation yields two values with separate uses: "token-1" goes into the socket's
    // address, while "conn-1" is published through `sync`. The access token travels in the query
    // here, in its escaped form.
    EXPECT_EQ(hub->connections()[0]->requestTarget, QByteArray("/base/api/hubs/sync?id=token-1&access_token=" + escapedToken));
    EXPECT_EQ(hub->connections()[0]->messages.value(0), QByteArray("{\"protocol\":\"json\",\"version\":1}" + RS));
    EXPECT_EQ(sync->connectionId(), QStringLiteral("conn-1"));

    // REST requests through the signed-in chain name the connection id, not the token.
    QuorvelAPI::Client client = makeClient({std::make_shared<QuorvelKit::AuthMiddleware>(session.get()),
                                            std::make_shared<QuorvelKit::SyncConnectionMiddleware>(sync)},
                                           base);
    // One answer for the logout sent while connected, one for the logout after stop().
    server.script("POST", "/base/api/auth/logout", Answer::empty(204));
    server.script("POST", "/base/api/auth/logout", Answer::empty(204));
    QuorvelTest::waitFor(client.logout({.body = {QuorvelAPI::LogoutRequest{QStringLiteral("r")}}}));
    EXPECT_EQ(server.requests().last().header("X-Sync-Connection"), QByteArray("conn-1"));
    live->stop();
    // State and connection id are checked without waiting: both must have changed by the time
    // stop() returns. The hub learns of it later, over the socket, so its side is polled below.
    EXPECT_EQ(live->state(), LiveSync::State::disconnected);
    EXPECT_EQ(sync->connectionId(), std::nullopt);
    QuorvelTest::waitFor(client.logout({.body = {QuorvelAPI::LogoutRequest{QStringLiteral("r")}}}));
    EXPECT_EQ(server.requests().last().headerCount("X-Sync-Connection"), 0);
    ASSERT_TRUE(hubWaitUntil([&] { return hub->openCount() == 0; }));
    // 1001 is the WebSocket close code for an endpoint that is going away.
    EXPECT_EQ(hub->connections()[0]->closeCode, 1001);
}

TEST_F(LiveSyncTest, RefusedNegotiationsAreRetried)
{
    struct Case {
        Answer answer;
        QString failure;
    };
    const Case cases[] = {
        {Answer::problem(500, R"({"title":"boom"})"), QStringLiteral("APIError 500 The server wouldn't open live sync.")},
        {Answer::empty(302).header("Location", server.url(QStringLiteral("/elsewhere")).toEncoded()),
         QStringLiteral("APIError 302 The server wouldn't open live sync.")},
        {Answer::empty(401), QStringLiteral("APIError 401 The server wouldn't open live sync.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure.toStdString());
        // Ends the run of the previous row, so that each row begins with a first attempt.
        live->stop();
        server.clearRequests();
        failures.clear();
        reconnects = 0;
        server.script("POST", "/base/api/hubs/sync/negotiate", c.answer);
        const int before = hub->connectionCount();
        live->start();
        // The count rises by one, not two, because a refused negotiation never gets as far as a
        // socket.
        ASSERT_TRUE(hubWaitUntil([&] { return hub->connectionCount() == before + 1 && connected(); }));
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures[0], c.failure);
        // One refused request, then the retry; a redirect is never followed.
        ASSERT_EQ(server.requestCount(), 2);
        EXPECT_EQ(server.requests()[1].path, QByteArray("/base/api/hubs/sync/negotiate"));
        EXPECT_EQ(reconnects, 1) << "a connection after a failed attempt is a reconnection";
    }
}

TEST_F(LiveSyncTest, HandshakeRepliesAndCloseFrames)
{
    struct Case {
        QByteArray reply;
        QString failure;   // empty: the connection opens and stays open
    };
    // Only a string under "error" turns the connection down. A number there is ignored, and
    // {"type":7}, which is a close frame later on, still counts as an accepted handshake when it
    // comes as the reply.
    const Case cases[] = {
        {"{}" + RS, {}},
        {R"({"error":"X"})" + RS, QStringLiteral("The server turned the connection down: X")},
        {R"({"error":7})" + RS, {}},
        {R"({"type":7})" + RS, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        live->stop();
        failures.clear();
        hub->scriptHandshakeReply(c.reply);
        const int first = hub->connectionCount();
        live->start();
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(hubWaitUntil([&] { return connected(); }));
            EXPECT_TRUE(failures.isEmpty());
        } else {
            ASSERT_TRUE(hubWaitUntil([&] { return !failures.isEmpty(); }));
            EXPECT_EQ(failures[0], c.failure);
            // Two more connections: the one whose handshake was refused had already opened its
            // socket, and the retry adds another.
            ASSERT_TRUE(hubWaitUntil([&] { return connected() && hub->connectionCount() == first + 2; }));
        }
    }

    // A missing and a null "error" read the same. The client comes back after each of these,
    // whether or not "allowReconnect" is present. The first loop leaves a connection open, which
    // this part builds on.
    const QList<QPair<QByteArray, QString>> closes{
        {R"({"type":7})", QStringLiteral("The server closed the connection: no reason given.")},
        {R"({"type":7,"error":"bye"})", QStringLiteral("The server closed the connection: bye.")},
        {R"({"type":7,"error":null,"allowReconnect":true})", QStringLiteral("The server closed the connection: no reason given.")},
    };
    for (const auto& [close, message] : closes) {
        SCOPED_TRACE(close.toStdString());
        failures.clear();
        const int count = hub->connectionCount();
        // The newest connection has the highest index, so count - 1 is the one now open.
        hub->sendText(count - 1, close + RS);
        ASSERT_TRUE(hubWaitUntil([&] { return !failures.isEmpty() && connected() && hub->connectionCount() == count + 1; }));
        EXPECT_EQ(failures[0], message);
    }
}

TEST_F(LiveSyncTest, FramesOfOneMessageStopAtACloseFrame)
{
    startConnected();
    const QByteArray changed = R"({"type":1,"target":"Changed","arguments":[{"topic":"entries","workspaceId":"w1"}]})";
    const QByteArray other = R"({"type":1,"target":"Changed","arguments":[{"topic":"projects"}]})";
    // Three frames travel in one message: a change, a close and another change. The first must be
    // announced and the last dropped, because handling stops at the close.
    hub->sendText(0, changed + RS + R"({"type":7,"error":"bye"})" + RS + other + RS);
    ASSERT_TRUE(hubWaitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures[0], QStringLiteral("The server closed the connection: bye."));
    ASSERT_EQ(changes.size(), 1u);
    // A field left out of the announcement, here the user, arrives as an empty optional.
    EXPECT_EQ(changes[0], (SyncChange{QStringLiteral("entries"), QStringLiteral("w1"), std::nullopt}));
}

TEST_F(LiveSyncTest, FramesBatchedWithTheHandshakeReplyAreHandled)
{
    // The handshake reply and a first announcement share one message, so whatever follows the
    // reply's U+001E has to be handled too and not thrown away.
    hub->scriptHandshakeReply("{}" + RS + R"({"type":1,"target":"Changed","arguments":[{"topic":"entries","workspaceId":"w1","userId":"u2"}]})" + RS);
    startConnected();
    ASSERT_TRUE(hubWaitUntil([&] { return !changes.empty(); }));
    hub->sendText(0, R"({"type":6})" + RS);
    // Leaves time for a second announcement to show up, so that the count of one also rules out
    // handling the batched frame twice.
    server.settle(50);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (SyncChange{QStringLiteral("entries"), QStringLiteral("w1"), QStringLiteral("u2")}));

    // A close frame batched with the reply ends the attempt after set-up.
    live->stop();
    failures.clear();
    hub->scriptHandshakeReply("{}" + RS + R"({"type":7,"error":"later"})" + RS);
    live->start();
    // Waits for the failure and not for the connected state, which may be over before a poll sees
    // it.
    ASSERT_TRUE(hubWaitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures[0], QStringLiteral("The server closed the connection: later."));
}

TEST_F(LiveSyncTest, OddFramesAreSkippedWithoutBreakingTheConnection)
{
    startConnected();
    // Each entry breaks one expectation: not an object, "type" missing or a string, arguments
    // missing, empty or of the wrong kind, a topic missing or not a string, a target in the wrong
    // case, a completion nobody waits for, an unknown type.
    const QByteArray odd[] = {
        "not json",
        "[1,2,3]",
        R"({"target":"Changed","arguments":[{"topic":"a"}]})",
        R"({"type":"1","target":"Changed","arguments":[{"topic":"a"}]})",
        R"({"type":1,"target":"Changed","arguments":[]})",
        R"({"type":1,"target":"Changed"})",
        R"({"type":1,"target":"Changed","arguments":[{"workspaceId":"w1"}]})",
        R"({"type":1,"target":"Changed","arguments":[{"topic":5}]})",
        R"({"type":1,"target":"Changed","arguments":["entries"]})",
        R"({"type":1,"target":"changed","arguments":[{"topic":"a"}]})",
        R"({"type":3,"invocationId":"99","result":true})",
        R"({"type":3,"invocationId":1})",
        R"({"type":42})",
    };
    for (const QByteArray& frame : odd) hub->sendText(0, frame + RS);
    // Invalid UTF-8 in a binary message is repaired, not refused.
    hub->sendBinary(0, "{\"type\":1,\"target\":\"Changed\",\"arguments\":[{\"topic\":\"x\xff\"}]}" + RS);
    // The last message is the only one that counts as a change. Frames on one socket keep their
    // order, so once it has arrived the odd ones before it have been dealt with, and a total of
    // one shows that none was announced.
    ASSERT_TRUE(hubWaitUntil([&] { return !changes.empty(); }));
    EXPECT_EQ(changes.size(), 1u);
    // The byte FF can't occur in UTF-8 and is replaced by U+FFFD.
    EXPECT_EQ(changes[0].topic, QStringLiteral("x\uFFFD"));
    EXPECT_TRUE(connected());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(LiveSyncTest, WatchProtocol)
{
    // Asked for before there is a connection, the watch is kept and sent once the connection is
    // up.
    live->watch(QStringLiteral("w1"));
    startConnected();
    ASSERT_TRUE(hubWaitUntil([&] { return live->watched() == QStringLiteral("w1"); }));
    EXPECT_EQ(sentFrames(), objects({R"({"type":1,"invocationId":"1","target":"Watch","arguments":["w1"]})"}));

    // Watching the same workspace again sends nothing. There is no event to wait for, so the test
    // lets some time pass and checks that the count is unchanged.
    live->watch(QStringLiteral("w1"));
    server.settle(50);
    EXPECT_EQ(sent().size(), 1);

    live->watch(QStringLiteral("w2"));
    ASSERT_TRUE(hubWaitUntil([&] { return live->watched() == QStringLiteral("w2"); }));
    // "Unwatch" carries no invocation id and so gets no completion. Only "Watch" calls use up
    // numbers, which is why the next id is 2.
    EXPECT_EQ(sentFrames().mid(1), objects({R"({"type":1,"target":"Unwatch","arguments":["w1"]})",
                                            R"({"type":1,"invocationId":"2","target":"Watch","arguments":["w2"]})"}));

    // A completion with an error (even null) leaves it unwatched; one without "result" confirms.
    hub->scriptCompletion(QJsonObject{{QStringLiteral("error"), QJsonValue::Null}});
    live->watch(QStringLiteral("w3"));
    // Five messages by now: Watch w1, Unwatch w1, Watch w2, Unwatch w2, Watch w3. The last one
    // used id 3, so the watch of w4 below has id 4 although w3 was refused.
    ASSERT_TRUE(hubWaitUntil([&] { return sent().size() == 5; }));
    server.settle(50);
    EXPECT_EQ(live->watched(), std::nullopt);
    hub->scriptCompletion(QJsonObject{});
    live->watch(QStringLiteral("w4"));
    ASSERT_TRUE(hubWaitUntil([&] { return live->watched() == QStringLiteral("w4"); }));
    EXPECT_EQ(sentFrames().last(), objects({R"({"type":1,"invocationId":"4","target":"Watch","arguments":["w4"]})"}).first());

    // After losing the socket: reconnection, `reconnected`, only "Watch", ids go on.
    EXPECT_EQ(reconnects, 0);
    // Cuts the socket from the hub's side. The connection id has to be withdrawn at once, as REST
    // requests would otherwise go on naming a dead connection.
    hub->drop(0);
    ASSERT_TRUE(hubWaitUntil([&] { return live->state() == LiveSync::State::disconnected; }));
    EXPECT_EQ(sync->connectionId(), std::nullopt);
    ASSERT_TRUE(hubWaitUntil([&] { return hub->connectionCount() == 2 && live->watched() == QStringLiteral("w4"); }));
    EXPECT_EQ(reconnects, 1);
    EXPECT_EQ(sync->connectionId(), QStringLiteral("conn-2"));
    // The new connection starts without watches on the hub, so there is nothing to unwatch. The id
    // goes on at 5 and does not start again at 1.
    EXPECT_EQ(sentFrames(1), objects({R"({"type":1,"invocationId":"5","target":"Watch","arguments":["w4"]})"}));
}

TEST_F(LiveSyncTest, WatchBeforeConnectingSendsNothingAndWaitersResumeWithFalse)
{
    hub->scriptCompletion(std::nullopt);   // the hub never completes the first Watch
    live->watch(QStringLiteral("w1"));
    startConnected();
    // Makes sure that the Watch is out and unanswered when stop() is called; stopping earlier
    // would not exercise the waiting call.
    ASSERT_TRUE(hubWaitUntil([&] { return sent().size() == 1; }));
    live->stop();
    server.settle(30);
    EXPECT_EQ(live->watched(), std::nullopt);
    EXPECT_EQ(live->state(), LiveSync::State::disconnected);
}

TEST_F(LiveSyncTest, BackoffGrowsAndIsNotResetByConnections)
{
    jitters = {0.8, 1.2, 1.0};
    // Three refusals followed by three dropped connections give six waits in one run.
    for (int i = 0; i < 3; ++i) server.script("POST", "/base/api/hubs/sync/negotiate", Answer::empty(503));
    live->start();
    ASSERT_TRUE(hubWaitUntil([&] { return connected(); }));
    EXPECT_EQ(reconnects, 1) << "a connection after failed attempts is a reconnection";
    for (int i = 0; i < 3; ++i) {
        const int count = hub->connectionCount();
        hub->drop(count - 1);
        ASSERT_TRUE(hubWaitUntil([&] { return connected() && hub->connectionCount() == count + 1; }));
    }
    EXPECT_EQ(reconnects, 4);
    // Delay times factor: 10 × 0.8 = 8, 20 × 1.2 = 24, 50 × 1.0 = 50, 100 × 0.8 = 80, 300 × 1.2 =
    // 360, and then the last delay again, 300 × 1.0 = 300. The connections made after the third
    // wait do not take the series back to its start, and the factor may lift a wait above the
    // largest delay.
    EXPECT_EQ(backoffs, (std::vector<std::chrono::milliseconds>{8ms, 24ms, 50ms, 80ms, 360ms, 300ms}));

    // A new run starts again at the first delay.
    live->stop();
    backoffs.clear();
    // Six factors have been used, so the next would be 0.8 again. Position 2 gives 1.0 and with it
    // an exact 10 ms.
    jitterCalls = 2;   // factor 1.0
    reconnects = 0;
    server.script("POST", "/base/api/hubs/sync/negotiate", Answer::empty(500));
    live->start();
    ASSERT_TRUE(hubWaitUntil([&] { return connected(); }));
    EXPECT_EQ(backoffs, std::vector<std::chrono::milliseconds>{10ms});
    EXPECT_EQ(reconnects, 1);
}

TEST_F(LiveSyncTest, ReconnectNowEndsTheWaitOrPings)
{
    LiveSync::Timings slow;
    // A minute is far longer than the tests wait, so a connection within that time can only come
    // from reconnectNow().
    slow.delays = {60s, 60s, 60s, 60s, 60s};
    live->setTimings(slow);
    server.script("POST", "/base/api/hubs/sync/negotiate", Answer::empty(500));
    live->start();
    ASSERT_TRUE(hubWaitUntil([&] { return !backoffs.empty(); }));
    server.settle(30);
    EXPECT_EQ(live->state(), LiveSync::State::disconnected);
    live->reconnectNow();
    ASSERT_TRUE(hubWaitUntil([&] { return connected(); }));
    server.settle(30);
    // Nothing has been sent since the handshake, so the single message after the second call must
    // be the ping it caused.
    EXPECT_TRUE(sent().isEmpty());
    // With a connection up, the same call sends a ping and keeps the socket.
    live->reconnectNow();
    ASSERT_TRUE(hubWaitUntil([&] { return sent().size() == 1; }));
    EXPECT_EQ(sent(), QList<QByteArray>{"{\"type\":6}" + RS});
}

TEST_F(LiveSyncTest, ASilentHubIsClosedAtTheNextTick)
{
    LiveSync::Timings timings;
    timings.delays = {10ms, 10ms, 10ms, 10ms, 10ms};
    // Ten ticks fit into the permitted silence. Silence is judged at a tick, so the close comes at
    // a tick once a second has passed without a frame from the hub.
    timings.keepAlive = 100ms;
    timings.silence = 1s; // a slow turn of the loop is no silence
    live->setTimings(timings);
    startConnected();
    // Pings answered by the hub keep it open across several ticks.
    ASSERT_TRUE(hubWaitUntil([&] { return sent().size() >= 4; }));
    EXPECT_EQ(hub->openCount(), 1);
    EXPECT_EQ(sent().first(), QByteArray("{\"type\":6}" + RS));
    hub->setSilent(true);
    ASSERT_TRUE(hubWaitUntil([&] { return !hub->connections()[0]->open; }));
    EXPECT_EQ(hub->connections()[0]->closeCode, 1001);
    hub->setSilent(false);
    ASSERT_TRUE(hubWaitUntil([&] { return connected() && hub->connectionCount() == 2; }));
}

TEST_F(LiveSyncTest, ALongSuspendCountsAsSilence)
{
    // Shared, and captured by value below, because the client lives until TearDown() and may ask
    // for the time after this function's locals are gone.
    auto wall = std::make_shared<qint64>(1'000'000);
    LiveSync::Timings timings;
    timings.keepAlive = 50ms;
    live->setTimings(timings);
    // The clock stands still until the test moves it, so no silence can build up by itself.
    live->setWallClock([wall] { return *wall; });
    startConnected();
    ASSERT_TRUE(hubWaitUntil([&] { return sent().size() >= 2; }));
    EXPECT_EQ(hub->openCount(), 1);
    hub->setSilent(true);
    // Answers already on their way get time to arrive before the clock jumps.
    server.settle(30);
    *wall += 31'000;   // the machine slept
    // Only a fraction of a second has really passed. The jump of 31,000 ms on the wall clock is
    // what makes the next tick close the socket.
    ASSERT_TRUE(hubWaitUntil([&] { return !hub->connections()[0]->open; }));
    EXPECT_EQ(hub->connections()[0]->closeCode, 1001);
}

TEST_F(LiveSyncTest, DestroyedAfterStopWhileNegotiatingOrWaiting)
{
    server.script("POST", "/base/api/hubs/sync/negotiate", Answer::hanging());
    live->start();
    // The request must have reached the server before stop(), so that the client is destroyed with
    // a negotiation still open.
    ASSERT_TRUE(server.waitForRequests(1));
    live->stop();
    live.reset();
    // Running the loop after the destruction gives any leftover callback the chance to fire while
    // the test is still watching.
    server.settle(50);

    live = makeLive();
    server.script("POST", "/base/api/hubs/sync/negotiate", Answer::empty(500));
    LiveSync::Timings slow;
    // A wait this long ensures that stop() falls inside it.
    slow.delays = {60s, 60s, 60s, 60s, 60s};
    live->setTimings(slow);
    live->start();
    ASSERT_TRUE(hubWaitUntil([&] { return !backoffs.empty(); }));
    live->stop();
    live.reset();
    server.settle(50);

    // Destroyed while connected, with a watch waiting: nothing is left behind.
    live = makeLive();
    hub->scriptCompletion(std::nullopt);
    live->watch(QStringLiteral("w1"));
    // Earlier parts of the test may have left connections in the hub's count, so this waits for
    // one beyond them.
    startConnected(hub->connectionCount());
    ASSERT_TRUE(hubWaitUntil([&] { return !sent(hub->connectionCount() - 1).isEmpty(); }));
    live->stop();
    live.reset();
    server.settle(50);
    EXPECT_EQ(sync->connectionId(), std::nullopt);
}

// Collects every log message while it lives.
class LogCapture {
public:
    // Qt takes a plain function as its handler, so the captured state is static and only one
    // capture may live at a time. Messages are held back from the previous handler meanwhile, and
    // they stay in the list after the capture ends.
    LogCapture() { s_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    static QStringList messages()
    {
        // Qt may call the handler from any thread that logs, so both access paths take the lock.
        QMutexLocker lock(&s_lock);
        return s_messages;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&s_lock);
        s_messages.append(message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_lock;
    static inline QStringList s_messages;
};

TEST_F(LiveSyncTest, TheTokenIsNeverLoggedOrPutIntoAnError)
{
    // Installed before start(), so that the log of the very first attempt is included.
    LogCapture capture;
    // A refusal, a redirect, a socket whose upgrade fails, and a refused handshake.
    server.script("POST", "/base/api/hubs/sync/negotiate", Answer::empty(500));
    server.script("POST", "/base/api/hubs/sync/negotiate",
                  Answer::empty(307).header("Location", server.url(QStringLiteral("/x")).toEncoded()));
    server.script("POST", "/base/api/hubs/sync/negotiate",
                  Answer::json(200, R"({"connectionId":"c","connectionToken":"t"})"));
    // Applies to the third attempt, the first whose negotiation succeeds. The scripted handshake
    // reply is then met by the fourth.
    hub->refuseNextUpgrade();
    hub->scriptHandshakeReply(R"({"error":"no"})" + RS);
    live->start();
    ASSERT_TRUE(hubWaitUntil([&] { return connected(); }));
    // One failure for each arranged step. The waits between them add up to 10 + 20 + 50 + 100 =
    // 180 ms, well within the time allowed for connecting.
    EXPECT_EQ(failures.size(), 4) << failures.join(u'|').toStdString();
    // Both spellings are looked for, since the token goes out plain in a header and escaped in the
    // socket's address.
    for (const QString& text : failures + LogCapture::messages()) {
        EXPECT_FALSE(text.contains(QString::fromUtf8(accessToken))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(escapedToken))) << text.toStdString();
    }
}

TEST_F(LiveSyncTest, ANegotiationThatDoesNotDecodeFailsTheAttempt)
{
    // The answer is valid JSON but lacks "connectionToken"; the failure has to name the missing
    // key.
    server.script("POST", "/base/api/hubs/sync/negotiate", Answer::json(200, R"({"connectionId":"c"})"));
    live->start();
    ASSERT_TRUE(hubWaitUntil([&] { return connected(); }));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("connectionToken"))) << failures[0].toStdString();
}

TEST_F(LiveSyncTest, AMessageOverItsLimitClosesTheSocketAndTheClientComesBack)
{
    // One frame announcing 3 GB or 1 GB (sent only in part), and one message
    // of two frames that together pass the limit.
    const QByteArray part(600 * 1024, 'a');
    // The first two announce a length but send only 64 KiB, so the client has to act on the header
    // alone. 3,000,000,000 does not fit a signed 32-bit number, while 1,000,000,000 does. The
    // third sends 2 × 614,400 = 1,228,800 bytes and checks that the limit applies to the sum of a
    // message's frames.
    const QList<QPair<const char*, QByteArray>> cases{
        {"3 GB announced", StandinHub::frameHeader(3'000'000'000ull) + QByteArray(64 * 1024, 'a')},
        {"1 GB announced", StandinHub::frameHeader(1'000'000'000ull) + QByteArray(64 * 1024, 'a')},
        {"two frames of 600 KiB", StandinHub::frameHeader(part.size(), false) + part
                                      + StandinHub::frameHeader(part.size(), true, true) + part},
    };
    startConnected();
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        failures.clear();
        const int count = hub->connectionCount();
        // Written to the socket as raw bytes, because these headers do not match what follows
        // them.
        hub->sendRaw(count - 1, bytes);
        ASSERT_TRUE(hubWaitUntil([&] { return !hub->connections()[count - 1]->open; }, 10000));
        EXPECT_EQ(hub->connections()[count - 1]->closeCode, 1009); // too big
        ASSERT_TRUE(hubWaitUntil([&] { return connected() && hub->connectionCount() == count + 1; }));
        EXPECT_EQ(failures.size(), 1);
    }
    // None of the oversized data may surface as a change.
    EXPECT_TRUE(changes.empty());
}

TEST_F(LiveSyncTest, ANegotiationAnswerOverItsLimitFailsTheAttempt)
{
    // With a Content-Length the size is known from the head. Without one, the body ends where the
    // connection closes, so the client has to count the bytes as they arrive.
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "to the end of the connection");
        live->stop();
        failures.clear();
        Answer answer = Answer::json(200, R"({"connectionId":"c","connectionToken":"t","x":")");
        // 40 MiB of filler inside a JSON string that the prefix opens, against a limit of 65,536
        // bytes.
        answer.fillerLength = 40 * 1024 * 1024;
        answer.fillerByte = 'a';
        answer.sendContentLength = announced;
        if (!announced) answer.header("Connection", "close");
        server.script("POST", "/base/api/hubs/sync/negotiate", answer);
        live->start();
        ASSERT_TRUE(hubWaitUntil([&] { return !failures.isEmpty(); }, 10000));
        // Looking for the limit in the text tells this failure apart from one caused by the
        // unfinished JSON.
        EXPECT_TRUE(failures[0].contains(QStringLiteral("64 KiB"))) << failures[0].toStdString();
        ASSERT_TRUE(hubWaitUntil([&] { return connected(); }));
    }
}

// Neither the negotiation nor the socket's opening can hold an attempt for
// ever: an answer that trickles, an upgrade never answered and an upgrade
// answer whose head never ends each end the attempt by their time-out, and
// the client comes back.
TEST_F(LiveSyncTest, EveryStepOfAnAttemptEndsByItsTimeOut)
{
    LiveSync::Timings timings;
    timings.delays = {10ms, 10ms, 10ms, 10ms, 10ms};
    timings.keepAlive = 5s;
    timings.silence = 10s;
    // Both time-outs are far below the 10 s checked further down, so a step that is not ended by
    // its own time-out shows up there.
    timings.negotiationTimeout = 800ms;
    timings.openTimeout = 800ms;
    live->setTimings(timings);

    Answer trickled = Answer::json(200, R"({"connectionId":"c","connectionToken":"t","x":")");
    trickled.fillerLength = 1'000'000;
    // Data keeps coming at short intervals, so a time-out that started afresh with each piece
    // would not end this answer; the limit has to cover the whole negotiation.
    trickled.trickleMs = 20;
    const struct {
        const char* name;
        std::function<void()> arrange;
        QStringList failures; // any one of them
    } cases[] = {
        {"a trickled negotiation answer",
         [&] { server.script("POST", "/base/api/hubs/sync/negotiate", trickled); },
         {QStringLiteral("Couldn't reach Quorvel")}},
        {"an upgrade that is never answered",
         [&] {
             // The hub passes up the next upgrade, which leaves the scripted GET answer to deal
             // with it.
             hub->refuseNextUpgrade();
             server.script("GET", "/base/api/hubs/sync", Answer::hanging());
         },
         {QStringLiteral("did not open live sync in time")}},
        // Qt's web socket may give up on the header fields first.
        {"an upgrade answer whose head never ends",
         [&] {
             hub->refuseNextUpgrade();
             // 101 is the status that accepts an upgrade, so the answer begins like a success but
             // its head is never completed.
             server.script("GET", "/base/api/hubs/sync", Answer::endlessHeadOf(101));
         },
         {QStringLiteral("did not open live sync in time"), QStringLiteral("Header is too large")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        live->stop();
        failures.clear();
        c.arrange();
        QElapsedTimer clock;
        clock.start();
        live->start();
        // The wait is longer than the 10 s limit below, so a slow attempt fails there with its
        // measured time and not just here.
        ASSERT_TRUE(hubWaitUntil([&] { return !failures.isEmpty(); }, 15000));
        EXPECT_TRUE(std::any_of(c.failures.begin(), c.failures.end(),
                                [&](const QString& text) { return failures[0].contains(text); }))
            << failures[0].toStdString();
        EXPECT_LT(clock.elapsed(), 10'000);
        ASSERT_TRUE(hubWaitUntil([&] { return connected(); }, 15000));
    }
}

// Stateful: a time entry written by a second client reaches the watcher.
TEST_F(LiveSyncTest, AnEntryWrittenByASecondClientIsAnnounced)
{
    // The client holds a bare pointer to the session, so it has to be gone before `session` is
    // replaced.
    live->stop();
    live.reset();
    now = QuorvelAPI::Instant::fromMillis(QDateTime::currentMSecsSinceEpoch());   // the stand-in's tokens use real time
    server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("pw-ann"));
    server.auth().addUser(QStringLiteral("bob@example.com"), QStringLiteral("pw-bob"));
    server.timeEntries();
    // This session uses the server's root and not "/base", as do the entry paths written below.
    session = makeSession(server.url());
    QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw-ann")));
    auto other = makeSession(server.url());
    QuorvelTest::waitFor(other->signIn(QStringLiteral("bob@example.com"), QStringLiteral("pw-bob")));
    const QByteArray bobToken = QuorvelTest::waitFor(other->validAccessToken()).toUtf8();

    live = makeLive();
    live->watch(QStringLiteral("w1"));
    startConnected(hub->connectionCount());
    // The writes must wait for the confirmed watch, or the announcement could be made before the
    // hub knows of the watcher.
    ASSERT_TRUE(hubWaitUntil([&] { return live->watched() == QStringLiteral("w1"); }));

    // Sends one request as the second user and runs the event loop until it is finished, so the
    // live-sync client goes on working meanwhile. The result is the HTTP status, or 0 when no HTTP
    // answer came.
    const auto write = [&](const QByteArray& method, const QString& path, const QByteArray& body) {
        QNetworkRequest request(server.url(path));
        request.setRawHeader("Authorization", "Bearer " + bobToken);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
        EXPECT_TRUE(hubWaitUntil([&] { return reply->isFinished(); }));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    };
    const QByteArray entry = R"({"id":"e1","start":"2030-01-01T09:00:00Z"})";
    // The unwatched workspace is written first: if that write were announced, it would arrive
    // ahead of the one for w1 and spoil the count.
    ASSERT_EQ(write("POST", QStringLiteral("/api/workspaces/w2/time-entries"), entry), 201);
    ASSERT_EQ(write("POST", QStringLiteral("/api/workspaces/w1/time-entries"), entry), 201);
    ASSERT_TRUE(hubWaitUntil([&] { return !changes.empty(); }));
    server.settle(50);
    ASSERT_EQ(changes.size(), 1u) << "only the watched workspace is announced";
    EXPECT_EQ(changes[0], (SyncChange{QStringLiteral("entries"), QStringLiteral("w1"), QStringLiteral("bob@example.com")}));

    // A refused write announces nothing.
    EXPECT_EQ(write("PUT", QStringLiteral("/api/workspaces/w1/time-entries/e1"), R"({"start":"2030-01-01T09:00:00Z"})"), 200);
    // The accepted update brings the count to two, the baseline for the refused delete that
    // follows.
    ASSERT_TRUE(hubWaitUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(write("DELETE", QStringLiteral("/api/workspaces/w1/time-entries/nope"), {}), 404);
    server.settle(50);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(LiveSyncTest, AServerThatRefusesConnectionsDropsTheHubAndTheClientComesBack)
{
    startConnected();
    ASSERT_TRUE(server.setRefusingConnections(true));
    // Both ends are checked: the hub has no open socket and the client has noticed the loss.
    ASSERT_TRUE(hubWaitUntil([&] { return hub->openCount() == 0 && !connected(); }));
    ASSERT_TRUE(server.setRefusingConnections(false));
    // Attempts that fail while the server refuses connections add nothing to `reconnects`; it
    // rises once, when the connection is back.
    ASSERT_TRUE(hubWaitUntil([&] { return connected() && hub->openCount() == 1 && reconnects == 1; }));
}

} // namespace
