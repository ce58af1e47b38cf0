// The minutes stepper's arithmetic: steps within the range, values that
// arrive outside it or off the step, the ends, and the value's text.
#include "Settings/MinutesStep.h"

#include <gtest/gtest.h>

namespace {

namespace Stepper = Quorvel::MinutesStep;

TEST(MinutesStepTest, StepsByTheStepAndStopsAtTheEnds)
{
    const struct {
        qint64 value, lower, upper, step;
        qint64 up, down;
        bool canUp, canDown;
    } cases[] = {
        {25, 5, 180, 5, 30, 20, true, true},
        {5, 5, 180, 5, 10, 5, true, false},       // the lower end: down disabled
        {180, 5, 180, 5, 180, 175, false, true},  // the upper end: up disabled
        {178, 5, 180, 5, 180, 173, true, true},   // up stops at the end
        {7, 5, 180, 5, 12, 5, true, true},        // down stops at the end
        {3, 5, 180, 5, 8, 3, true, false},        // below the range: up by one step
        {27, 5, 180, 5, 32, 22, true, true},      // off the step: kept off it
        {200, 5, 180, 5, 200, 195, false, true},  // above the range: only down
        {1, 1, 60, 1, 2, 1, true, false},
        {60, 1, 60, 1, 60, 59, false, true},
        {0, 1, 60, 1, 1, 0, true, false},
        {-4, 1, 60, 1, -3, -4, true, false},
        {30, 60, 1, 1, 30, 30, false, false},     // an empty range never steps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.lower << "…" << c.upper << " by " << c.step);
        EXPECT_EQ(Stepper::canStepUp(c.value, c.upper), c.canUp);
        EXPECT_EQ(Stepper::canStepDown(c.value, c.lower), c.canDown);
        EXPECT_EQ(Stepper::up(c.value, c.lower, c.upper, c.step), c.up);
        EXPECT_EQ(Stepper::down(c.value, c.lower, c.upper, c.step), c.down);
    }
}

TEST(MinutesStepTest, ReadsOneMinuteAndEveryOtherValueInMinutes)
{
    const struct {
        qint64 minutes;
        const char* text;
    } cases[] = {{1, "1 minute"}, {0, "0 minutes"}, {2, "2 minutes"}, {-1, "-1 minutes"}, {180, "180 minutes"}};
    for (const auto& c : cases) EXPECT_EQ(Stepper::text(c.minutes), QString::fromUtf8(c.text)) << c.minutes;
}

} // namespace
