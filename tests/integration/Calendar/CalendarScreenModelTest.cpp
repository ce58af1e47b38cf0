// The calendar screen's model over the app model signed in on the stand-in
// and the desktop controller, handed in as its view hands them: the days
// shown and navigation, the activity switch, Add Entry (the app model's
// editor), the review button (the desktop's day review), the days' entries
// loaded by the tracker from the stand-in with the error cover's Try Again,
// and the agent activity read from real logs by the desktop's own split
// advisor.
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopOffersHarness.h"
#include "support/AdvisorFixture.h"
#include "support/TrackerProbe.h"

#include "Calendar/CalendarState.h"
#include "Calendar/CalendarViewModel.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Services/Review/ReviewScope.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using namespace DesktopTesting;
using Quorvel::CalendarMode;
using Quorvel::CalendarViewModel;
using QuorvelKit::DayKey;
using QuorvelStandin::StandinFaults;

// On Thursday 10 January 2030 at noon, a member of the workspace, with the
// agent logs (Claude's) in a folder of the test's that the desktop's own
// split advisor reads.
class CalendarScreenModel : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        ASSERT_TRUE(folders.isValid());
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        agentLogs = folders.path() + QStringLiteral("/logs");
        settings.setUseAgentLogs(true);
        settings.setActivitySources({QuorvelKit::AgentSource::claude});
        now = at(12, 0, 3);
    }
    void TearDown() override
    {
        server.faults().setChooser({});
        server.faults().clearAll();
        screen.reset();
        state.reset();
        DesktopOffersHarness::TearDown();
    }

    // The app model and the desktop started, then the screen.
    void open()
    {
        startOffers(false);
        show();
    }
    // The screen over the started app model and desktop, as its view sets
    // it: the app model and desktop from the screen environment, the
    // tracker and the kept state as the view's parameters.
    void show()
    {
        screen = std::make_unique<CalendarViewModel>();
        screen->setApp(model.get());
        screen->setDesktop(desktop.get());
        screen->setTracker(model->tracker());
        state = Quorvel::calendarState(*model, *model->tracker());
        screen->setState(state.get());
    }
    void showActivity()
    {
        settings.setBetaFeatures(true);
        screen->setShowsActivity(true);
    }
    static DayKey jan(int day) { return day < 1 ? DayKey{2029, 12, 31 + day} : DayKey{2030, 1, day}; }
    std::vector<DayKey> weekOf(const DayKey& monday) const
    {
        std::vector<DayKey> days;
        for (int d = 0; d < 7; ++d) days.push_back(model->tracker()->time().addingDays(d, monday));
        return days;
    }
    // The editor the app model opened, taken so the next one opens anew.
    std::optional<Quorvel::EntryEditing> takeEditing()
    {
        std::optional<Quorvel::EntryEditing> editing = model->editing();
        model->setEditing(std::nullopt);
        return editing;
    }

    QTemporaryDir folders;
    std::shared_ptr<Quorvel::CalendarState> state;
    std::unique_ptr<CalendarViewModel> screen;
};

TEST_F(CalendarScreenModel, NavigationStepsTheKeptAnchorByTheStoredMode)
{
    open();
    EXPECT_EQ(screen->days(), weekOf(jan(7)));
    EXPECT_TRUE(screen->todayShown());
    EXPECT_EQ(screen->previousHelp(), QStringLiteral("Previous week"));
    screen->previous();
    EXPECT_EQ(state->anchor(), jan(3)); // Thursday a week before
    EXPECT_EQ(screen->days(), weekOf(jan(0)));
    EXPECT_FALSE(screen->todayShown());
    screen->next();
    screen->next();
    EXPECT_EQ(state->anchor(), jan(17));
    // Switching the mode keeps the anchor; the mode is stored.
    screen->setSavedMode(CalendarMode::day);
    EXPECT_EQ(model->defaults()->stringValue(CalendarViewModel::modeKey), QStringLiteral("day"));
    EXPECT_EQ(screen->days(), std::vector<DayKey>{jan(17)});
    EXPECT_EQ(screen->nextHelp(), QStringLiteral("Next day"));
    screen->next();
    EXPECT_EQ(screen->days(), std::vector<DayKey>{jan(18)});
    screen->setSavedMode(CalendarMode::week);
    EXPECT_EQ(screen->days(), weekOf(jan(14)));
    // "Today" clears the anchor.
    screen->today();
    EXPECT_EQ(state->anchor(), std::nullopt);
    EXPECT_EQ(screen->days(), weekOf(jan(7)));
    EXPECT_EQ(screen->grid()->days(), weekOf(jan(7)));
}

