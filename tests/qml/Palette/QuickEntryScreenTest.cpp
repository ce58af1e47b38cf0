// The palette's view rendered offscreen over its real model and view model,
// made over the app model and the desktop controller, the catalog and the
// running entry on the stand-in, and rows given as the palette's builder
// gives them: the pictures of its pages and
// states, and the wiring of keys, clicks, hovering and the running card's
// ticks.

#include "integration/Palette/QuickEntryHarness.h"

#include "support/DarkPalette.h"
#include "support/LoadedView.h"

#include "Kit/CommandTextFieldModel.h"
#include "Palette/QuickEntryListModel.h"
#include "Palette/QuickEntryRows.h"
#include "Palette/QuickEntryViewModel.h"
#include "Palette/QuickSplitBarModel.h"
#include "Records/TimeShareResponse.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

using QuickEntryTesting::QuickEntryHarness;
using QuickEntryTesting::failWith;
using QuickEntryTesting::nothing;
using Quorvel::QuickAction;
using Quorvel::QuickEntry;
using Quorvel::QuickEntryViewModel;
using Quorvel::QuickRow;
using Quorvel::QuickSection;
using Quorvel::SplitDraft;
using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::SplitPart;
using QuorvelKit::Tracker;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;
namespace EntrySentence = QuorvelKit::EntrySentence;

// Most rows here are only drawn, so they take the default run. AFooterError passes a run of its
// own to make the action fail.
QuickAction labelled(const QString& label, std::function<QCoro::Task<void>()> run = nothing)
{
    return QuickAction{label, false, std::move(run)};
}

// A test fills `sections`, then calls viewModel->refresh(), then load(). The entry gets its rows
// from `sections` through the source set in SetUp, the view model reads the entry, and the QML
// view reads the view model. The rows are therefore written by hand, and what is checked is how
// they are drawn and driven. TheMentionList alone puts the real builder in place of this source.
class QuickEntryScreenTest : public QuickEntryHarness {
protected:
    // The base fixture comes first, then the catalog's projects and tags, then open(). The ids p1
    // to p3, t1 and g1 to g3 are what chips, split parts and the running entry refer to in the
    // tests below, so a renamed id must change there too.
    void SetUp() override
    {
        QuickEntryHarness::SetUp();
        QuorvelAPI::ProjectResponse acme;
        acme.id = QStringLiteral("p1");
        acme.name = QStringLiteral("Acme Corp");
        acme.color = QStringLiteral("#4A90D9");
        acme.isBillable = true;
        acme.tasks.push_back({QStringLiteral("t1"), QStringLiteral("p1"), QStringLiteral("Login page")});
        QuorvelAPI::ProjectResponse apollo;
        apollo.id = QStringLiteral("p2");
        apollo.name = QStringLiteral("Apollo");
        apollo.color = QStringLiteral("#E5533D");
        QuorvelAPI::ProjectResponse internal;
        internal.id = QStringLiteral("p3");
        internal.name = QStringLiteral("Internal");
        internal.color = QStringLiteral("#34A853");
        projects = {acme, apollo, internal};
        tags = {{QStringLiteral("g1"), QStringLiteral("review")},
                {QStringLiteral("g2"), QStringLiteral("meeting")},
                {QStringLiteral("g3"), QStringLiteral("urgent")}};
        open();
        // The lambda returns a copy of `sections` as it stands when the rows are asked for. A
        // later change to `sections` does not reach the palette by itself, which is why the tests
        // call refresh() after filling it.
        quick->setRowsSource([this](QuickEntry&, Tracker&, Instant) { return sections; });
        viewModel = std::make_unique<QuickEntryViewModel>(quick.get());
        viewModel->setSignedIn(true);
        viewModel->setWorkspaceName(QStringLiteral("Acme Studio"));
    }

    // Taken down from the outside in: the QML view refers to the view model, and the view model
    // holds a plain pointer to the entry in the base fixture. Turning the order round would leave
    // one of them pointing at a destroyed object.
    void TearDown() override
    {
        view.reset();
        viewModel.reset();
        // Objects given to deleteLater() wait for an event loop that no longer runs here. Sending
        // their events now destroys them while the objects of the base fixture still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuickEntryHarness::TearDown();
    }

