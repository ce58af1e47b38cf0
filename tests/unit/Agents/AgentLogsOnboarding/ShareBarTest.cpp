// The share bar's widths and caption.
#include "Agents/AgentLogsOnboarding/OnboardingText.h"
#include "Agents/AgentLogsOnboarding/ShareBarModel.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Quorvel::ShareBarModel;
using Widths = ShareBarModel::Widths;

// Each part is its share of the tracked time, scaled to the bar: 900 of 3600 on a width of 200
// gives 50, and 360 gives 20. The solid part is placed first and the hatched one gets at most the
// rest, so 2700 takes 150 and the 100 for 1800 is cut to 50.
TEST(ShareBar, Widths)
{
    struct Case {
        const char* name;
        double tracked, elsewhere, unlinked;
        Widths expected;
    };
    // NaN fails every ordered comparison, so a limit check can't be relied on to catch it; the bar
    // is expected to be full.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"a quarter and a tenth", 3600, 900, 360, {50, 20}},
        {"elsewhere at least tracked fills the bar", 3600, 4000, 600, {200, 0}},
        {"the hatched part is cut to what is left", 3600, 2700, 1800, {150, 50}},
        {"nothing unlinked", 3600, 1800, 0, {100, 0}},
        {"nothing elsewhere", 3600, 0, 1800, {0, 100}},
        {"no tracked time counts as full", 0, 0, 0, {200, 0}},
        {"not a number counts as full", 3600, nan, 0, {200, 0}},
    };
    for (const Case& c : cases) {
        const Widths w = ShareBarModel::widths(200, c.tracked, c.elsewhere, c.unlinked);
        EXPECT_DOUBLE_EQ(w.solid, c.expected.solid) << c.name;
        EXPECT_DOUBLE_EQ(w.hatched, c.expected.hatched) << c.name;
    }
}

// The tracked time comes last here, whereas widths takes it before the other two. 450 of 3600 is
// exactly 12.5 %, which rounding to even would turn into 12.
TEST(ShareBar, CaptionRoundsHalvesAwayFromZeroAndNamesTheHatchedPart)
{
    EXPECT_EQ(ShareBarModel::caption(450, 0, 3600), QStringLiteral("13% of 1h 00m tracked"));   // 12.5 %
    EXPECT_EQ(ShareBarModel::caption(1200, 0, 3600), QStringLiteral("33% of 1h 00m tracked"));  // 33.33 %
    EXPECT_EQ(ShareBarModel::caption(14.4, 0, 3600), QStringLiteral("0% of 1h 00m tracked"));   // 0.4 %
    EXPECT_EQ(ShareBarModel::caption(0, 60, 3600),
              QStringLiteral("0% of 1h 00m tracked · hatched: repositories without a project"));
}

TEST(ShareBar, ModelFollowsItsFields)
{
    ShareBarModel model;
    // No caption is shown before a tracked time is set.
    EXPECT_TRUE(model.captionText().isEmpty());
    model.setBarWidth(300);
    model.setTracked(3600);
    model.setElsewhere(0);
    model.setUnlinked(1200);
    EXPECT_DOUBLE_EQ(model.solidWidth(), 0);
    // 1200 of 3600 is a third of the 300 wide bar.
    EXPECT_DOUBLE_EQ(model.hatchedWidth(), 100);
    EXPECT_EQ(model.captionText(), QStringLiteral("0% of 1h 00m tracked · hatched: repositories without a project"));
}

TEST(Eyebrow, UpperCasesTheSameInEveryLocale)
{
    Quorvel::OnboardingText text;
    EXPECT_EQ(text.upperCased(QStringLiteral("Last 7 days")), QStringLiteral("LAST 7 DAYS"));
    EXPECT_EQ(text.upperCased(QStringLiteral("istanbul")), QStringLiteral("ISTANBUL"));
}