TEST_F(CalendarScreenModel, TheActivitySwitchFollowsTheDesktopSettings)
{
    settings.setShowAgentActivity(true);
    open();
    // Beta features off: no activity, and the grid gets no source list.
    EXPECT_FALSE(screen->betaFeaturesOn());
    EXPECT_FALSE(screen->showsActivity());
    EXPECT_EQ(screen->grid()->activitySources(), std::nullopt);

    settings.setBetaFeatures(true);
    EXPECT_TRUE(screen->showsActivity());
    EXPECT_EQ(screen->grid()->activitySources(), std::vector{QuorvelKit::AgentSource::claude});

    // Off leaves the agent logs on; on turns them on.
    screen->setShowsActivity(false);
    EXPECT_FALSE(settings.showAgentActivity());
    EXPECT_TRUE(settings.useAgentLogs());
    settings.setUseAgentLogs(false);
    screen->setShowsActivity(true);
    EXPECT_TRUE(settings.useAgentLogs());
    EXPECT_TRUE(screen->showsActivity());
    // The keys as the View menu names them here.
#ifndef Q_OS_MACOS
    EXPECT_EQ(screen->activityHelp(), QStringLiteral("Hide agent activity (Ctrl+Alt+A)"));
    screen->setShowsActivity(false);
    EXPECT_TRUE(screen->activityHelp().startsWith(QStringLiteral("Show agent activity (Ctrl+Alt+A): ")))
        << screen->activityHelp().toStdString();
#else
    EXPECT_EQ(screen->activityHelp(), QStringLiteral("Hide agent activity (\u2325\u2318A)"));
#endif
}

// A log written now may hold a session of any day: the watcher's revision
// counts for a past week as for this one.
TEST_F(CalendarScreenModel, TheWatcherRevisionCountsForEveryDayShown)
{
    QuorvelTest::AdvisorFixture watching;
    watching.addWatcher();
    agentLogsWatcher = watching.watcher.get();
    open();
    watching.logChanged();
    ASSERT_GT(desktop->splits()->watcherRevision(), 0);
    EXPECT_EQ(screen->activityRequest().revision, desktop->splits()->watcherRevision());
    screen->previous();
    EXPECT_EQ(screen->activityRequest().revision, desktop->splits()->watcherRevision());
    screen.reset();
}

// A session written for a past day on screen shows there, and in the review
// count, once the watcher reports the log, without moving away and back.
TEST_F(CalendarScreenModel, ANewSessionForAPastDayShownAppearsWithoutNavigation)
{
    QuorvelTest::AdvisorFixture watching;
    watching.addWatcher();
    agentLogsWatcher = watching.watcher.get();
    realReview = true;
    const QString web = makeCheckout(folders.path() + QStringLiteral("/src"), QStringLiteral("web"));
    open();
    showActivity();
    screen->previous();
    const auto wednesday = [&] {
        const auto& shown = state->activity();
        return shown.size() == 7 && shown.front().day == jan(0) && shown[2].hasActivity();
    };
    ASSERT_TRUE(runUntil([&] { return !screen->loadingActivity() && !state->activity().empty()
                                      && state->activity().front().day == jan(0); }, 20000));
    ASSERT_FALSE(wednesday());
    EXPECT_EQ(screen->reviewCount(), 0);

    // Wednesday 2 January: the agents worked with no timer running.
    writeSession(*agentLogs, web, at(9, 2, -5), at(9, 40, -5));
    watching.logChanged();
    ASSERT_TRUE(runUntil(wednesday, 20000)) << "the session did not reach the week shown";
    EXPECT_TRUE(desktop->splits()->isKept(jan(2)));
    ASSERT_TRUE(runUntil([&] { return screen->reviewCount() == 1; }, 20000));
    EXPECT_EQ(state->anchor(), jan(3)) << "the screen stayed on its week";
    screen->stop();
}

