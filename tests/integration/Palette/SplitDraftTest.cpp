// The split page's draft: typed shares, nudges, parts added through the
// "Split with" page and removed, and positions that name no part.
#include "integration/Palette/QuickEntryHarness.h"

#include <QSignalSpy>

using namespace QuickEntryTesting;
using Percents = std::vector<qint64>;

namespace {

// Typed text and selection moves go through the palette, while applyShare, nudge and removePart
// are also called straight on the draft; both routes must leave the same kind of list, with shares
// that add up to 100. openSplit puts the split page up and hands back its draft, so a test can act
// on the palette and read the outcome from the draft. Typed text stays in the query until a move
// or a plus sign commits it. Tests that open several splits call prepare() in between, which
// empties the stack of pages.
class SplitDraftTest : public QuickEntryHarness {
protected:
    void SetUp() override
    {
        QuickEntryHarness::SetUp();
        open();
    }
};

TEST_F(SplitDraftTest, ATypedShareGoesToThePartItWasTypedForWhenTheSelectionMoves)
{
    // The move does three things at once: 70 goes to part 0, part 1 gets the remaining 30, and the
    // query is emptied, so a second move can't apply the same number again.
    auto draft = openSplit({50, 50});
    quick->setQuery(QStringLiteral("70"));
    EXPECT_EQ(percents(draft->parts()), (Percents{50, 50})); // not while typing
    quick->move(1);
    EXPECT_EQ(percents(draft->parts()), (Percents{70, 30}));
    EXPECT_EQ(quick->query(), QString());
    EXPECT_EQ(quick->chosen(), QStringLiteral("part:1"));

    // Typing puts the selection back on the first part.
    draft->setParts(parts({50, 50}));
    // Part 1 is still selected from the move above, yet the share must land on part 0, because
    // typing resets the selection before anything is committed.
    quick->setQuery(QStringLiteral("70"));
    quick->move(1);
    EXPECT_EQ(percents(draft->parts()), (Percents{70, 30}));

    // Typed while part 1 is selected, the share still goes to part 0.
    ASSERT_EQ(quick->chosen(), QStringLiteral("part:1"));
    quick->setQuery(QStringLiteral("20"));
    quick->move(1);
    EXPECT_EQ(percents(draft->parts()), (Percents{20, 80}));
}

TEST_F(SplitDraftTest, OnlyAWholeNumberBelow100IsAShare)
{
    // A refused text leaves 60/40 as it was, while an accepted one gives the other part the rest.
    // Zero is accepted but raised to 1, hence 1/99. Surrounding blanks, a tab and an em space are
    // dropped, but a trailing newline makes the text invalid. The draft is shared by all cases, so
    // keep the refused ones ahead of the accepted ones.
    const std::pair<QString, Percents> cases[] = {
        {QStringLiteral("100"), {60, 40}},
        {QStringLiteral("-5"), {60, 40}},
        {QStringLiteral("7.5"), {60, 40}},
        {QStringLiteral("seven"), {60, 40}},
        {QString(), {60, 40}},
        {QStringLiteral("7\n"), {60, 40}},
        {QStringLiteral(" 7 "), {7, 93}},
        {QStringLiteral("\t7\u2003"), {7, 93}},
        {QStringLiteral("+7"), {7, 93}},
        {QStringLiteral("0"), {1, 99}},
        {QStringLiteral("99"), {99, 1}},
        {QStringLiteral("007"), {7, 93}},
    };
    auto draft = openSplit({60, 40});
    for (const auto& [typed, result] : cases) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(percents(draft->applyShare(typed, 0)), result);
    }
    // A lone part has no neighbour to take the other 60, so the typed 40 is refused and the part
    // keeps 100.
    SplitDraft single(draft->entry(), parts({100}));
    EXPECT_EQ(percents(single.applyShare(QStringLiteral("40"), 0)), (Percents{100}));
}

