// The palette's model without a view: selection, running rows' actions and
// closing, pages, Tab, delete at the start, placeholders and titles.
#include "integration/Palette/QuickEntryHarness.h"

#include <QSignalSpy>

using namespace QuickEntryTesting;

namespace {

// Drives the palette's model by direct calls and reads its state back, with no view in between. A
// test hands rows to the harness, calls methods such as move(), tab(), push() or run() on quick,
// then checks the selection, depth, text and error, and how often the palette was closed. Actions
// either finish by themselves or wait on a PendingAnswer, so their ends are awaited with
// runUntil() before anything is checked. Tests that loop over a table reuse one model, which is
// why their loops call prepare() before a case sets its state.
class QuickEntryModelTest : public QuickEntryHarness {
protected:
    void SetUp() override
    {
        // The base set-up comes first because open() works on the model that the harness provides.
        QuickEntryHarness::SetUp();
        open();
    }
};

// The index wraps modulo the number of rows. With three rows, 7 down from index 0 gives 7 mod 3 =
// 1, so "b"; -1 gives "c", and 1 more from there returns to "a". With one row each step lands on
// index 0 again.
TEST_F(QuickEntryModelTest, MovingWrapsBothWaysAndStaysOnASingleRow)
{
    struct Case {
        const char* name;
        QStringList rows;
        QList<int> moves;
        QString selected;
    };
    const Case cases[] = {
        {"up from the first", {"a", "b", "c"}, {-1}, "c"},
        {"down from the last", {"a", "b", "c"}, {-1, 1}, "a"},
        {"down twice", {"a", "b", "c"}, {1, 1}, "c"},
        {"a long way round", {"a", "b", "c"}, {7}, "b"},
        {"one row", {"a"}, {1}, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the choice left by the case before would be the starting point, and the
        // expected rows count from the first one.
        quick->prepare();
        setRows(c.rows);
        for (int delta : c.moves) quick->move(delta);
        EXPECT_EQ(selectedId(), c.selected);
        // Moving counts as a choice even when it ends on the row where it began, as in the one-row
        // case, so the selection no longer follows the top.
        EXPECT_FALSE(quick->followTop());
        EXPECT_EQ(quick->chosen(), c.selected);
    }
}

// The chosen id and the selected row are separate. The selection is worked out from the present
// rows: the chosen row if it is listed and followTop is off, otherwise the first. Neither a
// vanished row nor an edit erases the chosen id.
TEST_F(QuickEntryModelTest, AVanishedChoiceAndAnEditSelectTheFirstRowAndKeepTheChoice)
{
    setRows({"a", "b", "c"});
    quick->move(1);
    ASSERT_EQ(selectedId(), "b");

    // With "b" gone the selection falls back to "a", but the id is kept, so "b" is selected again
    // as soon as it returns.
    setRows({"a", "c"});
    EXPECT_EQ(selectedId(), "a");
    EXPECT_EQ(quick->chosen(), QStringLiteral("b"));

    setRows({"a", "b", "c"});
    EXPECT_EQ(selectedId(), "b");
    // An edit turns followTop on, and that outranks the kept choice: "b" is still listed, yet "a"
    // is selected.
    quick->setQuery(QStringLiteral("x"));
    EXPECT_TRUE(quick->followTop());
    EXPECT_EQ(selectedId(), "a");
    EXPECT_EQ(quick->chosen(), QStringLiteral("b"));
}

// With no rows there is no index to wrap to, so move() has to return before it records a choice or
// turns followTop off. Tab has no row to act on and opens no page.
TEST_F(QuickEntryModelTest, NoTrackerMeansNoRowsAndMovingDoesNothing)
{
    setRows({"a", "b"});
    setWithTracker(false);
    EXPECT_TRUE(quick->rows().empty());
    quick->move(1);
    EXPECT_TRUE(quick->followTop());
    EXPECT_EQ(quick->chosen(), std::nullopt);
    quick->tab();
    EXPECT_EQ(quick->depth(), 0);
}

TEST_F(QuickEntryModelTest, EachOperationBuildsTheRowsOnceWithThePresentMoment)
{
    setRows({"a", "b"});
    // Drops the builds made while the test was being set up, so the count below covers the three
    // calls that follow.
    built.clear();
    quick->move(1);
    quick->tab();
    (void)quick->selectedRow();
    // One build each for move(), tab() and selectedRow(). A second build inside one operation
    // would raise the count, and the operation could then act on other rows than those it started
    // from.
    EXPECT_EQ(built.size(), 3);
    EXPECT_EQ(built.front(), now);
}

TEST_F(QuickEntryModelTest, AnActionClosesThePaletteOnlyWhenItSucceedsWithoutKeepingItOpenOrOpeningAPage)
{
    PendingAnswer<bool> first;
    PendingAnswer<bool> second;
    PendingAnswer<bool> third;
    PendingAnswer<bool> fourth;
    QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);

    // Two runs that overlap: the later ends first.
    quick->launch(released(first));
    // The second argument asks for the palette to stay open, so the success of this run must not
    // close it, while the earlier run still can.
    quick->launch(released(second, true));
    EXPECT_EQ(closes, 0);
    second.answer(true);
    // The end of an action arrives through the event loop. Waiting on the signal count makes sure
    // the close, or its absence, is settled before it is checked.
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(closes, 0);
    first.answer(true);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 2; }));
    EXPECT_EQ(closes, 1);

    // An action that opens a page meanwhile leaves the palette on it.
    quick->launch(released(third));
    // The page is pushed while the third run is still waiting. Its success then finds another page
    // than the one it was launched from, and closing would throw that page away.
    quick->push(QuickEntry::TagsPage{});
    third.answer(true);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 3; }));
    // Still the single close from the first run.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(quick->depth(), 1);

    // A failure with no description of its own.
    quick->launch(released(fourth));
    fourth.answer(false);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 4; }));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(quick->error(), QStringLiteral("That didn\u2019t work."));
    // An edit clears the message, so an old failure does not stay beside new text.
    quick->setQuery(QStringLiteral("t"));
    EXPECT_EQ(quick->error(), std::nullopt);

    // When the failure carries its own message, that is shown in place of the general sentence.
    quick->launch(action([] { return failWith(QStringLiteral("The server said no.")); }));
    ASSERT_TRUE(runUntil([&] { return ended.count() == 5; }));
    EXPECT_EQ(quick->errorText(), QStringLiteral("The server said no."));
}

