/*
 * Tests what a calendar block shows and when its model tells the view. The early tests fill in a
 * CalendarBlock by hand and read the Content computed from it for a given time and fallback tint.
 * The later ones hand blocks to a CalendarBlockModel, which compares a new block with what it
 * holds, rebuilds its content only on a difference and emits one signal per group of properties.
 * Two tests count rebuilds through the performance recorder, which is shared state they must
 * reset.
 */
#include "Calendar/CalendarBlock.h"
#include "Services/AppModel/AppModel.h"
#include "Support/Performance.h"
#include "support/CalendarPieces.h"
#include "unit/Calendar/CalendarFixtures.h"

#include <QLoggingCategory>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace CalendarBlockTests {

using namespace CalendarTest;
using namespace QuorvelTest::CalendarPieces;
using Quorvel::CalendarBlock;

namespace {

// Passed to content() as the tint to fall back on, so a block whose project is not found can be
// recognised by this colour.
const QColor blockGrey(142, 142, 147);

// Builds blocks over a catalog that the fixture owns. Blocks hold only a raw pointer to it, so
// none may be used after the fixture is gone.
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

    // Now is fixed at noon, so a running entry that began at 9 has run for three hours.
    CalendarBlock::Content content(const CalendarBlock& b) const { return b.content(at(12), blockGrey); }
};

} // namespace

TEST_F(BlockTest, HeightThresholdsDecideWhatShows)
{
    // Each pair of neighbouring heights straddles a limit: the top inset starts at 24, the project
    // line needs more than 40 and the time more than 52.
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
    // The inset takes 4 from the width: 44 leaves exactly 40, which is not enough, while 44.5
    // leaves 40.5.
    CalendarBlock b = block(QRectF(0, 0, 44, 60));
    b.suggestion = byPercent({part(QStringLiteral("acme"), 60), part(QStringLiteral("web"), 40)}, at(9), at(10, 30));
    EXPECT_FALSE(content(b).showsBadge);
    // Without room for the badge, the label still tells of the suggestion.
    EXPECT_TRUE(content(b).accessibilityLabel.endsWith(QStringLiteral(", split suggested")));
    b.frame.setWidth(44.5);
    EXPECT_TRUE(content(b).showsBadge);
}

