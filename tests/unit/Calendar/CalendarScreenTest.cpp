// The calendar screen's model: the days shown and navigation, the activity
// switch, Add Entry, the review button, and its three loads over a real
// tracker, real desktop settings and a real split advisor, with the loads
// answered by the test.
#include "Calendar/CalendarState.h"
#include "Calendar/CalendarViewModel.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Services/AppModel/EntryEditing.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/Review/ReviewItem.h"
#include "Support/CancelToken.h"
#include "support/Async.h"
#include "unit/Services/SplitAdvisor/AdvisorCases.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace CalendarScreenTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::CalendarMode;
using Quorvel::CalendarViewModel;

namespace {

// A load the test answers: each call waits for its own promise.
template <typename T>
struct LoadGate {
    // Keeps the days that were asked for next to the promise that ends this one call, so a test
    // can answer calls in whatever order it likes.
    struct Call {
        std::vector<DayKey> days;
        std::shared_ptr<QPromise<T>> promise;
    };
    // Held through a pointer so that the const wait can still add to it. Answered calls are not
    // removed, so an index stays valid for the whole test: at(1) is the second load started.
    std::shared_ptr<std::deque<Call>> calls = std::make_shared<std::deque<Call>>();

    // Records the call before it suspends, which is why a test can check calls->size() right after
    // the action that starts a load. The task then stays suspended until the test finishes the
    // promise, and an exception set on the promise is rethrown here.
    QCoro::Task<T> wait(std::vector<DayKey> days) const
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        calls->push_back({days, promise});
        QFuture<T> future = promise->future();
        // A void future has no value to pass on, so it is only awaited.
        if constexpr (std::is_void_v<T>) {
            co_await future;
        } else {
            co_return co_await future;
        }
    }
};

using ActivityCall = LoadGate<std::vector<QuorvelKit::ActivityDay>>::Call;

// The result has to be added before finish(), because a finished promise takes no more results.
void answer(const ActivityCall& call, std::vector<QuorvelKit::ActivityDay> value)
{
    call.promise->addResult(std::move(value));
    call.promise->finish();
}

// Ends the call with an exception instead of a result; the co_await in LoadGate::wait throws it on
// into the load.
void fail(const ActivityCall& call, const char* text)
{
    call.promise->setException(std::make_exception_ptr(std::runtime_error(text)));
    call.promise->finish();
}

// Gives one empty day per key in the same order, so the first day in the state tells which
// request's answer is shown.
std::vector<QuorvelKit::ActivityDay> daysOf(const std::vector<DayKey>& days)
{
    std::vector<QuorvelKit::ActivityDay> result;
    for (const DayKey& d : days) result.push_back(emptyDay(d));
    return result;
}

// Holds everything the screen is wired to. The callbacks set in make() capture this fixture, so
// they read its fields when called: a test can change now or items after the screen is built. What
// the screen asks for lands in edits and reviews.
class CalendarScreenTest : public ::testing::Test {
protected:
    AdvisorFixture f;
    std::unique_ptr<QuorvelKit::Tracker> tracker;
    Quorvel::CalendarState state;
    // Declared after the tracker and the state, to which it gets raw pointers, so that it is
    // destroyed before them.
    std::unique_ptr<CalendarViewModel> screen;
    Instant now = march(5, 12);
    std::vector<Quorvel::EntryEditing> edits;
    std::vector<std::vector<DayKey>> reviews;
    std::vector<Quorvel::ReviewItem> items;
    LoadGate<void> entries;
    // Read when an entry load starts, so set it before the action that starts the load.
    bool entriesFail = false;
    LoadGate<std::vector<QuorvelKit::ActivityDay>> activity;

    void SetUp() override { make(QuorvelAPI::WorkspaceRole::member); }
    // Every load still waiting ends, so no task is left suspended.
    void TearDown() override
    {
        for (auto& call : *entries.calls)
            if (!call.promise->future().isFinished()) call.promise->finish();
        for (auto& call : *activity.calls)
            if (!call.promise->future().isFinished()) {
                // An activity load returns a value, so it needs a result before it ends; the void
                // entry loads above only need finish().
                call.promise->addResult(std::vector<QuorvelKit::ActivityDay>{});
                call.promise->finish();
            }
        // Finished futures resume their coroutines through the event loop, and one coroutine may
        // wait for another, so a few rounds are run before the screen goes away.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        screen.reset();
    }