    // The entry starts 3600 + 720 + 5 = 4325 seconds before `now` and has no stop, so the card
    // reads 1:12:05 until a test moves `now`.
    void startRunning()
    {
        TimeEntryResponse entry =
            QuorvelTest::timeEntry(QStringLiteral("r1"), QuorvelTest::plusSeconds(now, -(1 * 3600 + 12 * 60 + 5)),
                                   std::nullopt);
        entry.description = QStringLiteral("Write API docs");
        entry.projectId = QStringLiteral("p1");
        entry.taskId = QStringLiteral("t1");
        QuickEntryHarness::run(entry);
    }

    // Sets just what the rows here have in common. Symbol, detail, colour, meta and the secondary
    // action keep their defaults until the caller fills them in.
    static QuickRow make(const QString& id, const QString& title, const QString& label)
    {
        QuickRow r;
        r.id = id;
        r.title = title;
        r.primary = labelled(label);
        return r;
    }

    // Order and ids matter to other tests. From the top the rows are stop, entry:e1, entry:e2,
    // entry:e3 and new; the key test walks them in that order, and AFooterError reaches entry:e1
    // as sections[1].rows[0].
    void homeRows()
    {
        QuickRow stop = make(QStringLiteral("stop"), QStringLiteral("Stop timer"), QStringLiteral("Stop"));
        stop.symbol = QStringLiteral("stop.fill");
        QuickRow review = make(QStringLiteral("entry:e1"), QStringLiteral("Review PR #412"), QStringLiteral("Continue"));
        review.detail = QStringLiteral("Acme Corp · Login page");
        review.color = QStringLiteral("#4A90D9");
        review.meta = QStringLiteral("0:45");
        review.secondary = labelled(QStringLiteral("Start at 9:40"));
        QuickRow standup = make(QStringLiteral("entry:e2"), QStringLiteral("Team standup"), QStringLiteral("Continue"));
        standup.detail = QStringLiteral("Internal");
        standup.color = QStringLiteral("#34A853");
        standup.meta = QStringLiteral("0:15");
        QuickRow split = make(QStringLiteral("entry:e3"), QStringLiteral("Release 2.4"), QStringLiteral("Continue"));
        // The shares add up to 60 + 40 = 100. A row with parts sets no colour of its own, and its
        // detail text is typed out by hand, so both must be changed together.
        split.parts = std::vector<SplitPart>{SplitPart{QStringLiteral("p1"), std::nullopt, false, 60, std::nullopt},
                                             SplitPart{QStringLiteral("p2"), std::nullopt, false, 40, std::nullopt}};
        split.detail = QStringLiteral("Acme Corp 60%, Apollo 40%");
        split.meta = QStringLiteral("2:10");
        QuickRow manual = make(QStringLiteral("new"), QStringLiteral("Add time by hand…"), QStringLiteral("Open"));
        manual.symbol = QStringLiteral("plus");
        sections = {QuickSection{QStringLiteral("timer"), std::nullopt, {stop}},
                    QuickSection{QStringLiteral("recent"), QStringLiteral("Recent"), {review, standup, split}},
                    QuickSection{QStringLiteral("more"), QStringLiteral("More"), {manual}}};
    }

