#include "Calendar/CalendarBlock.h"
#include "Services/AppModel/AppModel.h"
#include "Support/Performance.h"
#include "support/CalendarPieces.h"
#include "unit/Calendar/CalendarFixtures.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace CalendarBlockTests {

using namespace CalendarTest;
using namespace QuorvelTest::CalendarPieces;
using Quorvel::CalendarBlock;

namespace {

const QColor blockGrey(142, 142, 147);

struct BlockTest : ::testing::Test {
    std::unique_ptr<QuorvelKit::Catalog> projects = catalog();

    CalendarBlock block(QRectF frame, std::optional<QString> projectId = QStringLiteral("acme"))
    {
        CalendarBlock b;
        b.entry = entry(QStringLiteral("e1"), QStringLiteral("Review PR"), std::move(projectId), at(9), at(10, 30));
        b.frame = frame;
        b.sparkInset = 4;
        b.catalog = projects.get();
        b.time = utc();
        b.shown = span(at(9), at(10, 30));
        return b;
    }

    CalendarBlock::Content content(const CalendarBlock& b) const { return b.content(at(12), blockGrey); }
};

} // namespace

TEST_F(BlockTest, HeightThresholdsDecideWhatShows)
{
    const struct {
        double height;
        bool projectLine, time;
        double top;
    } cases[] = {
        {23, false, false, 0}, {24, false, false, 3}, {40, false, false, 3},
        {41, true, false, 3},  {52, true, false, 3},  {53, true, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const CalendarBlock::Content shown = content(block(QRectF(0, 0, 120, c.height)));
        EXPECT_EQ(shown.showsProjectLine, c.projectLine);
        EXPECT_EQ(shown.showsTime, c.time);
        EXPECT_EQ(shown.topInset, c.top);
        EXPECT_EQ(shown.bottomInset, 2);
    }
    // A split entry is tall from exactly 30 points: the thread and 10 below, no dots.
    CalendarBlock split = block(QRectF(0, 0, 120, 30));
    split.entry.shares = {share(QStringLiteral("web"), 30), share(QStringLiteral("acme"), 70)};
    EXPECT_TRUE(content(split).tall);
    EXPECT_FALSE(content(split).showsDots);
    EXPECT_EQ(content(split).bottomInset, 10);
    split.frame.setHeight(29);
    EXPECT_FALSE(content(split).tall);
    EXPECT_TRUE(content(split).showsDots);
}

TEST_F(BlockTest, TheBadgeNeedsMoreThanFortyPointsBesideTheInset)
{
    CalendarBlock b = block(QRectF(0, 0, 44, 60));
    b.suggestion = byPercent({part(QStringLiteral("acme"), 60), part(QStringLiteral("web"), 40)}, at(9), at(10, 30));
    EXPECT_FALSE(content(b).showsBadge);
    EXPECT_TRUE(content(b).accessibilityLabel.endsWith(QStringLiteral(", split suggested")));
    b.frame.setWidth(44.5);
    EXPECT_TRUE(content(b).showsBadge);
}

TEST_F(BlockTest, EqualityLeavesOutTheTakeActionAndComparesTheCatalogByIdentity)
{
    CalendarBlock a = block(QRectF(0, 0, 100, 60));
    CalendarBlock b = a;
    b.onTake = [] {};
    EXPECT_TRUE(a == b);
    const std::unique_ptr<QuorvelKit::Catalog> sameProjects = catalog();
    b.catalog = sameProjects.get();
    EXPECT_FALSE(a == b);
    b = a;
    b.previewing = true;
    EXPECT_FALSE(a == b);
    b = a;
    b.suggestion = byPercent({part(QStringLiteral("acme"), 60), part(QStringLiteral("web"), 40)}, at(9), at(10, 30));
    EXPECT_FALSE(a == b);
}

TEST_F(BlockTest, TextsAndTints)
{
    CalendarBlock b = block(QRectF(0, 0, 120, 60));
    b.locked = true;
    b.suggestion = byPercent({part(QStringLiteral("acme"), 60), part(QStringLiteral("web"), 40)}, at(9), at(10, 30));
    CalendarBlock::Content c = content(b);
    EXPECT_EQ(c.tint, QColor(0x4A, 0x90, 0xD9));
    EXPECT_EQ(c.timeText, QStringLiteral("09:00 \u2013 10:30"));
    EXPECT_EQ(c.accessibilityLabel, QStringLiteral("Review PR, Acme, 09:00 \u2013 10:30, locked, split suggested"));

    // A split entry lists its parts by percent, largest first and stably.
    b = block(QRectF(0, 0, 120, 60));
    b.entry.shares = {share(QStringLiteral("web"), 25), share(QStringLiteral("internal"), 50),
                      share(QStringLiteral("acme"), 25)};
    c = content(b);
    ASSERT_TRUE(c.parts);
    EXPECT_EQ((*c.parts)[0].projectId, QStringLiteral("internal"));
    EXPECT_EQ((*c.parts)[1].projectId, QStringLiteral("web"));
    EXPECT_EQ((*c.parts)[2].projectId, QStringLiteral("acme"));
    EXPECT_EQ(c.accessibilityLabel,
              QStringLiteral("Review PR, split: Internal 50%, Website 25%, Acme 25%, 09:00 \u2013 10:30"));
    EXPECT_EQ(c.projectLine, QStringLiteral("Internal 50% \u00B7 Website 25% \u00B7 Acme 25%"));

    // An unknown project: the secondary tint and "no project".
    c = content(block(QRectF(0, 0, 120, 60), QStringLiteral("gone")));
    EXPECT_EQ(c.tint, blockGrey);
    EXPECT_FALSE(c.hasProject);
    EXPECT_TRUE(c.accessibilityLabel.contains(QStringLiteral(", no project, ")));
    EXPECT_EQ(c.projectLine, QStringLiteral("No project"));

    // A running entry ends its times with "now"; no description reads "No description".
    b = block(QRectF(0, 0, 120, 60));
    b.entry.stop.reset();
    b.entry.description.clear();
    c = content(b);
    EXPECT_TRUE(c.running);
    EXPECT_EQ(c.timeText, QStringLiteral("09:00 \u2013 now"));
    EXPECT_TRUE(c.untitled);
    EXPECT_TRUE(c.accessibilityLabel.startsWith(QStringLiteral("No description, ")));
    EXPECT_DOUBLE_EQ(c.elapsedSeconds, 3 * 3600);
}

TEST_F(BlockTest, FillOpacities)
{
    CalendarBlock b = block(QRectF(0, 0, 120, 60));
    EXPECT_EQ(b.fillOpacity(false), 0.15);
    EXPECT_EQ(b.fillOpacity(true), 0.2);
    b.dragging = true;
    EXPECT_EQ(b.fillOpacity(false), 0.32);
    EXPECT_EQ(b.fillOpacity(true), 0.32);
}

TEST_F(BlockTest, TheTakeActionNeedsASuggestionAndATake)
{
    int taken = 0;
    CalendarBlock b = block(QRectF(0, 0, 120, 60));
    b.onTake = [&taken] { ++taken; };
    EXPECT_FALSE(content(b).hasTakeAction);
    b.suggestion = byPercent({part(QStringLiteral("acme"), 67), part(QStringLiteral("web"), 33)}, at(9), at(10, 30));
    const CalendarBlock::Content c = content(b);
    EXPECT_TRUE(c.hasTakeAction);
    EXPECT_EQ(c.takeTitle, QStringLiteral("Split 1:00 \u00B7 0:30: Acme 1:00 \u00B7 Website 0:30"));

    Quorvel::CalendarBlockModel model;
    model.setBlock(b);
    model.take();
    EXPECT_EQ(taken, 1);
    b.onTake = nullptr;
    model.setBlock(b);
    EXPECT_FALSE(model.hasTakeAction());
    model.take();
    EXPECT_EQ(taken, 1);
}

// The model builds a block's content only when the block differs, and each
// build is one "Calendar block drawn" mark.
TEST_F(BlockTest, TheModelRebuildsOnlyADifferentBlock)
{
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorvelhq.performance.debug=true"));
    int drawn = 0;
    QuorvelKit::Performance::setRecorder([&drawn](const QuorvelKit::Performance::Mark& mark) {
        if (QByteArray(mark.name) == "Calendar block drawn") ++drawn;
    });
    Quorvel::CalendarBlockModel model;
    model.setClock([] { return at(12); });
    const int before = drawn;
    CalendarBlock b = block(QRectF(0, 0, 120, 60));
    model.setBlock(b);
    EXPECT_EQ(drawn, before + 1);
    b.onTake = [] {};
    b.onTake = nullptr;
    model.setBlock(b);
    EXPECT_EQ(drawn, before + 1);
    b.frame.moveTop(10);
    model.setBlock(b);
    EXPECT_EQ(drawn, before + 2);
    EXPECT_EQ(model.y(), 10);
    QuorvelKit::Performance::setRecorder({});
    QLoggingCategory::setFilterRules(QString());
}

// A new model is built once, by its first block: setting its clock before
// has nothing to build.
TEST_F(BlockTest, ANewModelIsBuiltByItsFirstBlockOnly)
{
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorvelhq.performance.debug=true"));
    int drawn = 0;
    QuorvelKit::Performance::setRecorder([&drawn](const QuorvelKit::Performance::Mark& mark) {
        if (QByteArray(mark.name) == "Calendar block drawn") ++drawn;
    });
    Quorvel::CalendarBlockModel model;
    model.setClock([] { return at(12); });
    EXPECT_EQ(drawn, 0);
    model.setBlock(block(QRectF(0, 0, 120, 60)));
    EXPECT_EQ(drawn, 1);
    // Another clock afterwards builds again: "now" may differ.
    model.setClock([] { return at(13); });
    EXPECT_EQ(drawn, 2);
    QuorvelKit::Performance::setRecorder({});
    QLoggingCategory::setFilterRules(QString());
}

} // namespace CalendarBlockTests