    // Builds a new tracker and screen for the role. The calendar state, clock, settings and
    // recorded calls carry over from an earlier make(), so a test that calls it again has to reset
    // what it depends on.
    void make(QuorvelAPI::WorkspaceRole role)
    {
        // The old screen points to the tracker that the next line replaces, so it has to go first.
        screen.reset();
        tracker = std::make_unique<QuorvelKit::Tracker>(
            nullptr, nullptr, nullptr,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"), role},
            utcTime());
        tracker->setClock([this] { return now; });
        // An advisor that already exists is kept. A test that needs another one calls f.make()
        // itself before this.
        if (!f.advisor) f.make();
        screen = std::make_unique<CalendarViewModel>(nullptr, nullptr, tracker.get(), &state);
        CalendarViewModel::Services s;
        s.settings = f.settings.get();
        s.advisor = f.advisor.get();
        s.now = [this] { return now; };
        s.edit = [this](Quorvel::EntryEditing e) { edits.push_back(std::move(e)); };
        // The days are ignored: the same items come back for a week and for a single day.
        s.reviewItems = [this](const std::vector<DayKey>&) { return items; };
        s.openDayReview = [this](const std::vector<DayKey>& days) { reviews.push_back(days); };
        s.loadDays = [this](std::vector<DayKey> days) -> QCoro::Task<void> {
            // Copied before the wait, so a later change of entriesFail affects only loads that
            // start after it.
            const bool failing = entriesFail;
            QCoro::Task<void> waiting = entries.wait(std::move(days));
            co_await std::move(waiting);
            if (failing) throw std::runtime_error("The server could not be reached.");
        };
        s.loadActivity = [this](std::vector<DayKey> days, QuorvelKit::UserTime, QSet<QuorvelKit::AgentSource>,
                                QuorvelKit::IgnoredRepositories,
                                QuorvelKit::CancelToken token) -> QCoro::Task<std::vector<QuorvelKit::ActivityDay>> {
            QCoro::Task<std::vector<QuorvelKit::ActivityDay>> waiting = activity.wait(std::move(days));
            auto result = co_await std::move(waiting);
            // Checked only once the answer has arrived, so a test can have a load cancelled first
            // and answer it afterwards.
            token.check();
            co_return result;
        };
        // The grid gets the same clock as the screen. This has to happen before the services are
        // moved away below.
        s.grid.now = s.now;
        screen->setServices(std::move(s));
    }
    // Both settings are needed: with beta features off the screen shows no activity even when the
    // switch is on.
    void showActivity()
    {
        f.settings->setBetaFeatures(true);
        screen->setShowsActivity(true);
    }
    // Takes the Monday as a day number in March. Numbers below 1 run back into February: 0 is 28
    // February, so weekOf(-5) is 23 February to 1 March.
    std::vector<DayKey> weekOf(qint64 monday) const
    {
        std::vector<DayKey> days;
        for (int d = 0; d < 7; ++d) days.push_back(marchDay(monday + d));
        return days;
    }
};

} // namespace

TEST_F(CalendarScreenTest, Navigation)
{
    // Without an anchor the week around today is shown: 5 March 2026 is a Thursday, so the week
    // runs from the 2nd to the 8th.
    EXPECT_EQ(screen->days(), weekOf(2));
    EXPECT_TRUE(screen->todayShown());
    EXPECT_EQ(screen->previousHelp(), QStringLiteral("Previous week"));
    screen->previous();
    EXPECT_EQ(state.anchor(), marchDay(-2)); // Thursday a week before
    EXPECT_EQ(screen->days(), weekOf(-5));
    EXPECT_FALSE(screen->todayShown());
    // Each step moves the anchor by seven days, from -2 through 5 to 12, and the weekday stays
    // Thursday.
    screen->next();
    screen->next();
    EXPECT_EQ(state.anchor(), marchDay(12));
    // Switching the mode keeps the anchor.
    screen->setSavedMode(CalendarMode::day);
    EXPECT_EQ(screen->days(), std::vector<DayKey>{marchDay(12)});
    EXPECT_EQ(screen->nextHelp(), QStringLiteral("Next day"));
    // In day mode a step is one day. The 13th is still in the week that starts on the 9th, which
    // the switch back to week mode then shows.
    screen->next();
    EXPECT_EQ(screen->days(), std::vector<DayKey>{marchDay(13)});
    screen->setSavedMode(CalendarMode::week);
    EXPECT_EQ(screen->days(), weekOf(9));
    // "Today" clears the anchor.
    screen->today();
    EXPECT_EQ(state.anchor(), std::nullopt);
    EXPECT_EQ(screen->days(), weekOf(2));
    EXPECT_EQ(screen->grid()->days(), weekOf(2));
}

