// Change offers and offer actions: when the activity is looked at again,
// what the switch, drift and split notifications say, and what taking an
// offer saves on the stand-in (a cut whose second half is refused is put
// back).
#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "Time/UserTime.h"

namespace {

using namespace DesktopTesting;
using QuorvelStandin::Answer;

// Fixture for tests that set the clock themselves and then either tick the desktop or call one of
// its offer methods directly. A finished look shows up in `tasks`, so the tests that count looks
// or saves call countTasks() once the desktop has started and before the step they measure.
class DesktopOffersTest : public DesktopOffersHarness {
protected:
    // The desktop's own advisor, reading the agent logs the test writes.
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        readAgentLogs();
    }
    // The clock is moved before the tick, since the tick judges age by `now`. The short settle
    // lets a look started by the tick finish, so that an unchanged count afterwards means that
    // none was started.
    void tickAt(Instant when)
    {
        now = when;
        desktop->tick();
        settle(10);
    }
    // The looks at the activity that ran to their end (each ends a task).
    int refreshes() const { return tasks; }
    // Waits until that many looks ran.
    bool refreshed(int count)
    {
        // Waiting stops at `count` or more, and the equality then fails the test if one look too
        // many ran by that time.
        return runUntil([&] { return tasks >= count; }) && tasks == count;
    }
    // The buttons are read from the registered category, since the titles name the projects of the
    // current offer. The list is empty when no such category is registered.
    QList<std::pair<QString, QString>> switchButtons() const
    {
        QList<std::pair<QString, QString>> buttons;
        if (const auto* category = center->category(QStringLiteral("switchOffer")))
            for (const auto& action : category->actions) buttons.append({action.identifier, action.title});
        return buttons;
    }
};

TEST_F(DesktopOffersTest, TheActivityIsLookedAtOnANewRevisionContextOrEvery150SecondsUnwatched)
{
    // No stop is given, so this entry runs through the whole test. That rules out a missing timer
    // as the reason for a skipped look.
    seedEntry(QStringLiteral("r1"), QStringLiteral("Work"), at(8, 0), std::nullopt, QStringLiteral("p1"));
    startOffers(false);
    countTasks();
    // While the logs are watched, age does not count: only a new revision or a changed context
    // leads to another look.
    watcher->watchingNow = true;

    tickAt(at(9, 0));
    EXPECT_TRUE(refreshed(1)); // the first tick always looks
    EXPECT_TRUE(splitAdvisor->isKept(model->tracker()->time().dayKey(now))) << "today is read";
    // The last of these ticks comes 1800 seconds after the look at 09:00, far beyond the 150
    // seconds that apply unwatched, and still no second look may run.
    for (int m = 1; m <= 30; ++m) tickAt(at(9, m));
    EXPECT_EQ(refreshes(), 1); // watched, no new revision
    watcher->rev = 7;
    tickAt(at(9, 31));
    EXPECT_TRUE(refreshed(2));
    // Revision 7 was already seen at 09:31. The revision is compared with that of the last look,
    // so an unchanged number starts nothing.
    tickAt(at(9, 32));
    EXPECT_EQ(refreshes(), 2);

    // erase() returns 0 when the source was not in the set, and then it is inserted. Either way
    // the set differs from the saved one, whatever the default is.
    std::set<QuorvelKit::AgentSource> sources = settings.activitySources();
    if (!sources.erase(QuorvelKit::AgentSource::codex)) sources.insert(QuorvelKit::AgentSource::codex);
    settings.setActivitySources(sources); // a source switched off or on
    tickAt(at(9, 33));
    EXPECT_TRUE(refreshed(3));
    // A repository ignored (in the account the activity sync gives the advisor).
    splitAdvisor->setAccount(QStringLiteral("acct"));
    ASSERT_TRUE(splitAdvisor->ignoreRepository(QuorvelKit::ActivityRepository(
        logFolders->web, QStringLiteral("web"), QStringLiteral("https://example.com/acme/web.git"), true)));
    // This look is also the one from which the age is counted below.
    tickAt(at(9, 34));
    EXPECT_TRUE(refreshed(4));

    watcher->watchingNow = false; // nothing watched: by age
    tickAt(at(9, 35));
    EXPECT_EQ(refreshes(), 4);
    // 149 seconds after 09:34 is 09:36:29, one second too early. The next tick at 09:36:30 is
    // exactly 150 seconds old and looks again, so the limit itself counts.
    tickAt(*at(9, 34).addingSeconds(149));
    EXPECT_EQ(refreshes(), 4);
    tickAt(*at(9, 34).addingSeconds(150));
    EXPECT_TRUE(refreshed(5));
}