TEST_F(BlockTest, EqualityLeavesOutTheTakeActionAndComparesTheCatalogByIdentity)
{
    CalendarBlock a = block(QRectF(0, 0, 100, 60));
    CalendarBlock b = a;
    // One std::function can't be compared with another, so equality has to skip this field.
    b.onTake = [] {};
    EXPECT_TRUE(a == b);
    // The same projects at another address are enough to make the blocks differ.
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
    // Internal moves to the front, while Website and Acme tie at 25 and keep the order given here.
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
    // Dragging overrides the argument: both values become 0.32.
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
    // 67% of the 90 minutes is 60.3 and 33% is 29.7, which the title gives as 1:00 and 0:30.
    b.suggestion = byPercent({part(QStringLiteral("acme"), 67), part(QStringLiteral("web"), 33)}, at(9), at(10, 30));
    const CalendarBlock::Content c = content(b);
    EXPECT_TRUE(c.hasTakeAction);
    EXPECT_EQ(c.takeTitle, QStringLiteral("Split 1:00 \u00B7 0:30: Acme 1:00 \u00B7 Website 0:30"));

    Quorvel::CalendarBlockModel model;
    model.setBlock(b);
    model.take();
    EXPECT_EQ(taken, 1);
    b.onTake = nullptr;
    // Only onTake differs, and equality ignores it, yet the model must lose its action here: it
    // can't skip the whole update just because the blocks are equal.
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
    // The filter rules and the recorder outlast the test unless reset, and the recorder holds a
    // reference to the local counter, so it must be cleared before this function returns. An
    // ASSERT in between would return early and skip the reset.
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
    // Ends without an action, as it began, so the next setBlock gets an equal block and draws
    // nothing.
    b.onTake = nullptr;
    model.setBlock(b);
    EXPECT_EQ(drawn, before + 1);
    // The frame is part of equality, so a move alone is a rebuild, although it leaves the texts as
    // they are.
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

// Each group of the model's properties tells the view only when a value in
// it changed; a slot let go of and given a block again compares it with what
// the view still shows. The view's values equal the model's after each step.
TEST_F(BlockTest, TheModelTellsOnlyTheGroupsThatChanged)
{
    using Model = Quorvel::CalendarBlockModel;
    // One bit per signal, so a set of told groups is a sum, and 63 is all six. The spy named texts
    // hides the enumerator of that name, hence Group::texts further down.
    enum Group { frame = 1, texts = 2, state = 4, parts = 8, preview = 16, tints = 32, all = 63 };
    const CalendarBlock base = block(QRectF(0, 0, 120, 60));
    // Each case changes a copy of the base block and lists the groups that must be told. A height
    // of 30, for example, is below the limits of both the project line and the time, so the texts
    // change along with the frame. A drag tells state and tints, since the opacity goes from 0.15
    // to 0.32 and the fill colour carries it in its alpha.
    const struct Case {
        const char* name;
        bool release; // let go of the base block first
        std::function<void(CalendarBlock&)> change;
        int told;
    } cases[] = {
        {"the same block", false, [](CalendarBlock&) {}, 0},
        {"moved", false, [](CalendarBlock& b) { b.frame.moveTop(30); }, frame},
        {"wider", false, [](CalendarBlock& b) { b.frame.setWidth(200); }, frame},
        {"lower: no project line", false, [](CalendarBlock& b) { b.frame.setHeight(30); }, frame | texts},
        {"another description", false, [](CalendarBlock& b) { b.entry.description = QStringLiteral("Plan"); }, texts},
        {"another project", false, [](CalendarBlock& b) { b.entry.projectId = QStringLiteral("web"); }, texts | tints},
        {"dragged", false, [](CalendarBlock& b) { b.dragging = true; }, state | tints},
        {"locked", false, [](CalendarBlock& b) { b.locked = true; }, texts | state},
        {"split",
         false,
         [](CalendarBlock& b) { b.entry.shares = {share(QStringLiteral("web"), 30), share(QStringLiteral("acme"), 70)}; },
         texts | parts},
        {"suggested",
         false,
         [](CalendarBlock& b) {
             // The label gains ", split suggested" (texts) and the badge appears (state), as the
             // width of 120 leaves 116 beside the inset.
             b.suggestion = byPercent({part(QStringLiteral("acme"), 60), part(QStringLiteral("web"), 40)}, at(9), at(10, 30));
         },
         texts | state},
        {"previewed",
         false,
         [](CalendarBlock& b) {
             b.suggestion = byPercent({part(QStringLiteral("acme"), 60), part(QStringLiteral("web"), 40)}, at(9), at(10, 30));
             b.previewing = true;
         },
         texts | state | preview},
        {"released, then the same block", true, [](CalendarBlock&) {}, 0},
        {"released, then moved", true, [](CalendarBlock& b) { b.frame.moveTop(30); }, frame},
        {"released, then another description", true, [](CalendarBlock& b) { b.entry.description = QStringLiteral("Plan"); },
         texts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        model.setClock([] { return at(12); });
        QSignalSpy frames(&model, &Model::frameChanged);
        QSignalSpy texts(&model, &Model::changed);
        QSignalSpy states(&model, &Model::stateChanged);
        QSignalSpy partLists(&model, &Model::partsChanged);
        QSignalSpy previews(&model, &Model::previewChanged);
        QSignalSpy tintSpy(&model, &Model::tintsChanged);
        const auto told = [&] {
            // A group counts once however often its signal came, so this checks which groups are
            // told, not how many times.
            const int t = (frames.count() ? frame : 0) | (texts.count() ? Group::texts : 0)
                | (states.count() ? state : 0) | (partLists.count() ? Group::parts : 0)
                | (previews.count() ? Group::preview : 0) | (tintSpy.count() ? Group::tints : 0);
            // Clearing makes each call report only what was emitted since the one before;
            // otherwise the first block's signals would show up in the later results too.
            for (QSignalSpy* spy : {&frames, &texts, &states, &partLists, &previews, &tintSpy}) spy->clear();
            return t;
        };
        model.setBlock(base);
        EXPECT_EQ(told(), all); // a new model's first block tells everything
        // What the view read from the base block.
        const QString title = model.title(), styled = model.projectLineStyled(), label = model.accessibilityLabel();
        const double y = model.y(), opacity = model.fillOpacity();
        const QColor fill = model.fillColor(), border = model.borderColor();
        const bool dots = model.showsDots(), badge = model.showsBadge(), previewShown = model.showsPreview();
        if (c.release) {
            // Releasing emits nothing: the view keeps showing the old values, so the next block is
            // compared with those rather than told in full.
            model.release();
            EXPECT_EQ(told(), 0);
        }
        CalendarBlock next = base;
        c.change(next);
        // The values read earlier are compared again after this: one that changed without its
        // group's signal would leave the view stale, which checking the told groups alone can't
        // find.
        model.setBlock(next);
        const int got = told();
        EXPECT_EQ(got, c.told);
        // Whatever was not told reads as the view still shows it.
        if (!(got & frame)) {
            EXPECT_EQ(model.y(), y);
        }
        if (!(got & Group::texts)) {
            EXPECT_EQ(model.title(), title);
            EXPECT_EQ(model.projectLineStyled(), styled);
            EXPECT_EQ(model.accessibilityLabel(), label);
            EXPECT_EQ(model.showsDots(), dots);
        }
        if (!(got & state)) {
            EXPECT_EQ(model.fillOpacity(), opacity);
            EXPECT_EQ(model.showsBadge(), badge);
        }
        if (!(got & Group::tints)) {
            EXPECT_EQ(model.fillColor(), fill);
            EXPECT_EQ(model.borderColor(), border);
        }
        // The base has no shares, so the list must stay empty unless its group was told.
        if (!(got & Group::parts)) {
            EXPECT_TRUE(model.partColors().isEmpty());
        }
        if (!(got & Group::preview)) {
            EXPECT_EQ(model.showsPreview(), previewShown);
        }
    }
}

// The appearance tells the texts (the project line's tints), the state and
// the block's tints (the fill's opacity); a released slot then tells
// everything with its next block.
TEST_F(BlockTest, TheAppearanceTellsTheTextsTheStateAndTheTints)
{
    using Model = Quorvel::CalendarBlockModel;
    Model model;
    model.setClock([] { return at(12); });
    const CalendarBlock base = block(QRectF(0, 0, 120, 60));
    model.setBlock(base);
    // These start after the first block, whose signals would otherwise be counted.
    QSignalSpy frames(&model, &Model::frameChanged);
    QSignalSpy texts(&model, &Model::changed);
    QSignalSpy states(&model, &Model::stateChanged);
    QSignalSpy tintSpy(&model, &Model::tintsChanged);
    const double light = model.fillOpacity();
    const QColor lightFill = model.fillColor();
    // rgb() leaves out the alpha, so this compares the colour alone. The opacity is checked as
    // alpha: the tint's own times fillOpacity. The tolerance covers the rounding of QColor's
    // stored alpha.
    EXPECT_EQ(lightFill.rgb(), model.tint().rgb());
    EXPECT_NEAR(lightFill.alphaF(), model.tint().alphaF() * light, 1e-3);
    EXPECT_NEAR(model.borderColor().alphaF(), model.tint().alphaF() * 0.3, 1e-3);
    model.setDark(true);
    EXPECT_EQ(frames.count(), 0);
    EXPECT_EQ(texts.count(), 1);
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(tintSpy.count(), 1);
    EXPECT_NE(model.fillOpacity(), light);
    EXPECT_NEAR(model.fillColor().alphaF(), model.tint().alphaF() * model.fillOpacity(), 1e-3);

    model.release();
    // The appearance changes while the slot is released, so its next block tells even the frame,
    // which is the same as before. In the test above, the same block after a plain release tells
    // nothing.
    model.setDark(false);
    frames.clear();
    model.setBlock(base);
    EXPECT_EQ(frames.count(), 1);
}

} // namespace CalendarBlockTests
