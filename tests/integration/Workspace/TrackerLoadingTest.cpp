// Loading weeks and days, refreshing and the snapshot against the stand-in,
// with the store on a temporary file.
#include "integration/Workspace/TrackerHarness.h"

#include "Connection/APIError.h"
#include "support/TrackerProbe.h"

namespace {

using namespace TrackerTesting;
using QuorvelKit::DayKey;

class TrackerLoading : public TrackerHarness {
protected:
    int listRequests() const { return server.requestCount("GET", entriesPath); }
    QList<RecordedRequest> lists() const { return requestsTo("GET", entriesPath); }
};

TEST_F(TrackerLoading, AFreshInstallWithTheServerDownFails)
{
    server.setRefusingConnections(true);
    openTracker();
    run(tracker->load());
    EXPECT_EQ(tracker->state(), Tracker::LoadState::failed(QuorvelKit::ConnectionError::description()));
    EXPECT_EQ(tracker->weeksLoaded(), 0);
    // A failed load must not write a snapshot, or the next start would restore a week that was
    // never fetched.
    EXPECT_FALSE(storedSnapshot());
}

TEST_F(TrackerLoading, AFailedRunningEntryDropsTheFetchedWeek)
{
    seed(QStringLiteral("e1"), QStringLiteral("In the week"), 0, 30);
    // The list of the week still succeeds; only the question for the running entry fails. The load
    // takes both or neither, so e1 must not show up.
    server.faults().failWith("GET", currentPath, Answer::problem(500, R"({"status":500,"title":"Broken"})"));
    openTracker();
    run(tracker->load());
    EXPECT_TRUE(tracker->state().is<Tracker::LoadState::Failed>());
    EXPECT_TRUE(tracker->serverEntries().empty());
    EXPECT_TRUE(tracker->entries().empty());
    EXPECT_EQ(tracker->weeksLoaded(), 0);
    EXPECT_TRUE(tracker->settings()) << "settings still apply";
    EXPECT_FALSE(storedSnapshot());
}

TEST_F(TrackerLoading, ALoadAfterOlderWeeksShowsTheCurrentWeekOnly)
{
    seed(QStringLiteral("now"), QStringLiteral("This week"), 0, 30);
    // Minus 7 * 24 * 60 is 10080 minutes back, the same time of day one week earlier.
    seed(QStringLiteral("week-1"), QStringLiteral("Last week"), -7 * 24 * 60, -7 * 24 * 60 + 30);
    seed(QStringLiteral("week-3"), QStringLiteral("Three weeks ago"), -21 * 24 * 60, -21 * 24 * 60 + 30);
    openTracker();
    run(tracker->load());
    // The load gives one week and each of the three calls adds one, which makes four. Nothing was
    // seeded two weeks ago, and that empty week still counts as loaded; otherwise week-3 would not
    // be reached.
    for (int i = 0; i < 3; ++i) run(tracker->loadMore());
    EXPECT_EQ(tracker->weeksLoaded(), 4);
    EXPECT_EQ(ids(Tracker::sortByStart(tracker->entries())), (QStringList{"week-3", "week-1", "now"}));

    run(tracker->load());
    // A new load starts over with the current week, and the older entries leave the list with
    // their weeks.
    EXPECT_EQ(tracker->weeksLoaded(), 1);
    EXPECT_EQ(ids(tracker->entries()), QStringList{"now"});
}

// A list the tracker gave out is the entries of that moment: loading an older
// week, a deletion elsewhere and a load that lists the current week alone
// leave it as it was, however the tracker holds its lists.
TEST_F(TrackerLoading, AListGivenOutStaysAsItWasWhileTheEntriesChange)
{
    seed(QStringLiteral("now"), QStringLiteral("This week"), 0, 30);
    seed(QStringLiteral("goes"), QStringLiteral("Goes"), 40, 50);
    seed(QStringLiteral("week-1"), QStringLiteral("Last week"), -7 * 24 * 60, -7 * 24 * 60 + 30);
    openTracker();
    run(tracker->load());
    const auto first = tracker->sharedEntries();
    // The ids are copied out at once, so the check at the end compares the list with what it held
    // at this moment.
    const QStringList firstIds = ids(Tracker::sortByStart(*first));
    EXPECT_EQ(firstIds, (QStringList{"now", "goes"}));

    run(tracker->loadMore());
    const auto second = tracker->sharedEntries();
    EXPECT_EQ(ids(Tracker::sortByStart(*second)), (QStringList{"week-1", "now", "goes"}));
    server.timeEntries().remove(workspace, QStringLiteral("goes"));
    // The range from minute 0 to 60 covers "goes", so its absence from the answer removes it. The
    // entry week-1 lies outside the range and stays, although the answer does not list it either.
    run(tracker->fetchEntries(minute(0), minute(60)));
    EXPECT_EQ(ids(Tracker::sortByStart(tracker->entries())), (QStringList{"week-1", "now"}));
    run(tracker->load());
    EXPECT_EQ(ids(tracker->entries()), QStringList{"now"});

    // Both lists were taken before the changes. A tracker that edited its list in place would
    // change them here too.
    EXPECT_EQ(ids(Tracker::sortByStart(*first)), firstIds);
    EXPECT_EQ(ids(Tracker::sortByStart(*second)), (QStringList{"week-1", "now", "goes"}));
}

// The start-up load may still wait for its answers when the person loads
// older weeks over the snapshot: those weeks stay listed when it ends, and
// the next "Load the Week Before" fetches the week before them.
TEST_F(TrackerLoading, OlderWeeksLoadedDuringALoadStayLoaded)
{
    seed(QStringLiteral("now"), QStringLiteral("This week"), 0, 30);
    seed(QStringLiteral("week-1"), QStringLiteral("Last week"), -7 * 24 * 60, -7 * 24 * 60 + 30);
    seed(QStringLiteral("week-2"), QStringLiteral("Two weeks ago"), -14 * 24 * 60, -14 * 24 * 60 + 30);
    seed(QStringLiteral("week-3"), QStringLiteral("Three weeks ago"), -21 * 24 * 60, -21 * 24 * 60 + 30);
    openTracker();
    run(tracker->load());
    openTracker(); // the next start: this week from the snapshot
    run(tracker->restoreSnapshot());
    ASSERT_EQ(tracker->weeksLoaded(), 1);

    // Holding just the question for the running entry keeps the load open, while the list requests
    // of loadMore can still be answered.
    server.faults().hold("GET", currentPath);
    auto loading = tracker->load();
    // Waiting for the held request makes sure that the load is really under way before older weeks
    // are added.
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    run(tracker->loadMore());
    run(tracker->loadMore());
    ASSERT_EQ(tracker->weeksLoaded(), 3);
    server.release("GET", currentPath);
    server.faults().clear("GET", currentPath);
    run(std::move(loading));
    // One restored week and two older ones make three. A load with nothing else going on would set
    // the count back to one, but here that would lose weeks fetched after it began.
    EXPECT_EQ(tracker->weeksLoaded(), 3);
    EXPECT_EQ(ids(Tracker::sortByStart(tracker->entries())), (QStringList{"week-2", "week-1", "now"}));

    server.clearRequests();
    run(tracker->loadMore());
    // Had the count fallen back, this call would fetch week-1 again and never reach week-3.
    EXPECT_EQ(tracker->weeksLoaded(), 4);
    EXPECT_EQ(ids(Tracker::sortByStart(tracker->entries())), (QStringList{"week-3", "week-2", "week-1", "now"}));
}

TEST_F(TrackerLoading, TwoQuickLoadMoresFetchOneWeek)
{
    openTracker();
    run(tracker->load());
    server.clearRequests();
    auto first = tracker->loadMore();
    // Made while the first call is still waiting for its answer, so it must not fetch the same
    // week again or count a second one.
    auto second = tracker->loadMore();
    EXPECT_TRUE(tracker->isLoadingMore());
    run(std::move(second));
    run(std::move(first));
    EXPECT_EQ(listRequests(), 1);
    EXPECT_EQ(tracker->weeksLoaded(), 2);
    EXPECT_FALSE(tracker->isLoadingMore());
}

TEST_F(TrackerLoading, AFailedLoadMoreThrowsAndKeepsTheWeeks)
{
    openTracker();
    run(tracker->load());
    // Fails one list request, after the load has had its own.
    server.faults().failWith("GET", entriesPath, Answer::problem(500, R"({"status":500,"title":"Broken"})"), 1);
    EXPECT_THROW(run(tracker->loadMore()), QuorvelKit::APIError);
    EXPECT_EQ(tracker->weeksLoaded(), 1);
    // The flag has to be cleared on the way out of a failure too. If it stayed set, later calls
    // would look like second calls during a running one and fetch nothing.
    EXPECT_FALSE(tracker->isLoadingMore());
}

TEST_F(TrackerLoading, RefreshRunningRefreshesOnlyWhenTheTimerChangedElsewhere)
{
    seed(QStringLiteral("run"), QStringLiteral("Running"), 0, std::nullopt);
    openTracker();
    run(tracker->load());
    ASSERT_TRUE(tracker->running());

    server.clearRequests();
    run(tracker->refreshRunning());
    // With the timer unchanged, asking for the running entry is all that is sent.
    EXPECT_EQ(server.requestCount(), 1);

    // Stopped on another device.
    QJsonObject stopped = *serverEntry(QStringLiteral("run"));
    stopped.insert(QStringLiteral("stop"), isoText(minute(20)));
    server.timeEntries().put(workspace, stopped);
    server.clearRequests();
    run(tracker->refreshRunning());
    // The first answer shows that the timer is gone, and only then does the full refresh follow,
    // with one list request among its own.
    EXPECT_GT(server.requestCount(), 1);
    EXPECT_EQ(listRequests(), 1);
    EXPECT_FALSE(tracker->running());
    ASSERT_EQ(tracker->entries().size(), 1u);
    // The stop time comes from that list, since the question for the running entry can only tell
    // that nothing runs any more.
    EXPECT_EQ(tracker->entries()[0].stop, minute(20));
}

TEST_F(TrackerLoading, RefreshBeforeAnyLoadIsALoad)
{
    seed(QStringLiteral("e1"), QStringLiteral("In the week"), 0, 30);
    openTracker();
    run(tracker->refresh());
    // There are no loaded weeks to repeat yet, so the refresh has to fetch the current one and set
    // the state as a load does.
    EXPECT_EQ(tracker->state(), Tracker::LoadState::loaded());
    EXPECT_EQ(tracker->weeksLoaded(), 1);
    EXPECT_EQ(ids(tracker->entries()), QStringList{"e1"});
}

TEST_F(TrackerLoading, DaysAreFetchedWithADayOnEitherSide)
{
    openTracker();
    struct Case {
        const char* name;
        std::vector<DayKey> days;
        DayKey from;
        DayKey to;
    };
    // For 5 March alone the request runs from 4 to 6 March. For 5, 9 and 6 March it runs from 4 to
    // 10; taking the first and the last of the list instead would end it at 7 March and miss the
    // 9th.
    const std::vector<Case> cases{
        {"one day", {{2030, 3, 5}}, {2030, 3, 4}, {2030, 3, 6}},
        // The earliest and the latest day, whatever the order.
        {"out of order", {{2030, 3, 7}, {2030, 3, 5}}, {2030, 3, 4}, {2030, 3, 8}},
        {"latest in the middle", {{2030, 3, 5}, {2030, 3, 9}, {2030, 3, 6}}, {2030, 3, 4}, {2030, 3, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        run(tracker->fetchDays(c.days));
        const auto sent = lists();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(queryInstant(sent[0], QStringLiteral("from")),
                  QuorvelTest::at(c.from.year, c.from.month, c.from.day));
        EXPECT_EQ(queryInstant(sent[0], QStringLiteral("to")), QuorvelTest::at(c.to.year, c.to.month, c.to.day));
    }
    server.clearRequests();
    run(tracker->fetchDays({}));
    // Without days there is no earliest or latest one, so nothing is asked.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(TrackerLoading, LoadDaysRemembersTheDaysForTheNextRefresh)
{
    openTracker();
    run(tracker->load());
    // A day in March is far from the loaded week in January, so one request for the weeks cannot
    // cover it.
    const std::vector<DayKey> days{{2030, 3, 5}};
    run(tracker->loadDays(days));
    EXPECT_EQ(tracker->calendarDays(), days);
    server.clearRequests();
    run(tracker->refresh());
    EXPECT_EQ(listRequests(), 2) << "the loaded weeks, then the calendar's days";
}

TEST_F(TrackerLoading, OfflineFetchEntriesAnswersWhatIsKnownSortedByStart)
{
    openTracker();
    // Puts the entries in place without a load, so what comes back offline can only be what the
    // tracker already holds.
    QuorvelTest::probe(*tracker).setServerEntries({QuorvelTest::timeEntry(QStringLiteral("late"), minute(60), minute(70)),
                               QuorvelTest::timeEntry(QStringLiteral("early"), minute(0), minute(10)),
                               QuorvelTest::timeEntry(QStringLiteral("same-a"), minute(30), minute(40)),
                               QuorvelTest::timeEntry(QStringLiteral("same-b"), minute(30), minute(35)),
                               QuorvelTest::timeEntry(QStringLiteral("outside"), minute(500), minute(510))});
    server.setRefusingConnections(true);
    const auto [entries, answered] = run(tracker->fetchEntries(minute(0), minute(100)));
    EXPECT_FALSE(answered);
    // "same-a" and "same-b" both start at minute 30 and keep the order they were given in,
    // although "same-b" ends earlier. The entry at minute 500 is outside the range that ends at
    // 100.
    EXPECT_EQ(ids(entries), (QStringList{"early", "same-a", "same-b", "late"}));
    // No answer says nothing about deletions, so all five entries are kept.
    EXPECT_EQ(tracker->serverEntries().size(), 5u);
}

TEST_F(TrackerLoading, AnEntryDeletedElsewhereVanishesWithTheNextFetchOfItsRange)
{
    seed(QStringLiteral("stays"), QStringLiteral("Stays"), 0, 10);
    seed(QStringLiteral("goes"), QStringLiteral("Goes"), 20, 30);
    openTracker();
    run(tracker->load());
    ASSERT_EQ(tracker->entries().size(), 2u);
    server.timeEntries().remove(workspace, QStringLiteral("goes"));

    const auto [entries, answered] = run(tracker->fetchEntries(minute(0), minute(60)));
    // Because the server did answer, an entry missing from the range counts as deleted.
    EXPECT_TRUE(answered);
    EXPECT_EQ(ids(entries), QStringList{"stays"});
    EXPECT_EQ(ids(tracker->entries()), QStringList{"stays"});
}

TEST_F(TrackerLoading, ACatalogReloadWithoutEntriesRewritesTheSnapshot)
{
    openTracker();
    run(tracker->load());
    server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t9"}, {"name", "New tag"}}});
    server.clearRequests();
    // With false the tracker leaves the entries alone: neither the list nor the running entry is
    // asked for, yet the new tag must reach the stored snapshot.
    run(tracker->refreshCatalog(false));
    EXPECT_EQ(listRequests(), 0);
    EXPECT_EQ(server.requestCount("GET", currentPath), 0);
    const auto snapshot = Tracker::Snapshot::decoded(storedSnapshot().value_or(QByteArray()));
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(snapshot->tags.size(), 1u);
    EXPECT_EQ(snapshot->tags[0].name, QStringLiteral("New tag"));

    server.clearRequests();
    run(tracker->refreshCatalog(true));
    EXPECT_EQ(listRequests(), 1) << "with entries: a refresh";
}

TEST_F(TrackerLoading, ATrackerDroppedMidLoadIsNeverTouchedAgain)
{
    seed(QStringLiteral("e1"), QStringLiteral("In the week"), 0, 30);
    openTracker();
    server.faults().hold("GET", entriesPath);
    auto loading = tracker->load();
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    tracker.reset(); // the workspace switched
    server.release("GET", entriesPath);
    // The task outlives its tracker. It still has to end once the answer comes, and must then
    // neither use the tracker nor store what it fetched.
    run(std::move(loading));
    EXPECT_FALSE(storedSnapshot());

    // The same for a refresh and a one-week load.
    openTracker();
    // This load completes and may store a snapshot, so the second half checks only that the
    // interrupted refresh comes to an end.
    run(tracker->load());
    server.faults().hold("GET", entriesPath);
    auto refreshing = tracker->refresh();
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    tracker.reset();
    server.release("GET", entriesPath);
    run(std::move(refreshing));
}

// A refresh answered on the server before a stop but arriving after the
// stop's answer must not bring the running entry back: its answers are
// dropped and it asks again.
TEST_F(TrackerLoading, ARefreshOvertakenByAStopKeepsTheTimerStopped)
{
    seed(QStringLiteral("run"), QStringLiteral("Running"), 30, std::nullopt);
    openTracker();
    run(tracker->load());
    ASSERT_TRUE(tracker->serverRunning());

    // The answer is held here, not the request: it has to be made while the entry still runs, and
    // arrive after the stop.
    server.faults().holdAnswer("GET", currentPath);
    server.clearRequests();
    auto refreshing = tracker->refresh();
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    ASSERT_TRUE(run(tracker->stopTimer(minute(45))).is<Tracker::StopOutcome::Stopped>());
    // Waits until the tracker has taken in the answer to the stop, so that the refresh's older
    // answer is certain to come second.
    ASSERT_TRUE(runUntil([&] { return !tracker->serverRunning() && outbox->pending().empty(); }));

    server.release("GET", currentPath); // the answer still lists the entry as running
    run(std::move(refreshing));
    EXPECT_FALSE(tracker->serverRunning());
    EXPECT_FALSE(tracker->running());
    ASSERT_EQ(ids(tracker->serverEntries()), QStringList{"run"});
    // The entry is in the list with its stop, as the second round of requests found it.
    EXPECT_TRUE(tracker->serverEntries().front().stop);
    EXPECT_EQ(server.requestCount("GET", currentPath), 2) << "the overtaken refresh asked again";
}

TEST_F(TrackerLoading, RefreshesDuringARefreshMakeOneMoreRun)
{
    openTracker();
    run(tracker->load());
    server.faults().hold("GET", entriesPath);
    server.clearRequests();
    auto first = tracker->refresh();
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    auto second = tracker->refresh();
    auto third = tracker->refresh();
    // Both later calls end while the first refresh is still held. They only note that another run
    // is wanted, so their end does not mean that new entries have arrived.
    run(std::move(second));
    run(std::move(third));
    EXPECT_EQ(listRequests(), 1) << "the later calls send nothing of their own";

    server.release("GET", entriesPath);
    run(std::move(first));
    // The first call does the extra run itself before it ends. Two later calls share that run,
    // which makes two list requests in all and not three.
    EXPECT_EQ(listRequests(), 2);
    EXPECT_EQ(server.requestCount("GET", currentPath), 2);

    // Once idle, a refresh runs once again.
    server.clearRequests();
    // No wish for another run may be left over from before, or this would send two list requests.
    run(tracker->refresh());
    EXPECT_EQ(listRequests(), 1);
}

} // namespace