TEST_F(DesktopOffersTest, NothingIsLookedAtWhileSplitsAreOffOrNothingRunsWithoutReminders)
{
    startOffers(false);
    countTasks();
    // No look has run yet, and a first tick would otherwise look at once. The zero therefore comes
    // from the setting and not from a recent look.
    settings.setUseAgentLogs(false); // suggestions off
    tickAt(at(9, 0));
    EXPECT_EQ(refreshes(), 0);
    settings.setUseAgentLogs(true);
    // Nothing was seeded, so no timer runs. Without reminders there is then no use for the
    // activity, even with the agent logs switched back on.
    settings.setRemindToTrack(false);
    tickAt(at(9, 10));
    EXPECT_EQ(refreshes(), 0);
    settings.setRemindToTrack(true);
    tickAt(at(9, 20));
    EXPECT_TRUE(refreshed(1)); // today is refreshed, no offer follows
    EXPECT_TRUE(splitAdvisor->isKept(model->tracker()->time().dayKey(now)));
    EXPECT_TRUE(added(QStringLiteral("switchOffer")).isEmpty());
}

// The agents worked on Acme from 14:00 and on Beta from 14:30, while a timer
// on Acme runs: the switch is offered once it is 900 seconds old.
TEST_F(DesktopOffersTest, ASwitchIsOfferedOnceWithTheProjectsNamed)
{
    seedEntry(QStringLiteral("r1"), QStringLiteral("Work"), at(14, 0), std::nullopt, QStringLiteral("p1"));
    agentsSwitched(at(14, 0), at(14, 30), at(15, 0));
    // 14:44:59 is 899 seconds after the switch at 14:30.
    now = *at(14, 45).addingSeconds(-1);
    startOffers();
    linkCheckouts();
    // The logs have to be read before an offer is asked for. Otherwise the empty result below
    // would pass simply because no work was known yet.
    ASSERT_TRUE(logsRead());
    desktop->offerChange(*model->tracker());
    EXPECT_TRUE(added(QStringLiteral("switchOffer")).isEmpty()) << "a switch younger than 900 seconds";
    EXPECT_FALSE(desktop->changeOffer());

    // Now the switch is exactly 900 seconds old, and that is enough: the lower bound is inclusive.
    now = at(14, 45);
    desktop->offerChange(*model->tracker());
    const auto posted = added(QStringLiteral("switchOffer"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.back().title, QStringLiteral("Still on Acme?"));
    EXPECT_EQ(posted.back().body, QStringLiteral("Your agents have been working in Beta since 14:30. Switch the "
                                                 "timer to Beta from then?"));
    // The order matters as well as the texts: switching comes first, keeping the current project
    // second.
    EXPECT_EQ(switchButtons(), (QList<std::pair<QString, QString>>{
                                   {QStringLiteral("switchProject"), QStringLiteral("Switch to Beta")},
                                   {QStringLiteral("keep"), QStringLiteral("Still on Acme")}}));
    // The offer stays with the desktop after it is posted, so that a later button press has
    // something to act on.
    ASSERT_TRUE(desktop->changeOffer());
    // Once announced, the advisor has nothing new.
    now = at(14, 50);
    // The switch is still in the logs and by now 1200 seconds old, so it would qualify again. The
    // count of one shows that it is not posted twice.
    desktop->offerChange(*model->tracker());
    EXPECT_EQ(added(QStringLiteral("switchOffer")).size(), 1);
}

// Work on Acme, Beta and Acme again is no switch: nothing is posted; nor is
// a switch while switch offers are off.
TEST_F(DesktopOffersTest, ASwitchWithoutTwoStretchesIsNotPostedNorMarked)
{
    seedEntry(QStringLiteral("r1"), QStringLiteral("Work"), at(8, 0), std::nullopt, QStringLiteral("p1"));
    agentsAlternated(at(8, 0), at(9, 30));
    // This switch is in the logs from the start but lies after `now`, which is 09:30 for the first
    // half of the test. It must not influence the first answer.
    agentsSwitched(at(10, 0), at(10, 30), at(11, 0));
    now = at(9, 30);
    startOffers();
    linkCheckouts();
    ASSERT_TRUE(logsRead());
    desktop->offerChange(*model->tracker());
    EXPECT_TRUE(added(QStringLiteral("switchOffer")).isEmpty());
    EXPECT_FALSE(desktop->changeOffer());

    // From 10:00 the work switched at 10:30; with switch offers off nothing is posted.
    QuorvelTest::waitFor(model->tracker()->updateRunning([](QuorvelKit::EntryRequest& request) { request.start = at(10, 0); }));
    // The new start has to reach the local store first, because offerChange() judges the running
    // entry as the store shows it.
    ASSERT_TRUE(runUntil([&] { return running() && running()->start == at(10, 0); }));
    now = at(11, 0);
    // Asked directly, the advisor does find a switch: at 11:00 it is 1800 seconds old, twice the
    // required 900. The silence below is therefore due to the setting alone.
    ASSERT_TRUE(desktop->splits()->changeOffer(*running(), *model->tracker(), now, 900)) << "a switch in the logs";
    settings.setNotifySwitches(false);
    desktop->offerChange(*model->tracker());
    EXPECT_TRUE(added(QStringLiteral("switchOffer")).isEmpty());
    EXPECT_FALSE(desktop->changeOffer());
}

TEST_F(DesktopOffersTest, AnEntryEndingInTheBackgroundGetsItsSplitOfferButNotWhileActive)
{
    // One stopped entry and the state of the app at the moment its split offer is worked out.
    struct Case {
        const char* name;
        QString id;
        bool active;
        QString title; // empty: nothing posted
    };
    // The same entry appears first with the app active and then in the background, so only the
    // activation differs between those two cases. The third case has no description to quote and
    // gets the general title.
    const Case cases[] = {
        {"active", QStringLiteral("e1"), true, QString()},
        {"described", QStringLiteral("e1"), false, QStringLiteral("Split \u201CWrite docs\u201D?")},
        {"undescribed", QStringLiteral("e2"), false, QStringLiteral("Split the time?")},
    };
    // The agents worked on Acme, then on Beta, in each entry.
    seedEntry(QStringLiteral("e1"), QStringLiteral("Write docs"), at(8, 0), at(8, 30), QStringLiteral("p1"));
    seedEntry(QStringLiteral("e2"), QString(), at(8, 40), at(9, 10), QStringLiteral("p1"));
    agentsSwitched(at(8, 0), at(8, 15), at(8, 30));
    agentsSwitched(at(8, 40), at(8, 55), at(9, 10));
    // The clock stands after both entries, so the work in each is complete when the offer is asked
    // for.
    now = at(9, 15);
    startOffers();
    linkCheckouts();
    countTasks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests from an earlier case would spoil the count of exactly one below.
        center->added.clear();
        activation->active = c.active;
        // `tasks` keeps growing over the cases, so each case waits for one more than it found.
        const int before = tasks;
        desktop->offerAfterStop(c.id);
        ASSERT_TRUE(waitForTask(before + 1));
        // The offer is made in the active case too. Being active only holds back the notification,
        // not the offer itself.
        ASSERT_TRUE(desktop->splits()->offer()) << "no split offer from the logs";
        EXPECT_EQ(desktop->splits()->offer()->entry.id, c.id);
        const auto posted = added(QStringLiteral("splitOffer"));
        if (c.title.isEmpty()) {
            EXPECT_TRUE(posted.isEmpty());
            continue;
        }
        ASSERT_EQ(posted.size(), 1);
        EXPECT_EQ(posted[0].title, c.title);
        EXPECT_EQ(posted[0].body, QStringLiteral("Your agents worked on more than one project: Acme until 10:30, then Beta."));
        EXPECT_EQ(posted[0].categoryIdentifier, QStringLiteral("splitOffer"));
        EXPECT_TRUE(posted[0].sound);
    }
}

