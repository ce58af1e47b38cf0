/*
 * Tests the marks that the performance helpers emit: begin and end around a measured body, single
 * events, and none while the logging category is off. The fixture enables the category and
 * collects marks through a recorder, and the tests then check their kinds, names, ids and order.
 * Bodies may be plain functions or coroutines, whose end mark comes when the task finishes.
 */
#include "Support/Performance.h"

#include "support/Async.h"

#include <QMutex>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace Performance = QuorvelKit::Performance;
namespace Names = QuorvelKit::PerformanceNames;
using MarkKind = Performance::Mark::Kind;

namespace {

// Turns the category on and records the marks for one test.
class PerformanceMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The category is handed out as const, but enabling it needs a mutable one. Both it and
        // the recorder are process-wide, so TearDown must undo them; the recorder captures this
        // fixture and would otherwise outlive it.
        const_cast<QLoggingCategory&>(Performance::category()).setEnabled(QtDebugMsg, true);
        Performance::setRecorder([this](const Performance::Mark& mark) {
            QMutexLocker locker(&lock);
            marks.push_back(mark);
        });
    }
    void TearDown() override
    {
        Performance::setRecorder({});
        const_cast<QLoggingCategory&>(Performance::category()).setEnabled(QtDebugMsg, false);
    }

    // Returns a copy made under the lock, so a test can index it while marks are still arriving.
    std::vector<Performance::Mark> recorded()
    {
        QMutexLocker locker(&lock);
        return marks;
    }

    QMutex lock;
    std::vector<Performance::Mark> marks;
};

// Suspends until the timer fires, so the caller needs a running event loop. The timer lives in the
// coroutine's frame and ends with it.
QCoro::Task<int> afterDelay(int value, int ms)
{
    QTimer timer;
    timer.start(ms);
    co_await timer;
    co_return value;
}

} // namespace

// First in the file, so that it is the process's first use.
TEST(Performance, ConcurrentFirstUseMakesOneSignposter)
{
    std::vector<std::thread> threads;
    // Sized up front, so each thread writes its own element without a lock, and the results are
    // read only after the joins.
    std::vector<Performance::Signposter*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[std::size_t(i)] = &Performance::signposter(); });
    for (auto& t : threads) t.join();
    for (auto* s : seen) EXPECT_EQ(s, seen.front());
    EXPECT_EQ(Performance::Signposter::madeCount(), 1);
}

TEST_F(PerformanceMarks, SynchronousBodyGivesItsValueBetweenBeginAndEnd)
{
    EXPECT_EQ(Performance::measure(Names::trackerEntries, [] { return 42; }), 42);
    const auto seen = recorded();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, MarkKind::begin);
    EXPECT_EQ(seen[1].kind, MarkKind::end);
    EXPECT_STREQ(seen[1].name, "Tracker entries");
    EXPECT_EQ(seen[0].id, seen[1].id);
}

TEST_F(PerformanceMarks, ThrowingBodyStillEndsAndTheSameExceptionReachesTheCaller)
{
    const std::runtime_error thrown("layout failed");
    try {
        Performance::measure(Names::calendarLayout, [&]() -> int { throw thrown; });
        ADD_FAILURE() << "did not throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "layout failed");
    }
    // The wait makes the coroutine suspend first, so the exception comes after measure has
    // returned its task, unlike in the plain body above.
    auto failing = []() -> QCoro::Task<int> {
        co_await afterDelay(0, 1);
        throw std::logic_error("load failed");
    };
    EXPECT_THROW(QuorvelTest::waitFor(Performance::measure(Names::calendarEntries, failing)), std::logic_error);

    const auto seen = recorded();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].kind, MarkKind::end);
    EXPECT_EQ(seen[3].kind, MarkKind::end);
    EXPECT_STREQ(seen[3].name, "Calendar entries");
    EXPECT_EQ(seen[2].id, seen[3].id);
}

TEST_F(PerformanceMarks, OverlappingIntervalsOfOneNameHaveTheirOwnIds)
{
    // Both intervals begin before the first wait. While the test waits 30 ms for the slow one, the
    // fast one finishes after 5 ms, so the ends arrive in the opposite order to the begins.
    auto slow = Performance::measure(Names::calendarEntries, [] { return afterDelay(1, 30); });
    auto fast = Performance::measure(Names::calendarEntries, [] { return afterDelay(2, 5); });
    EXPECT_EQ(QuorvelTest::waitFor(std::move(slow)), 1);
    EXPECT_EQ(QuorvelTest::waitFor(std::move(fast)), 2);

    const auto seen = recorded();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].kind, MarkKind::begin);
    EXPECT_EQ(seen[1].kind, MarkKind::begin);
    EXPECT_NE(seen[0].id, seen[1].id);
    // The fast one ends first, with its own id.
    EXPECT_EQ(seen[2].kind, MarkKind::end);
    EXPECT_EQ(seen[2].id, seen[1].id);
    EXPECT_EQ(seen[3].id, seen[0].id);
}

TEST_F(PerformanceMarks, CallerHeldIntervalReportsASecondEnd)
{
    const auto state = Performance::beginInterval(Names::activityWait);
    // Ending the interval through a copy counts as a second end, so the ended state belongs to the
    // interval and not to one state object.
    const auto copy = state;
    Performance::endInterval(Names::activityWait, state);
    Performance::endInterval(Names::activityWait, copy);
    const auto seen = recorded();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].kind, MarkKind::end);
    EXPECT_EQ(seen[1].message, QString());
    EXPECT_EQ(seen[2].kind, MarkKind::end);
    EXPECT_EQ(seen[2].id, state.id);
    EXPECT_EQ(seen[2].message, QStringLiteral("[Error] Interval already ended"));
}

TEST_F(PerformanceMarks, EventMessageAppearsInFull)
{
    // Holds a non-ASCII dash and a format-like placeholder, so a message that was reformatted or
    // shortened would no longer match.
    const QString message = QStringLiteral("Reports \u2014 user@example.com /home/ann %{private}s");
    Performance::event(Names::sectionDrawn, message);
    Performance::event(Names::timerBarDrawn);
    const auto seen = recorded();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, MarkKind::event);
    EXPECT_EQ(seen[0].message, message);
    EXPECT_STREQ(seen[1].name, "Timer bar drawn");
    EXPECT_TRUE(seen[1].message.isEmpty());
}

TEST(Performance, NothingIsMarkedWhileTheCategoryIsOff)
{
    int calls = 0;
    // With a recorder in place, a count of zero shows that the category alone stops the marks,
    // while the body still runs and gives 7. The recorder refers to the local counter, so it is
    // removed before the test ends.
    Performance::setRecorder([&](const Performance::Mark&) { ++calls; });
    EXPECT_FALSE(Performance::category().isDebugEnabled());
    EXPECT_EQ(Performance::measure(Names::splitSuggestion, [] { return 7; }), 7);
    Performance::event(Names::entryListDrawn, QStringLiteral("x"));
    Performance::setRecorder({});
    EXPECT_EQ(calls, 0);
}
