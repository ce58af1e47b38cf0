/*
 * Checks how a split suggestion becomes the evidence strip: the colours and names of its targets,
 * the rectangles and hatching at a given width, and the sentences and rows that put the same
 * evidence into words. A suggestion's parts carry the seconds, while its prompts, stretches,
 * pieces and open spans say when things happened. The tests change a field of the suggestion and
 * call the Strip functions again to see what follows from it.
 */
#include "Splits/SplitSuggestionView/EvidenceStrip.h"
#include "support/CalendarPieces.h"
#include "unit/Calendar/CalendarFixtures.h"

#include <gtest/gtest.h>

namespace EvidenceStripTests {

using namespace CalendarTest;
using namespace QuorvelTest::CalendarPieces;
namespace Strip = Quorvel::EvidenceStrip;

namespace {

// Passed in as the secondary colour. It differs from the project and repository colours expected
// below, so getting it back shows that the fallback was taken.
const QColor stripGrey(142, 142, 147);

SplitSuggestion::Target repositoryTarget(const QString& key, const QString& name)
{
    return SplitSuggestion::Target::repository(QuorvelKit::ActivityRepository(key, name, std::nullopt, false));
}

// 09:00 to 10:20: Website 3000 s with 5 prompts; the repository api-server
// (on no project) 1500 s and 300 s the logs miss, 1 prompt; the work moved
// to api-server at 09:40 and back to Website at 10:05.
SplitSuggestion example()
{
    // The seconds fill the range: 3000 + 1500 + 300 = 4800 s, the 80 minutes from 09:00 to 10:20.
    // The stretches alone would give Website 40 + 15 = 55 minutes and api-server 25, so the 50m
    // and 30m expected in the texts can only come from the parts' seconds.
    SplitSuggestion s;
    s.range = span(at(9), at(10, 20));
    SplitSuggestion::Part website = part(QStringLiteral("web"), 60);
    website.attention = 3000;
    SplitSuggestion::Part api;
    api.target = repositoryTarget(QStringLiteral("/w/api-server"), QStringLiteral("api-server"));
    api.attention = 1500;
    api.unattributed = 300;
    api.percent = 40;
    s.parts = {website, api};
    for (int i = 0; i < 5; ++i) s.prompts.push_back({website.target, at(9, i)});
    s.prompts.push_back({api.target, at(9, 45)});
    s.stretches = std::vector<SplitSuggestion::Stretch>{{website.target, span(at(9), at(9, 40))},
                                                         {api.target, span(at(9, 40), at(10, 5))},
                                                         {website.target, span(at(10, 5), at(10, 20))}};
    return s;
}

} // namespace

TEST(EvidenceStripTest, TargetColours)
{
    const auto projects = catalog();
    const struct {
        const char* key;
        const char* color;
    } cases[] = {{"/w/api-server", "#497cc4"}, {"/home/u/repo", "#be698b"}, {"", "#3b9a83"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The name is the same for the three cases, so the differing colours come from the key. An
        // empty key still gets a colour of its own, not the grey.
        const auto target = repositoryTarget(QString::fromUtf8(c.key), QStringLiteral("r"));
        EXPECT_EQ(Strip::targetColor(target, *projects, stripGrey).name(), QString::fromUtf8(c.color));
    }
    EXPECT_EQ(Strip::targetColor(SplitSuggestion::Target::project(QStringLiteral("gone")), *projects, stripGrey),
              stripGrey);
    EXPECT_EQ(Strip::targetName(SplitSuggestion::Target::project(QStringLiteral("gone")), *projects),
              QStringLiteral("a project"));
}

TEST(EvidenceStripTest, GeometryAtAWidth)
{
    const auto projects = catalog();
    // One hour on 120 points makes 30 seconds a point: 09:15 lands at x = 30 and 09:30 at x = 60.
    SplitSuggestion s = byPercent({part(QStringLiteral("acme"), 50), part(QStringLiteral("web"), 50)}, at(9), at(10));
    s.prompts = {{SplitSuggestion::Target::project(QStringLiteral("acme")), at(9)},
                 {SplitSuggestion::Target::project(QStringLiteral("web")), at(10)}};
    // One second of 3600 on 120 points is far below a point.
    s.pieces = {{SplitSuggestion::Target::project(QStringLiteral("acme")), span(at(9, 30), at(9, 30, 1)),
                 repo(QStringLiteral("web")), std::nullopt}};
    s.open = {span(at(9, 15), at(9, 30))};
    const Strip::Geometry g = Strip::layout(s, 120, *projects, stripGrey);
    ASSERT_TRUE(g.drawn);
    // Line, pieces and open spans share the centre y = 13: 12.5 to 13.5, 11 to 15, and 9.5 to
    // 16.5.
    EXPECT_EQ(g.baseLine, QRectF(0, 12.5, 120, 1));
    ASSERT_EQ(g.prompts.size(), 2u);
    EXPECT_EQ(g.prompts[0].rect, QRectF(0, 0, 1.5, 9));
    // A prompt at the very end is pulled left by its own width, to 118.5, so that it stays inside
    // the strip.
    EXPECT_EQ(g.prompts[1].rect, QRectF(120 - 1.5, 0, 1.5, 9));
    ASSERT_EQ(g.pieces.size(), 1u);
    EXPECT_EQ(g.pieces[0].rect, QRectF(60, 11, 1, 4));
    // Open time without a fallback is hatched in the secondary colour, lines every 3.5 points.
    EXPECT_EQ(g.openColor, stripGrey);
    ASSERT_EQ(g.open.size(), 1u);
    EXPECT_EQ(g.open[0].rect, QRectF(30, 9.5, 30, 7));
    // Each line rises 7 points over 7 points across, the height of the span. The first therefore
    // starts at 30 - 7 = 23 and meets the span only at its top left corner; the eleventh starts at
    // 23 + 10 × 3.5 = 58, and the next would start at 61.5, past the right edge.
    EXPECT_EQ(g.open[0].lines.front(), QLineF(23, 16.5, 30, 9.5));
    EXPECT_EQ(g.open[0].lines.size(), 11u); // starts 23 … 58, all left of 60
    s.fallback = SplitSuggestion::Target::project(QStringLiteral("acme"));
    EXPECT_EQ(Strip::layout(s, 120, *projects, stripGrey).openColor, QColor(0x4A, 0x90, 0xD9));
    // No range or no width: nothing at all.
    EXPECT_FALSE(Strip::layout(s, 0, *projects, stripGrey).drawn);
    s.range = span(at(9), at(9));
    EXPECT_FALSE(Strip::layout(s, 120, *projects, stripGrey).drawn);
}

TEST(EvidenceStripTest, SummaryAndPopover)
{
    const auto projects = catalog();
    SplitSuggestion s = example();
    EXPECT_EQ(Strip::summary(s, *projects, utc()),
              QStringLiteral("Agent activity from 09:00 to 10:20: Website 50m, 5 prompts; api-server 30m, 1 prompt, "
                             "with 5m the agent logs don't account for. The work moved to api-server at 09:40. The "
                             "work moved to Website at 10:05."));
    const QString first = QStringLiteral(
        "Agent activity from 09:00 to 10:20: Website 50m, 5 prompts; api-server 30m, 1 prompt, with 5m the agent logs "
        "don't account for.");
    // No stretches and a single stretch both mean that the work never moved, so the closing
    // sentences drop out. The list is built before the first round overwrites s.stretches, so
    // front() still reads the example's first stretch.
    for (auto stretches : {std::optional<std::vector<SplitSuggestion::Stretch>>(),
                           std::optional(std::vector<SplitSuggestion::Stretch>{s.stretches->front()})}) {
        s.stretches = stretches;
        EXPECT_EQ(Strip::summary(s, *projects, utc()), first);
    }
    const std::vector<Strip::PopoverRow> rows = Strip::popoverRows(s, *projects, stripGrey);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].detail, QStringLiteral("5 prompts · 50m"));
    EXPECT_EQ(rows[1].detail, QStringLiteral("1 prompt · 30m"));
    EXPECT_EQ(Strip::popoverNote(s, *projects),
              QStringLiteral("Hatched: 5m the logs don't account for, which stays on api-server."));
    // A part without prompts shows 0 prompts; the note speaks of the first unattributed part only.
    s.prompts.clear();
    // Unattributed time counts towards the part's length: 3000 + 120 = 3120 s, or 52m. The note
    // now names Website although api-server still has its 5 minutes.
    s.parts[0].unattributed = 120;
    EXPECT_EQ(Strip::popoverRows(s, *projects, stripGrey)[0].detail, QStringLiteral("0 prompts · 52m"));
    EXPECT_EQ(Strip::popoverNote(s, *projects),
              QStringLiteral("Hatched: 2m the logs don't account for, which stays on Website."));
    s.parts[0].unattributed = s.parts[1].unattributed = 0;
    EXPECT_EQ(Strip::popoverNote(s, *projects), QString());
}

} // namespace EvidenceStripTests