TEST_F(DesktopOffersTest, ASplitOfferThatNoLongerFitsSavesNothing)
{
    seedEntry(QStringLiteral("s1"), QStringLiteral("Split"), at(8, 0), at(8, 30), std::nullopt, true);
    startOffers();
    // This is a copy, so clearing its shares leaves the stored entry split. The offer then
    // describes an entry that no longer looks like the stored one.
    TimeEntryResponse offered = *entry(QStringLiteral("s1"));
    offered.shares.clear(); // offered before it was split
    const SplitOffer offer = splitOffer(offered);
    // The offer is put in place first, so that its absence at the end shows that taking it dropped
    // it.
    desktop->splits()->setOffer(offer);
    desktop->takeSplitOffer(offer);
    // No task is expected and there is nothing to wait for, so a fixed pause gives a wrong save
    // the time to show up.
    settle(50);
    EXPECT_TRUE(applier->applied.isEmpty());
    EXPECT_FALSE(desktop->splits()->offer());
}

TEST_F(DesktopOffersTest, ATakenSplitIsAnnouncedAsASwitchOfTheRunningEntryOrASavedSplit)
{
    struct Case {
        const char* name;
        QString id;
        QString to;
        QString title;
    };
    // The wording depends on whether the entry runs: a running one counts as a switch and names
    // the new project, a stopped one is a saved split. p9 has no name in the catalog, so the
    // notice falls back to a general phrase.
    const Case cases[] = {
        {"running, to Beta", QStringLiteral("r1"), QStringLiteral("p2"), QStringLiteral("Switched to Beta")},
        {"running, to a project not in the catalog", QStringLiteral("r1"), QStringLiteral("p9"),
         QStringLiteral("Switched to the other project")},
        {"stopped", QStringLiteral("e1"), QStringLiteral("p2"), QStringLiteral("Split saved")},
    };
    seedEntry(QStringLiteral("e1"), QStringLiteral("Done"), at(7, 0), at(7, 30), QStringLiteral("p1"));
    seedEntry(QStringLiteral("r1"), QStringLiteral("Work"), at(8, 0), std::nullopt, QStringLiteral("p1"));
    startOffers();
    countTasks();
    // With the app active, the result is told by a notice inside the app. The check after the loop
    // makes sure that no system notification was sent as well.
    activation->active = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = tasks;
        desktop->takeSplitOffer(splitOffer(*entry(c.id), at(8, 40), c.to));
        ASSERT_TRUE(waitForTask(before + 1));
        EXPECT_EQ(lastNotice(), c.title);
        EXPECT_TRUE(shown.back().undo);
        ASSERT_TRUE(desktop->lastTake());
        // One change is recorded for each taken offer, and the Undo on the notice depends on it.
        EXPECT_EQ(desktop->lastTake()->changes.size(), 1u);
    }
    EXPECT_TRUE(added(QStringLiteral("splitSaved")).isEmpty()); // the app was active
}

