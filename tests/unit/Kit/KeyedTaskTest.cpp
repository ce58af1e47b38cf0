#include "Kit/KeyedTask.h"
#include "Kit/Ticker.h"

#include "Support/Async.h"

#include "support/ActionsLog.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using Quorvel::KeyedTask;
using Quorvel::Ticker;

namespace {

// What each run of the work saw.
struct Runs {
    std::vector<QString> started;
    std::vector<QString> finished;
    std::vector<QString> cancelled;
};

KeyedTask<QString>::Work recordedWork(std::shared_ptr<Runs> runs, QString key, std::chrono::milliseconds wait)
{
    return [runs, key, wait](QuorvelKit::CancelToken token) -> QCoro::Task<void> {
        runs->started.push_back(key);
        try {
            co_await QuorvelKit::sleep(wait, token);
        } catch (const QuorvelKit::CancellationError&) {
            runs->cancelled.push_back(key);
            throw;
        }
        runs->finished.push_back(key);
    };
}

} // namespace

// A new key cancels the running work at once (its wait wakes) and starts
// the new one; the same key starts nothing, even after the work ended.
TEST(KeyedTask, RestartsOnANewKeyAndCancelsTheOldOne)
{
    auto runs = std::make_shared<Runs>();
    KeyedTask<QString> task;
    QElapsedTimer clock;
    clock.start();

    task.run(QStringLiteral("a"), recordedWork(runs, QStringLiteral("a"), 60s));
    task.run(QStringLiteral("a"), recordedWork(runs, QStringLiteral("a again"), 0ms));
    task.run(QStringLiteral("ab"), recordedWork(runs, QStringLiteral("ab"), 10ms));
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs->finished.size() == 1; }, 5000));
    EXPECT_LT(clock.elapsed(), 5000); // the 60 s wait did not hold anything up

    EXPECT_EQ(runs->started, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("ab")}));
    EXPECT_EQ(runs->cancelled, std::vector<QString>{QStringLiteral("a")});
    EXPECT_EQ(runs->finished, std::vector<QString>{QStringLiteral("ab")});

    task.run(QStringLiteral("ab"), recordedWork(runs, QStringLiteral("ab again"), 0ms));
    EXPECT_EQ(runs->started.size(), 2u);
    EXPECT_EQ(task.key(), QStringLiteral("ab"));
}

// The owner going away cancels the work; cancel() lets the same key run again.
TEST(KeyedTask, CancelsWhenTheOwnerGoes)
{
    auto runs = std::make_shared<Runs>();
    {
        KeyedTask<int> task;
        task.run(1, recordedWork(runs, QStringLiteral("one"), 60s));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs->cancelled.size() == 1; }, 5000));

    KeyedTask<int> task;
    task.run(2, recordedWork(runs, QStringLiteral("two"), 60s));
    task.cancel();
    EXPECT_FALSE(task.key().has_value());
    task.run(2, recordedWork(runs, QStringLiteral("two again"), 0ms));
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs->finished.size() == 1; }, 5000));
    EXPECT_EQ(runs->cancelled, (std::vector<QString>{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(runs->finished, std::vector<QString>{QStringLiteral("two again")});
}

// A load a newer key cancelled is no failure and leaves nothing in the log;
// a failure that escapes the work does.
TEST(KeyedTask, OnlyARealFailureReachesTheLog)
{
    QuorvelTest::ActionsLog log;
    auto runs = std::make_shared<Runs>();
    KeyedTask<int> task;
    task.run(1, recordedWork(runs, QStringLiteral("one"), 60s));
    bool failed = false;
    task.run(2, [&failed](QuorvelKit::CancelToken) -> QCoro::Task<void> {
        failed = true;
        throw std::runtime_error("Disk full");
        co_return;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs->cancelled.size() == 1 && failed; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("A keyed load failed: Disk full")});
}

// Every second while something runs, else hourly; the counter views bind to
// moves with each tick.
TEST(Ticker, TicksFastWhileSomethingRuns)
{
    Ticker ticker;
    EXPECT_EQ(ticker.interval(), Ticker::slowInterval);
    ticker.setFast(true);
    EXPECT_EQ(ticker.interval(), Ticker::fastInterval);

    ticker.setIntervals(5ms, 1h);
    QSignalSpy ticks(&ticker, &Ticker::ticked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 2; }, 5000));
    EXPECT_EQ(ticker.tick(), ticks.count());

    ticker.setFast(false);
    EXPECT_EQ(ticker.interval(), 1h);
}
