/*
 * Checks the conversions of Instant between microseconds, milliseconds and UDate, and the range
 * limits of addingSeconds().
 */
#include "Coding/Instant.h"

#include <gtest/gtest.h>

using QuorvelAPI::Instant;

TEST(Instant, ConvertsToAndFromUDate)
{
    const auto i = Instant::fromUDate(1709631000123.0);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->micros, 1709631000123000);
    EXPECT_DOUBLE_EQ(i->toUDate(), 1709631000123.0);
    // -1500 µs is -1.5 ms; flooring gives -2, where integer division would give -1.
    EXPECT_EQ(Instant::fromMicros(-1500).flooredMillis(), -2);
}

TEST(Instant, AddingSecondsOutsideTheRangeGivesNoValue)
{
    const Instant now = Instant::fromMillis(1709631000000);
    EXPECT_EQ(now.addingSeconds(-90)->micros, now.micros - 90'000'000);
    EXPECT_FALSE(now.addingSeconds(1e20));
    EXPECT_FALSE(now.addingSeconds(-1e20));
    // One second is 1,000,000 µs, but only 10 are left below the maximum.
    EXPECT_FALSE(Instant::fromMicros(INT64_MAX - 10).addingSeconds(1));
    EXPECT_FALSE(now.addingSeconds(std::numeric_limits<double>::quiet_NaN()));
}