TEST_F(QuickEntryModelTest, UseIsCountedOnceOnTheHomeLevelAndSavedBeforeTheActionEnds)
{
    PendingAnswer<bool> answer;
    // The primary action hangs on the answer, which lets the test look at the stored usage while
    // the run is still under way.
    const QuickRow home = row(QStringLiteral("start:Review"), released(answer));
    quick->run(home, home.primary);
    // Read back from the settings before the answer is given, so the count cannot depend on how
    // the action ends.
    const auto stored = QuorvelKit::PaletteUsage::load(QStringLiteral("w1"), *defaults);
    EXPECT_EQ(stored.uses.value(QStringLiteral("start:Review")).count, 1);
    EXPECT_EQ(stored.uses.value(QStringLiteral("start:Review")).last, now);
    // The copy in memory and the stored one must agree, or the next save could write back older
    // counts.
    EXPECT_EQ(quick->usage(), stored);
    answer.answer(true);
    ASSERT_TRUE(runUntil([&] { return closes == 1; }));

    // On a page nothing is counted.
    quick->push(QuickEntry::TagsPage{});
    const QuickRow onPage = row(QStringLiteral("tag:g1"), action([] { return nothing(); }, true));
    quick->run(onPage, onPage.primary);
    EXPECT_FALSE(QuorvelKit::PaletteUsage::load(QStringLiteral("w1"), *defaults).uses.contains(QStringLiteral("tag:g1")));

    // Without the app model, so without a workspace, nothing is counted either.
    quick->pop();
    quick->setApp(nullptr);
    // The page was popped, so this run is on the home level, where a use would normally count.
    // What prevents it here is the missing app model.
    quick->run(onPage, onPage.primary);
    EXPECT_FALSE(QuorvelKit::PaletteUsage::load(QStringLiteral("w1"), *defaults).uses.contains(QStringLiteral("tag:g1")));
}

