#include "Kit/Ticker.h"
#include "support/TimeEntries.h"

#include "Time/AppClock.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

using QuorvelAPI::Instant;

TEST(Ticker, TheMinuteScheduleWaitsForTheNextWholeMinute)
{
    const Instant noon = QuorvelTest::at(2026, 3, 5, 12, 0, 0, "UTC");
    const struct {
        double seconds;
        qint64 expected;
    } cases[] = {{0, 60'050}, {0.001, 60'049}, {59.9, 150}, {30, 30'050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Quorvel::Ticker::untilNextMinute(*noon.addingSeconds(c.seconds)).count(), c.expected);
    }
}

TEST(Ticker, TicksAtTheMinuteOfItsClock)
{
    // The clock stands 0.1 s before a whole minute, and moves past it after the tick.
    Instant now = *QuorvelTest::at(2026, 3, 5, 12, 14, 59, "UTC").addingSeconds(0.9);
    Quorvel::Ticker ticker;
    ticker.setClock([&now] { return now; });
    ticker.setMinutely(true);
    EXPECT_EQ(ticker.interval().count(), 150);
    QSignalSpy ticked(&ticker, &Quorvel::Ticker::ticked);
    now = *now.addingSeconds(0.2);
    ASSERT_TRUE(ticked.wait(5000));
    EXPECT_EQ(ticker.tick(), 1);
    // After the tick it is armed for the following minute.
    EXPECT_GT(ticker.interval().count(), 59'000);
    ticker.setMinutely(false);
    EXPECT_EQ(ticker.interval(), Quorvel::Ticker::slowInterval);
}

TEST(Ticker, TheSecondScheduleWaitsForTheNextWholePeriod)
{
    const Instant noon = QuorvelTest::at(2026, 3, 5, 12, 0, 0, "UTC");
    const struct {
        double seconds;
        qint64 period;
        qint64 expected;
    } cases[] = {{0, 1000, 1010}, {0.001, 1000, 1009}, {0.999, 1000, 11}, {0.5, 1000, 510}, {0.003, 5, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Quorvel::Ticker::untilNextPeriod(*noon.addingSeconds(c.seconds), std::chrono::milliseconds(c.period))
                      .count(),
                  c.expected);
    }
}

// Two running times shown from moments half a second apart still tick
// together, on the whole second, so the window draws once for both.
TEST(Ticker, FastTickersTickTogetherOnTheWholeSecond)
{
    Quorvel::Ticker first;
    first.setFast(true);
    QSignalSpy firstTicks(&first, &Quorvel::Ticker::ticked);
    // Half a second past the first ticker's tick.
    ASSERT_TRUE(firstTicks.wait(5000));
    QElapsedTimer sinceTick;
    sinceTick.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinceTick.elapsed() >= 450; }, 5000));

    Quorvel::Ticker second;
    second.setFast(true);
    std::optional<qint64> firstAt, secondAt;
    QObject::connect(&first, &Quorvel::Ticker::ticked, &first, [&] {
        if (!firstAt) firstAt = QuorvelKit::AppClock::now().flooredMillis();
    });
    QObject::connect(&second, &Quorvel::Ticker::ticked, &second, [&] {
        if (!secondAt) secondAt = QuorvelKit::AppClock::now().flooredMillis();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstAt && secondAt; }, 5000));
    EXPECT_LT(std::abs(*firstAt - *secondAt), 250);
    EXPECT_LT(*secondAt % 1000, 500);
}