TEST_F(CalendarScreenTest, TheActivitySwitch)
{
    f.settings->setShowAgentActivity(true);
    ASSERT_TRUE(f.settings->useAgentLogs());
    // Beta features off: no activity, and the grid gets no source list.
    EXPECT_FALSE(screen->betaFeaturesOn());
    EXPECT_FALSE(screen->showsActivity());
    // No list at all, which is not the same as an empty list of sources.
    EXPECT_EQ(screen->grid()->activitySources(), std::nullopt);

    // The switch was already on, so turning on beta features is enough to show the activity.
    f.settings->setBetaFeatures(true);
    EXPECT_TRUE(screen->showsActivity());
    EXPECT_EQ(screen->grid()->activitySources(), std::vector{QuorvelKit::AgentSource::claude});

    // Off leaves the agent logs on; on turns them on.
    screen->setShowsActivity(false);
    EXPECT_TRUE(f.settings->useAgentLogs());
    // Turned off by hand, so that the next call has something to turn back on.
    f.settings->setUseAgentLogs(false);
    screen->setShowsActivity(true);
    EXPECT_TRUE(f.settings->useAgentLogs());
    EXPECT_TRUE(screen->showsActivity());
    EXPECT_TRUE(screen->activityHelp().startsWith(QStringLiteral("Hide agent activity")));
}

TEST_F(CalendarScreenTest, TheWatcherRevisionCountsOnlyWhileTodayIsShown)
{
    // SetUp already made an advisor without a watcher, and make() would keep it. So the screen
    // that points to it is dropped, the watcher is added, and the advisor is built again before
    // the new screen.
    screen.reset();
    f.addWatcher();
    f.make();
    make(QuorvelAPI::WorkspaceRole::member);
    f.logChanged();
    // Without this, the comparison below would also hold if both revisions were still 0.
    ASSERT_GT(f.advisor->watcherRevision(), 0);
    EXPECT_EQ(screen->activityRequest().revision, f.advisor->watcherRevision());
    screen->previous();
    // With a constant 0, a log change today leaves the request for a past week as it was.
    EXPECT_EQ(screen->activityRequest().revision, 0);
}

TEST_F(CalendarScreenTest, AddEntry)
{
    // The start is rounded down to the quarter hour and the entry lasts an hour, but not past
    // midnight: 14:52:30 gives 14:45 to 15:45, and 23:50 gives 23:45 to 0:00. When another week is
    // shown, the entry goes on its Monday, here day -5, 23 February. If that Monday is locked for
    // a member, it goes on today instead. An admin is not held by the lock, and a lock date that
    // cannot be parsed is ignored.
    const struct {
        const char* name;
        Instant now;
        std::optional<DayKey> anchor;
        std::optional<QString> lockedBefore;
        QuorvelAPI::WorkspaceRole role;
        Instant start;
        Instant stop;
    } cases[] = {
        {"today, at 14:52:30", *march(5, 14, 52).addingSeconds(30), std::nullopt, std::nullopt,
         QuorvelAPI::WorkspaceRole::member, march(5, 14, 45), march(5, 15, 45)},
        {"late", march(5, 23, 50), std::nullopt, std::nullopt, QuorvelAPI::WorkspaceRole::member, march(5, 23, 45),
         march(6, 0)},
        {"a past week", march(5, 10, 7), marchDay(-2), std::nullopt, QuorvelAPI::WorkspaceRole::member,
         march(-2 - 3, 10), march(-2 - 3, 11)},
        {"a locked past week", march(5, 10, 7), marchDay(-2), QStringLiteral("2026-03-01"),
         QuorvelAPI::WorkspaceRole::member, march(5, 10), march(5, 11)},
        {"an admin's past week", march(5, 10, 7), marchDay(-2), QStringLiteral("2026-03-01"),
         QuorvelAPI::WorkspaceRole::admin, march(-5, 10), march(-5, 11)},
        {"a lock that does not read", march(5, 10, 7), marchDay(-2), QStringLiteral("1 March"),
         QuorvelAPI::WorkspaceRole::member, march(-5, 10), march(-5, 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tracker for each case, so that a lock set by the case before does not carry over.
        make(c.role);
        now = c.now;
        // The state outlives make(), so the anchor is set in each case, also when it is empty.
        state.setAnchor(c.anchor);
        if (c.lockedBefore) {
            QuorvelAPI::WorkspaceSettingsResponse settings;
            settings.lockedBefore = c.lockedBefore;
            probe(*tracker).setSettings(settings);
        }
        edits.clear();
        screen->addEntry();
        ASSERT_EQ(edits.size(), 1u);
        EXPECT_EQ(edits[0].newRange, (QuorvelKit::DateInterval{c.start, c.stop}));
        // No existing entry is attached: this edit creates a new one.
        EXPECT_FALSE(edits[0].entry);
    }
}

TEST_F(CalendarScreenTest, TheReviewButton)
{
    EXPECT_EQ(screen->reviewCount(), 0);
    Quorvel::UntrackedBlock block;
    block.day = marchDay(5);
    block.stretch.range = {march(5, 9), march(5, 10)};
    // Three equal items count as three; they are not merged.
    items = {Quorvel::ReviewItem::untracked(block), Quorvel::ReviewItem::untracked(block),
             Quorvel::ReviewItem::untracked(block)};
    EXPECT_EQ(screen->reviewCount(), 3);
    EXPECT_EQ(screen->reviewTitle(), QStringLiteral("Review Week (3)"));
    screen->openReview();
    screen->setSavedMode(CalendarMode::day);
    EXPECT_EQ(screen->reviewTitle(), QStringLiteral("Review Day (3)"));
    screen->openReview();
    ASSERT_EQ(reviews.size(), 2u);
    EXPECT_EQ(reviews[0], weekOf(2));
    // No anchor is set, so day mode shows today, and the review opens for that day alone.
    EXPECT_EQ(reviews[1], std::vector<DayKey>{marchDay(5)});
}

TEST_F(CalendarScreenTest, EntriesLoadAndTryAgain)
{
    entriesFail = true;
    screen->start();
    ASSERT_EQ(entries.calls->size(), 1u);
    // The promise itself ends normally; the error comes from the throw in loadDays, since
    // entriesFail was set when the load started.
    entries.calls->front().promise->finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->hasLoadError(); }));
    EXPECT_EQ(screen->loadErrorText(), QStringLiteral("The server could not be reached."));

    // Try Again that fails after the user moved on leaves the cover off.
    screen->tryAgain();
    ASSERT_EQ(entries.calls->size(), 2u);
    // The retry has already read the flag and will fail; the load that previous() starts will
    // succeed.
    entriesFail = false;
    screen->previous();
    ASSERT_EQ(entries.calls->size(), 3u);
    // Answered out of order: the newest load ends first and clears the error, then the older retry
    // fails.
    entries.calls->at(2).promise->finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->hasLoadError(); }));
    entries.calls->at(1).promise->setException(
        std::make_exception_ptr(std::runtime_error("The server could not be reached.")));
    entries.calls->at(1).promise->finish();
    // The failure is delivered through the event loop, so a spy made after finish() still catches
    // it. Waiting for the signal makes sure the check below runs after the late failure was
    // handled.
    QSignalSpy ended(screen.get(), &CalendarViewModel::loadEnded);
    ASSERT_TRUE(ended.wait(1000));
    EXPECT_FALSE(screen->hasLoadError());
    screen->stop();
}