    // Call it after refresh(), so that the view starts with the rows already in place. A failed
    // ASSERT leaves load() alone, not the test that called it.
    void load(QSize size = {})
    {
        view = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/Palette/QuickEntryView.qml"),
                                            QuorvelTest::Environment{model.get(), desktop.get()}, QVariantMap{{QStringLiteral("viewModel"),
                                                         QVariant::fromValue(viewModel.get())}},
                                            size);
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(u'\n').toStdString();
        ASSERT_TRUE(view->show());
        // The view decides its own height from its contents, so the window follows the root and
        // only the width of 640 is fixed.
        view->window()->resize(640, int(view->root()->property("height").toReal()));
    }

    // Saves the picture after the window drew what changed.
    void save(const QString& name)
    {
        QQuickItem* root = qobject_cast<QQuickItem*>(view->root());
        // The contents may have grown or shrunk since load(), for example when an error appeared.
        // The height is rounded up so that a fraction does not cut off the last line of pixels:
        // 412.5 becomes 413.
        view->window()->resize(640, int(std::ceil(root->height())));
        // One pass over the pending events lets the resize and the layout it causes take effect
        // before the picture is taken.
        QTest::qWait(0);
        EXPECT_FALSE(view->saveScreen(name).isEmpty());
        // Checked after drawing, so each test that saves a picture also fails on a QML warning
        // raised while its view was loaded or changed.
        EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(u'\n').toStdString();
    }

    QQuickItem* item(const QString& name) const { return view->find<QQuickItem>(name); }
    // An item that does not exist counts as not shown, just like a hidden one or one collapsed to
    // no height. EXPECT_FALSE(shows(...)) thus also passes on a misspelt name, so the names here
    // have to follow the QML. isVisible() takes hidden parents into account.
    bool shows(const QString& name) const
    {
        QQuickItem* found = item(name);
        return found && found->isVisible() && found->height() > 0;
    }
    // A missing item gives a text that names it, so a comparison fails with a readable message
    // instead of reading through a null pointer.
    QString text(const QString& name) const
    {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    // Read anew by the rows source each time the entry asks for rows.
    std::vector<QuickSection> sections;
    // Lives across several views: the light and dark passes of the home page load two views over
    // this one object.
    std::unique_ptr<QuickEntryViewModel> viewModel;
    // Owns the loaded QML, so pointers from item() are valid only until it is reset or load()
    // replaces it.
    std::unique_ptr<LoadedView> view;
};

TEST_F(QuickEntryScreenTest, TheHomePageWithTheRunningCardInLightAndDark)
{
    startRunning();
    homeRows();
    viewModel->refresh();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The palette belongs to the whole application. It is set before load(), so that the view
        // is built in those colours, and put back at the end of the pass so that later tests do
        // not inherit the dark one.
        const QPalette original = QGuiApplication::palette();
        if (dark) QGuiApplication::setPalette(QuorvelTest::darkPalette());
        load();
        EXPECT_TRUE(shows(QStringLiteral("quickEntryRunningCard")));
        EXPECT_EQ(text(QStringLiteral("cardDescription")), "Write API docs");
        // Exact to the second because the elapsed time is measured against the fixture's `now`,
        // which stands still here.
        EXPECT_EQ(text(QStringLiteral("cardTime")), "1:12:05");
        EXPECT_TRUE(shows(QStringLiteral("quickRow:entry:e1")));
        if (!dark) {
            // Hovering goes straight to the view model, without a pointer. Both passes share that
            // view model, so this is done once, in the first pass and before its picture.
            viewModel->hoverRow(QStringLiteral("entry:e1"));
            EXPECT_EQ(viewModel->hintViews().size(), 3u);
        }
        save(dark ? QStringLiteral("quick-entry-home-dark") : QStringLiteral("quick-entry-home"));
        // The view goes before the palette is restored, so no living view has to react to the
        // change of colours.
        view.reset();
        QGuiApplication::setPalette(original);
    }
}

// The chips and the query are set on the entry, while the rows that interpret them are written out
// by hand. This covers the drawing of a sentence, not its parsing.
TEST_F(QuickEntryScreenTest, ATypedSentenceWithChips)
{
    // The project chip carries a task as well. Both ids exist in the catalog filled by SetUp,
    // where t1 is the "Login page" task of Acme Corp.
    quick->addChip(EntrySentence::ProjectChip{QStringLiteral("p1"), QStringLiteral("t1")});
    quick->addChip(EntrySentence::TagChip{QStringLiteral("g1")});
    quick->addChip(EntrySentence::BillableChip{});
    quick->setQuery(QStringLiteral("Review PR since 9:40"));
    QuickRow start = make(QStringLiteral("sentence:start"), QStringLiteral("Start “Review PR”"), QStringLiteral("Start"));
    start.symbol = QStringLiteral("play.fill");
    start.detail = QStringLiteral("Login page · #review · billable · since 9:40");
    start.stacked = true;
    start.secondary = labelled(QStringLiteral("Add as finished"));
    QuickRow add = make(QStringLiteral("sentence:add"), QStringLiteral("Add “Review PR” 9:40 – now"), QStringLiteral("Add"));
    add.symbol = QStringLiteral("plus");
    sections = {QuickSection{QStringLiteral("sentence"), std::nullopt, {start, add}}};
    viewModel->refresh();
    load();
    EXPECT_TRUE(shows(QStringLiteral("quickEntryChips")));
    // No entry was started in this test, so there is nothing for the card to show.
    EXPECT_FALSE(shows(QStringLiteral("quickEntryRunningCard")));
    save(QStringLiteral("quick-entry-sentence"));
}