TEST_F(DesktopOffersTest, ATakenSplitRefusedAfterTheControllerWentStillShowsTheRefusal)
{
    seedEntry(QStringLiteral("e1"), QStringLiteral("Done"), at(7, 0), at(7, 30), QStringLiteral("p1"));
    startOffers();
    // The refusal arrives later instead of at once, which leaves time to destroy the controller in
    // between.
    applier->failLater.insert(QStringLiteral("e1"));
    desktop->takeSplitOffer(splitOffer(*entry(QStringLiteral("e1")), at(7, 10)));
    // The save must already be under way here. If it had not begun, resetting the desktop would
    // prove nothing about an answer that arrives afterwards.
    ASSERT_EQ(applier->applied, QStringList{QStringLiteral("e1")});
    desktop.reset(); // the app quits, or the controller is made again, while the save waits
    applier = nullptr;
    // The refusal has to reach the user through something that outlives the controller, and the
    // callback must not touch the destroyed desktop.
    ASSERT_TRUE(runUntil([&] { return noticeShown(QStringLiteral("The server said no.")); }));
    EXPECT_TRUE(shown.back().error);
}

TEST_F(DesktopOffersTest, AQuietDriftOfTheRunningEntryCutsItAtTheMoment)
{
    // The entry has shares instead of one project and still runs. The cut at 14:05 should leave it
    // from 13:00 to 14:05 and let a new entry run on from there.
    seedEntry(QStringLiteral("s1"), QStringLiteral("Split"), at(13, 0), std::nullopt, std::nullopt, true);
    now = at(14, 30);
    startOffers();
    countTasks();
    // Kept as it was before the cut, to compare with what is recorded for Undo at the end.
    const TimeEntryResponse before = *entry(QStringLiteral("s1"));
    const DriftOffer drift = quietDrift(before, at(14, 5));
    // The split is stated before the drift is taken, so that there is a statement to mark as
    // answered.
    state(drift);
    desktop->takeDriftOffer(drift);
    ASSERT_TRUE(waitForTask());
    EXPECT_TRUE(answered(QStringLiteral("s1")));
    EXPECT_EQ(lastNotice(), QStringLiteral("Split ended at 14:05"));

    const QJsonObject cut = serverEntry(QStringLiteral("s1"));
    EXPECT_EQ(cut.value(QStringLiteral("stop")).toString(), isoText(at(14, 5)));
    // The cut entry can remain in the store as the running one for a while, so the wait is for a
    // different id.
    ASSERT_TRUE(runUntil([&] { return running() && running()->id != QStringLiteral("s1"); }));
    EXPECT_EQ(running()->start, at(14, 5));
    EXPECT_EQ(running()->projectId, QStringLiteral("p2"));
    // The entry that goes on is stated from the cut.
    const auto& statements = desktop->splits()->statements();
    // One statement belongs to the cut entry and one to the entry that goes on.
    EXPECT_EQ(statements.size(), 2u);
    ASSERT_TRUE(statements.count(running()->id));
    EXPECT_EQ(statements.at(running()->id).parts, Quorvel::SplitAdvisor::partsKey(QuorvelKit::splitParts(*running())));
    EXPECT_EQ(statements.at(running()->id).at, at(14, 5));
    // The new statement starts fresh. If it took over the answered mark of the old one, the entry
    // that goes on would count as already dealt with.
    EXPECT_FALSE(statements.at(running()->id).notified);
    EXPECT_FALSE(statements.at(running()->id).answered);
    ASSERT_TRUE(desktop->lastTake());
    // The record holds the entry as it was and the id of the one created by the cut: Undo needs
    // the first to restore and the second to remove.
    EXPECT_EQ(desktop->lastTake()->changes[0].change,
              (SavedChange{before, {running()->id}}));
}