// Add Entry opens the app model's editor on a new hour from the quarter
// nearest the clock: today when shown, else the first day shown, unless
// that day is locked for the user.
TEST_F(CalendarScreenModel, AddEntryOpensTheEditorOnTheDayShown)
{
    open();
    const struct {
        const char* name;
        Instant now;
        std::optional<DayKey> anchor;
        std::optional<QString> lockedBefore;
        Instant start;
        Instant stop;
    } cases[] = {
        {"today, at 14:52:30", *at(14, 52, 3).addingSeconds(30), std::nullopt, std::nullopt, at(14, 45, 3),
         at(15, 45, 3)},
        {"late", at(23, 50, 3), std::nullopt, std::nullopt, at(23, 45, 3), at(0, 0, 4)},
        {"a past week", at(10, 7, 3), jan(3), std::nullopt, at(10, 0, -7), at(11, 0, -7)},
        {"a locked past week", at(10, 7, 3), jan(3), QStringLiteral("2030-01-01"), at(10, 0, 3), at(11, 0, 3)},
        {"a lock that does not read", at(10, 7, 3), jan(3), QStringLiteral("1 January"), at(10, 0, -7),
         at(11, 0, -7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        now = c.now;
        state->setAnchor(c.anchor);
        QuorvelAPI::WorkspaceSettingsResponse rules;
        rules.lockedBefore = c.lockedBefore;
        QuorvelTest::probe(*model->tracker()).setSettings(rules);
        screen->addEntry();
        const std::optional<Quorvel::EntryEditing> editing = takeEditing();
        ASSERT_TRUE(editing);
        EXPECT_EQ(editing->newRange, (QuorvelKit::DateInterval{c.start, c.stop}));
        EXPECT_FALSE(editing->entry);
    }
}

TEST_F(CalendarScreenModel, AddEntryOnAnAdminsLockedPastWeekStaysOnIt)
{
    server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("admin")}});
    open();
    now = at(10, 7, 3);
    state->setAnchor(jan(3));
    QuorvelAPI::WorkspaceSettingsResponse rules;
    rules.lockedBefore = QStringLiteral("2030-01-01");
    QuorvelTest::probe(*model->tracker()).setSettings(rules);
    screen->addEntry();
    const std::optional<Quorvel::EntryEditing> editing = takeEditing();
    ASSERT_TRUE(editing);
    EXPECT_EQ(editing->newRange, (QuorvelKit::DateInterval{at(10, 0, -7), at(11, 0, -7)}));
}

// The button counts the desktop's review items of the days shown and opens
// the desktop's day review on them (the day alone in day mode).
TEST_F(CalendarScreenModel, TheReviewButtonCountsAndOpensTheDesktopsDayReview)
{
    open();
    EXPECT_EQ(screen->reviewCount(), 0);
    Quorvel::UntrackedBlock block;
    block.day = jan(10);
    block.stretch.range = {at(9, 0, 3), at(10, 0, 3)};
    review->found = {Quorvel::ReviewItem::untracked(block), Quorvel::ReviewItem::untracked(block),
                     Quorvel::ReviewItem::untracked(block)};
    EXPECT_EQ(screen->reviewCount(), 0) << "counted when what the review follows changes";
    emit model->tracker()->visibleChanged(); // as after a save
    EXPECT_EQ(screen->reviewCount(), 3);
    ASSERT_FALSE(review->askedDays.empty());
    EXPECT_EQ(review->askedDays.back(), weekOf(jan(7)));
    EXPECT_EQ(screen->reviewTitle(), QStringLiteral("Review Week (3)"));
    screen->openReview();
    ASSERT_TRUE(desktop->reviewing());
    EXPECT_EQ(desktop->reviewing()->days, weekOf(jan(7)));
    desktop->setReviewing(std::nullopt);
    screen->setSavedMode(CalendarMode::day);
    EXPECT_EQ(screen->reviewTitle(), QStringLiteral("Review Day (3)"));
    screen->openReview();
    ASSERT_TRUE(desktop->reviewing());
    EXPECT_EQ(desktop->reviewing()->days, std::vector<DayKey>{jan(10)});
}