// The mention list as the palette's own builder makes it from the catalog:
// "@Ac" lists Acme Corp (and its task) under "Project" and not the projects
// it does not match, with the preview row after it; the first row is
// highlighted, and Tab picks it: the project becomes a chip and the list goes.
TEST_F(QuickEntryScreenTest, TheMentionList)
{
    // Replaces the fixture's source, so `sections` plays no part in this test and the rows follow
    // from the query, the caret and the catalog.
    quick->setRowsSource([](QuickEntry& entry, Tracker& catalog, Instant at) {
        return Quorvel::QuickEntryRows{&entry, &catalog, at}.sections();
    });
    quick->setQuery(QStringLiteral("Review PR @Ac"));
    // "Review PR @Ac" has 13 characters with the "@" at index 10, so the caret stands right behind
    // the mention being typed. A changed query needs a new caret position.
    quick->setCaret(13);
    viewModel->refresh();
    load();
    const QString acme = QStringLiteral("quickRow:mention:project:p1");
    ASSERT_TRUE(shows(acme));
    // Looked up inside Acme's own row, so the text cannot come from another row whose title has
    // the same object name.
    QQuickItem* title = item(acme)->findChild<QQuickItem*>(QStringLiteral("rowTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Acme Corp"));
    EXPECT_FALSE(shows(QStringLiteral("quickRow:mention:project:p2"))) << "Apollo does not match \"Ac\"";
    EXPECT_FALSE(shows(QStringLiteral("quickRow:mention:project:p3"))) << "Internal does not match \"Ac\"";
    EXPECT_EQ(viewModel->selectedId(), QStringLiteral("mention:project:p1"));
    EXPECT_TRUE(item(acme)->property("selected").toBool());
    save(QStringLiteral("quick-entry-mention"));

    QQuickItem* field = item(QStringLiteral("quickEntryField"));
    ASSERT_NE(field, nullptr);
    // Focus arrives through the event loop. A Tab sent before that would not reach the field, and
    // nothing would be picked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }));
    QTest::keyClick(view->window(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QStringList chips = quick->chipTexts();
        return std::any_of(chips.begin(), chips.end(), [](const QString& chip) { return chip.contains(QStringLiteral("Acme Corp")); });
    })) << quick->chipTexts().join(u',').toStdString();
    // Picking has to take the typed mention out of the sentence as well as add the chip; otherwise
    // the project would stand there twice.
    EXPECT_FALSE(quick->query().contains(u'@')) << quick->query().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shows(acme); }));
}