TEST_F(DesktopOffersTest, ADriftOutsideTheEntryOrAChangedEntryOpensTheEditorOrNothing)
{
    seedEntry(QStringLiteral("s1"), QStringLiteral("Split"), at(13, 0), at(14, 0), std::nullopt, true);
    startOffers();
    const TimeEntryResponse split = *entry(QStringLiteral("s1"));

    // 14:30 lies after the entry's end at 14:00, so there is nothing to cut at that moment. The
    // editor opens on the unchanged entry instead.
    desktop->takeDriftOffer(quietDrift(split, at(14, 30)));
    ASSERT_TRUE(model->editing());
    EXPECT_EQ(model->editing()->entry, split);
    EXPECT_EQ(serverEntry(QStringLiteral("s1")).value(QStringLiteral("stop")).toString(), isoText(at(14, 0)));

    // The editor is closed again, otherwise the check below would still see the one opened before.
    model->setEditing(std::nullopt);
    DriftOffer stale = quietDrift(split, at(13, 30));
    // 13:30 is inside the entry, so the time would fit. Only the statement differs from the
    // entry's present parts, and that alone makes the offer void.
    stale.statement = QStringLiteral("p1//100");
    desktop->takeDriftOffer(stale);
    settle(50);
    EXPECT_FALSE(model->editing());
    EXPECT_TRUE(shown.empty());
}