TEST_F(SplitDraftTest, PlusOpensSplitWithAndThePickAddsASelectedPart)
{
    struct Case {
        const char* name;
        QString project;
        bool billable;
    };
    const Case cases[] = {
        {"a billable project", "p1", true},
        {"a project that is not billable", "p2", false},
        {"a project the catalog lacks", "gone", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves its split page open. Starting from an empty stack is what makes
        // the depths 2 and 1 below exact.
        quick->prepare();
        auto draft = openSplit({60, 40});
        quick->setQuery(QStringLiteral("+"));
        ASSERT_EQ(quick->depth(), 2);
        EXPECT_EQ(quick->pageTitle(), QStringLiteral("Split with"));
        EXPECT_EQ(quick->query(), QString());
        // The pointer reaches into the top frame, and the pick closes that page, so it must not be
        // read after the call.
        const auto* page = std::get_if<QuickEntry::ProjectPage>(&quick->frames().back().page);
        ASSERT_TRUE(page);
        page->pick(c.project, std::nullopt);
        // The new part gets 33 and the other 67 are shared in the old ratio: 60 of 100 gives 40.2,
        // so 40, and 40 of 100 gives 26.8, so 27.
        EXPECT_EQ(percents(draft->parts()), (Percents{40, 27, 33}));
        EXPECT_EQ(draft->parts().back().projectId, c.project);
        EXPECT_EQ(draft->parts().back().isBillable, c.billable);
        EXPECT_EQ(quick->depth(), 1);
        EXPECT_EQ(quick->chosen(), QStringLiteral("part:2"));
        EXPECT_FALSE(quick->followTop());
    }

    // A typed share goes in first: "60+" on 50/50.
    quick->prepare();
    auto draft = openSplit({50, 50});
    quick->setQuery(QStringLiteral("60+"));
    EXPECT_EQ(percents(draft->parts()), (Percents{60, 40}));
    EXPECT_EQ(quick->depth(), 2);

    // With three parts "+" opens nothing and is taken out.
    quick->prepare();
    auto three = openSplit({30, 30, 40});
    quick->setQuery(QStringLiteral("2+0"));
    EXPECT_EQ(quick->depth(), 1);
    EXPECT_EQ(quick->query(), QStringLiteral("20"));
    EXPECT_EQ(percents(three->parts()), (Percents{30, 30, 40}));
}

TEST_F(SplitDraftTest, APickAfterTheDraftOrThePaletteIsGoneDoesNothing)
{
    auto draft = openSplit({60, 40});
    quick->setQuery(QStringLiteral("+"));
    // The callback is copied out, because prepare() drops the frame that owns it.
    const auto pick = std::get<QuickEntry::ProjectPage>(quick->frames().back().page).pick;
    quick->prepare();
    draft.reset();
    pick(QStringLiteral("p1"), std::nullopt); // the draft is gone
    EXPECT_EQ(quick->depth(), 0);

    auto kept = openSplit({60, 40});
    quick->setQuery(QStringLiteral("+"));
    const auto late = std::get<QuickEntry::ProjectPage>(quick->frames().back().page).pick;
    // This time the draft outlives the palette, so the late pick could still change it; the shares
    // show that it doesn't.
    quick.reset();
    late(QStringLiteral("p1"), std::nullopt); // the palette is gone
    EXPECT_EQ(percents(kept->parts()), (Percents{60, 40}));
}

TEST_F(SplitDraftTest, NudgingMovesOneBoundaryAndKeepsEveryPartAtOneOrMore)
{
    struct Case {
        const char* name;
        Percents before;
        qsizetype part;
        qint64 step;
        QString typed;
        Percents after;
    };
    // A part trades with its right neighbour, and the last part with its left one. In the middle
    // case 30/30/40 becomes 30/35/35, with the first part untouched. A typed share is set before
    // the step: 20 makes 20/80, then 5 more makes 25/75. When the position names no part, the
    // typed share is dropped as well.
    const Case cases[] = {
        {"the last part grows", {60, 40}, 1, 5, "", {55, 45}},
        {"the first part grows", {60, 40}, 0, 5, "", {65, 35}},
        {"the first part shrinks", {60, 40}, 0, -1, "", {59, 41}},
        {"a middle part takes from the right", {30, 30, 40}, 1, 5, "", {30, 35, 35}},
        {"not below 1", {98, 2}, 0, 5, "", {99, 1}},
        {"the typed share first", {60, 40}, 0, 5, "20", {25, 75}},
        {"one part", {100}, 0, 5, "", {100}},
        {"a part that is not there", {60, 40}, 5, 5, "20", {60, 40}},
        {"a negative position", {60, 40}, -1, 5, "20", {60, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitDraft draft(QuorvelTest::timeEntry(QStringLiteral("e1"), now, std::nullopt), parts({}));
        std::vector<SplitPart> list = parts({});
        for (qint64 p : c.before) list.push_back(SplitPart{QStringLiteral("p"), std::nullopt, false, p, std::nullopt});
        draft.setParts(list);
        draft.nudge(c.part, c.step, c.typed);
        EXPECT_EQ(percents(draft.parts()), c.after);
    }
}

TEST_F(SplitDraftTest, RemovingKeepsAtLeastTwoParts)
{
    auto draft = openSplit({60, 40});
    // The spy counts real changes only. setParts with three parts and the removal at position 1
    // make two; the refused removals and the final setParts with an equal list add none.
    QSignalSpy changed(draft.get(), &SplitDraft::partsChanged);
    draft->removePart(0);
    EXPECT_EQ(percents(draft->parts()), (Percents{60, 40}));
    draft->setParts(parts({30, 30, 40}));
    draft->removePart(5);
    draft->removePart(-1);
    EXPECT_EQ(draft->parts().size(), 3u);
    draft->removePart(1);
    ASSERT_EQ(draft->parts().size(), 2u);
    EXPECT_EQ(draft->parts()[0].percent + draft->parts()[1].percent, 100);
    EXPECT_EQ(draft->parts()[1].projectId, QStringLiteral("p3"));
    EXPECT_EQ(changed.count(), 2);
    draft->setParts(draft->parts());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SplitDraftTest, AStaleChoiceOfAPartChangesNothing)
{
    auto draft = openSplit({60, 40});
    quick->move(0); // the selection leaves the first row
    quick->setChosen(QStringLiteral("part:5"));
    ASSERT_FALSE(quick->followTop());
    // selectedPart() takes the number from the chosen id without checking it against the list, so
    // the draft's own methods have to turn away position 5.
    EXPECT_EQ(quick->selectedPart(), 5);
    EXPECT_EQ(percents(draft->applyShare(QStringLiteral("30"), quick->selectedPart())), (Percents{60, 40}));
    draft->nudge(quick->selectedPart(), 5, QStringLiteral("30"));
    draft->removePart(quick->selectedPart());
    EXPECT_EQ(percents(draft->parts()), (Percents{60, 40}));

    // Typing makes part 0 the selected one again.
    quick->setQuery(QStringLiteral("30"));
    // A move by zero rows still commits the typed share.
    quick->move(0);
    EXPECT_EQ(percents(draft->parts()), (Percents{30, 70}));
    EXPECT_EQ(quick->query(), QString());
}

} // namespace