// Typing a share for the first part rescales the others in their old proportion. With 60 typed, 40
// is left for parts that held 30 and 20: 40 × 30 / 50 = 24 and 40 × 20 / 50 = 16.
TEST_F(QuickEntryScreenTest, TheSplitPageWithThreePartsAndATypedShare)
{
    TimeEntryResponse entry = QuorvelTest::timeEntry(QStringLiteral("e1"), QuorvelTest::plusSeconds(now, -7200), now);
    entry.description = QStringLiteral("Release 2.4");
    // The page and this test share one draft, so the rows below can take their percentages from
    // it.
    auto draft = std::make_shared<SplitDraft>(
        entry, std::vector<SplitPart>{SplitPart{QStringLiteral("p1"), std::nullopt, false, 50, std::nullopt},
                                      SplitPart{QStringLiteral("p2"), std::nullopt, false, 30, std::nullopt},
                                      SplitPart{QStringLiteral("p3"), std::nullopt, false, 20, std::nullopt}});
    quick->push(QuickEntry::SplitPage{draft});
    const char* names[] = {"Acme Corp", "Apollo", "Internal"};
    const char* colors[] = {"#4A90D9", "#E5533D", "#34A853"};
    std::vector<QuickRow> parts;
    for (int i = 0; i < 3; ++i) {
        QuickRow r = make(QStringLiteral("part:%1").arg(i), QString::fromUtf8(names[i]), QStringLiteral("Save split"));
        r.color = QString::fromLatin1(colors[i]);
        // Put into text before anything is typed, so the rows carry 50%, 30% and 20%, while the
        // split bar's label is what reports the typed share.
        r.meta = QString::number(draft->parts()[i].percent) + u'%';
        r.more.push_back(labelled(QStringLiteral("Remove")));
        parts.push_back(r);
    }
    sections = {QuickSection{QStringLiteral("parts"), std::nullopt, parts}};
    viewModel->refresh();
    // Goes through the view model after refresh(), when the part rows are already there and the
    // number can apply to the first of them.
    viewModel->setQuery(QStringLiteral("60"));
    load();
    EXPECT_TRUE(shows(QStringLiteral("quickEntrySplitBar")));
    // All three projects of the catalog already have a part here.
    EXPECT_FALSE(shows(QStringLiteral("anotherProject")));
    EXPECT_EQ(viewModel->splitBar()->label(), "Split: Acme Corp 60%, Apollo 24%, Internal 16%");
    save(QStringLiteral("quick-entry-split"));
}

TEST_F(QuickEntryScreenTest, TheTagsPageWithChecks)
{
    // The fixture's source ignores which page is open, so the pushed page and the rows given for
    // it have to be kept matching by hand.
    quick->push(QuickEntry::TagsPage{});
    std::vector<QuickRow> tags;
    // One element has to name std::tuple, since the type of the list is deduced from it; the bare
    // braces after it take the same type.
    for (auto [id, name, on] : {std::tuple{"g1", "review", true}, {"g2", "meeting", false}, {"g3", "urgent", true}}) {
        // The label says what pressing the row would do, the opposite of its present state: the
        // checked g1 and g3 offer "Remove tag", the unchecked g2 "Add tag".
        QuickRow r = make(QStringLiteral("tag:") + QString::fromLatin1(id), QString::fromLatin1(name),
                          on ? QStringLiteral("Remove tag") : QStringLiteral("Add tag"));
        r.symbol = QStringLiteral("tag");
        r.checked = on;
        tags.push_back(r);
    }
    QuickRow create = make(QStringLiteral("tag:new"), QStringLiteral("Create a tag…"), QStringLiteral("Create"));
    create.symbol = QStringLiteral("plus");
    sections = {QuickSection{QStringLiteral("tags"), std::nullopt, tags},
                QuickSection{QStringLiteral("create"), std::nullopt, {create}}};
    viewModel->refresh();
    load();
    EXPECT_TRUE(shows(QStringLiteral("quickEntryBackHint")));
    save(QStringLiteral("quick-entry-tags"));
}

// The times are fixed texts that fit a clock of 10:00: five minutes ago is 9:55 and an hour ago is
// 9:00. The latter falls inside the standup from 8:45 to 9:15, hence the blocked tone, and 9:15 is
// where that entry stopped. The tones are set by hand; no overlap is worked out here.
TEST_F(QuickEntryScreenTest, TheStartTimePageWithABlockedPreset)
{
    startRunning();
    quick->push(QuickEntry::StartTimePage{});
    QuickRow five = make(QStringLiteral("start:-5"), QStringLiteral("5 minutes ago"), QStringLiteral("Set start"));
    five.symbol = QStringLiteral("timer");
    five.meta = QStringLiteral("9:55");
    QuickRow hour = make(QStringLiteral("start:-60"), QStringLiteral("An hour ago"), QStringLiteral("Set start"));
    hour.symbol = QStringLiteral("exclamationmark.triangle");
    hour.tone = QuickRow::Tone::blocked;
    hour.detail = QStringLiteral("Overlaps “Team standup” (8:45 – 9:15)");
    hour.stacked = true;
    hour.meta = QStringLiteral("9:00");
    QuickRow last = make(QStringLiteral("start:last"), QStringLiteral("When the last entry stopped"),
                         QStringLiteral("Set start"));
    last.symbol = QStringLiteral("arrow.right");
    last.tone = QuickRow::Tone::warning;
    last.detail = QStringLiteral("Leaves no gap");
    last.meta = QStringLiteral("9:15");
    sections = {QuickSection{QStringLiteral("presets"), QStringLiteral("Start time"), {five, hour, last}}};
    viewModel->refresh();
    load();
    // An entry is running, so the card is absent because of the page and not for want of something
    // to show.
    EXPECT_FALSE(shows(QStringLiteral("quickEntryRunningCard")));
    save(QStringLiteral("quick-entry-start-time"));
}