TEST_F(DesktopOffersTest, ARefusedSecondHalfPutsTheEntryBackOrKeepsTheCutForUndo)
{
    seedEntry(QStringLiteral("s1"), QStringLiteral("Split"), at(13, 0), std::nullopt, std::nullopt, true);
    now = at(14, 30);
    startOffers();
    countTasks();
    const TimeEntryResponse before = *entry(QStringLiteral("s1"));

    // The create is refused: the entry runs again as it was.
    server.faults().failWith("POST", entriesPath,
                             Answer::problem(400, R"({"title":"The project is archived.","status":400})"), 1);
    // The entry is cut first and the second half created after that. When the create is refused,
    // the entry already has its stop at 14:05, which must be taken back or the timer would be
    // lost.
    desktop->takeDriftOffer(quietDrift(before, at(14, 5)));
    ASSERT_TRUE(waitForTask(1));
    EXPECT_EQ(lastNotice(), QStringLiteral("The project is archived."));
    EXPECT_TRUE(shown.back().error);
    EXPECT_FALSE(shown.back().undo);
    // The rollback went through, so there is nothing left to undo and no button is offered.
    EXPECT_FALSE(desktop->lastTake());
    ASSERT_TRUE(runUntil([&] { return !serverEntry(QStringLiteral("s1")).contains(QStringLiteral("stop")); }));
    ASSERT_TRUE(runUntil([&] { return running() && running()->id == QStringLiteral("s1"); }));

    // The create and the rollback are refused: the notice's Undo puts it back.
    server.faults().failWith("POST", entriesPath,
                             Answer::problem(400, R"({"title":"The project is archived.","status":400})"), 1);
    // The number of undo calls so far is also the index of the next one. Only the coming rollback
    // fails, and the Undo pressed later gets through.
    applier->failUndo = {applier->undoCalls};
    // The entry was cut and restored since `before` was read, so the second offer is built from
    // its present state.
    const TimeEntryResponse again = *entry(QStringLiteral("s1"));
    desktop->takeDriftOffer(quietDrift(again, at(14, 5)));
    ASSERT_TRUE(waitForTask(2));
    EXPECT_EQ(lastNotice(), QStringLiteral("The project is archived."));
    EXPECT_TRUE(shown.back().error);
    EXPECT_TRUE(shown.back().undo);
    // With the rollback refused, the cut stays on the server. That is why this time the take is
    // kept and the error notice carries an Undo.
    EXPECT_EQ(serverEntry(QStringLiteral("s1")).value(QStringLiteral("stop")).toString(), isoText(at(14, 5)));
    ASSERT_TRUE(desktop->lastTake());

    // This presses the button of the notice on show, so the restore runs the way a user would
    // trigger it.
    model->notices()->performAction();
    ASSERT_TRUE(waitForTask(3));
    EXPECT_EQ(lastNotice(), QStringLiteral("Undone"));
    ASSERT_TRUE(runUntil([&] { return !serverEntry(QStringLiteral("s1")).contains(QStringLiteral("stop")); }));
    EXPECT_EQ(serverEntry(QStringLiteral("s1")).value(QStringLiteral("start")).toString(), isoText(at(13, 0)));
}