// Each level keeps its own query. A pushed page starts empty, and a pop restores the text below it
// and asks for the caret at its end, measured in QString code units.
TEST_F(QuickEntryModelTest, PoppingAPageAsksForTheCaretAtTheEndOfTheRestoredText)
{
    quick->setQuery(QStringLiteral("🙂 plan"));
    quick->push(QuickEntry::TagsPage{});
    quick->setQuery(QStringLiteral("u"));
    quick->push(QuickEntry::StartTimePage{});
    EXPECT_EQ(quick->query(), QString());
    quick->pop();
    EXPECT_EQ(quick->query(), QStringLiteral("u"));
    EXPECT_EQ(quick->caretRequest(), 1);
    quick->pop();
    EXPECT_EQ(quick->query(), QStringLiteral("🙂 plan"));
    // The emoji is a surrogate pair and takes 2 units, the space 1 and "plan" 4, so the end is at
    // 7. Counting visible characters would give 6 and put the caret before the last letter.
    EXPECT_EQ(quick->caretRequest(), 7);

    // The view takes the request and sets it back; none with no page.
    quick->setCaretRequest(-1);
    quick->pop();
    EXPECT_EQ(quick->caretRequest(), -1);
}

// The result tells whether the key was used up. An empty page is popped, a page with a query
// leaves the key alone, and on the home level the last chip turns back into typed text.
TEST_F(QuickEntryModelTest, DeleteAtTheStartPopsAnEmptyPageOrTakesBackAChip)
{
    struct Case {
        const char* name;
        bool page;
        QString query;
        bool chip;
        bool handled;
        int depth;
        QString text;
    };
    const Case cases[] = {
        {"a page with an empty query", true, "", false, true, 0, ""},
        {"a page with a query", true, "ux", false, false, 1, ""},
        {"chips", false, "", true, true, 0, "#ux"},
        {"nothing", false, "", false, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quick->prepare();
        // The tag g1 is named "ux" in the harness, which is why taking the chip back leaves "#ux"
        // in the text.
        if (c.chip) quick->addChip(EntrySentence::TagChip{QStringLiteral("g1")});
        if (c.page) {
            quick->push(QuickEntry::TagsPage{});
            quick->setQuery(c.query);
        }
        EXPECT_EQ(quick->deleteAtStart(), c.handled);
        EXPECT_EQ(quick->depth(), c.depth);
        // text() belongs to the home level. The "ux" typed on the page is the page's query, so the
        // text stays empty in that case.
        EXPECT_EQ(quick->text(), c.text);
    }
}

// Tab runs the primary action of a mention row if the text holds a mention. For other rows it
// opens the actions page, provided there is more than the primary to offer.
TEST_F(QuickEntryModelTest, TabCompletesAMentionOrOpensTheActionsOfARow)
{
    int completed = 0;
    // The action keeps the palette open, so running it changes the counter and leaves the depth
    // for tab() alone to decide.
    auto counting = action([&completed] {
        ++completed;
        return nothing();
    }, true);
    struct Case {
        const char* name;
        QString text;
        QString id;
        bool secondary;
        bool more;
        int completed;
        int depth;
    };
    const Case cases[] = {
        {"a mention row with a mention", "Fix @Ac", "mention:p1", false, false, 1, 0},
        {"a mention row without a mention", "Fix", "mention:p1", false, false, 0, 0},
        {"a row with a secondary", "Fix", "start", true, false, 0, 1},
        {"a row with more actions", "Fix", "start", false, true, 0, 1},
        {"a row with a primary only", "Fix @Ac", "start", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quick->prepare();
        completed = 0;
        quick->setQuery(c.text);
        // Puts the caret behind the last character, where the "@Ac" of the first case ends.
        quick->setCaret(int(c.text.size()));
        QuickRow r = row(c.id, counting);
        if (c.secondary) r.secondary = counting;
        if (c.more) r.more = {counting};
        rows = {r};
        quick->tab();
        ASSERT_TRUE(runUntil([&] { return completed == c.completed; }));
        EXPECT_EQ(quick->depth(), c.depth);
        if (c.depth) {
            // The actions page is titled with its row's title, and row() uses the id as the title
            // unless a test sets another.
            EXPECT_EQ(quick->pageTitle(), c.id);
            EXPECT_EQ(quick->placeholder(), QStringLiteral("Search actions"));
        }
    }
    // A primary alone makes a list of one, which is why Tab opens no page for such a row.
    EXPECT_EQ(row(QStringLiteral("x")).actions().size(), 1u);
}

// The cases fix an order of precedence. A page wins over chips and a timer, chips win over a
// timer, and a running timer counts only while there is a tracker.
TEST_F(QuickEntryModelTest, ThePlaceholderFollowsThePageTheChipsAndTheTimer)
{
    struct Case {
        const char* name;
        std::optional<QuickEntry::Page> page;
        bool chip;
        bool running;
        bool tracker;
        QString placeholder;
    };
    const Case cases[] = {
        {"project page", QuickEntry::ProjectPage{"Project", {}}, true, true, true, "Search projects, tasks or clients"},
        {"split page", QuickEntry::SplitPage{}, false, false, true, "A share for the selected part, e.g. 60"},
        {"actions page", QuickEntry::ActionsPage{}, false, false, true, "Search actions"},
        {"tags page", QuickEntry::TagsPage{}, false, false, true, "Search or create tags"},
        {"start-time page", QuickEntry::StartTimePage{}, false, false, true,
         "A time such as 9:40, or -15 for 15 minutes ago"},
        {"chips", std::nullopt, true, true, true, "Describe it, add a time\u2026"},
        {"nothing runs", std::nullopt, false, false, true, "What are you working on? @project #tag since 9:40"},
        {"no tracker", std::nullopt, false, true, false, "What are you working on? @project #tag since 9:40"},
        {"a timer runs", std::nullopt, false, true, true, "Search, or type what you\u2019re doing next\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have taken the tracker away, and it has to be back before a timer is
        // started or stopped on it.
        setWithTracker(true);
        quick->prepare();
        if (c.running)
            run(QuorvelTest::timeEntry(QStringLiteral("r1"), now, std::nullopt));
        else
            stopRunning();
        if (c.chip) quick->addChip(EntrySentence::BillableChip{});
        if (c.page) quick->push(*c.page);
        // Taken away last, so the "no tracker" case really has a running timer behind it and still
        // shows the text for when nothing runs.
        setWithTracker(c.tracker);
        EXPECT_EQ(quick->placeholder(), c.placeholder);
    }
}

TEST_F(QuickEntryModelTest, PageTitles)
{
    TimeEntryResponse entry = QuorvelTest::timeEntry(QStringLiteral("e1"), now, std::nullopt);
    entry.description = QStringLiteral("Fix login");
    // The draft holds its own copy of the entry. Clearing the description afterwards does not
    // reach it, so the first title still quotes "Fix login".
    auto described = std::make_shared<SplitDraft>(entry, parts({50, 50}));
    entry.description.clear();
    auto bare = std::make_shared<SplitDraft>(entry, parts({50, 50}));
    QuickRow r = row(QStringLiteral("start"));
    r.title = QStringLiteral("Start Review");
    EXPECT_EQ(QuickEntry::title(QuickEntry::SplitPage{described}), QStringLiteral("Split \u201CFix login\u201D"));
    EXPECT_EQ(QuickEntry::title(QuickEntry::SplitPage{bare}), QStringLiteral("Split"));
    EXPECT_EQ(QuickEntry::title(QuickEntry::ProjectPage{QStringLiteral("Split with"), {}}), QStringLiteral("Split with"));
    EXPECT_EQ(QuickEntry::title(QuickEntry::ActionsPage{r}), QStringLiteral("Start Review"));
    EXPECT_EQ(QuickEntry::title(QuickEntry::TagsPage{}), QStringLiteral("Tags"));
    EXPECT_EQ(QuickEntry::title(QuickEntry::StartTimePage{}), QStringLiteral("Start time"));
}

// Digits alone may follow "part:". A sign, a blank, a trailing letter or no digit at all gives no
// index, and twenty nines exceed the largest 64-bit value, about 9.2 × 10^18, so they are refused
// instead of wrapping round.
TEST_F(QuickEntryModelTest, PartNumbersAreWholeDecimalsThatFit)
{
    const std::pair<std::optional<QString>, std::optional<qsizetype>> cases[] = {
        {QStringLiteral("part:0"), 0},
        {QStringLiteral("part:12"), 12},
        {QStringLiteral("part:"), std::nullopt},
        {QStringLiteral("part:-1"), std::nullopt},
        {QStringLiteral("part:+1"), std::nullopt},
        {QStringLiteral("part:1x"), std::nullopt},
        {QStringLiteral("part: 1"), std::nullopt},
        {QStringLiteral("part:99999999999999999999"), std::nullopt},
        {QStringLiteral("mention:1"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [id, index] : cases) {
        SCOPED_TRACE(id.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(QuickEntry::partIndex(id), index);
    }
}

TEST_F(QuickEntryModelTest, PreparingStartsFreshButKeepsTheUndo)
{
    quick->setQuery(QStringLiteral("Review"));
    quick->addChip(EntrySentence::BillableChip{});
    quick->push(QuickEntry::TagsPage{});
    // Leaves an undo behind on top of the text, chip and page, so one prepare() shows both what is
    // reset and what outlasts it.
    quick->finish(QStringLiteral("Started Review"), [] { return nothing(); });
    quick->prepare();
    EXPECT_EQ(quick->text(), QString());
    EXPECT_TRUE(quick->chips().isEmpty());
    EXPECT_EQ(quick->depth(), 0);
    EXPECT_TRUE(quick->followTop());
    ASSERT_TRUE(quick->undoable());
    EXPECT_EQ(quick->undoable()->summary, QStringLiteral("Started Review"));
}

TEST_F(QuickEntryModelTest, ObservedFieldsNotifyOnlyOnARealChange)
{
    QSignalSpy text(quick.get(), &QuickEntry::textChanged);
    QSignalSpy query(quick.get(), &QuickEntry::queryChanged);
    QSignalSpy follow(quick.get(), &QuickEntry::followTopChanged);
    QSignalSpy placeholder(quick.get(), &QuickEntry::placeholderChanged);
    quick->setQuery(QStringLiteral("a"));
    // Setting the same text again must stay silent, which keeps the counts below at 1.
    quick->setQuery(QStringLiteral("a"));
    EXPECT_EQ(text.count(), 1);
    EXPECT_EQ(query.count(), 1);
    // followTop is already on after opening, so an edit that turns it on changes nothing and sends
    // no signal.
    EXPECT_EQ(follow.count(), 0);
    quick->push(QuickEntry::TagsPage{});
    // The push replaces the visible query "a" with an empty one. The home text is untouched, so
    // textChanged is not part of this step.
    EXPECT_EQ(query.count(), 2);
    // Typing left the placeholder as it was; the one change comes from the tags page.
    EXPECT_EQ(placeholder.count(), 1);
}

} // namespace