TEST_F(CalendarScreenTest, ActivityLoads)
{
    showActivity();
    screen->start();
    // New days: the spinner shows until they arrive.
    ASSERT_EQ(activity.calls->size(), 1u);
    EXPECT_TRUE(screen->loadingActivity());
    answer(activity.calls->at(0), daysOf(weekOf(2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->loadingActivity(); }));
    EXPECT_EQ(state.activity().size(), 7u);

    // Moving on while a load runs: the first is cancelled and shows no
    // error; its result is dropped; the spinner stays for the newest.
    screen->next();
    ASSERT_EQ(activity.calls->size(), 2u);
    EXPECT_TRUE(screen->loadingActivity());
    screen->next();
    ASSERT_EQ(activity.calls->size(), 3u);
    // Answers the load that the second next() replaced. The state must still hold the week of the
    // 2nd, and the spinner now belongs to the third call.
    answer(activity.calls->at(1), daysOf(weekOf(9)));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->loadingActivity());
    EXPECT_EQ(screen->activityErrorText(), QString());
    EXPECT_EQ(state.activity().front().day, marchDay(2));
    answer(activity.calls->at(2), daysOf(weekOf(16)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->loadingActivity(); }));
    EXPECT_EQ(state.activity().front().day, marchDay(16));

    // The same days again: no spinner. A failure keeps what is shown.
    f.settings->setActivitySources({QuorvelKit::AgentSource::claude, QuorvelKit::AgentSource::codex});
    ASSERT_GE(activity.calls->size(), 4u);
    EXPECT_FALSE(screen->loadingActivity());
    // The exception's own text is not shown; the user gets a fixed message.
    fail(activity.calls->back(), "unreadable");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->activityErrorText().isEmpty(); }));
    EXPECT_EQ(screen->activityErrorText(), QStringLiteral("Couldn't read agent activity."));
    EXPECT_EQ(state.activity().front().day, marchDay(16));
    screen->stop();
}

} // namespace CalendarScreenTests
