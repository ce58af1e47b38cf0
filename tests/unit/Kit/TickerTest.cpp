#include "Kit/Ticker.h"
#include "support/TimeEntries.h"

#include <QSignalSpy>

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
