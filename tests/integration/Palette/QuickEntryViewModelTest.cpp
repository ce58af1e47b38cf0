// The palette's view model without a view: keys and key equivalents, the
// footer's hints and texts, the body's sentences, which regions show, the
// list items, the running card, the chips and the split bar.
#include "integration/Palette/QuickEntryHarness.h"

#include "Kit/CommandTextFieldModel.h"
#include "Kit/KeycapMetrics.h"
#include "Palette/QuickEntryController.h"
#include "Palette/QuickEntryListModel.h"
#include "Palette/QuickEntryViewModel.h"
#include "Palette/QuickSplitBarModel.h"
#include "Records/TimeShareResponse.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace QuickEntryTesting;
using Quorvel::CommandTextFieldModel;
using Quorvel::QuickEntryController;
using Quorvel::QuickEntryListModel;
using Quorvel::QuickEntryViewModel;
using Quorvel::QuickSplitBarModel;
using Command = CommandTextFieldModel::Command;
using KeyKind = CommandTextFieldModel::KeyKind;

namespace {

// Exercises the palette's view model and its helpers without a window: keys, clicks and hovering
// go in as calls, and the tests read back the values a view would draw. Rows come from the
// harness, and refresh() brings them into the view; input then acts on the palette object and
// shows up again in the view. Several tests skip that path and pass tables of cases to static
// functions such as placement(), hintsFor() or cardView(). The fixture has to take down the model
// tester, the view and the harness in that order.
class QuickEntryViewModelTest : public QuickEntryHarness {
protected:
    void SetUp() override
    {
        QuickEntryHarness::SetUp();
        open();
        view = std::make_unique<QuickEntryViewModel>(quick.get());
        // Fatal mode ends the test program at the first broken rule of the list model, such as
        // rows changing without the matching signals, whichever test causes it.
        tester = std::make_unique<QAbstractItemModelTester>(view->list(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // The tester watches the view's list, and the view was given a plain pointer to the
        // palette object, so each goes before the thing it refers to.
        tester.reset();
        view.reset();
        QuickEntryHarness::TearDown();
    }

    void show(const QStringList& ids)
    {
        setRows(ids);
        view->refresh();
    }
    bool key(KeyKind kind, bool shift = false) { return view->handleKey(int(kind), shift); }
    bool command(Command c) { return view->handleCommand(int(c)); }
    // Turns each hint into one string so that cases compare as lists: the label, a blank, the keys
    // joined by +, and ! for a strong hint. Start on ↩ becomes "Start ↩!", and Continue on Ctrl
    // and ↩ becomes "Continue Ctrl+↩".
    static QStringList labels(const std::vector<QuickEntryViewModel::HintView>& hints)
    {
        QStringList list;
        for (const auto& h : hints) list.append(h.label + u' ' + h.keys.join(u'+') + (h.strong ? QStringLiteral("!") : QString()));
        return list;
    }
    QString running(const QString& description, std::optional<QString> projectId = std::nullopt)
    {
        TimeEntryResponse entry = QuorvelTest::timeEntry(QStringLiteral("r1"), QuorvelTest::at(2030, 1, 7, 9, 0),
                                                         std::nullopt);
        entry.description = description;
        entry.projectId = projectId;
        QuickEntryHarness::run(entry);
        return entry.id;
    }

    std::unique_ptr<QuickEntryViewModel> view;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// ---- Placement ----

TEST(QuickEntryPlacementTest, TopAFifthDownCentredAndNeverPastTheBottom)
{
    struct Case {
        const char* name;
        QRect available;
        QRect placed;
    };
    // The window is 640 wide, centred, and starts a fifth of the available height down. It is 680
    // tall unless that would pass the bottom: with 800 available from y = 25, the top is 25 + 160
    // = 185 and 800 - 160 = 640 remain. On the second screen 1024 / 5 is cut to 204, and x is 1920
    // + (1280 - 640) / 2 = 2240.
    const Case cases[] = {
        {"a laptop under a top bar", {0, 25, 1440, 800}, {400, 185, 640, 640}},
        {"a tall screen", {0, 0, 1920, 1200}, {640, 240, 640, 680}},
        {"a tall screen below a bar", {0, 30, 1920, 1200}, {640, 270, 640, 680}},
        {"a second screen on the right", {1920, 0, 1280, 1024}, {2240, 204, 640, 680}},
        {"a short screen", {0, 0, 1024, 600}, {192, 120, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuickEntryController::placement(c.available), c.placed);
    }
}

TEST(QuickEntryPlacementTest, TheScreenUnderThePointerElseThePrimary)
{
    const QList<QRect> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* name;
        QPoint pointer;
        int primary;
        int screen;
    };
    // Where the pointer hits a screen, the primary is set to the other one, so a mistaken fallback
    // would show. The second screen covers x from 1920 to 3199 and y from 0 to 1023, which makes
    // (3199, 1023) its last pixel. (2000, 1050) lies below it and to the right of the first, so
    // the primary is used.
    const Case cases[] = {
        {"on the first", {100, 100}, 1, 0},
        {"on the second", {2000, 500}, 0, 1},
        {"on the second's last pixel", {3199, 1023}, 0, 1},
        {"below the second", {2000, 1050}, 0, 0},
        {"outside every screen", {-50, -50}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuickEntryController::screenIndexAt(c.pointer, screens, c.primary), c.screen);
    }
}

// ---- Key equivalents ----

TEST_F(QuickEntryViewModelTest, CtrlReturnRunsTheSecondaryOrIsSwallowed)
{
    int primaries = 0;
    int secondaries = 0;
    QuickRow with = row(QStringLiteral("a"), action([&]() -> QCoro::Task<void> {
                                                ++primaries;
                                                co_return;
                                            }));
    with.secondary = action([&]() -> QCoro::Task<void> {
        ++secondaries;
        co_return;
    });
    // Row a has both actions, row b has no secondary. Ctrl+Return must be reported as taken in all
    // three situations below, even with an empty list, and must not fall back to the primary
    // action.
    rows = {with, row(QStringLiteral("b"))};
    view->refresh();

    EXPECT_TRUE(view->handleKeyEquivalent(Qt::Key_Return, Qt::ControlModifier));
    ASSERT_TRUE(runUntil([&] { return secondaries == 1; }));
    EXPECT_EQ(primaries, 0);

    view->hoverRow(QStringLiteral("b"));
    EXPECT_TRUE(view->handleKeyEquivalent(Qt::Key_Return, Qt::ControlModifier));
    rows.clear();
    view->refresh();
    EXPECT_TRUE(view->handleKeyEquivalent(Qt::Key_Return, Qt::ControlModifier));
    // An action started by mistake might run later from the event loop; draining the loop first
    // lets the counts below catch it.
    QCoreApplication::processEvents();
    EXPECT_EQ(secondaries, 1);
    EXPECT_EQ(primaries, 0);
}

TEST_F(QuickEntryViewModelTest, CtrlZUndoesAndCtrlWHides)
{
    bool undone = false;
    quick->finish(QStringLiteral("Started"), [&]() -> QCoro::Task<void> {
        undone = true;
        co_return;
    });
    EXPECT_TRUE(view->handleKeyEquivalent(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_TRUE(runUntil([&] { return undone; }));

    EXPECT_TRUE(view->handleKeyEquivalent(Qt::Key_W, Qt::ControlModifier));
    EXPECT_EQ(closes, 1);
}

TEST_F(QuickEntryViewModelTest, KeyEquivalentsNeedExactlyTheCommandKey)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    // The modifiers must be Qt::ControlModifier and nothing else. Keys of the keypad carry
    // Qt::KeypadModifier, which is enough to rule out Return as well as Enter.
    const Case cases[] = {
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
        {"Ctrl+Alt+Z", Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier},
        {"Ctrl+Meta+W", Qt::Key_W, Qt::ControlModifier | Qt::MetaModifier},
        {"Ctrl+keypad Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier},
        {"Ctrl+keypad Return", Qt::Key_Return, Qt::ControlModifier | Qt::KeypadModifier},
        {"Z alone", Qt::Key_Z, Qt::NoModifier},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier},
    };
    bool undone = false;
    // Leaves a change that can still be undone, so a wrongly accepted Ctrl+Z would have something
    // to run and be noticed.
    quick->finish(QStringLiteral("Started"), [&]() -> QCoro::Task<void> {
        undone = true;
        co_return;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(view->handleKeyEquivalent(c.key, int(c.modifiers)));
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(undone);
    EXPECT_EQ(closes, 0);
}

// ---- The field's keys ----

TEST_F(QuickEntryViewModelTest, ArrowsWrapAndReturnRunsTheSelectedRow)
{
    QStringList ran;
    rows.clear();
    // The closure takes id by value because it changes with each turn of the loop, and ran by
    // reference so that the test sees which row ran.
    for (const char* id : {"a", "b", "c"})
        rows.push_back(row(QString::fromLatin1(id), action([&ran, id]() -> QCoro::Task<void> {
                               ran.append(QString::fromLatin1(id));
                               co_return;
                           })));
    view->refresh();
    // From a, up wraps to c at index 2 and down wraps back to a. One more down reaches b, which is
    // the row that submit runs.
    EXPECT_EQ(view->selectedId(), "a");
    EXPECT_TRUE(command(Command::up));
    EXPECT_EQ(view->selectedId(), "c");
    EXPECT_EQ(view->selectedIndex(), 2);
    EXPECT_TRUE(command(Command::down));
    EXPECT_EQ(view->selectedId(), "a");
    EXPECT_TRUE(command(Command::down));
    EXPECT_TRUE(command(Command::submit));
    ASSERT_TRUE(runUntil([&] { return ran.size() == 1; }));
    EXPECT_EQ(ran, QStringList{"b"});

    rows.clear();
    view->refresh();
    EXPECT_TRUE(command(Command::submit)); // nothing to run, still taken
    EXPECT_TRUE(command(Command::up));
}

TEST_F(QuickEntryViewModelTest, EscapePopsEachPageThenHides)
{
    show({"a"});
    // Each cancel removes one page: start time first, then tags, which leaves the home page with
    // its empty kind. Hiding takes a further cancel from there, so closes stays 0 until the third.
    quick->push(QuickEntry::TagsPage{});
    quick->push(QuickEntry::StartTimePage{});
    EXPECT_TRUE(command(Command::cancel));
    EXPECT_EQ(view->pageKind(), "tags");
    EXPECT_TRUE(command(Command::cancel));
    EXPECT_EQ(view->pageKind(), "");
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(command(Command::cancel));
    EXPECT_EQ(closes, 1);
}

TEST_F(QuickEntryViewModelTest, LeftAndRightNudgeTheSplitOnlyOnTheSplitPage)
{
    struct Case {
        const char* name;
        KeyKind kind;
        bool shift;
        QString typed;
        std::vector<qint64> after;
    };
    // A plain arrow moves the first part by 5 and one with Shift by 1, and the second part takes
    // the rest. A typed share is applied before the step: 30 makes 30/70, and right turns that
    // into 35/65.
    const Case cases[] = {
        {"right", KeyKind::right, false, "", {55, 45}},
        {"shift right", KeyKind::right, true, "", {51, 49}},
        {"left", KeyKind::left, false, "", {45, 55}},
        {"shift left", KeyKind::left, true, "", {49, 51}},
        {"right over a typed share", KeyKind::right, false, "30", {35, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the palette back to its home page, so the split page of one case doesn't lie
        // under that of the next.
        quick->prepare();
        auto draft = openSplit({50, 50});
        view->setQuery(c.typed);
        EXPECT_TRUE(key(c.kind, c.shift));
        EXPECT_EQ(percents(draft->parts()), c.after);
        EXPECT_EQ(quick->query(), "");
        EXPECT_TRUE(quick->followTop());
    }

    // A single part has no other to trade with, so it stays at 100. The key is still taken and the
    // typed text dropped.
    quick->prepare();
    auto one = openSplit({100});
    view->setQuery(QStringLiteral("4"));
    EXPECT_TRUE(key(KeyKind::right));
    EXPECT_EQ(percents(one->parts()), (std::vector<qint64>{100}));
    EXPECT_EQ(quick->query(), "");

    // Off the split page the arrows are reported as not taken, on the home page and on a pushed
    // page alike.
    quick->prepare();
    show({"a"});
    EXPECT_FALSE(key(KeyKind::left));
    EXPECT_FALSE(key(KeyKind::right, true));
    quick->push(QuickEntry::TagsPage{});
    EXPECT_FALSE(key(KeyKind::right));
}

TEST_F(QuickEntryViewModelTest, ShiftTabIsTakenAndBackspaceAtTheStartPopsAnEmptyPage)
{
    show({"a"});
    EXPECT_TRUE(key(KeyKind::backtab));
    EXPECT_EQ(quick->depth(), 0);

    // Backspace at the start goes back only while the query is empty. With text in the field it is
    // not taken and the page stays.
    quick->push(QuickEntry::TagsPage{});
    view->setQuery(QStringLiteral("x"));
    EXPECT_FALSE(key(KeyKind::deleteAtStart));
    EXPECT_EQ(quick->depth(), 1);
    view->setQuery(QString());
    EXPECT_TRUE(key(KeyKind::deleteAtStart));
    EXPECT_EQ(quick->depth(), 0);
    EXPECT_FALSE(key(KeyKind::deleteAtStart)); // home page without chips
}

TEST_F(QuickEntryViewModelTest, ClickingAndHoveringChooseTheRow)
{
    int ran = 0;
    rows = {row(QStringLiteral("a")), row(QStringLiteral("b"), action([&]() -> QCoro::Task<void> {
                                           ++ran;
                                           co_return;
                                       }))};
    view->refresh();
    view->hoverRow(QStringLiteral("b"));
    EXPECT_EQ(view->selectedId(), "b");
    EXPECT_FALSE(quick->followTop());
    // An id that isn't listed leaves the selection where it was instead of clearing it or sending
    // it to the top.
    view->hoverRow(QStringLiteral("gone"));
    EXPECT_EQ(view->selectedId(), "b");
    view->clickRow(QStringLiteral("b"));
    EXPECT_TRUE(runUntil([&] { return ran == 1; }));
    EXPECT_EQ(quick->chosen(), QStringLiteral("b"));
}

// ---- Footer ----

TEST_F(QuickEntryViewModelTest, FooterHintsFollowTheSelectedRow)
{
    const QString cmd = QuickEntryViewModel::commandKey();
    QuickRow plain = row(QStringLiteral("plain"), QuickAction{QStringLiteral("Start"), false, {}});
    QuickRow withSecondary = plain;
    withSecondary.secondary = QuickAction{QStringLiteral("Continue"), false, {}};
    QuickRow withMore = plain;
    withMore.more.push_back(QuickAction{QStringLiteral("Delete"), false, {}});
    QuickRow mention = row(QStringLiteral("mention:p1"), QuickAction{QStringLiteral("Pick Acme"), false, {}});
    QuickRow mentionWithMore = mention;
    mentionWithMore.more.push_back(QuickAction{QStringLiteral("Edit"), false, {}});

    struct Case {
        const char* name;
        std::optional<QuickRow> selected;
        bool mentionTyped;
        QStringList hints;
    };
    // ↩ shows the primary action, and a secondary adds a hint of its own. ⇥ has one meaning at a
    // time: Pick while a mention is typed and a mention row is selected, otherwise Actions if the
    // row has a secondary or more actions. That is why the mention row with Edit loses its Actions
    // hint while typing.
    const Case cases[] = {
        {"no row", std::nullopt, false, {}},
        {"plain", plain, false, {"Start ↩!"}},
        {"secondary", withSecondary, false, {"Start ↩!", "Continue " + cmd + "+↩", "Actions ⇥"}},
        {"more actions", withMore, false, {"Start ↩!", "Actions ⇥"}},
        {"a mention row while typing one", mention, true, {"Pick Acme ↩!", "Pick ⇥"}},
        {"a mention row with more while typing", mentionWithMore, true, {"Pick Acme ↩!", "Pick ⇥"}},
        {"a mention row without a mention typed", mentionWithMore, false, {"Pick Acme ↩!", "Actions ⇥"}},
        {"a plain row while a mention is typed", withMore, true, {"Start ↩!", "Actions ⇥"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(QuickEntryViewModel::hintsFor(c.selected, c.mentionTyped)), c.hints);
    }
#ifdef Q_OS_MACOS
    EXPECT_EQ(cmd, "⌘");
#else
    EXPECT_EQ(cmd, "Ctrl");
#endif
}

TEST_F(QuickEntryViewModelTest, AnErrorReplacesTheLeftSideWhileTheHintsStay)
{
    show({"a"});
    // Until a workspace name is set, the text falls back to the app's name.
    EXPECT_EQ(view->workspaceText(), "Quorvel");
    view->setWorkspaceName(QStringLiteral("Acme Studio"));
    EXPECT_EQ(view->workspaceText(), "Acme Studio");
    EXPECT_FALSE(view->showBack());

    rows = {row(QStringLiteral("a"), action([] { return failWith(QStringLiteral("The server said no.")); }))};
    view->refresh();
    EXPECT_TRUE(command(Command::submit));
    ASSERT_TRUE(runUntil([&] { return !view->errorText().isEmpty(); }));
    EXPECT_EQ(view->errorText(), "The server said no.");
    EXPECT_EQ(labels(view->hintViews()), QStringList{"Go ↩!"});

    quick->push(QuickEntry::TagsPage{});
    EXPECT_FALSE(view->showBack()); // the error still shows
    // Editing the query clears the error, and the left side of the footer goes back to showing the
    // way back.
    view->setQuery(QStringLiteral("x"));
    EXPECT_EQ(view->errorText(), "");
    EXPECT_TRUE(view->showBack());
}

// ---- Body ----

TEST_F(QuickEntryViewModelTest, EmptyListsAndTheSignedOutLineSayWhy)
{
    struct Case {
        const char* name;
        std::function<void()> open;
        QString text;
    };
    const Case cases[] = {
        {"tags", [this] { quick->push(QuickEntry::TagsPage{}); }, "No tags yet. Type a name to create one."},
        {"start time", [this] { quick->push(QuickEntry::StartTimePage{}); },
         "Type a time such as 9:40 or 940, or how long ago, such as -15 or -1:30."},
        {"home", [] {}, "Nothing fits."},
        {"project", [this] { quick->push(QuickEntry::ProjectPage{QStringLiteral("Project"), {}}); }, "Nothing fits."},
    };
    // With no rows from the source, the text depends on the page; home and project share the
    // general sentence. Without a row there is nothing to run either, so no hints are shown.
    rows.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quick->prepare();
        c.open();
        EXPECT_EQ(view->emptyText(), c.text);
        EXPECT_TRUE(view->hintViews().empty());
    }
    setRows({"a"});
    view->refresh();
    EXPECT_EQ(view->emptyText(), "");

    // The palette's tracker going redraws the view at once.
    setWithTracker(false);
    // Without a tracker the signed-out line takes over from the empty-list text, and the row set
    // above is no longer listed. Being signed in while the tracker is still absent reads as
    // loading.
    EXPECT_FALSE(view->hasTracker());
    EXPECT_EQ(view->emptyText(), "");
    EXPECT_EQ(view->signedOutText(), "Sign in to Quorvel to track time from here.");
    view->setSignedIn(true);
    EXPECT_EQ(view->signedOutText(), "Loading…");
    EXPECT_EQ(view->list()->rowCount(), 0);
}

TEST_F(QuickEntryViewModelTest, TheRunningCardShowsOnlyOnTheUntouchedHomePage)
{
    show({"a"});
    // The card needs a running entry, the home page, an empty query and no chips. The steps below
    // break the last three conditions one at a time; for the query and the chip they also restore
    // it, to see the card return.
    EXPECT_FALSE(view->showRunningCard());
    running(QStringLiteral("Write docs"), QStringLiteral("p1"));
    EXPECT_TRUE(view->showRunningCard());

    view->setQuery(QStringLiteral("W"));
    EXPECT_FALSE(view->showRunningCard());
    view->setQuery(QString());
    EXPECT_TRUE(view->showRunningCard());

    quick->addChip(EntrySentence::TagChip{QStringLiteral("g1")});
    EXPECT_FALSE(view->showRunningCard());
    EXPECT_TRUE(view->showChips());
    view->removeChip(0);
    EXPECT_TRUE(view->showRunningCard());

    quick->push(QuickEntry::TagsPage{});
    EXPECT_FALSE(view->showRunningCard());
    EXPECT_FALSE(view->showChips());
}

// ---- Rows ----

TEST_F(QuickEntryViewModelTest, TheLeadingMarkTakesTheFirstThatApplies)
{
    QuickRow r = row(QStringLiteral("r"));
    struct Case {
        const char* name;
        std::optional<std::vector<SplitPart>> parts;
        std::optional<QString> color;
        std::optional<QString> symbol;
        bool catalog;
        QString mark;
    };
    // The order of preference is split, dot, symbol, none. Parts count as soon as the optional
    // holds a value, even an empty list, but they need a catalog; without one the colour decides.
    const Case cases[] = {
        {"parts with a catalog", parts({60, 40}), "#4A90D9", "tag", true, "split"},
        {"an empty list of parts", std::vector<SplitPart>{}, "#4A90D9", "tag", true, "split"},
        {"parts without a catalog", parts({60, 40}), "#4A90D9", "tag", false, "dot"},
        {"colour and symbol", std::nullopt, "#4A90D9", "tag", true, "dot"},
        {"symbol", std::nullopt, std::nullopt, "tag", true, "symbol"},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, true, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.parts = c.parts;
        r.color = c.color;
        r.symbol = c.symbol;
        EXPECT_EQ(QuickEntryListModel::markOf(r, c.catalog), c.mark);
    }
}

TEST_F(QuickEntryViewModelTest, SectionsBecomeHeaderAndRowItemsUpdatedByKey)
{
    QuickRow a = row(QStringLiteral("a"));
    QuickRow b = row(QStringLiteral("b"));
    b.detail = QStringLiteral("Acme");
    b.tone = QuickRow::Tone::blocked;
    b.meta = QStringLiteral("1:30");
    b.checked = true;
    // Two sections give three items: a header for the titled one, then row a, then row b with no
    // header before it because its section has no title. Header titles are upper-cased and row ids
    // get the prefix row:, while sectionKey() joins the plain section ids with a line break.
    quick->setRowsSource([&](QuickEntry&, Tracker&, Instant) {
        return std::vector<QuickSection>{QuickSection{QStringLiteral("recent"), QStringLiteral("Recent"), {a}},
                                         QuickSection{QStringLiteral("more"), std::nullopt, {b}}};
    });
    view->refresh();
    const auto& items = view->list()->rows();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].header);
    EXPECT_EQ(items[0].title, "RECENT");
    EXPECT_EQ(items[1].id, "row:a");
    EXPECT_TRUE(items[1].selected);
    EXPECT_EQ(items[2].detail, "Acme");
    EXPECT_EQ(items[2].tone, "blocked");
    EXPECT_EQ(items[2].meta, "1:30");
    EXPECT_TRUE(items[2].checked);
    EXPECT_EQ(view->sectionKey(), "recent\nmore");

    // Moving the selection changes two rows and resets nothing.
    QSignalSpy resets(view->list(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(view->list(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(view->list(), &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(command(Command::down));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(resets.size(), 0);
    // The index counts list items, headers included: the header is 0, a is 1 and b is 2.
    EXPECT_EQ(view->selectedIndex(), 2);
}

// ---- Running card ----

TEST_F(QuickEntryViewModelTest, TheCardReadsTheEntry)
{
    const auto& catalog = tracker->catalog();
    TimeEntryResponse entry = QuorvelTest::timeEntry(QStringLiteral("r"), now, std::nullopt);
    struct Case {
        const char* name;
        QString description;
        std::optional<QString> project;
        std::optional<QString> task;
        int shares;
        QString text;
        bool hasDescription;
        QString kind;
        QString taskName;
    };
    // Shares outrank the project, so p1 with two shares reads as a split. An id the catalog
    // doesn't know gives the kind none for a project and an empty name for a task. Blanks count as
    // a description and are shown as typed; the placeholder is for an empty text.
    const Case cases[] = {
        {"empty", "", std::nullopt, std::nullopt, 0, "No description", false, "none", ""},
        {"spaces", "   ", std::nullopt, std::nullopt, 0, "   ", true, "none", ""},
        {"project and task", "Fix", "p1", "t1", 0, "Fix", true, "project", "Login page"},
        {"unknown task", "Fix", "p1", "t9", 0, "Fix", true, "project", ""},
        {"unknown project", "Fix", "p9", std::nullopt, 0, "Fix", true, "none", ""},
        {"split with a project set", "Fix", "p1", std::nullopt, 2, "Fix", true, "split", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entry.description = c.description;
        entry.projectId = c.project;
        entry.taskId = c.task;
        entry.shares.clear();
        for (int i = 0; i < c.shares; ++i) {
            QuorvelAPI::TimeShareResponse share;
            share.projectId = i == 0 ? QStringLiteral("p1") : QStringLiteral("p2");
            share.percent = i == 0 ? 60 : 40;
            entry.shares.push_back(share);
        }
        const auto card = QuickEntryViewModel::cardView(entry, catalog);
        EXPECT_EQ(card.description, c.text);
        EXPECT_EQ(card.hasDescription, c.hasDescription);
        EXPECT_EQ(card.projectKind, c.kind);
        EXPECT_EQ(card.taskName, c.taskName);
        EXPECT_EQ(card.parts.size(), c.kind == "split" ? 2 : 0);
    }
}

TEST_F(QuickEntryViewModelTest, TheCardTimeCountsFromTheStart)
{
    const Instant start = QuorvelTest::at(2030, 1, 7, 9, 0);
    TimeEntryResponse entry = QuorvelTest::timeEntry(QStringLiteral("r"), start, std::nullopt);
    struct Case {
        const char* name;
        double seconds;
        QString text;
    };
    // Hours don't wrap at 24: 27 * 3600 + 3 * 60 + 9 seconds read 27:03:09. A start that lies
    // ahead of the clock is held at zero instead of counting backwards.
    const Case cases[] = {
        {"at the start", 0, "0:00:00"},
        {"a second before an hour", 3599, "0:59:59"},
        {"an hour", 3600, "1:00:00"},
        {"beyond a day", 27 * 3600 + 3 * 60 + 9, "27:03:09"},
        {"a future start", -120, "0:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuickEntryViewModel::cardTime(entry, QuorvelTest::plusSeconds(start, c.seconds)), c.text);
    }
    // A stop ends the count: 90 seconds stay 0:01:30 although the clock is 5000 seconds past the
    // start.
    entry.stop = QuorvelTest::plusSeconds(start, 90);
    EXPECT_EQ(QuickEntryViewModel::cardTime(entry, QuorvelTest::plusSeconds(start, 5000)), "0:01:30");
}

// ---- Chips ----

TEST_F(QuickEntryViewModelTest, ChipsNameTheirPicks)
{
    const auto* catalog = &tracker->catalog();
    struct Case {
        const char* name;
        QuickEntry::Chip chip;
        QuickEntryViewModel::ChipView view;
    };
    // A known task's name stands in for its project's, and an unknown task falls back to the
    // project. An unknown project or tag still gives a chip, with an empty name, and the project's
    // dot then gets a fixed grey.
    const Case cases[] = {
        {"project with a task", EntrySentence::ProjectChip{"p1", QStringLiteral("t1")},
         {"dot", "", "Login page", "Remove Login page"}},
        {"project with an unknown task", EntrySentence::ProjectChip{"p1", QStringLiteral("t9")},
         {"dot", "", "Acme Corp", "Remove Acme Corp"}},
        {"unknown project", EntrySentence::ProjectChip{"p9", std::nullopt}, {"dot", "#8E8E93", "", "Remove "}},
        {"client", EntrySentence::ClientChip{"c1"}, {"building.2", "", "Globex", "Remove Globex"}},
        {"tag", EntrySentence::TagChip{"g1"}, {"number", "", "ux", "Remove tag ux"}},
        {"unknown tag", EntrySentence::TagChip{"g9"}, {"number", "", "", "Remove tag "}},
        {"billable", EntrySentence::BillableChip{}, {"dollarsign.circle", "", "Billable", "Remove billable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuickEntryViewModel::chipView(c.chip, catalog), c.view);
    }

    // Chips are told apart by their place.
    setTags({{QStringLiteral("g1"), QStringLiteral("ux")}, {QStringLiteral("g2"), QStringLiteral("ux")}});
    // Two tags with the same name look alike, so a chip can't be found by its view. Removing index
    // 1 has to take out g2 and keep g1, and the billable chip moves up from 2 to 1.
    quick->addChip(EntrySentence::TagChip{QStringLiteral("g1")});
    quick->addChip(EntrySentence::TagChip{QStringLiteral("g2")});
    quick->addChip(EntrySentence::BillableChip{});
    ASSERT_EQ(quick->chips().size(), 3);
    ASSERT_EQ(view->chipViews().at(0), view->chipViews().at(1));
    view->removeChip(1);
    ASSERT_EQ(quick->chips().size(), 2);
    EXPECT_EQ(quick->chips().at(0), QuickEntry::Chip(EntrySentence::TagChip{QStringLiteral("g1")}));
    EXPECT_EQ(view->chipViews().at(1).mark, "dollarsign.circle");
}

// ---- Split bar ----

TEST(QuickSplitBarTest, SegmentWidthsLeaveTwoPointGapsAndNeverGoNegative)
{
    struct Case {
        const char* name;
        double width;
        qint64 percent;
        double segment;
    };
    // A segment is its share of the width less 2, held at zero: 300 * 50% - 2 = 148, while 199 *
    // 1% - 2 = -0.01 becomes 0. A part of 100% gives up the gap as well, which makes 298.
    const Case cases[] = {
        {"half of 300", 300, 50, 148},
        {"one percent under 200", 199, 1, 0},
        {"one percent of 200", 200, 1, 0},
        {"one part", 300, 100, 298},
        {"nothing", 300, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(QuickSplitBarModel::segmentWidth(c.width, c.percent), c.segment);
    }
}

TEST_F(QuickEntryViewModelTest, TheBarPreviewsATypedShareAndBrightensTheSelectedPart)
{
    setProjects([] {
        QuorvelAPI::ProjectResponse acme;
        acme.id = QStringLiteral("p1");
        acme.name = QStringLiteral("Acme");
        acme.color = QStringLiteral("#4A90D9");
        return std::vector<QuorvelAPI::ProjectResponse>{acme};
    }());
    auto draft = openSplit({50, 50});
    // The parts are copied, changed and handed back through setParts(). With its project removed,
    // the second part is the one the label further down calls No project.
    std::vector<SplitPart> stored = draft->parts();
    stored[1].projectId.reset();
    draft->setParts(stored);
    view->refresh();
    QuickSplitBarModel* bar = view->splitBar();
    EXPECT_TRUE(view->showSplitBar());
    EXPECT_EQ(bar->bright(), 0);
    EXPECT_TRUE(bar->showAnother());
    EXPECT_EQ(bar->widths(300), (QVariantList{148.0, 148.0}));

    // Typing returns the selection to the first part; blanks around a share count.
    EXPECT_TRUE(command(Command::down));
    EXPECT_EQ(bar->bright(), 1);
    view->setQuery(QStringLiteral(" 60 "));
    EXPECT_EQ(percents(bar->shown()), (std::vector<qint64>{60, 40}));
    EXPECT_EQ(bar->bright(), 0);
    EXPECT_EQ(bar->label(), "Split: Acme 60%, No project 40%");
    EXPECT_EQ(percents(draft->parts()), (std::vector<qint64>{50, 50})); // nothing stored
    // Text that isn't a usable share leaves the bar on the stored parts. 100 belongs here too,
    // although it is a number.
    for (const char* noShare : {"100", "abc", "-5x"}) {
        SCOPED_TRACE(noShare);
        view->setQuery(QString::fromLatin1(noShare));
        EXPECT_EQ(percents(bar->shown()), (std::vector<qint64>{50, 50}));
    }

    struct Case {
        const char* name;
        std::optional<QString> chosen;
        int bright;
    };
    // Part rows have ids such as part:1, counted from 0. A row that isn't a part brightens the
    // first part, but a part number past the end gives -1 and no preview, so the typed 70 leaves
    // the bar at 50/50.
    const Case cases[] = {
        {"a stale part", QStringLiteral("part:5"), -1},
        {"no part row", QStringLiteral("add"), 0},
        {"the second part", QStringLiteral("part:1"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quick->choose(*c.chosen);
        view->setQuery(QStringLiteral("70"));
        quick->choose(*c.chosen); // typing returns the selection to the top
        EXPECT_EQ(bar->bright(), c.bright);
        if (c.bright < 0) {
            EXPECT_EQ(percents(bar->shown()), (std::vector<qint64>{50, 50}));
        }
    }

    // The counterpart of the check near the top: showAnother() is true with two parts and false
    // with three.
    quick->prepare();
    openSplit({40, 30, 30});
    view->refresh();
    EXPECT_FALSE(view->splitBar()->showAnother());
}

// ---- Key caps ----

TEST(KeycapTest, KeysOfTwoCharactersOrMoreGetSidePadding)
{
    struct Case {
        const char* key;
        int padding;
    };
    // Characters are counted as a reader sees them: e with a combining accent is two code points
    // yet gets no padding, while the pair ⌘↩ gets 3.
    const Case cases[] = {{"⇥", 0}, {"↩", 0}, {"esc", 3}, {"Ctrl", 3}, {"e\u0301", 0}, {"+", 0}, {"⌘↩", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Quorvel::KeycapMetrics::sidePadding(QString::fromUtf8(c.key)), c.padding);
    }
}

} // namespace
