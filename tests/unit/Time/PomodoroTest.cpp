/*
 * Pins down how focus intervals are counted, how much of the current one is left and how that
 * remainder is shown. Each test walks a table of inputs and compares exact results. The seconds
 * left also feed the text function, so input with no usable interval has to come out of the chain
 * as 0:00.
 */
#include "Time/Pomodoro.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace QuorvelKit;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

} // namespace

TEST(Pomodoro, CompletedIntervals)
{
    struct Case {
        qint64 minutes;
        double elapsed;
        qint64 expected;
    };
    // The count is whole intervals: 4499 s over 1500 s gives 2. int64Max minutes are about 5.5e20
    // s, more than 64 bits hold, yet 1e21 s must still count one, so the length in seconds may not
    // wrap.
    const Case cases[] = {
        {25, 0, 0}, {25, 1499, 0}, {25, 1499.999, 0}, {25, 1500, 1}, {25, 4499, 2}, {25, 4500, 3},
        {25, -1, 0}, {25, -3000, 0}, {1, 60, 1},
        // Beyond 64 bits the count saturates.
        {1, 1e300, int64Max}, {int64Max, 1e21, 1}, {int64Max, 1e6, 0},
        // No focus length, or no finite elapsed time: nothing completed.
        {0, 1500, 0}, {-5, 1500, 0}, {-5, -1500, 0}, {std::numeric_limits<qint64>::min(), 1500, 0},
        {25, notANumber, 0}, {25, infinity, 0}, {25, -infinity, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.elapsed << " s");
        EXPECT_EQ(Pomodoro::completedIntervals(c.minutes, c.elapsed), c.expected);
    }
}

TEST(Pomodoro, SecondsLeft)
{
    struct Case {
        qint64 minutes;
        double elapsed;
        double expected;
    };
    // On a boundary a new interval begins, so 1500 s leaves the full 1500 and not 0. The fractions
    // are halves and quarters, exact in binary, which lets EXPECT_EQ compare doubles.
    const Case cases[] = {
        {25, 0, 1500}, {25, 1499.5, 0.5}, {25, 1500, 1500}, {25, 1501, 1499}, {25, 3000.25, 1499.75},
        {25, -3, 1500}, {1, 59, 1},
        {0, 100, 0}, {-5, 100, 0}, {25, notANumber, 0}, {25, infinity, 0}, {25, -infinity, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.elapsed << " s");
        EXPECT_EQ(Pomodoro::secondsLeft(c.minutes, c.elapsed), c.expected);
    }
}

TEST(Pomodoro, TimeLeftText)
{
    // Part seconds round up, so 59.2 shows as 1:00. Minutes do not roll into hours: 3725 s is
    // 62:05. The huge value is capped at int64Max seconds, whose remainder by 60 is 7.
    const std::pair<double, const char*> cases[] = {
        {1500, "25:00"}, {59.2, "1:00"}, {0.4, "0:01"}, {0, "0:00"}, {-3, "0:00"}, {-0.5, "0:00"},
        {3725, "62:05"}, {600, "10:00"}, {notANumber, "0:00"}, {-infinity, "0:00"},
        // Far beyond any interval, but defined.
        {1e300, "153722867280912930:07"},
    };
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(Pomodoro::timeLeftText(seconds), QString::fromLatin1(text));
    }
    // A focus length of zero or less shows no time left.
    for (const qint64 minutes : {0, -5}) EXPECT_EQ(Pomodoro::timeLeftText(Pomodoro::secondsLeft(minutes, 10)), "0:00");
    EXPECT_EQ(Pomodoro::timeLeftText(Pomodoro::secondsLeft(25, notANumber)), "0:00");
}
