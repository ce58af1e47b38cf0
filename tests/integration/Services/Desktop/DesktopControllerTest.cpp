// The desktop controller's life cycle, its following of the running entry,
// its hot-key bindings and its announcement of agent proposals, over the
// real app model on the stateful stand-in.
#include "integration/Services/Desktop/DesktopHarness.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

namespace {

using namespace DesktopTesting;
using Quorvel::ReviewOutcome;
using Quorvel::ReviewScope;
using Quorvel::ShortcutAction;
using QuorvelPlatform::HotKeyGrabber;

// Exercises a live or idle Desktop through the fakes that the harness hands it. Each test sets
// harness fields such as `period` or `refusals` first, because makeDesktop() reads them while
// building the controller. It then moves `now`, calls tick(), presses a fake key or invokes the
// inbox callback, and reads what the fakes and the model recorded.
class DesktopControllerTest : public DesktopHarness {
protected:
    // The id under which the combination of `action` is registered.
    unsigned hotKeyId(ShortcutAction action)
    {
        const Quorvel::KeyCombo combo = settings.shortcuts().at(action);
        // The map is keyed by id, so the search goes by combination. Two actions sharing one
        // combination therefore give the same id, that of the registration which holds it.
        for (const auto& [id, registration] : desktop->hotKeys().registered())
            if (registration.combo == combo) return id;
        // ADD_FAILURE marks the test failed but carries on, which a function returning a value
        // needs, since FAIL() can only be used where the function returns void.
        ADD_FAILURE() << "no hot key for the action";
        return 0;
    }
};

TEST_F(DesktopControllerTest, AControllerThatIsNotLiveWiresNothingYetItsFieldsWork)
{
    // Set before start(), which hands the period to the controller. With the harness's usual hour,
    // seeing no ticks after a short wait would prove nothing.
    period = std::chrono::milliseconds(10);
    start(false);
    // Six periods pass on a timer of the same length.
    int periods = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++periods; });
    clock.start(period);
    ASSERT_TRUE(runUntil([&] { return periods >= 6; }));

    EXPECT_EQ(desktop->ticks(), 0);
    // These four pointers are filled inside the factories given to the controller, so a null one
    // shows that its factory was never called.
    EXPECT_EQ(grabber, nullptr);
    EXPECT_EQ(center, nullptr);
    EXPECT_EQ(idle, nullptr);
    EXPECT_EQ(sleep, nullptr);
    EXPECT_FALSE(inbox->arrival);
    // The watcher and the sync are built by makeDesktop() itself, so their pointers are set even
    // here and their records are checked instead.
    EXPECT_EQ(watcher->calls, 0);
    EXPECT_TRUE(sync->ticks.isEmpty());
    EXPECT_NE(desktop->splits(), nullptr);

    QSignalSpy reviewing(desktop.get(), &Desktop::reviewingChanged);
    QSignalSpy reviewed(desktop.get(), &Desktop::reviewedChanged);
    const ReviewScope monday{{QuorvelKit::DayKey{2030, 1, 7}}};
    desktop->setReviewing(monday);
    desktop->setReviewing(monday);
    // Setting an equal scope again emits nothing, so two calls give one signal.
    EXPECT_EQ(reviewing.count(), 1);
    desktop->setReviewed({{QStringLiteral("split:e1"), ReviewOutcome{{}, ReviewOutcome::NotNow{}}}});
    EXPECT_EQ(reviewed.count(), 1);
    desktop->setReviewing(std::nullopt);
    // Clearing the scope also drops the outcomes recorded under it, so reviewedChanged goes from 1
    // to 2 without a second call to setReviewed().
    EXPECT_EQ(reviewing.count(), 2);
    EXPECT_EQ(reviewed.count(), 2);
    EXPECT_TRUE(desktop->reviewed().isEmpty());

    QSignalSpy onboarding(desktop.get(), &Desktop::onboardingChanged);
    desktop->setOnboarding(true);
    desktop->setOnboarding(true);
    EXPECT_EQ(onboarding.count(), 1);

    // The main view's report of a running entry posts nothing either.
    startTimer();
    desktop->followRunningEntry();
    EXPECT_EQ(center, nullptr);
}

TEST_F(DesktopControllerTest, TheFirstTickRunsBeforeFiveSeconds)
{
    period = std::chrono::seconds(5);
    // The steps of start() are written out so that the stopwatch begins after signing in and
    // measures only the wait for the controller's tick.
    model = makeModel();
    startOnline();
    QElapsedTimer elapsed;
    elapsed.start();
    makeDesktop(true);
    ASSERT_TRUE(runUntil([&] { return desktop->ticks() >= 1; }, 5000));
    EXPECT_LT(elapsed.elapsed(), 5000);
    // The tick's steps ran in their order's end: the sync and the inbox took their turns.
    EXPECT_EQ(sync->ticks, QList<qint64>{0});
    EXPECT_EQ(inbox->refreshed.size(), 1);
    EXPECT_GE(watcher->calls, 2); // at construction and in the tick
}