TEST_F(QuickEntryScreenTest, AFooterError)
{
    homeRows();
    // Changes entry:e1 and has to come before refresh(), as the palette works on copies of the
    // rows.
    sections[1].rows[0].primary = labelled(QStringLiteral("Continue"), [] {
        return failWith(QStringLiteral("Couldn't start the timer. The server is unavailable."));
    });
    viewModel->refresh();
    load();
    // The first row, stop, is selected at the beginning. One step down reaches entry:e1, and
    // submit then runs its failing action.
    viewModel->handleCommand(int(Quorvel::CommandTextFieldModel::Command::down));
    viewModel->handleCommand(int(Quorvel::CommandTextFieldModel::Command::submit));
    // The action is a coroutine and its failure is reported through the event loop, so the text
    // may not be there when submit returns.
    ASSERT_TRUE(QuickEntryTesting::runUntil([&] { return !viewModel->errorText().isEmpty(); }));
    EXPECT_TRUE(shows(QStringLiteral("quickEntryError")));
    // The footer shows the error in place of the workspace name.
    EXPECT_FALSE(shows(QStringLiteral("quickEntryWorkspace")));
    save(QStringLiteral("quick-entry-error"));
}

// Undoes the sign-in made by SetUp before the view is loaded, so the view starts out signed out.
// The next test makes the same change under a living view.
TEST_F(QuickEntryScreenTest, SignedOut)
{
    setWithTracker(false);
    viewModel->setSignedIn(false);
    viewModel->setWorkspaceName(QString());
    viewModel->refresh();
    load();
    EXPECT_EQ(text(QStringLiteral("quickEntrySignedOut")), "Sign in to Quorvel to track time from here.");
    EXPECT_FALSE(shows(QStringLiteral("quickEntryRows")));
    save(QStringLiteral("quick-entry-signed-out"));
}

// Signing out while the palette shows (the account's tracker goes) turns
// the rows into the signed-out text at once, without a warning from the
// layout.
TEST_F(QuickEntryScreenTest, SigningOutWhileItShowsLeavesTheSignedOutText)
{
    startRunning();
    homeRows();
    viewModel->refresh();
    load();
    // The rows must be there first, or their absence further down would not show that signing out
    // removed them.
    ASSERT_TRUE(shows(QStringLiteral("quickRow:entry:e1")));
    setWithTracker(false);
    viewModel->setSignedIn(false);
    viewModel->setWorkspaceName(QString());
    viewModel->refresh();
    EXPECT_TRUE(runUntil([&] { return shows(QStringLiteral("quickEntrySignedOut")); }));
    EXPECT_FALSE(shows(QStringLiteral("quickEntryRows")));
    QQuickItem* root = qobject_cast<QQuickItem*>(view->root());
    ASSERT_NE(root, nullptr);
    // The same steps as save() without the picture: the window takes the new height and the layout
    // runs, so that a warning from it is in the list before the check.
    view->window()->resize(640, int(std::ceil(root->height())));
    QTest::qWait(0);
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(u'\n').toStdString();
}

// ---- Wiring ----