TEST_F(DesktopOffersTest, StartFromKeepsItsReminderWhileATimerRunsThenStartsFromTheWork)
{
    seedEntry(QStringLiteral("r1"), QStringLiteral("Work"), at(8, 0), std::nullopt, QStringLiteral("p1"));
    now = at(10, 0);
    startOffers();
    countTasks();
    // The reminder remembers the project and the moment the work began, 20 minutes before the
    // present time.
    desktop->setRemindedOf(Desktop::Reminded{QStringLiteral("p2"), at(9, 40)});
    // With r1 still running nothing may be started. The remembered work must survive this, or the
    // second attempt below would have nothing to start from.
    desktop->startFrom();
    EXPECT_TRUE(desktop->remindedOf());

    desktop->handleAction(Quorvel::Notifier::Action::stopTimer, Quorvel::Notifier::Kind::reminder);
    ASSERT_TRUE(runUntil([&] { return !running(); }));
    desktop->handleAction(Quorvel::Notifier::Action::startFrom, Quorvel::Notifier::Kind::reminder);
    // The reminder is used up as soon as the start is accepted, before the save has finished, so a
    // second press cannot start the same work twice.
    EXPECT_FALSE(desktop->remindedOf());
    ASSERT_TRUE(waitForTask());
    EXPECT_EQ(lastNotice(), QStringLiteral("Started Beta from 09:40"));
    ASSERT_TRUE(running());
    EXPECT_EQ(running()->start, at(9, 40));
    EXPECT_EQ(running()->projectId, QStringLiteral("p2"));
    // No entry existed before, so the first part is empty and undoing means only removing the new
    // entry.
    EXPECT_EQ(desktop->lastTake()->changes[0].change, (SavedChange{std::nullopt, {running()->id}}));
}

TEST_F(DesktopOffersTest, AnEarlierStartNeedsTheSameEntryAndSetsAProjectOnlyOnABareEntry)
{
    seedEntry(QStringLiteral("r1"), QStringLiteral("Work"), at(10, 0), std::nullopt, QStringLiteral("p1"));
    now = at(10, 30);
    startOffers();
    countTasks();
    // This local hides the fixture's running(), which is why the calls further down go through
    // `this`.
    TimeEntryResponse running = *entry(QStringLiteral("r1"));

    TimeEntryResponse moved = running;
    moved.start = at(9, 55); // changed by hand since
    // The offer was made for a start of 09:55, while the stored entry starts at 10:00. The whole
    // entry has to match, not just its id.
    desktop->takeEarlierStart({moved, at(9, 40), QStringLiteral("p2")});
    settle(50);
    EXPECT_EQ(tasks, 0);

    desktop->takeEarlierStart({running, at(9, 40), QStringLiteral("p2")});
    ASSERT_TRUE(waitForTask());
    EXPECT_EQ(lastNotice(), QStringLiteral("Started at 09:40"));
    ASSERT_TRUE(runUntil([&] { return this->running() && this->running()->start == at(9, 40); }));
    // The offer names p2, but the entry already has a project and keeps it. Only the start moves,
    // from 10:00 to 09:40.
    EXPECT_EQ(this->running()->projectId, QStringLiteral("p1"));
    // Nothing was created, so the list of new ids is empty and the earlier state alone is enough
    // to undo.
    EXPECT_EQ(desktop->lastTake()->changes[0].change, (SavedChange{running, {}}));
}

TEST_F(DesktopOffersTest, ShowAgentActivityTwiceKeepsBothOn)
{
    startOffers(false);
    settings.setBetaFeatures(false);
    // Despite its name, a second call does not switch anything off again: both settings have to be
    // on after two calls.
    desktop->toggleAgentActivity();
    desktop->toggleAgentActivity();
    EXPECT_TRUE(settings.showAgentActivity());
    EXPECT_TRUE(settings.useAgentLogs());
}

} // namespace
