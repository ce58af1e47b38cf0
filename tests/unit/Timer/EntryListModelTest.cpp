// The entry list's model over a tracker whose lists a test sets, handed in
// as its `tracker` input: which branch shows, the days, the totals, the
// one-entry and bulk menus, the delete question and the selection. What the
// list reaches through the app model and the desktop (the editor, the
// proposals, the split suggestions, the review counts) is tested over the
// app's own in tests/integration/Timer/EntryListWaysOutTest.cpp.
#include "Timer/EntryListModel.h"

#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Support/Performance.h"
#include "Support/PerformanceNames.h"
#include "Time/DayGroup.h"
#include "Timer/EntrySelection.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"
#include "support/TimeEntries.h"
#include "support/TimePrinters.h"
#include "support/TrackerProbe.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <functional>

using QuorvelAPI::Instant;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TagResponse;
using QuorvelAPI::TaskResponse;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::TimeShareResponse;
using QuorvelAPI::WorkspaceRole;
using QuorvelAPI::WorkspaceSettingsResponse;
using QuorvelAPI::WorkspaceSummary;
using QuorvelKit::DayKey;
using QuorvelKit::LocalStore;
using QuorvelKit::Outbox;
using QuorvelKit::Tracker;
using QuorvelTest::at;
using QuorvelTest::timeEntry;
using Quorvel::EntryListModel;
using Quorvel::EntryMenu;
using Quorvel::EntryMenuItem;

namespace {

// Wednesday 9 January 2030, noon in Berlin; the week began on Monday the 7th.
const Instant wednesdayNoon = at(2030, 1, 9, 12, 0);

// Without a client id the project is listed under "No client" in the bulk menu. The colour is the
// same for every project made here, since no test depends on it.
ProjectResponse listProject(const char* id, const char* name, std::optional<QString> clientId = std::nullopt,
                            std::vector<TaskResponse> tasks = {})
{
    ProjectResponse p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromLatin1(name);
    p.color = QStringLiteral("#4A90D9");
    p.clientId = std::move(clientId);
    p.tasks = std::move(tasks);
    return p;
}

// The task's own project id stays unset; it belongs to a project by being in that project's task
// list. The done flag decides whether the bulk menu offers the task.
TaskResponse listTask(const char* id, const char* name, bool done)
{
    TaskResponse t;
    t.id = QString::fromLatin1(id);
    t.name = QString::fromLatin1(name);
    t.isDone = done;
    return t;
}

// A stop of nullopt makes a running entry. The description defaults to empty, which the delete
// question words differently.
TimeEntryResponse listEntry(const char* id, Instant start, std::optional<Instant> stop, QString description = {})
{
    TimeEntryResponse e = timeEntry(QString::fromLatin1(id), start, stop);
    e.description = std::move(description);
    return e;
}

// Separators become a dash, so one comparison checks the items, their order and where the groups
// split. Submenus are not descended into; tests pass their items separately.
QStringList menuTitles(const std::vector<EntryMenuItem>& items)
{
    QStringList list;
    for (const auto& item : items)
        list.push_back(item.kind == EntryMenuItem::Kind::separator ? QStringLiteral("—") : item.title);
    return list;
}

// The tracker is driven through its probe instead of a server: tests set its entries, weeks, state
// and settings directly and then read what the list made of them. Nothing is attached until a test
// calls open(), so a test can choose whether its entries come before or after the list's first
// build.
class EntryListModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        outbox = QuorvelTest::waitFor(Outbox::init(nullptr, store));
        tracker = std::make_unique<Tracker>(nullptr, outbox.get(), store,
                                            WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"),
                                                             QStringLiteral("Work"), WorkspaceRole::member},
                                            QuorvelTest::userTime());
        // The clock reads the member at each call, so a test moves time on by assigning to `now`,
        // without telling the tracker or the list.
        tracker->setClock([this] { return now; });
        // One loaded week in the loaded state makes the list show its entries by default; the
        // range then begins on Monday the 7th.
        QuorvelTest::probe(*tracker).setWeeksLoaded(1);
        QuorvelTest::probe(*tracker).setState(Tracker::LoadState::loaded());
    }

    // The list over the tracker, as its view hands it in.
    void open() { list.setTracker(tracker.get()); }

    // This replaces the whole set of server entries, so a test must pass again whatever it wants
    // to keep; leaving an entry out deletes it.
    void show(std::vector<TimeEntryResponse> entries) { QuorvelTest::probe(*tracker).setServerEntries(std::move(entries)); }
    // Days earlier than the given yyyy-MM-dd day become locked: "2030-01-08" locks Monday the 7th
    // and leaves Wednesday the 9th open. The settings are replaced as a whole, with the other
    // fields at their defaults.
    void lockBefore(const char* day)
    {
        WorkspaceSettingsResponse settings;
        settings.lockedBefore = QString::fromLatin1(day);
        QuorvelTest::probe(*tracker).setSettings(settings);
    }

    std::shared_ptr<LocalStore> store{LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    std::unique_ptr<Outbox> outbox;
    std::unique_ptr<Tracker> tracker;
    // Declared after the tracker, so the list is destroyed first and doesn't outlive what it
    // points to in the fixture.
    EntryListModel list;
    // The tester watches the model's signals in each test of this fixture. In Fatal mode a row
    // insertion, removal or move that doesn't match the announced counts stops the run, even if
    // the test itself asserts nothing about signals.
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
    Instant now = wednesdayNoon;
};

// ---- Which view shows ----