TEST_F(QuickEntryScreenTest, KeysClicksAndHoverReachTheModel)
{
    QStringList ran;
    homeRows();
    for (auto& section : sections)
        for (auto& r : section.rows) {
            const QString id = r.id;
            // Each row's action notes the row's id instead of doing its work. The id is captured
            // by value, so it stays right in the copies the rows source hands out.
            r.primary.run = [&ran, id]() -> QCoro::Task<void> {
                ran.append(id);
                co_return;
            };
        }
    viewModel->refresh();
    load();
    QQuickItem* field = item(QStringLiteral("quickEntryField"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }));

    // The selection wraps round. Up from the first row lands on the last one, new; the first Down
    // returns to stop and the second reaches entry:e1.
    QTest::keyClick(view->window(), Qt::Key_Up);
    EXPECT_EQ(viewModel->selectedId(), "new");
    QTest::keyClick(view->window(), Qt::Key_Down);
    QTest::keyClick(view->window(), Qt::Key_Down);
    EXPECT_EQ(viewModel->selectedId(), "entry:e1");
    // Qt reports Shift+Tab as Key_Backtab. The field must not give up its focus to it, or the
    // Return below would not reach the field.
    QTest::keyClick(view->window(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(field->hasActiveFocus());
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 1; }));
    EXPECT_EQ(ran, QStringList{"entry:e1"});

    // The pointer selects; a click runs.
    QQuickItem* standup = item(QStringLiteral("quickRow:entry:e2"));
    ASSERT_NE(standup, nullptr);
    // The first move stops three pixels off the centre, so the second is a real change of position
    // and counts as hovering.
    QTest::mouseMove(view->window(), centre(standup) + QPoint(0, 3));
    QTest::mouseMove(view->window(), centre(standup));
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewModel->selectedId() == "entry:e2"; }));
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(standup));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran.last(), "entry:e2");

    // Typing goes through the model; Escape hides.
    QuorvelTest::typeText(view->window(), QStringLiteral("Rev"));
    // Read from the entry, at the far end of the path from the key press through the field and the
    // view model. The comparison also needs the query to be empty before the typing.
    EXPECT_EQ(quick->query(), "Rev");
    const int closed = closes; // each action that ran closed the palette
    QTest::keyClick(view->window(), Qt::Key_Escape);
    EXPECT_EQ(closes, closed + 1);
}

TEST_F(QuickEntryScreenTest, ARemovedChipAndTheBackButton)
{
    quick->addChip(EntrySentence::TagChip{QStringLiteral("g1")});
    quick->addChip(EntrySentence::TagChip{QStringLiteral("g2")});
    // Fills the base fixture's `rows`, which are then wrapped in a section because this fixture's
    // source hands out `sections`.
    setRows({"a"});
    sections = {QuickSection{QStringLiteral("s"), std::nullopt, rows}};
    viewModel->refresh();
    load();
    // The numbering starts at 0, so chip1 is the second chip, the one for g2.
    QQuickItem* second = item(QStringLiteral("chip1"));
    ASSERT_NE(second, nullptr);
    QQuickItem* remove = nullptr;
    // The search stays inside that chip, so the button of another chip is never the one clicked.
    for (QQuickItem* child : second->findChildren<QQuickItem*>())
        if (child->objectName() == QLatin1String("chipRemove")) remove = child;
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(remove));
    // An ASSERT, since the next line reads the first chip and needs it to exist. That g1 is left
    // shows that the right chip went.
    ASSERT_EQ(quick->chips().size(), 1);
    EXPECT_EQ(quick->chips().at(0), QuickEntry::Chip(EntrySentence::TagChip{QStringLiteral("g1")}));

    quick->push(QuickEntry::TagsPage{});
    QQuickItem* back = item(QStringLiteral("quickEntryBack"));
    ASSERT_NE(back, nullptr);
    // The header lays the button out on the next frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return back->isVisible() && back->width() == 22 && back->height() == 22; }));
    // The click position is worked out from the button's geometry, so it would miss if sent before
    // the wait above has seen the full size.
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(back));
    EXPECT_EQ(quick->depth(), 0);
}