// The day loading (the review card's, the day review's, the onboarding's)
// holds the tracker weakly: an account that closes while the days are fetched
// lets its tracker go at once, the fetch is aborted, and the advisor reads no
// activity for a tracker that is gone.
TEST_F(DesktopControllerTest, ClosingTheAccountWhileDaysLoadLetsTheTrackerGo)
{
    // Reading the logs is switched on with a source chosen, so that the last check cannot pass
    // merely because the advisor has nothing to read.
    settings.setUseAgentLogs(true);
    settings.setActivitySources({QuorvelKit::AgentSource::claude});
    start();
    // A failed ASSERT inside start() returns only from start(), so the test has to leave by itself
    // before using the tracker.
    if (HasFatalFailure()) return;
    // A QPointer does not keep the tracker alive and turns null once it is destroyed, which is
    // what the test watches for.
    const QPointer<Tracker> tracker = model->tracker();
    ASSERT_TRUE(tracker);
    const QuorvelKit::DayKey yesterday = tracker->time().addingDays(-1, tracker->time().dayKey(now));
    // The hold has to be in place before loadDays(), so that the account closes while the request
    // is still waiting at the server.
    server.faults().hold("GET", entriesPath);
    auto loading = desktop->loadDays({yesterday}, tracker.data());
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));

    model->closeAccount(false);
    // Checked before the event loop turns again, so a tracker released only later would fail here.
    EXPECT_FALSE(tracker) << "a frame kept the closed account's tracker";
    ASSERT_TRUE(runUntil([&] { return loading.isReady() && server.heldCount() == 0; }));
    // Gives late work a chance to run before checking that something did not happen.
    settle(20);
    EXPECT_FALSE(splitAdvisor->isKept(yesterday)) << "the day's activity was read";
}

TEST_F(DesktopControllerTest, SwitchingStraightToAnotherEntryOffersTheFirstWithoutAStop)
{
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(8, 0), std::nullopt);
    start();
    ASSERT_EQ(desktop->lastRunning()->id, QStringLiteral("e1"));
    QSignalSpy offered(desktop.get(), &Desktop::offeringAfterStop);

    now = at(9, 10);
    const QString second = startTimer(QStringLiteral("Review"));
    ASSERT_NE(second, QStringLiteral("e1"));
    desktop->tick();

    EXPECT_EQ(desktop->lastRunning()->id, second);
    EXPECT_FALSE(desktop->lastStop());
    // wait() returns true only for a signal that arrives during the wait. If tick() already
    // emitted it, the count is what passes.
    ASSERT_TRUE(offered.wait(2000) || offered.count() == 1);
    EXPECT_EQ(offered.at(0).at(0).toString(), QStringLiteral("e1"));
    // One upload is asked for when e1 ends by the switch, and a second when the next entry is
    // stopped below.
    EXPECT_EQ(sync->requests, 1);
    EXPECT_TRUE(sync->wanted);

    // A stop with nothing after it is seen as a stop.
    now = at(9, 20);
    ASSERT_TRUE(QuorvelTest::waitFor(model->stopTimer(now)));
    desktop->tick();
    EXPECT_EQ(desktop->lastStop(), at(9, 20));
    EXPECT_EQ(sync->requests, 2);
}

TEST_F(DesktopControllerTest, TheRunningEntryGoesToTheAdvisorOnlyWhileItIsEnabled)
{
    seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(8, 0), std::nullopt);
    start();
    EXPECT_TRUE(splitAdvisor->statements().empty()) << "the running entry went to the advisor";
    // A revision other than the initial 0, so that the 7 seen by the sync can only have come from
    // this tick.
    watcher->rev = 7;
    settings.setUseAgentLogs(true);
    settings.setActivitySources({QuorvelKit::AgentSource::claude});
    desktop->tick();
    // The advisor holds what the running entry's split is from now on.
    EXPECT_EQ(splitAdvisor->statements().count(QStringLiteral("e1")), 1u);
    EXPECT_EQ(splitAdvisor->statements().size(), 1u);
    EXPECT_EQ(sync->ticks.last(), 7);
    EXPECT_EQ(watcher->watched, std::set<QuorvelKit::AgentSource>{QuorvelKit::AgentSource::claude});
}

