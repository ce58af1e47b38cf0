/*
 * Checks how a suggested split is drawn over a calendar block, how it is put into words, and how
 * its time is shared out. A suggestion cut by time gives bands stacked from top to bottom, and one
 * cut by percent gives columns side by side. The layout turns either into bands, chips with a name
 * and duration, and tags with the cut times. The last tests cover the rounding to whole minutes
 * and the lighter style of a weak suggestion.
 */
#include "Calendar/SplitPreview.h"
#include "Kit/SplitActionTitle.h"
#include "Services/SplitApplier/SplitApplier.h"
#include "support/CalendarPieces.h"
#include "unit/Calendar/CalendarFixtures.h"

#include <gtest/gtest.h>

namespace SplitPreviewTests {

using namespace CalendarTest;
using namespace QuorvelTest::CalendarPieces;
namespace Preview = Quorvel::SplitPreview;

namespace {

const QColor previewGrey(142, 142, 147);

struct PreviewTest : ::testing::Test {
    std::unique_ptr<QuorvelKit::Catalog> projects = catalog();
    QuorvelKit::UserTime time = utc();

    // A 100-point block showing 9:00 to 10:40: one point per minute.
    Preview::Layout layout(const SplitSuggestion& s, QSizeF size = QSizeF(100, 100),
                           QuorvelKit::DateInterval shown = span(at(9), at(10, 40)), double seconds = 6000)
    {
        // The default of 6000 seconds is the 100 minutes from 9:00 to 10:40. A test that shows
        // another stretch passes its own length, such as 10800 for three hours.
        return Preview::layout(Preview::Input{s, shown, seconds, size, *projects, time}, previewGrey);
    }
};

QStringList chipTexts(const std::vector<Preview::Chip>& chips)
{
    QStringList result;
    for (const Preview::Chip& c : chips) result.append(c.text);
    return result;
}

} // namespace

TEST_F(PreviewTest, BandsFollowTheShownStretch)
{
    const SplitSuggestion s = byTime({{"acme", at(9), at(9, 50)}, {"web", at(9, 50), at(10, 40)}});
    const Preview::Layout shown = layout(s);
    ASSERT_EQ(shown.bands.size(), 2u);
    // The cut at 9:50 is 50 minutes after the start, so the second band begins 50 points down. The
    // line is drawn on the band's upper edge, so the first band has none.
    EXPECT_EQ(shown.bands[1].rect, QRectF(0, 50, 100, 50));
    EXPECT_EQ(shown.bands[1].boundary, QLineF(0, 50, 100, 50));
    EXPECT_FALSE(shown.bands[0].boundary);
    EXPECT_EQ(shown.bands[0].color, QColor(0x4A, 0x90, 0xD9));
    // A zero-length stretch shown draws no band, chip or cut time (the outline is the canvas's own).
    const Preview::Layout empty = layout(s, QSizeF(100, 100), span(at(9), at(9)));
    EXPECT_TRUE(empty.bands.empty() && empty.chips.empty() && empty.tags.empty());
    // A stretch outside the shown one draws nothing.
    const Preview::Layout outside = layout(byTime({{"acme", at(8), at(8, 30)}, {"web", at(8, 30), at(9)}}));
    EXPECT_TRUE(outside.bands.empty() && outside.tags.empty());
}

TEST_F(PreviewTest, ChipsNeedTallEnoughBands)
{
    // 34 points for the first, 16 for the others (exactly 16 shows).
    const Preview::Layout tall = layout(byTime(
        {{"acme", at(9), at(9, 34)}, {"web", at(9, 34), at(9, 50)}, {"internal", at(9, 50), at(10, 5)}}));
    // The third band, 9:50 to 10:05, is 15 points high and gets no chip.
    EXPECT_EQ(chipTexts(tall.chips), (QStringList{"Acme 0:34", "Website 0:16"}));
    EXPECT_EQ(tall.chips[0].top, 18);
    EXPECT_EQ(tall.chips[1].top, 34 + 11);
    EXPECT_EQ(tall.chips[0].alignWidth, 94);
    // The cut times show whether or not the chips do.
    ASSERT_EQ(tall.tags.size(), 2u);
    EXPECT_EQ(tall.tags[1].text, QStringLiteral("09:50"));
    // One minute less and the first band, at 33 points, loses its chip, while the second runs 67
    // minutes and keeps its own.
    const Preview::Layout short_ = layout(byTime({{"acme", at(9), at(9, 33)}, {"web", at(9, 33), at(10, 40)}}));
    EXPECT_EQ(chipTexts(short_.chips), (QStringList{"Website 1:07"}));
}

TEST_F(PreviewTest, CutTimesStayInsideTheBlock)
{
    // A tag sits 7 points above its cut, kept within 0 and 85: minute 24 gives 17, minute 3 would
    // give -4 and becomes 0, and minute 98 would give 91 and becomes 85. Near the top, the tag's
    // width shrinks from 94 to 76.
    const struct {
        int cutMinute;
        double top;
        double alignWidth;
    } cases[] = {
        {98, 85, 94}, // at the very bottom: height − 15
        {20, 13, 76}, // near the top: 24 points kept clear
        {24, 17, 94},
        {3, 0, 76},   // raised to 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cutMinute);
        const Instant cut = *at(9).addingSeconds(c.cutMinute * 60.0);
        const Preview::Layout l = layout(byTime({{"acme", at(9), cut}, {"web", cut, at(10, 40)}}));
        ASSERT_EQ(l.tags.size(), 1u);
        EXPECT_EQ(l.tags[0].top, c.top);
        EXPECT_EQ(l.tags[0].alignWidth, c.alignWidth);
    }
}

TEST_F(PreviewTest, PercentColumns)
{
    const SplitSuggestion s = byPercent({part("acme", 50), part("web", 50)}, at(9), at(12));
    // Chips from 66 points high, not at 65.
    EXPECT_TRUE(layout(s, QSizeF(200, 65), span(at(9), at(12)), 10800).chips.empty());
    const Preview::Layout tall = layout(s, QSizeF(136, 66), span(at(9), at(12)), 10800);
    ASSERT_EQ(tall.bands.size(), 2u);
    // Two halves of 136 points are 68 each. The boundary is now a vertical line at the second
    // column's left edge.
    EXPECT_EQ(tall.bands[1].rect, QRectF(68, 0, 68, 66));
    EXPECT_EQ(tall.bands[1].boundary, QLineF(68, 0, 68, 66));
    // "Acme 1:30" needs a 68-point column; narrower shows the duration alone.
    EXPECT_EQ(chipTexts(tall.chips), (QStringList{"Acme 1:30", "1:30"}));
    EXPECT_EQ(tall.chips[1].left, 72);
    EXPECT_EQ(tall.chips[1].top, 46);
    // Half of 134 is 67, one point too narrow for the name.
    EXPECT_EQ(chipTexts(layout(s, QSizeF(134, 80), span(at(9), at(12)), 10800).chips).first(), QStringLiteral("1:30"));
}

TEST_F(PreviewTest, Texts)
{
    const SplitSuggestion s =
        byPercent({part("acme", 67, QStringLiteral("design")), part("gone", 33)}, at(9), at(10, 30));
    EXPECT_EQ(Preview::targetLabel(s.parts[0].target, s, *projects), QStringLiteral("Acme \u00B7 Design"));
    EXPECT_EQ(Preview::targetLabel(s.parts[1].target, s, *projects), QStringLiteral("a project"));
    // The seconds given here are the part's own, so no percentage is applied; the calls below take
    // the whole entry's 5400 and share it out.
    EXPECT_EQ(Quorvel::splitPartText(s.parts[0], *projects, 5400), QStringLiteral("Acme 1:30"));
    EXPECT_EQ(Quorvel::splitTakeTitle(s, time, 5400), QStringLiteral("Split 1:00 \u00B7 0:30"));
    EXPECT_EQ(Quorvel::splitPartsText(s, *projects, 5400), QStringLiteral("Acme 1:00 \u00B7 a project 0:30"));

    // A target that recurs is listed once per stretch; two stretches take "Split at".
    const SplitSuggestion cut =
        byTime({{"acme", at(9), at(9, 20)}, {"web", at(9, 20), at(9, 30)}, {"acme", at(9, 30), at(10)}});
    EXPECT_EQ(Quorvel::splitPartsText(cut, *projects, 3600),
              QStringLiteral("Acme 0:20 \u00B7 Website 0:10 \u00B7 Acme 0:30"));
    // With three stretches there is no single cut time to name, so the title gives their number.
    EXPECT_EQ(Quorvel::splitTakeTitle(cut, time, 3600), QStringLiteral("Split into 3 Entries"));
    EXPECT_EQ(Quorvel::splitActionTitle(byTime({{"acme", at(9), at(9, 20)}, {"web", at(9, 20), at(10)}}), time),
              QStringLiteral("Split at 09:20"));
    // Without a length to share out, a percent split has no durations to show.
    EXPECT_EQ(Quorvel::splitActionTitle(s, time), QStringLiteral("Split"));
}

TEST(SplitApplierRoundedSeconds, SharesWholeMinutesByPercent)
{
    const SplitSuggestion s = byPercent({part("acme", 67), part("web", 33)}, at(9), at(10, 30));
    EXPECT_EQ(Quorvel::SplitApplier::roundedSeconds(s, 5400), (std::vector<double>{3600, 1800}));
    // The total is rounded to whole minutes before it is shared: 5429 seconds become 90 minutes,
    // and 67 percent of that is 60.3, so 60. Sharing first would give 60.6 and round to 61. 5430
    // seconds become 91 minutes, split 61 and 30.
    EXPECT_EQ(Quorvel::SplitApplier::roundedSeconds(s, 5429), (std::vector<double>{3600, 1800}));
    EXPECT_EQ(Quorvel::SplitApplier::roundedSeconds(s, 5430), (std::vector<double>{3660, 1800}));
    // A negative length gives zeros, still one for each part.
    EXPECT_EQ(Quorvel::SplitApplier::roundedSeconds(s, -60), (std::vector<double>{0, 0}));
}

TEST(Weakness, AWeakSuggestionIsDrawnLighter)
{
    EXPECT_EQ(Preview::style(false), (Preview::Style{0.12, 0.4, 6, 1.0, 0.75, 1.0, false}));
    // The weak style lowers each opacity-like value, for example 0.12 to 0.06, keeps the 6, and
    // turns the last flag on.
    EXPECT_EQ(Preview::style(true), (Preview::Style{0.06, 0.18, 6, 0.5, 0.4, 0.6, true}));
}

} // namespace SplitPreviewTests
