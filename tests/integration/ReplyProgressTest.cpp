// The transport's reply awaiter on its own, over real replies from the
// stand-in: when it resumes, how often, and with a reply that goes away.
#include "Client/ReplyProgress.h"

#include "standin/StandinFaults.h"
#include "standin/StandinServer.h"
#include "support/Async.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using QuorvelAPI::ReplyProgress;
using QuorvelStandin::Answer;
using namespace std::chrono_literals;

namespace {

// What the awaiting frame saw, shared with the test.
struct Seen {
    int resumptions = 0;
    bool frameEnded = false; // set when the frame's locals are destroyed
    bool replyGone = false;
};

struct FrameFlag {
    std::shared_ptr<Seen> seen;
    ~FrameFlag() { seen->frameEnded = true; }
};

// Awaits the reply's progress once.
QCoro::Task<void> awaitOnce(QPointer<QNetworkReply> reply, std::shared_ptr<Seen> seen)
{
    const FrameFlag flag{seen};
    co_await ReplyProgress(reply.data());
    ++seen->resumptions;
    seen->replyGone = reply.isNull();
}

class ReplyProgressTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QNetworkReply* get(const char* path)
    {
        return manager.get(QNetworkRequest(server.url(QString::fromLatin1(path))));
    }

    QuorvelStandin::StandinServer server;
    QNetworkAccessManager manager;
};

} // namespace

TEST_F(ReplyProgressTest, OneAwaitResumesOnceThoughManySignalsFollow)
{
    // Header fields, body and the end arrive together: metaDataChanged,
    // readyRead and finished are emitted in one go.
    server.script("GET", "/a", Answer::json(200, R"({"a":1})"));
    std::unique_ptr<QNetworkReply> reply(get("/a"));
    auto seen = std::make_shared<Seen>();
    auto task = awaitOnce(reply.get(), seen);
    // Nothing has arrived yet: the frame waits, alive.
    EXPECT_EQ(seen->resumptions, 0);
    EXPECT_FALSE(seen->frameEnded);

    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
    EXPECT_EQ(seen->resumptions, 1);
    EXPECT_TRUE(seen->frameEnded);
    EXPECT_FALSE(seen->replyGone);

    // Signals after the frame ended reach nothing (ASan would report a
    // resumption of the destroyed frame).
    emit reply->metaDataChanged();
    emit reply->readyRead();
    EXPECT_EQ(seen->resumptions, 1);
    QuorvelTest::waitFor(std::move(task), 1s);
}

TEST_F(ReplyProgressTest, AReplyDestroyedWhileAwaitedResumesTheFrame)
{
    server.faults().hold("GET", "/held");
    auto* reply = get("/held");
    ASSERT_TRUE(server.waitForRequests(1));
    auto seen = std::make_shared<Seen>();
    auto task = awaitOnce(reply, seen);
    server.settle(20);
    EXPECT_EQ(seen->resumptions, 0);
    EXPECT_FALSE(seen->frameEnded);

    delete reply; // inside its destructor the frame resumes and ends
    EXPECT_EQ(seen->resumptions, 1);
    EXPECT_TRUE(seen->frameEnded);
    EXPECT_TRUE(seen->replyGone);
    QuorvelTest::waitFor(std::move(task), 1s);

    // A reply already gone is no wait at all.
    auto again = std::make_shared<Seen>();
    QuorvelTest::waitFor(awaitOnce(nullptr, again), 1s);
    EXPECT_EQ(again->resumptions, 1);
    EXPECT_TRUE(again->replyGone);
}

TEST_F(ReplyProgressTest, EachAwaitTakesTheNextSignOfProgress)
{
    // The header fields first, then the body in a later write: a frame that
    // awaits again is resumed again, once per await.
    server.faults().hold("GET", "/held");
    std::unique_ptr<QNetworkReply> reply(get("/held"));
    ASSERT_TRUE(server.waitForRequests(1));
    auto seen = std::make_shared<Seen>();
    auto awaitTwice = [](QPointer<QNetworkReply> reply, std::shared_ptr<Seen> seen) -> QCoro::Task<void> {
        const FrameFlag flag{seen};
        co_await ReplyProgress(reply.data());
        ++seen->resumptions;
        co_await ReplyProgress(reply.data());
        ++seen->resumptions;
    };
    auto task = awaitTwice(reply.get(), seen);

    emit reply->metaDataChanged();
    EXPECT_EQ(seen->resumptions, 1);
    EXPECT_FALSE(seen->frameEnded);
    emit reply->metaDataChanged(); // the second await, not the first again
    EXPECT_EQ(seen->resumptions, 2);
    EXPECT_TRUE(seen->frameEnded);
    emit reply->readyRead();
    EXPECT_EQ(seen->resumptions, 2);
    QuorvelTest::waitFor(std::move(task), 1s);
}