TEST_F(EntryListModelTest, TheBranchFollowsTheStateUntilAWeekIsLoaded)
{
    struct Case {
        const char* name;
        Tracker::LoadState state;
        qint64 weeks;
        QString branch;
        QString message;
    };
    // The load state picks the branch while no week is loaded. From the first week on the list
    // stays up, so a failed refresh or a further load doesn't take the entries away, and the
    // failure's text "Gone" isn't reported as the error message.
    const Case cases[] = {
        {"first load running", Tracker::LoadState::loading(), 0, EntryListModel::spinner, {}},
        {"first load failed", Tracker::LoadState::failed(QStringLiteral("The server said no.")), 0,
         EntryListModel::error, QStringLiteral("The server said no.")},
        {"loaded", Tracker::LoadState::loaded(), 1, EntryListModel::list, {}},
        {"failed refresh with a week", Tracker::LoadState::failed(QStringLiteral("Gone")), 1, EntryListModel::list, {}},
        {"loading with weeks", Tracker::LoadState::loading(), 2, EntryListModel::list, {}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorvelTest::probe(*tracker).setWeeksLoaded(c.weeks);
        QuorvelTest::probe(*tracker).setState(c.state);
        EXPECT_EQ(list.branch(), c.branch);
        EXPECT_EQ(list.errorMessage(), c.message);
    }
}

TEST_F(EntryListModelTest, EachRebuildOfTheListIsMarked)
{
    // The accessor returns a const category, while switching it on needs a mutable one. It is
    // enabled for this test and switched off again at the end, so other tests run without the
    // marks.
    auto& category = const_cast<QLoggingCategory&>(QuorvelKit::Performance::category());
    category.setEnabled(QtDebugMsg, true);
    int drawn = 0;
    // Marks of other names may be recorded too, so the count goes by the mark's name.
    QuorvelKit::Performance::setRecorder([&](const QuorvelKit::Performance::Mark& mark) {
        if (QLatin1String(mark.name) == QLatin1String(QuorvelKit::PerformanceNames::entryListDrawn)) ++drawn;
    });
    open();
    show({listEntry("a", at(2030, 1, 9, 9, 0), at(2030, 1, 9, 10, 0))});
    // The recorder holds a reference to the local counter and must be taken off before the
    // function returns, or a later mark would write to a dead variable.
    QuorvelKit::Performance::setRecorder({});
    category.setEnabled(QtDebugMsg, false);
    // One build comes from attaching the tracker in open(), the other from the new entries.
    EXPECT_EQ(drawn, 2);
}

// ---- Days ----

TEST_F(EntryListModelTest, DaysRunNewestFirstAndEntriesStayOnTheirStartDay)
{
    open();
    // The entries are handed over oldest first, the reverse of the expected order. The overnight
    // one ends on the 9th but is listed once, under the 8th where it started.
    show({listEntry("mon", at(2030, 1, 7, 9, 0), at(2030, 1, 7, 10, 0)),
          listEntry("overnight", at(2030, 1, 8, 23, 0), at(2030, 1, 9, 1, 0)),
          listEntry("wed", at(2030, 1, 9, 8, 0), at(2030, 1, 9, 9, 0))});
    QuorvelTest::probe(*tracker).setServerRunning(
        listEntry("old", at(2029, 12, 20, 9, 0), std::nullopt, QStringLiteral("Old")));

    QStringList sections;
    for (const auto& row : list.rows()) sections.push_back(row.section);
    // The timer of 20 December lies before the loaded week and is listed all the same because it
    // is running. There are four rows, each in its own section, so this also fixes the order of
    // the rows.
    EXPECT_EQ(sections, (QStringList{"2030-01-09", "2030-01-08", "2030-01-07", "2029-12-20"}));
    ASSERT_EQ(list.days().size(), 4u);
    // The relative titles follow the tracker's clock, which stands at noon on the 9th.
    EXPECT_EQ(list.dayInfo(QStringLiteral("2030-01-09")).value("title"), QStringLiteral("Today"));
    EXPECT_EQ(list.dayInfo(QStringLiteral("2030-01-08")).value("title"), QStringLiteral("Yesterday"));
    // The running flag belongs to the day the timer started, not to today, although it is still
    // running today.
    EXPECT_EQ(list.dayInfo(QStringLiteral("2029-12-20")).value("running"), true);
    EXPECT_EQ(list.dayInfo(QStringLiteral("2030-01-09")).value("running"), false);
}

// Whatever a build asks may signal a change before it ends (asking the
// advisor for suggestions makes it drop its offers on a new context); here
// the workspace locks a day as the list announces its days.
TEST_F(EntryListModelTest, AChangeSignalledWhileTheRowsAreBuiltIsBuiltAfterThem)
{
    bool signalled = false;
    open();
    // Connected after open(), so the build that gets interrupted is the one for the entries below
    // and not the empty first one.
    QObject::connect(&list, &EntryListModel::daysChanged, &list, [&] {
        // The lock causes a further build, which can announce the days again. The flag limits the
        // slot to one lock and keeps it from setting itself off over and over.
        if (signalled) return;
        signalled = true;
        lockBefore("2030-01-08");
    });
    show({listEntry("wed", at(2030, 1, 9, 8, 0), at(2030, 1, 9, 9, 0)),
          listEntry("mon", at(2030, 1, 7, 8, 0), at(2030, 1, 7, 9, 0))});
    ASSERT_TRUE(signalled);
    ASSERT_EQ(list.count(), 2);
    // Monday the 7th is locked by a change that came in while its row was being built. Had the
    // list dropped that signal, the row would still read as open.
    EXPECT_TRUE(list.row(list.indexOf(QStringLiteral("mon"))).locked) << "built again after the change";
    EXPECT_FALSE(list.row(list.indexOf(QStringLiteral("wed"))).locked);
}

// ---- Totals ----

TEST_F(EntryListModelTest, TheWeekCountsEntriesByTheirStartWithBothEndsIncluded)
{
    // The week runs from Monday the 7th at 0:00 to Monday the 14th at 0:00, and a start on either
    // bound counts. One minute past the end is out, and so is an entry from Sunday at 23:00, even
    // though an hour of it falls inside the week.
    const std::vector<TimeEntryResponse> entries{
        listEntry("first", at(2030, 1, 7, 0, 0), at(2030, 1, 7, 0, 10)),
        listEntry("next week", at(2030, 1, 14, 0, 0), at(2030, 1, 14, 0, 5)),
        listEntry("later", at(2030, 1, 14, 0, 1), at(2030, 1, 14, 0, 5)),
        listEntry("last week", at(2030, 1, 6, 23, 0), at(2030, 1, 7, 1, 0))};
    QStringList kept;
    // The static form takes the entries, the time settings and the moment directly, so the bounds
    // are checked apart from what the list has loaded.
    for (const auto& e : EntryListModel::weekEntries(entries, tracker->time(), now)) kept.push_back(e.id);
    EXPECT_EQ(kept, (QStringList{"first", "next week"}));

    open();
    EXPECT_EQ(list.weekTotal(), QStringLiteral("0:00:00")) << "an empty week";
    show({entries[0], entries[3]});
    // By Wednesday noon this timer has run for 62 hours, yet it adds nothing to the week because
    // it started on Sunday the 6th. The total stays at the ten minutes of "first".
    QuorvelTest::probe(*tracker).setServerRunning(listEntry("run", at(2030, 1, 6, 22, 0), std::nullopt));
    EXPECT_EQ(list.weekTotal(), QStringLiteral("0:10:00"));
    EXPECT_FALSE(list.weekRunning()) << "the running entry started last week";
}

TEST_F(EntryListModelTest, ATimerRunningSinceYesterdayGrowsYesterdaysTotalOnly)
{
    open();
    show({listEntry("today", at(2030, 1, 9, 8, 0), at(2030, 1, 9, 9, 0))});
    // From 22:00 on the 8th to noon on the 9th is 14 hours, counted in full to the 8th. Nothing is
    // split off at midnight, so today keeps its one hour.
    QuorvelTest::probe(*tracker).setServerRunning(listEntry("run", at(2030, 1, 8, 22, 0), std::nullopt));
    EXPECT_EQ(list.dayTotal(QStringLiteral("2030-01-08")), QStringLiteral("14:00:00"));
    EXPECT_EQ(list.dayTotal(QStringLiteral("2030-01-09")), QStringLiteral("1:00:00"));
    EXPECT_TRUE(list.weekRunning());
    // Nothing is signalled here: the totals are worked out from the clock when they are asked for.
    // One second more appears in yesterday's total and in the week's, 14:00:01 plus 1:00:00.
    now = QuorvelTest::plusSeconds(now, 1);
    EXPECT_EQ(list.dayTotal(QStringLiteral("2030-01-08")), QStringLiteral("14:00:01"));
    EXPECT_EQ(list.dayTotal(QStringLiteral("2030-01-09")), QStringLiteral("1:00:00"));
    EXPECT_EQ(list.weekTotal(), QStringLiteral("15:00:01"));
}

// ---- The delete question ----

TEST_F(EntryListModelTest, TheDeleteQuestionNamesTheEntryOrTheCount)
{
    open();
    TimeEntryResponse review = listEntry("review", at(2030, 1, 9, 8, 0), at(2030, 1, 9, 8, 45), QStringLiteral("Review"));
    TimeEntryResponse blank = listEntry("blank", at(2030, 1, 9, 9, 0), at(2030, 1, 9, 9, 45));
    // A running entry has no stop, so its time is taken up to the clock's noon: 11:00 to 12:00
    // gives 1:00:00.
    TimeEntryResponse running = listEntry("run", at(2030, 1, 9, 11, 0), std::nullopt, QStringLiteral("Call"));
    struct Case {
        const char* name;
        std::vector<TimeEntryResponse> entries;
        QString title;
        QString message;
    };
    // One entry is named by its description, or as "The entry" if that is empty, along with its
    // duration. For several, the question gives the count and leaves out both names and times.
    const Case cases[] = {
        {"described", {review}, "Delete this time entry?", "“Review” and its 0:45:00 will be removed."},
        {"blank", {blank}, "Delete this time entry?", "The entry and its 0:45:00 will be removed."},
        {"running, up to now", {running}, "Delete this time entry?", "“Call” and its 1:00:00 will be removed."},
        {"three", {review, blank, running}, "Delete 3 time entries?", "They will be removed, with all their time."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These entries were never shown in the list, so the wording comes from the entries handed
        // over and not from rows looked up by id.
        list.setDeleting(c.entries);
        EXPECT_EQ(list.deleteTitle(), c.title);
        EXPECT_EQ(list.deleteMessage(), c.message);
    }
    list.cancelDelete();
    EXPECT_EQ(list.deletingCount(), 0);
}

TEST_F(EntryListModelTest, TheDeleteKeyLeavesOutRowsLockedAfterTheyWereSelected)
{
    open();
    show({listEntry("mon", at(2030, 1, 7, 8, 0), at(2030, 1, 7, 9, 0)),
          listEntry("wed", at(2030, 1, 9, 8, 0), at(2030, 1, 9, 9, 0))});
    // The two flags of a click are toggle and extend. With neither, the click replaces the
    // selection; the next one toggles "mon" in beside "wed".
    list.selection()->click(QStringLiteral("wed"), false, false);
    list.selection()->click(QStringLiteral("mon"), true, false);
    ASSERT_EQ(list.selection()->count(), 2);

    lockBefore("2030-01-08");
    EXPECT_EQ(list.selection()->count(), 2) << "a selection outlives a rebuild";
    // The selection still holds both ids, so the lock has to be checked here, at the moment of
    // deletion. Of the two, "mon" on the 7th is now locked and is left out.
    list.deleteSelected();
    ASSERT_EQ(list.deleting().size(), 1u);
    EXPECT_EQ(list.deleting()[0].id, QStringLiteral("wed"));

    list.cancelDelete();
    list.selection()->click(QStringLiteral("wed"), false, false);
    // On an open row this plain click would replace the selection with "mon". As the row is locked
    // the click does nothing, and "wed" stays selected.
    list.selection()->click(QStringLiteral("mon"), false, false);
    EXPECT_EQ(list.selection()->ids(), QStringList{"wed"}) << "a locked row cannot be clicked into the selection";
    list.selection()->clear();
    // With nothing selected no question is raised, so the count of entries to delete stays zero.
    list.deleteSelected();
    EXPECT_EQ(list.deletingCount(), 0);
}

// ---- The bulk menu ----

TEST_F(EntryListModelTest, TheBulkMenuOffersProjectsTagsBillableAndDelete)
{
    auto& catalog = tracker->catalog();
    catalog.setClients({QuorvelAPI::ClientResponse{.id = QStringLiteral("c1"), .name = QStringLiteral("Acme")}});
    // Two kinds of project are set up on purpose: Apollo's single task is done, while Borealis has
    // one open task and one done, and belongs to a client.
    catalog.setProjects({listProject("p1", "Apollo", std::nullopt, {listTask("t1", "Done task", true)}),
                         listProject("p2", "Borealis", QStringLiteral("c1"),
                                 {listTask("t2", "Design", false), listTask("t3", "Shipped", true)})});
    open();
    TimeEntryResponse a = listEntry("a", at(2030, 1, 9, 8, 0), at(2030, 1, 9, 9, 0));
    // One id will get a name once the tags are set further down, the other has none throughout.
    // Together they show where the menu goes by ids and where by names.
    a.tagIds = {QStringLiteral("tag-b"), QStringLiteral("unknown")};
    show({a, listEntry("b", at(2030, 1, 9, 10, 0), at(2030, 1, 9, 11, 0))});
    const QStringList both{QStringLiteral("a"), QStringLiteral("b")};

    // No tags in the catalog: both tag submenus are off.
    EntryMenu menu = list.menu(both);
    ASSERT_EQ(menu.kind, EntryMenu::Kind::bulk);
    EXPECT_EQ(menuTitles(menu.items), (QStringList{"Project", "Add Tag", "Remove Tag", "Mark Billable",
                                                   "Mark Non-billable", "—", "Delete 2 entries…"}));
    // Adding needs tags in the catalog, and there are none yet. Removing goes by the ids the
    // entries carry, so it is on even before any of them has a name.
    EXPECT_FALSE(menu.find(QStringLiteral("Add Tag"))->enabled);
    EXPECT_TRUE(menu.find(QStringLiteral("Remove Tag"))->enabled) << "an entry carries a tag id";
    EXPECT_TRUE(menu.items.back().destructive);

    // Projects are grouped under headings by client, those without one first. The separators stand
    // between the groups, and "No Project" comes before them all.
    EXPECT_EQ(menuTitles(menu.find(QStringLiteral("Project"))->items),
              (QStringList{"No Project", "—", "No client", "Apollo", "—", "Acme", "Borealis"}));
    EXPECT_EQ(menu.find(QStringLiteral("No client"))->kind, EntryMenuItem::Kind::heading);
    // With its single task done, Apollo has nothing further to choose and is picked directly.
    // Borealis still has an open task and opens a submenu, where the done "Shipped" is left out.
    EXPECT_EQ(menu.find(QStringLiteral("Apollo"))->kind, EntryMenuItem::Kind::action);
    const EntryMenuItem* borealis = menu.find(QStringLiteral("Borealis"));
    ASSERT_EQ(borealis->kind, EntryMenuItem::Kind::submenu);
    EXPECT_EQ(menuTitles(borealis->items), (QStringList{"No Task", "—", "Design"}));
    // Picking a task sets the project along with it, so an entry can't end up with a task of a
    // project it isn't in.
    EXPECT_EQ(menu.find(QStringLiteral("Design"))->change->project,
              (QuorvelAPI::ProjectChoice{.projectId = QStringLiteral("p2"), .taskId = QStringLiteral("t2")}));
    // This is a present choice with both ids empty, which clears the project. A change that leaves
    // the project alone has no choice at all and would not compare equal.
    EXPECT_EQ(menu.find(QStringLiteral("No Project"))->change->project, QuorvelAPI::ProjectChoice{});

    // Tags: every tag to add, only the used ones to remove, sorted.
    catalog.setTags({TagResponse{.id = QStringLiteral("tag-c"), .name = QStringLiteral("Calls")},
                     TagResponse{.id = QStringLiteral("tag-b"), .name = QStringLiteral("Billing")},
                     TagResponse{.id = QStringLiteral("tag-a"), .name = QStringLiteral("Admin")}});
    // The menu is a snapshot of the catalog at the time of asking, so it has to be asked for again
    // after the tags are set.
    menu = list.menu(both);
    EXPECT_EQ(menuTitles(menu.find(QStringLiteral("Add Tag"))->items), (QStringList{"Admin", "Billing", "Calls"}));
    // "tag-b" is used by entry "a" and is now named Billing. The id "unknown" still has no tag in
    // the catalog, so there is nothing to list for it.
    EXPECT_EQ(menuTitles(menu.find(QStringLiteral("Remove Tag"))->items), QStringList{"Billing"});

    // Every change sets exactly one field and names the count.
    const Quorvel::BulkChange tagged = *menu.find(QStringLiteral("Add Tag"))->items[0].change;
    // Comparing the whole change, not just its tags, proves that the other fields stay unset and
    // that tagging leaves project and billable as they were. The first item is "tag-a" because
    // Admin sorts first.
    EXPECT_EQ(tagged, (Quorvel::BulkChange{.successText = QStringLiteral("Tagged 2 entries"),
                                           .addTagIds = std::vector<QString>{QStringLiteral("tag-a")}}));
    EXPECT_EQ(*menu.find(QStringLiteral("Mark Non-billable"))->change,
              (Quorvel::BulkChange{.successText = QStringLiteral("Marked non-billable: 2 entries"), .isBillable = false}));
    EXPECT_EQ(menu.find(QStringLiteral("Remove Tag"))->items[0].change->successText, QStringLiteral("Untagged 2 entries"));
    EXPECT_EQ(menu.find(QStringLiteral("Apollo"))->change->successText, QStringLiteral("Moved 2 entries"));

    // The delete item doesn't delete: it puts both entries into the delete question, which then
    // waits for an answer.
    menu.items.back().run();
    EXPECT_EQ(list.deleteTitle(), QStringLiteral("Delete 2 time entries?"));
}

TEST_F(EntryListModelTest, ANewlyUsedTagTurnsRemoveTagOn)
{
    open();
    show({listEntry("a", at(2030, 1, 9, 8, 0), at(2030, 1, 9, 9, 0)),
          listEntry("b", at(2030, 1, 9, 10, 0), at(2030, 1, 9, 11, 0))});
    // Neither entry carries a tag id, so there is nothing to remove and the item is off. In the
    // bulk menu test, one id on one of the two entries is enough to have it on.
    EXPECT_FALSE(list.menu({QStringLiteral("a"), QStringLiteral("b")}).find(QStringLiteral("Remove Tag"))->enabled);
}

// ---- Selection ----

TEST_F(EntryListModelTest, ClicksAndArrowsMoveTheSelectionOverTheListedOrder)
{
    open();
    // Listed newest first this gives a, b, c, d across three days. The selection moves over that
    // order and ignores the borders between days.
    show({listEntry("a", at(2030, 1, 9, 11, 0), at(2030, 1, 9, 12, 0)),
          listEntry("b", at(2030, 1, 9, 9, 0), at(2030, 1, 9, 10, 0)),
          listEntry("c", at(2030, 1, 8, 9, 0), at(2030, 1, 8, 10, 0)),
          listEntry("d", at(2030, 1, 7, 9, 0), at(2030, 1, 7, 10, 0))});
    auto* s = list.selection();
    s->click(QStringLiteral("b"), false, false);
    EXPECT_EQ(s->ids(), QStringList{"b"});
    // Extending runs from the last plain click, "b", to "d" and takes in the row between them.
    s->click(QStringLiteral("d"), false, true);
    EXPECT_EQ(s->ids(), (QStringList{"b", "c", "d"}));
    // Toggling a selected row takes it out and leaves a gap. "c" is nevertheless the row the next
    // arrow starts from.
    s->click(QStringLiteral("c"), true, false);
    EXPECT_EQ(s->ids(), (QStringList{"b", "d"}));
    // The flags are up and extend. One row up from "c" is "b", and without extending the rest of
    // the selection is dropped.
    s->move(true, false);
    EXPECT_EQ(s->ids(), QStringList{"b"});
    // The extension grows upwards from "b", yet the ids come back in the listed order, "a" before
    // "b".
    s->move(true, true);
    EXPECT_EQ(s->ids(), (QStringList{"a", "b"}));
    s->move(true, true);
    EXPECT_EQ(s->ids(), (QStringList{"a", "b"})) << "the first row stops it";
    s->clear();
    // After clearing there is no row to start from, so an arrow down selects the first one.
    s->move(false, false);
    EXPECT_EQ(s->ids(), QStringList{"a"});
    // A menu opened on a selected row acts on the whole selection. On a row outside it, as with
    // "b" below, it acts on that row alone.
    EXPECT_EQ(list.menuIds(QStringLiteral("a")), QStringList{"a"});
    s->click(QStringLiteral("c"), true, false);
    EXPECT_EQ(list.menuIds(QStringLiteral("c")), (QStringList{"a", "c"}));
    EXPECT_EQ(list.menuIds(QStringLiteral("b")), QStringList{"b"});
}

// ---- Paging ----

TEST_F(EntryListModelTest, TheFooterShowsTheFirstLoadedDay)
{
    open();
    EXPECT_EQ(list.showingSince(), QStringLiteral("Showing entries since 7 January 2030"));
    // The range grows by whole weeks from this week's Monday: one week begins on 7 January, two
    // begin on 31 December.
    QuorvelTest::probe(*tracker).setWeeksLoaded(2);
    EXPECT_EQ(list.showingSince(), QStringLiteral("Showing entries since 31 December 2029"));
    EXPECT_EQ(list.loadMoreTitle(), QStringLiteral("Load the Week Before"));
}

// A load of the week before folds its entries in, then grows the loaded
// range: the list is built once, when the range lists them.
TEST_F(EntryListModelTest, TheWeekBeforeIsBuiltOncePerLoad)
{
    // The entry is shown before the list is attached, so the revision counted from below starts
    // with "wed" already built.
    show({listEntry("wed", at(2030, 1, 9, 8, 0), at(2030, 1, 9, 9, 0))});
    open();
    const TimeEntryResponse older = listEntry("older", at(2030, 1, 3, 8, 0), at(2030, 1, 3, 9, 0), "Last week");
    const int before = list.revision();
    // While this flag is set the list holds back changes that don't touch a listed entry. "older"
    // starts on the 3rd, before the loaded Monday, so its arrival changes nothing on screen yet.
    QuorvelTest::probe(*tracker).setIsLoadingMore(true);
    show({listEntry("wed", at(2030, 1, 9, 8, 0), at(2030, 1, 9, 9, 0)), older});
    EXPECT_EQ(list.revision(), before) << "nothing listed changed yet";
    QuorvelTest::probe(*tracker).setIsLoadingMore(false);
    // The flag drops first and the range grows after it. If the list built as soon as the flag
    // dropped, it would build once without the older entry and a second time with it.
    QuorvelTest::probe(*tracker).setWeeksLoaded(2);
    EXPECT_EQ(list.revision(), before + 1);
    EXPECT_EQ(list.count(), 2);
    // A build put off to the event loop would run here. It must notice that the new range has
    // already been built and do nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(list.revision(), before + 1) << "no second build after the load";

    // A change to a listed entry while a week loads shows at once.
    QuorvelTest::probe(*tracker).setIsLoadingMore(true);
    // This renames an entry that is on screen, so it isn't held back although the flag is set.
    show({listEntry("wed", at(2030, 1, 9, 8, 0), at(2030, 1, 9, 9, 0), "Renamed"), older});
    EXPECT_EQ(list.row(list.indexOf(QStringLiteral("wed"))).description, QStringLiteral("Renamed"));

    // A load that fails grows no range: what it held back is built after it.
    show({listEntry("wed", at(2030, 1, 9, 8, 0), at(2030, 1, 9, 9, 0), "Renamed"), older,
          listEntry("oldest", at(2029, 12, 27, 8, 0), at(2029, 12, 27, 9, 0))});
    const int held = list.revision();
    // No range change follows this time, as after a failed load. The held change isn't built at
    // once, because the list can't yet tell that the range will stay as it is; the event loop's
    // turn settles it.
    QuorvelTest::probe(*tracker).setIsLoadingMore(false);
    EXPECT_EQ(list.revision(), held);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.revision(), held + 1);
    // "oldest" is from 27 December and the two loaded weeks begin on the 31st, so the late build
    // doesn't list it.
    EXPECT_EQ(list.count(), 2);
}

// The list keeps the day of each start it has worked out between builds:
// after each change its days are those DayGroup gives the listed entries
// afresh, and each row is locked as its day is, also under another zone.
TEST_F(EntryListModelTest, TheKeptDaysEqualTheDaysWorkedOutAfresh)
{
    open();
    lockBefore("2030-01-08");
    // The tracker is a parameter so that the same check serves the second one below. Expected days
    // are grouped from its entries and time zone without using anything the list kept, and locks
    // are asked of the tracker by each entry's start.
    const auto check = [this](Tracker& shown) {
        std::vector<TimeEntryResponse> listed = shown.entries();
        const auto groups = QuorvelKit::DayGroup::group(listed, shown.time());
        EXPECT_EQ(list.days(), groups);
        for (const auto& group : groups)
            for (const auto& entry : group.entries)
                EXPECT_EQ(list.row(list.indexOf(entry.id)).locked, shown.isDateLocked(entry.start)) << entry.id.toStdString();
    };
    // These two start an hour apart on either side of midnight in Berlin, so they belong to the
    // 8th and the 9th. In New York, six hours behind, they start at 17:30 and 18:30 on the 8th.
    const TimeEntryResponse late = listEntry("late", at(2030, 1, 8, 23, 30), at(2030, 1, 9, 0, 30));
    const TimeEntryResponse early = listEntry("early", at(2030, 1, 9, 0, 30), at(2030, 1, 9, 1, 0));
    const TimeEntryResponse older = listEntry("older", at(2030, 1, 3, 8, 0), at(2030, 1, 3, 9, 0));
    // The steps run in order over one list, so each finds the days kept by those before it.
    const struct Step {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"first", [&] { show({late, early}); }},
        {"the week before loaded", [&] { show({late, early, older}); QuorvelTest::probe(*tracker).setWeeksLoaded(2); }},
        {"an entry moved over midnight",
         [&] {
             // The id stays the same while the start moves from the 9th to the 8th, so a day
             // remembered by id alone would be wrong here. The step after it moves the entry back
             // and catches the reverse.
             TimeEntryResponse moved = early;
             moved.start = at(2030, 1, 8, 22, 0);
             show({late, moved, older});
         }},
        {"the same entries again", [&] { show({late, early, older}); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        check(*tracker);
    }

    // Another tracker in New York: the same starts fall on other days.
    Tracker other(nullptr, outbox.get(), store,
                  WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"), WorkspaceRole::member},
                  QuorvelTest::userTime("America/New_York"));
    other.setClock([this] { return now; });
    QuorvelTest::probe(other).setWeeksLoaded(2);
    QuorvelTest::probe(other).setState(Tracker::LoadState::loaded());
    WorkspaceSettingsResponse settings;
    settings.lockedBefore = QStringLiteral("2030-01-08");
    QuorvelTest::probe(other).setSettings(settings);
    // The other tracker holds the same entries under the same ids and starts, so the time zone is
    // the one thing that can change their days.
    QuorvelTest::probe(other).setServerEntries({late, early, older});
    // Handing in another tracker must discard the days worked out in the old zone; otherwise
    // "early" would stay on the 9th.
    list.setTracker(&other);
    check(other);
    ASSERT_FALSE(list.days().empty());
    EXPECT_EQ(list.days().front().day, (DayKey{2030, 1, 8})) << "late and early start on the 8th in New York";
}

// A change of the listed entries builds only the days whose entries changed
// and updates their rows by id: after each change of a table (older weeks
// loaded, entries moved across days, edited, deleted, a timer started before
// the loaded weeks and stopped, a lock and a rename, which build every day)
// the days, rows, week and range equal those of a list built afresh over the
// same tracker, and a loaded week touches only its own rows, after the rows
// listed before.
TEST_F(EntryListModelTest, TheDaysAndRowsBuiltByChangeEqualThoseBuiltAfresh)
{
    auto& catalog = tracker->catalog();
    catalog.setProjects({listProject("p1", "Apollo")});
    std::vector<TimeEntryResponse> server;
    // This week: Monday to Wednesday, one over midnight into Tuesday; the
    // two weeks before it, three entries a day.
    for (int week = 0; week < 3; ++week)
        for (int day = 0; day < 3; ++day)
            for (int hour : {8, 10, 23}) {
                // The id tells where an entry starts out: weeks back, days after Monday, and hour.
                // "w1d2h8" is Wednesday 2 January at 8:00. Later steps move some entries without
                // renaming them.
                const QString id = QStringLiteral("w%1d%2h%3").arg(week).arg(day).arg(hour);
                // For week 1 and day 2 this is 2 - 7 = -5 days from 7 January, which is 2 January.
                // Plain days of 86400 seconds keep the hour because the dates are all in winter
                // time.
                const Instant start = *at(2030, 1, 7, hour, 0).addingSeconds(86400 * (day - 7 * week));
                // The 23:00 entries last an hour and a half and end at 0:30 the next day, so each
                // day has one that crosses midnight.
                TimeEntryResponse entry = timeEntry(id, start, *start.addingSeconds(hour == 23 ? 5400 : 3600));
                entry.description = QStringLiteral("<b>Work</b> ") + id;
                // One entry a day belongs to the project, so its rename later on reaches rows on
                // many days, not just in one place.
                if (hour == 10) entry.projectId = QStringLiteral("p1");
                server.push_back(entry);
            }
    // This returns an iterator into the vector, which adding or erasing can invalidate, so steps
    // look up afresh. The id must still be there: after the deletions below, "w0d1h8" and those
    // starting with "w1d0" can't be used any more.
    const auto find = [&](const char* id) {
        return std::find_if(server.begin(), server.end(), [&](const auto& e) { return e.id == QLatin1String(id); });
    };
    // The calls follow the order of a real load: flag on, entries in, flag off, range grown. The
    // tracker already holds all three weeks from the start, so growing the range is what brings
    // the older rows in.
    const auto loadWeek = [&](qint64 weeks) {
        QuorvelTest::probe(*tracker).setIsLoadingMore(true);
        show(server);
        QuorvelTest::probe(*tracker).setIsLoadingMore(false);
        QuorvelTest::probe(*tracker).setWeeksLoaded(weeks);
    };
    show(server);
    open();

    // These count what the list tells its views during one step. Equal rows at the end wouldn't
    // show whether the list got there by touching few rows or by redrawing everything.
    struct Touched {
        int changed = 0;
        int removed = 0;
        int firstInserted = -1;
    } touched;
    QObject::connect(&list, &QAbstractItemModel::dataChanged, [&] { ++touched.changed; });
    QObject::connect(&list, &QAbstractItemModel::rowsRemoved, [&] { ++touched.removed; });
    // A move counts as a removal, since a week that is appended must not shift the rows already
    // listed either.
    QObject::connect(&list, &QAbstractItemModel::rowsMoved, [&] { ++touched.removed; });
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int) {
        // The smallest index is kept because a build may insert its rows in several runs.
        if (touched.firstInserted < 0 || first < touched.firstInserted) touched.firstInserted = first;
    });
    const struct Step {
        const char* name;
        std::function<void()> change;
        bool onlyAppends = false;
    } steps[] = {
        {"the week before loaded", [&] { loadWeek(2); }, true},
        {"two weeks before loaded", [&] { loadWeek(3); }, true},
        {"an entry moved to another day",
         [&] {
             // This one goes from 24 December to 8 January, so both the day it leaves and the day
             // it joins have to be rebuilt, far apart in the list.
             find("w2d0h8")->start = at(2030, 1, 8, 6, 0);
             find("w2d0h8")->stop = at(2030, 1, 8, 7, 0);
             show(server);
         }},
        {"an entry moved within its day",
         [&] {
             // The start goes from 10:00 to 7:00, ahead of the 8:00 entry of the same day. The set
             // of ids in that day is unchanged, but their order isn't.
             find("w1d1h10")->start = at(2030, 1, 1, 7, 0);
             show(server);
         }},
        {"an entry edited",
         [&] {
             find("w1d2h8")->description = QStringLiteral("Edited");
             find("w1d2h8")->projectId = QStringLiteral("p1");
             show(server);
         }},
        {"an entry deleted", [&] { server.erase(find("w0d1h8")); show(server); }},
        {"a whole day deleted",
         [&] {
             // This takes out all three entries of 31 December, so the day itself has to go and
             // not stay behind empty.
             std::erase_if(server, [](const auto& e) { return e.id.startsWith(QLatin1String("w1d0")); });
             show(server);
         }},
        {"a timer started before the loaded weeks",
         [&] { QuorvelTest::probe(*tracker).setServerRunning(listEntry("early", at(2029, 12, 1, 9, 0), std::nullopt, "Early")); }},
        {"the clock moved on and another day's entry edited",
         [&] {
             // The clock moves without a signal, and the edit is on a different day from the
             // running timer. The comparison with the fresh list would show any value still left
             // over from noon.
             now = *wednesdayNoon.addingSeconds(600);
             find("w0d0h8")->description = QStringLiteral("Edited too");
             show(server);
         }},
        {"a timer started this week",
         [&] {
             const TimeEntryResponse run = listEntry("run", at(2030, 1, 9, 11, 0), std::nullopt, "Run");
             // The new timer is put among the server entries as well as in the running slot. It
             // replaces "Early", which was in that slot alone and lies outside the loaded weeks,
             // so that row goes.
             server.push_back(run);
             QuorvelTest::probe(*tracker).setServerRunning(run);
             show(server);
         }},
        {"the timer stopped",
         [&] {
             // The last element is still the timer pushed one step earlier. Its id stays the same,
             // so the stop has to update the existing row.
             server.back().stop = at(2030, 1, 9, 11, 30);
             QuorvelTest::probe(*tracker).setServerRunning(std::nullopt);
             show(server);
         }},
        {"days locked", [&] { lockBefore("2030-01-03"); }},
        {"a project renamed", [&] { catalog.setProjects({listProject("p1", "Apollo 2")}); }},
        {"the same entries again", [&] { show(server); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = list.count();
        // Cleared before the change, so the counts cover this step's signals alone.
        touched = {};
        step.change();
        // A new list has no days or rows kept from earlier steps, so what it builds is the
        // reference. It is made after the change and reads the same tracker and clock.
        EntryListModel fresh;
        fresh.setTracker(tracker.get());
        EXPECT_EQ(list.days(), fresh.days());
        EXPECT_EQ(list.rows(), fresh.rows());
        EXPECT_EQ(list.weekEntries(), fresh.weekEntries());
        EXPECT_EQ(list.showingSince(), fresh.showingSince());
        EXPECT_EQ(list.weekRunning(), fresh.weekRunning());
        EXPECT_FALSE(list.days().empty());
        if (step.onlyAppends) {
            EXPECT_GT(list.count(), before);
            EXPECT_EQ(touched.changed, 0);
            EXPECT_EQ(touched.removed, 0);
            // The first inserted index equals the old row count, so the new rows were added at the
            // end and nothing went in between the listed ones.
            EXPECT_EQ(touched.firstInserted, before) << "the week's rows come after those listed before";
        }
    }
    // Its id comes from the oldest week, but the entry was moved to 8 January, past the lock at 3
    // January. "w1d2h8" is still on the 2nd and is locked.
    EXPECT_TRUE(list.row(list.indexOf(QStringLiteral("w2d0h8"))).locked == false);
    EXPECT_TRUE(list.row(list.indexOf(QStringLiteral("w1d2h8"))).locked);
    // This entry joined the project in the edit step and was not edited when the project was
    // renamed, so the new name came through the catalog's change alone.
    EXPECT_EQ(list.row(list.indexOf(QStringLiteral("w1d2h8"))).projectName, QStringLiteral("Apollo 2"));
}

// Rows that did not change are kept from one build to the next; what they
// read of the catalog, the entry and the day's lock still redraws them.
TEST_F(EntryListModelTest, KeptRowsRedrawWhenTheirProjectTagOrEntryChanges)
{
    auto& catalog = tracker->catalog();
    catalog.setClients({QuorvelAPI::ClientResponse{.id = QStringLiteral("c1"), .name = QStringLiteral("Acme")}});
    catalog.setProjects({listProject("p1", "Apollo", QStringLiteral("c1"))});
    catalog.setTags({TagResponse{.id = QStringLiteral("tag-a"), .name = QStringLiteral("Admin")}});
    TimeEntryResponse a = listEntry("a", at(2030, 1, 8, 8, 0), at(2030, 1, 8, 9, 0), "Planning");
    // The row of "a" draws on the project, through it the client, the tag, the day's lock and the
    // entry itself. The table below changes these one at a time.
    a.projectId = QStringLiteral("p1");
    a.tagIds = {QStringLiteral("tag-a")};
    const TimeEntryResponse b = listEntry("b", at(2030, 1, 9, 10, 0), at(2030, 1, 9, 11, 0), "Calls");
    show({a, b});
    open();
    // The index is looked up at each call, since a build may move the row.
    const auto rowOf = [&](const char* id) { return list.row(list.indexOf(QString::fromLatin1(id))); };
    ASSERT_EQ(rowOf("a").projectName, QStringLiteral("Apollo"));

    // Another entry changes: the row of "a" is the one built before.
    show({a, listEntry("b", at(2030, 1, 9, 10, 0), at(2030, 1, 9, 11, 30), "Calls")});
    // The changed end of "b" proves that a build took place, so the unchanged name of "a" below
    // comes from a row that went through it.
    EXPECT_EQ(rowOf("b").timesText, QStringLiteral("10:00 \u2013 11:30"));
    EXPECT_EQ(rowOf("a").projectName, QStringLiteral("Apollo"));

    // Each case pairs a change with a test of the one value in the row of "a" that has to follow
    // it. The changes add up, as nothing is reset between them.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool(const Quorvel::EntryRowData&)> shows;
    };
    const std::vector<Case> cases{
        {"a project's rename", [&] { catalog.setProjects({listProject("p1", "Apollo <b>2</b>", QStringLiteral("c1"))}); },
         [](const auto& row) { return row.projectName == QStringLiteral("Apollo <b>2</b>"); }},
        {"a client's rename",
         [&] { catalog.setClients({QuorvelAPI::ClientResponse{.id = QStringLiteral("c1"), .name = QStringLiteral("Acme Ltd")}}); },
         [](const auto& row) { return row.clientName == QStringLiteral("Acme Ltd"); }},
        {"a tag's rename",
         [&] { catalog.setTags({TagResponse{.id = QStringLiteral("tag-a"), .name = QStringLiteral("Office")}}); },
         [](const auto& row) { return row.tags == QStringList{QStringLiteral("Office")}; }},
        {"the day's lock", [&] { lockBefore("2030-01-09"); }, [](const auto& row) { return row.locked; }},
        {"the entry's description",
         [&] {
             // A changed copy goes in, under the same id and times, so the description is the one
             // thing that tells this row from the kept one.
             TimeEntryResponse renamed = a;
             renamed.description = QStringLiteral("Planning again");
             show({renamed, b});
         },
         [](const auto& row) { return row.description == QStringLiteral("Planning again"); }},
    };
    for (const Case& c : cases) {
        c.change();
        // The row is read straight after the change, without running the event loop, so the redraw
        // has to happen at once.
        EXPECT_TRUE(c.shows(rowOf("a"))) << c.what;
    }
}

} // namespace