// The days' entries come from the stand-in through the tracker; a failed
// load shows the cover, and a Try Again that fails after the user moved on
// leaves the cover off.
TEST_F(CalendarScreenModel, EntriesLoadAndTryAgain)
{
    startOffers(false);
    server.faults().failWith("GET", entriesPath, Answer::problem(500, R"({"status":500,"title":"Broken"})"));
    show();
    ASSERT_TRUE(runUntil([&] { return screen->hasLoadError(); }));
    EXPECT_FALSE(screen->loadErrorText().isEmpty());
    server.faults().clear("GET", entriesPath);

    // The Try Again's request waits; meanwhile the week before loads.
    bool holdNext = true;
    bool failHeld = false;
    server.faults().setChooser([&](const RecordedRequest& request) -> std::optional<StandinFaults::Fault> {
        if (request.method != "GET" || request.path != entriesPath) return std::nullopt;
        if (std::exchange(holdNext, false)) return StandinFaults::Fault::hold();
        if (failHeld) return StandinFaults::Fault::status(Answer::problem(500, R"({"status":500,"title":"Broken"})"));
        return std::nullopt;
    });
    screen->tryAgain();
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    screen->previous();
    ASSERT_TRUE(runUntil([&] { return !screen->hasLoadError(); }));

    // The Try Again then fails: the week shown keeps no cover.
    failHeld = true;
    QSignalSpy ended(screen.get(), &CalendarViewModel::loadEnded);
    server.release("GET", entriesPath);
    ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
    EXPECT_FALSE(screen->hasLoadError());
    screen->stop();
}

// A step to days whose entries the tracker holds (the prepared step back)
// reaches the grid at once; a step to days not held leaves the grid on the
// days it shows until their load ends (drawn at once, every block would hide
// and show again on the step), or a moment at most when the server is slow,
// and a failed load shows the days with the failure.
TEST_F(CalendarScreenModel, AStepReachesTheGridOnceItsDaysAreHeld)
{
    open();
    QSignalSpy prepared(screen.get(), &CalendarViewModel::stepBackPrepared);
    ASSERT_TRUE(runUntil([&] { return !prepared.isEmpty(); }));
    ASSERT_EQ(screen->grid()->days(), weekOf(jan(7)));

    enum class Reply { pass, hold, fail };
    Reply reply = Reply::hold;
    server.faults().setChooser([&](const RecordedRequest& request) -> std::optional<StandinFaults::Fault> {
        if (request.method != "GET" || request.path != entriesPath) return std::nullopt;
        switch (reply) {
        case Reply::pass: return std::nullopt;
        case Reply::hold: return StandinFaults::Fault::hold();
        case Reply::fail:
            return StandinFaults::Fault::status(Answer::problem(500, R"({"status":500,"title":"Broken"})"));
        }
        return std::nullopt;
    });
    QSignalSpy ended(screen.get(), &CalendarViewModel::loadEnded);

    // The prepared week: on the grid with the step, before its load answers.
    screen->previous();
    EXPECT_EQ(screen->grid()->days(), weekOf(jan(0)));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    reply = Reply::pass;
    server.release("GET", entriesPath);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));

    // A week not held: the grid waits for its entries.
    reply = Reply::hold;
    screen->previous();
    EXPECT_EQ(screen->days(), weekOf(jan(-7)));
    EXPECT_EQ(screen->grid()->days(), weekOf(jan(0)));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(screen->grid()->days(), weekOf(jan(0)));
    reply = Reply::pass;
    server.release("GET", entriesPath);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 2; }));
    EXPECT_EQ(screen->grid()->days(), weekOf(jan(-7)));
    EXPECT_FALSE(screen->hasLoadError());

    // A server that does not answer: the grid shows the days after a moment, their load still waiting.
    reply = Reply::hold;
    screen->previous();
    EXPECT_EQ(screen->grid()->days(), weekOf(jan(-7)));
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1 && screen->grid()->days() == weekOf(jan(-14)); }));
    EXPECT_EQ(ended.count(), 2);
    reply = Reply::pass;
    server.release("GET", entriesPath);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 3; }));

    // A load that fails shows the days with the failure.
    reply = Reply::fail;
    screen->previous();
    EXPECT_EQ(screen->grid()->days(), weekOf(jan(-14)));
    ASSERT_TRUE(runUntil([&] { return ended.count() == 4; }));
    EXPECT_TRUE(screen->hasLoadError());
    EXPECT_EQ(screen->grid()->days(), weekOf(jan(-21)));

    // Back to weeks loaded before: on the grid at once.
    reply = Reply::hold;
    screen->next();
    EXPECT_EQ(screen->grid()->days(), weekOf(jan(-14)));
    screen->today();
    EXPECT_EQ(screen->grid()->days(), weekOf(jan(7)));
    reply = Reply::pass;
    server.release("GET", entriesPath);
    screen->stop();
}