TEST_F(QuickEntryScreenTest, ATickChangesOnlyTheTime)
{
    startRunning();
    homeRows();
    viewModel->refresh();
    load();
    QQuickItem* time = item(QStringLiteral("cardTime"));
    QQuickItem* description = item(QStringLiteral("cardDescription"));
    ASSERT_NE(time, nullptr);
    ASSERT_NE(description, nullptr);
    // Connected by signature because the item is known here just as a QQuickItem, which has no
    // textChanged to point to. The spies are made after load(), so they count only what the tick
    // causes.
    QSignalSpy timeChanged(time, SIGNAL(textChanged(QString)));
    QSignalSpy descriptionChanged(description, SIGNAL(textChanged(QString)));
    QSignalSpy modelChanged(viewModel.get(), &QuickEntryViewModel::changed);
    // Moving the clock tells nobody. The card has to notice by its own ticking, which is why the
    // wait allows up to three seconds.
    now = QuorvelTest::plusSeconds(now, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeChanged.size() > 0; }, 3000));
    EXPECT_EQ(text(QStringLiteral("cardTime")), "1:12:06");
    EXPECT_EQ(descriptionChanged.size(), 0);
    // The view model's general signal stays silent, which shows that a tick reaches the time text
    // by a path of its own and does not announce a change of the whole palette each second.
    EXPECT_EQ(modelChanged.size(), 0);
}

} // namespace

namespace {

// A key of one character gives a cap of 18 by 18 without padding. A longer one gets padding and a
// width of at least 24; the exact width depends on the font, so just the lower bound is checked.
TEST(KeycapViewTest, OneCharacterIsASquareAndLongerKeysGrow)
{
    struct Case {
        const char* key;
        bool square;
    };
    for (const Case& c : {Case{"⇥", true}, Case{"↩", true}, Case{"esc", false}, Case{"Ctrl", false}}) {
        SCOPED_TRACE(c.key);
        // The arrows take several bytes in UTF-8, so the text must be decoded as such to count as
        // one character.
        LoadedView cap(QStringLiteral("qrc:/Quorvel/Kit/Keycap.qml"),
                       {{QStringLiteral("key"), QString::fromUtf8(c.key)}});
        auto* item = qobject_cast<QQuickItem*>(cap.root());
        ASSERT_NE(item, nullptr) << cap.warnings().join(u'\n').toStdString();
        EXPECT_EQ(item->height(), 18);
        if (c.square) {
            EXPECT_EQ(item->width(), 18);
            EXPECT_EQ(item->property("sidePadding").toReal(), 0);
        } else {
            EXPECT_GE(item->width(), 24);
            EXPECT_EQ(item->property("sidePadding").toReal(), 3);
        }
        EXPECT_TRUE(cap.warnings().isEmpty()) << cap.warnings().join(u'\n').toStdString();
    }
}

// The positions and the spacing are checked alike in both passes, so a strong hint may differ in
// the weight of its label but not in its layout.
TEST(HintViewTest, CapsFollowTheLabelAndStrongChangesOnlyTheLabel)
{
    for (bool strong : {false, true}) {
        SCOPED_TRACE(strong ? "strong" : "plain");
        LoadedView hint(QStringLiteral("qrc:/Quorvel/Kit/Hint.qml"),
                        {{QStringLiteral("label"), QStringLiteral("Continue")},
                         {QStringLiteral("keys"), QStringList{QStringLiteral("Ctrl"), QStringLiteral("↩")}},
                         {QStringLiteral("strong"), strong}});
        ASSERT_NE(hint.root(), nullptr) << hint.warnings().join(u'\n').toStdString();
        auto* label = hint.find<QQuickItem>(QStringLiteral("hintLabel"));
        auto* keys = hint.find<QQuickItem>(QStringLiteral("hintKeys"));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(keys, nullptr);
        // Measured from the label's real width, since a heavier font can make it wider: a label 60
        // wide puts the caps at 65.
        EXPECT_EQ(keys->x(), label->width() + 5);
        EXPECT_EQ(keys->property("spacing").toReal(), 2);
        const QFont font = label->property("font").value<QFont>();
        EXPECT_EQ(font.weight(), strong ? QFont::Medium : QFont::Normal);
    }
}

} // namespace