TEST_F(DesktopControllerTest, ARefusedHotKeyIsListedUntilItIsRegisteredAgain)
{
    const Quorvel::KeyCombo toggle = Quorvel::DesktopSettings::defaultShortcuts().at(ShortcutAction::toggleTimer);
    // The grabber gets its refusals when the controller creates it, so they are listed before
    // start().
    refusals.append({*Quorvel::KeyCodes::evdevCode(toggle.keyCode),
                     HotKeyGrabber::Modifier::control | HotKeyGrabber::Modifier::alt | HotKeyGrabber::Modifier::super});
    start();
    EXPECT_EQ(desktop->refusedShortcuts(), QList<ShortcutAction>{ShortcutAction::toggleTimer});
    EXPECT_EQ(desktop->refusedShortcutNames(), QStringList{QStringLiteral("toggleTimer")});
    EXPECT_EQ(grabber->held.size(), 2u);

    QSignalSpy refused(desktop.get(), &Desktop::refusedShortcutsChanged);
    // Cleared on the grabber itself, as `refusals` is read only when a grabber is made.
    grabber->refused.clear();
    desktop->registerShortcuts();
    EXPECT_TRUE(desktop->refusedShortcuts().isEmpty());
    EXPECT_EQ(grabber->held.size(), 3u);
    EXPECT_EQ(refused.count(), 1);
    desktop->registerShortcuts();
    // Registering again with the same result leaves the count at 1: the signal marks a change of
    // the list.
    EXPECT_EQ(refused.count(), 1);
}

// Two actions given one combination: the first one holds it and works, and
// only the later one is marked as refused.
TEST_F(DesktopControllerTest, OfTwoActionsWithOneCombinationOnlyTheLaterIsRefused)
{
    start();
    const Quorvel::KeyCombo quick = settings.shortcuts().at(ShortcutAction::quickEntry);
    settings.setShortcut(ShortcutAction::newEntry, quick);
    desktop->registerShortcuts();
    EXPECT_EQ(desktop->refusedShortcuts(), QList<ShortcutAction>{ShortcutAction::newEntry});
    EXPECT_EQ(desktop->refusedShortcutNames(), QStringList{QStringLiteral("newEntry")});

    // Starting from reports makes a wrongly run newEntry binding visible, as it would switch to
    // the timer section and ask for the description focus.
    model->setSection(Quorvel::AppSection::reports);
    grabber->press(hotKeyId(ShortcutAction::quickEntry));
    EXPECT_EQ(quickEntryToggles, 1);
    EXPECT_EQ(model->section(), Quorvel::AppSection(Quorvel::AppSection::reports));
    EXPECT_FALSE(model->wantsDescriptionFocus());
}

TEST_F(DesktopControllerTest, TheHotKeysRunTheirBindings)
{
    start();
    model->setSection(Quorvel::AppSection::reports);

    // The number stands for the key press's timestamp and must reach the activation unchanged.
    grabber->press(hotKeyId(ShortcutAction::newEntry), 4242);
    EXPECT_EQ(model->section(), Quorvel::AppSection(Quorvel::AppSection::timer));
    EXPECT_TRUE(model->wantsDescriptionFocus());
    EXPECT_TRUE(activation->activations.contains(4242ul));

    grabber->press(hotKeyId(ShortcutAction::quickEntry));
    EXPECT_EQ(quickEntryToggles, 1);

    grabber->press(hotKeyId(ShortcutAction::toggleTimer));
    // The same key starts and stops, so the second press has to wait until the tracker sees the
    // entry running.
    ASSERT_TRUE(runUntil([&] { return running().has_value(); }));
    grabber->press(hotKeyId(ShortcutAction::toggleTimer));
    ASSERT_TRUE(runUntil([&] { return !running().has_value(); }));
}

TEST_F(DesktopControllerTest, ProposalsAreAnnouncedAndPostedOnlyInTheBackground)
{
    start();
    ASSERT_TRUE(inbox->arrival);
    struct Case {
        qint64 count;
        std::optional<QString> agent;
        bool active;
        QString text;
    };
    const Case cases[] = {
        {1, std::nullopt, false, QStringLiteral("An agent proposed a change to your time.")},
        {3, QStringLiteral("Codex"), true, QStringLiteral("Codex proposed 3 changes to your time.")},
        {2, QStringLiteral("Claude"), false, QStringLiteral("Claude proposed 2 changes to your time.")},
    };
    // The notifications expected so far. added() returns all of them since the start, so the count
    // runs 1, 1, 2 over the three cases.
    qsizetype posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Set before the arrival, since it decides whether a notification is posted beside the
        // in-app notice.
        activation->active = c.active;
        inbox->arrival(c.count, c.agent);
        ASSERT_TRUE(model->notices()->current());
        EXPECT_EQ(model->notices()->current()->text(), c.text);
        EXPECT_EQ(model->notices()->current()->kind(), Quorvel::Notice::Kind::success);
        const auto proposals = added(QStringLiteral("proposals"));
        if (c.active) {
            EXPECT_EQ(proposals.size(), posted);
            continue;
        }
        ASSERT_EQ(proposals.size(), ++posted);
        EXPECT_EQ(proposals.last().title, c.text);
        EXPECT_EQ(proposals.last().body, QStringLiteral("Nothing is saved until you add it. Review them in Quorvel."));
        EXPECT_EQ(proposals.last().categoryIdentifier, QStringLiteral("proposals"));
        EXPECT_TRUE(proposals.last().sound);
    }
}

} // namespace