// The desktop's split advisor reads the agents' logs for the days shown:
// new days show the spinner until they arrive; a load overtaken by newer
// days shows no error, keeps the spinner for the newest and lands nothing;
// the same days again show no spinner, and a failure keeps what is shown.
TEST_F(CalendarScreenModel, ActivityLoadsThroughTheDesktopsAdvisor)
{
    const QString web = makeCheckout(folders.path() + QStringLiteral("/src"), QStringLiteral("web"));
    writeSession(*agentLogs, web, at(9, 2, 2), at(9, 40, 2), QStringLiteral("<b>Fix</b> the header"));
    open();
    // The read waits until the spinner is seen.
    agentLogsGate = std::make_shared<QPromise<void>>();
    agentLogsGate->start();
    showActivity();
    EXPECT_TRUE(screen->loadingActivity());
    std::exchange(agentLogsGate, {})->finish();
    ASSERT_TRUE(runUntil([&] { return !screen->loadingActivity(); }, 20000));
    ASSERT_EQ(state->activity().size(), 7u);
    EXPECT_EQ(state->activity().front().day, jan(7));
    // Wednesday's session, as the advisor read it from the log folder.
    EXPECT_TRUE(state->activity()[2].hasActivity());
    EXPECT_FALSE(state->activity()[1].hasActivity());
    // The advisor keeps the days it read for the screen.
    EXPECT_TRUE(desktop->splits()->isKept(jan(9)));
    EXPECT_EQ(screen->activityErrorText(), QString());

    // Two weeks on in two steps, the first overtaken before it ends (the
    // reads wait until both steps are taken).
    agentLogsGate = std::make_shared<QPromise<void>>();
    agentLogsGate->start();
    std::vector<DayKey> landed;
    QObject::connect(state.get(), &Quorvel::CalendarState::activityChanged, screen.get(), [&] {
        if (!state->activity().empty()) landed.push_back(state->activity().front().day);
    });
    std::vector<std::optional<DayKey>> spinnerOff;
    QObject::connect(screen.get(), &CalendarViewModel::loadingActivityChanged, screen.get(), [&] {
        if (!screen->loadingActivity())
            spinnerOff.push_back(state->activity().empty() ? std::nullopt : std::optional(state->activity().front().day));
    });
    screen->next();
    EXPECT_TRUE(screen->loadingActivity());
    screen->next();
    EXPECT_TRUE(screen->loadingActivity());
    std::exchange(agentLogsGate, {})->finish();
    ASSERT_TRUE(runUntil([&] { return !screen->loadingActivity(); }, 20000));
    EXPECT_EQ(screen->activityErrorText(), QString());
    EXPECT_EQ(state->activity().front().day, jan(21));
    EXPECT_EQ(landed, std::vector<DayKey>{jan(21)}) << "the overtaken week's activity landed";
    EXPECT_EQ(spinnerOff, std::vector<std::optional<DayKey>>{jan(21)}) << "the spinner went before the newest week";

    // The same days again: no spinner. A failure keeps what is shown.
    agentLogsFailure = QStringLiteral("unreadable");
    settings.setActivitySources({QuorvelKit::AgentSource::claude, QuorvelKit::AgentSource::codex});
    EXPECT_FALSE(screen->loadingActivity());
    ASSERT_TRUE(runUntil([&] { return !screen->activityErrorText().isEmpty(); }, 20000));
    EXPECT_EQ(screen->activityErrorText(), QStringLiteral("Couldn't read agent activity."));
    EXPECT_EQ(state->activity().front().day, jan(21));
    screen->stop();
}

} // namespace
