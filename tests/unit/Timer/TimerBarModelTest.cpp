// The timer bar's model over a real tracker (in-memory store and outbox):
// the stored mode, the items in each state, starting with the draft, the
// fields record of the draft and of the running entry, failed edits, the
// advisor's chips, the focus request and the window's subtitle.
#include "Timer/TimerBarModel.h"

#include "Kit/Notices/Notices.h"
#include "Records/TimeEntrySuggestion.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Support/UserDefaults.h"
#include "Timer/Editor/ManualTimesModel.h"
#include "Timer/EntryFieldButtonsModel.h"
#include "Timer/RunningDescriptionModel.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"
#include "support/PendingAnswer.h"
#include "support/TimeEntries.h"
#include "support/TrackerProbe.h"

#include <QCoroTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using QuorvelAPI::Instant;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::TimeShareResponse;
using QuorvelAPI::WorkspaceRole;
using QuorvelAPI::WorkspaceSummary;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::Tracker;
using QuorvelTest::at;
using QuorvelTest::plusSeconds;
using Quorvel::TimerBarContext;
using Quorvel::TimerBarModel;

namespace {

// A fixed moment keeps ages and expected times the same on each run.
const Instant noon = at(2030, 1, 9, 12, 0);

ProjectResponse barProject(const char* id, const char* name, bool billable)
{
    ProjectResponse p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromLatin1(name);
    p.color = QStringLiteral("#4A90D9");
    p.isBillable = billable;
    return p;
}

TimeShareResponse barShare(const char* projectId, qint64 percent, bool billable)
{
    TimeShareResponse s;
    s.projectId = QString::fromLatin1(projectId);
    s.percent = percent;
    s.isBillable = billable;
    return s;
}

// The other details keep their defaults, so a comparison with an otherwise untouched draft depends
// on the description alone.
EntryDetails describedDetails(const char* text)
{
    EntryDetails details;
    details.description = QString::fromUtf8(text);
    return details;
}

// Each test gets a new fixture with its own store, tracker and recorded calls. The bar isn't
// created here: a test sets its conditions first and then calls open(), or builds a bar with an
// altered context.
class TimerBarModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tracker = std::make_unique<Tracker>(nullptr, outbox.get(), store,
                                            WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"),
                                                             QStringLiteral("Work"), WorkspaceRole::member},
                                            QuorvelTest::userTime());
        // The clock reads the member at each call, so the tracker and the bar agree on the time.
        tracker->setClock([this] { return now; });
        // The probe puts the tracker straight into its loaded state. It was given a null pointer
        // as its first argument, so no loading takes place in these tests.
        QuorvelTest::probe(*tracker).setWeeksLoaded(1);
        QuorvelTest::probe(*tracker).setState(Tracker::LoadState::loaded());
        tracker->catalog().setProjects({barProject("p1", "Acme", true), barProject("p2", "Beta", false)});
    }

    // Builds the callbacks through which the bar reaches its surroundings. They capture the
    // fixture and read its members when called, so a test can change a suggestion or the focus
    // request after the bar exists. updateRunning stays unset here, and tests that need to catch
    // an edit supply it.
    TimerBarContext context()
    {
        TimerBarContext c;
        c.tracker = tracker.get();
        c.notices = &notices;
        c.defaults = defaults;
        // The details are recorded in the call itself, before anything is awaited, so a test can
        // check them while the answer is still pending.
        c.startTimer = [this](EntryDetails details) -> QCoro::Task<bool> {
            started.push_back(details);
            return startAnswer.wait();
        };
        c.stopTimer = [this](Instant at) -> QCoro::Task<bool> {
            stops.push_back(at);
            // The inner lambda is the coroutine and captures nothing. Its temporary closure is
            // gone after this statement, so a capture read later in the coroutine would dangle.
            return []() -> QCoro::Task<bool> { co_return true; }();
        };
        c.openEditor = [this](Quorvel::EntryEditing editing) { opened.push_back(std::move(editing)); };
        c.wantsFocus = [this] { return wantsFocus; };
        c.consumeFocus = [this] { wantsFocus = false; };
        c.now = [this] { return now; };
        c.localNow = [this] { return now; };
        c.suggestion = [this](const TimeEntryResponse&, Instant) { return suggestion; };
        c.drift = [this](const TimeEntryResponse&, Instant) { return drift; };
        // An offer is returned for whatever entry is passed. Whether it shows is thus the bar's
        // decision, and the counter reveals if the bar asked at all.
        c.earlierStart = [this](const TimeEntryResponse& entry, Instant) -> std::optional<Quorvel::EarlierStart> {
            ++earlierStartAsked;
            return Quorvel::EarlierStart{entry, plusSeconds(entry.start, -300), std::nullopt};
        };
        return c;
    }

    // A second call replaces the bar but keeps the defaults, which is how the tests imitate
    // reopening the window.
    void open() { bar = std::make_unique<TimerBarModel>(); bar->setContext(context()); }

    // The bar follows this change by itself. Changes to plain fixture members such as suggestion
    // need a recompute() afterwards.
    void run(TimeEntryResponse entry) { QuorvelTest::probe(*tracker).setServerRunning(std::move(entry)); }

    // The entry began 120 seconds ago and has no end. That is inside the 600 seconds in which an
    // earlier start is offered.
    TimeEntryResponse running(const char* description = "Design review")
    {
        TimeEntryResponse e = QuorvelTest::timeEntry(QStringLiteral("r1"), plusSeconds(now, -120), std::nullopt);
        e.description = QString::fromUtf8(description);
        return e;
    }

    // The store, the outbox and the tracker depend on each other in this order, and members are
    // destroyed in reverse.
    std::shared_ptr<QuorvelKit::LocalStore> store{
        QuorvelKit::LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    std::unique_ptr<QuorvelKit::Outbox> outbox{QuorvelTest::waitFor(QuorvelKit::Outbox::init(nullptr, store))};
    std::unique_ptr<Tracker> tracker;
    std::shared_ptr<QuorvelKit::MemoryUserDefaults> defaults = std::make_shared<QuorvelKit::MemoryUserDefaults>();
    Quorvel::Notices notices;
    Instant now = noon;
    std::vector<EntryDetails> started;
    std::vector<Instant> stops;
    std::vector<Quorvel::EntryEditing> opened;
    // A start stays suspended until a test calls answer(). An answer given beforehand lets the
    // start finish without waiting.
    QuorvelTest::PendingAnswer<bool> startAnswer;
    bool wantsFocus = false;
    std::optional<QuorvelKit::SplitSuggestion> suggestion;
    std::optional<Quorvel::DriftOffer> drift;
    int earlierStartAsked = 0;
    // Declared last so that it is destroyed first, while the tracker and the notices it points to
    // still exist.
    std::unique_ptr<TimerBarModel> bar;
};

// ---- The stored mode ----

TEST_F(TimerBarModelTest, TheModeIsStoredAtOnceAndReadBackAnUnknownTextAsTimer)
{
    open();
    EXPECT_EQ(bar->modeName(), QStringLiteral("timer"));
    bar->chooseMode(QStringLiteral("manual"));
    // The text is already in the defaults before the first bar is replaced, so storing doesn't
    // wait for the bar to close.
    EXPECT_EQ(defaults->stringValue(QStringLiteral("entryMode")), QStringLiteral("manual"));
    open();
    EXPECT_EQ(bar->mode(), Quorvel::EntryMode::manual);

    // This writes past the bar to imitate a stored text that names no mode.
    defaults->setValue(QStringLiteral("entryMode"), QStringLiteral("other"));
    open();
    EXPECT_EQ(bar->mode(), Quorvel::EntryMode::timer);
}

// ---- What shows ----

TEST_F(TimerBarModelTest, TheItemsFollowTheModeAndTheRunningEntry)
{
    open();
    EXPECT_EQ(bar->items(), (QStringList{"description", "fields", "pomodoro", "idleDuration", "start", "modePicker"}));
    // The manual times model exists only in manual mode with no timer running; the checks below
    // follow it through both changes.
    EXPECT_EQ(bar->manualTimes(), nullptr);

    bar->chooseMode(QStringLiteral("manual"));
    EXPECT_EQ(bar->items(), (QStringList{"description", "fields", "pomodoro", "manualTimes", "modePicker"}));
    ASSERT_NE(bar->manualTimes(), nullptr);

    // An empty suggestion still counts, because the optional holds a value. It is set before
    // run(), whose update then picks it up.
    suggestion = QuorvelKit::SplitSuggestion{};
    run(running());
    EXPECT_EQ(bar->items(), (QStringList{"runningDescription", "fields", "earlierStart", "splitChip", "pomodoro",
                                         "runningDuration", "stop"}));
    EXPECT_EQ(bar->manualTimes(), nullptr);
    EXPECT_EQ(bar->mode(), Quorvel::EntryMode::manual) << "the mode stays while a timer runs";
}

TEST_F(TimerBarModelTest, TheEarlierStartIsAskedForOnlyInTheFirst600Seconds)
{
    // The limit is exclusive: 599 seconds show the offer, 600 don't. A start in the future has a
    // negative age and therefore passes as well.
    struct Case {
        const char* name;
        double secondsAgo;
        bool shows;
    };
    const Case cases[] = {
        {"599 s ago", 599, true},
        {"600 s ago", 600, false},
        {"an hour ago", 3600, false},
        {"in the future", -60, true},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeEntryResponse entry = running();
        entry.start = plusSeconds(now, -c.secondsAgo);
        run(entry);
        // The count is taken after run(), which can make the bar ask too. The comparison then
        // covers the recompute() alone.
        const int asked = earlierStartAsked;
        bar->recompute();
        EXPECT_EQ(bar->showsEarlierStart(), c.shows);
        // For an older entry the callback isn't even called, rather than its answer being hidden.
        EXPECT_EQ(earlierStartAsked > asked, c.shows);
    }
}

TEST_F(TimerBarModelTest, ASuggestionWinsOverADrift)
{
    open();
    drift = Quorvel::DriftOffer{};
    run(running());
    EXPECT_EQ(bar->chip(), QStringLiteral("drift"));
    suggestion = QuorvelKit::SplitSuggestion{};
    // Both offers are set now, but the bar can't notice a changed fixture member without this
    // call.
    bar->recompute();
    EXPECT_EQ(bar->chip(), QStringLiteral("split"));
    EXPECT_FALSE(bar->items().contains(QStringLiteral("driftChip")));
}

TEST_F(TimerBarModelTest, TheSubtitleNamesTheRunningEntry)
{
    open();
    EXPECT_EQ(bar->subtitle(), QString());
    // An empty description leaves out the colon. Spaces aren't trimmed, so three of them follow
    // the usual space after the colon.
    const std::pair<const char*, QString> cases[] = {
        {"x", QStringLiteral("Running: x")},
        {"", QStringLiteral("Running")},
        {"   ", QStringLiteral("Running:    ")},
    };
    for (const auto& [description, subtitle] : cases) {
        SCOPED_TRACE(description);
        run(running(description));
        EXPECT_EQ(bar->subtitle(), subtitle);
    }
}

// ---- Starting and stopping ----

TEST_F(TimerBarModelTest, AStartResetsTheDraftOnlyWhenItIsUnchangedSinceTheClick)
{
    open();
    bar->setDraftDescription(QStringLiteral("Write"));
    // The start is now waiting for its answer, which gives the test time to change the draft in
    // between.
    bar->start();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].description, QStringLiteral("Write"));
    bar->setDraftDescription(QStringLiteral("Write more"));
    startAnswer.answer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return startAnswer.isDone(); }));
    // isDone() only says that the answer was delivered. Handling the remaining events lets the bar
    // finish its own work, so that a wrong reset would be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->draftDescription(), QStringLiteral("Write more")) << "typed while the start ran";

    // The first answer is used up, so the second start needs a new one to wait for.
    startAnswer = {};
    bar->start();
    startAnswer.answer(true);
    // The draft wasn't touched after this start, and the success clears it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->draftDescription() == QString(); }));
}

TEST_F(TimerBarModelTest, AFailedStartKeepsTheDraft)
{
    open();
    bar->setDraftDescription(QStringLiteral("Write"));
    startAnswer.answer(false);
    // Awaiting the task itself replaces polling: the bar has dealt with the refusal once this
    // returns. The answer was set beforehand, so nothing blocks.
    QuorvelTest::waitFor(bar->startWith(bar->draft(), bar->draft()));
    EXPECT_EQ(bar->draftDescription(), QStringLiteral("Write"));
}

TEST_F(TimerBarModelTest, ReturnStartsOnlyInTimerModeAndAPickStartsInBoth)
{
    QuorvelAPI::TimeEntrySuggestion picked;
    picked.description = QStringLiteral("Earlier");
    picked.projectId = QStringLiteral("p1");
    picked.isBillable = true;
    // A refused start also leaves the draft alone, so the steps below don't influence each other.
    startAnswer.answer(false); // every start here answers at once
    open();
    bar->submit();
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(started.back().description, QString()) << "an empty draft starts without description";
    bar->chooseMode(QStringLiteral("manual"));
    // In manual mode Return starts nothing, which the unchanged count of 1 shows.
    bar->submit();
    EXPECT_EQ(started.size(), 1u);
    // The mode is still manual here, yet the pick starts a timer with the details of the
    // suggestion.
    bar->pick(picked);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started.back().description, QStringLiteral("Earlier"));
    EXPECT_EQ(started.back().projectId, QStringLiteral("p1"));

}

TEST_F(TimerBarModelTest, AStopUsesTheAppClock)
{
    open();
    run(running());
    // stopNow() returns a task to wait on, so the recorded stop is there for the next line.
    QuorvelTest::waitFor(bar->stopNow());
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0], now);
}

// A start or a stop whose work throws (the local copy failing under it)
// shows an error notice in the failure's words, the timer's own text when
// they are empty; before, the bar dropped such a failure.
TEST_F(TimerBarModelTest, AStartOrStopThatThrowsShowsAnErrorNotice)
{
    struct Case {
        const char* name;
        bool stopping;
        const char* thrown;
        QString notice;
    };
    // Each action is tried with and without a message, because the text to fall back on differs
    // between start and stop.
    const Case cases[] = {
        {"start, own words", false, "Disk full", QStringLiteral("Disk full")},
        {"start, no words", false, "", QStringLiteral("Couldn't start the timer.")},
        {"stop, own words", true, "Disk full", QStringLiteral("Disk full")},
        {"stop, no words", true, "", QStringLiteral("Couldn't stop the timer.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The notices outlive the bars in this loop. A notice left from the case before would end
        // the wait below at once.
        notices.dismiss();
        bar = std::make_unique<TimerBarModel>();
        TimerBarContext failing = context();
        const std::string thrown = c.thrown;
        // The short sleep makes the exception arrive after start() or stop() has returned, so the
        // bar has to catch it in its asynchronous work.
        failing.startTimer = [thrown](EntryDetails) -> QCoro::Task<bool> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error(thrown);
        };
        failing.stopTimer = [thrown](Instant) -> QCoro::Task<bool> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error(thrown);
        };
        bar->setContext(std::move(failing));
        run(running());
        if (c.stopping)
            bar->stop();
        else
            bar->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return notices.hasNotice(); }));
        EXPECT_EQ(notices.notice().text(), c.notice);
        EXPECT_EQ(notices.notice().kind(), Quorvel::Notice::Kind::error);
    }
}

// ---- The fields record ----

TEST_F(TimerBarModelTest, TheDraftsBillableFollowsANewlyChosenProject)
{
    open();
    auto* fields = bar->fields();
    EXPECT_FALSE(fields->billable()) << "nothing chosen";
    // The toggle stores an explicit choice in the draft, which then outranks the project's flag.
    fields->toggleBillable();
    EXPECT_TRUE(fields->billable());
    EXPECT_EQ(bar->draft().isBillable, true);
    fields->chooseProject(QStringLiteral("p2"), QVariant());
    // Choosing a project clears the explicit choice to std::nullopt, and the field shows the flag
    // of that project from then on.
    EXPECT_EQ(bar->draft().isBillable, std::nullopt);
    EXPECT_FALSE(fields->billable()) << "Beta is not billable";
    fields->chooseProject(QStringLiteral("p1"), QVariant());
    EXPECT_TRUE(fields->billable()) << "Acme is";
    fields->changeTags({QStringLiteral("t1")});
    EXPECT_EQ(bar->draft().tagIds, (std::vector<QString>{QStringLiteral("t1")}));
    // The draft has no shares, so there is no split to show.
    EXPECT_FALSE(fields->showsSplit());
}

TEST_F(TimerBarModelTest, RunningProjectChoicesEmptyTheSharesAndTakeTheProjectsBillable)
{
    struct Case {
        const char* name;
        const char* projectId;
        bool billable;
    };
    // The entry itself is billable in each case. Beta therefore proves that the project's flag is
    // taken over, and the unknown id that the entry's flag stays.
    const Case cases[] = {
        {"a billable project", "p1", true},
        {"a non-billable project", "p2", false},
        {"a project the catalog lacks keeps the entry's own", "gone", true},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeEntryResponse entry = running();
        entry.isBillable = true;
        entry.shares = {barShare("p1", 60, true), barShare("p2", 40, false)};
        run(entry);
        ASSERT_TRUE(bar->fields()->showsSplit());
        // The request is built by hand from the entry, since the replaced updateRunning applies
        // nothing itself.
        EntryRequest request{QuorvelKit::details(entry), entry.start, std::nullopt, std::nullopt};
        std::function<void(EntryRequest&)> edit;
        TimerBarContext c2 = context();
        // Keeps the edit instead of saving it. The bar passes a function that changes a request,
        // so the test can run that function and inspect the outcome.
        c2.updateRunning = [&](std::function<void(EntryRequest&)> e) -> QCoro::Task<void> {
            edit = std::move(e);
            return []() -> QCoro::Task<void> { co_return; }();
        };
        bar->setContext(std::move(c2));
        bar->fields()->chooseProject(QString::fromLatin1(c.projectId), QVariant());
        // The edit may arrive only after the event loop has run, so the test waits until the
        // function is set.
        ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(edit); }));
        edit(request);
        EXPECT_EQ(request.details.projectId, QString::fromLatin1(c.projectId));
        // A single project replaces the whole split: both shares of 60 and 40 percent go.
        EXPECT_TRUE(request.details.shares.empty());
        EXPECT_EQ(request.details.isBillable, c.billable);
    }
}

TEST_F(TimerBarModelTest, RunningBillableSetsEveryShare)
{
    std::function<void(EntryRequest&)> edit;
    TimerBarContext c = context();
    c.updateRunning = [&](std::function<void(EntryRequest&)> e) -> QCoro::Task<void> {
        edit = std::move(e);
        return []() -> QCoro::Task<void> { co_return; }();
    };
    bar = std::make_unique<TimerBarModel>();
    bar->setContext(std::move(c));
    TimeEntryResponse entry = running();
    // The shares disagree on purpose. The field counts as billable when one of them is, so the
    // toggle turns it off for both.
    entry.shares = {barShare("p1", 60, true), barShare("p2", 40, false)};
    run(entry);
    EXPECT_TRUE(bar->fields()->billable()) << "one part is billable";
    bar->fields()->toggleBillable();
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(edit); }));
    EntryRequest request{QuorvelKit::details(entry), entry.start, std::nullopt, std::nullopt};
    edit(request);
    EXPECT_EQ(request.details.isBillable, false);
    // The entry's flag alone isn't enough: each share carries its own and must follow.
    for (const auto& part : request.details.shares) EXPECT_FALSE(part.isBillable);
}

TEST_F(TimerBarModelTest, AFailedRunningEditShowsItsNoticeAndAnEditAfterTheStopNothing)
{
    TimerBarContext c = context();
    c.updateRunning = [](std::function<void(EntryRequest&)>) -> QCoro::Task<void> {
        // The co_return is never reached but makes this lambda a coroutine. Without it the
        // exception would leave the call directly instead of being stored in the task.
        return []() -> QCoro::Task<void> {
            throw std::runtime_error("");
            co_return;
        }();
    };
    bar = std::make_unique<TimerBarModel>();
    bar->setContext(std::move(c));
    run(running());
    // The wait returns normally because the bar turns the exception into a notice. The message is
    // empty, so the bar's own text appears.
    QuorvelTest::waitFor(bar->saveRunning([](EntryRequest& r) { r.details.description = QStringLiteral("x"); }));
    ASSERT_TRUE(notices.current().has_value());
    EXPECT_EQ(notices.current()->text(), QStringLiteral("Couldn't save the running entry."));

    // With the tracker's own update and no timer running: nothing, no notice.
    Quorvel::Notices quiet;
    TimerBarContext real = context();
    // The first notices object still holds the failure from above, so a separate one is needed to
    // show that nothing is added.
    real.notices = &quiet;
    bar->setContext(std::move(real));
    // Ends the running entry, as if it had been stopped while an edit was on its way.
    QuorvelTest::probe(*tracker).setServerRunning(std::nullopt);
    QuorvelTest::waitFor(bar->saveRunning([](EntryRequest& r) { r.details.description = QStringLiteral("x"); }));
    EXPECT_FALSE(quiet.current().has_value());
    // The late edit doesn't bring a running entry back either.
    EXPECT_FALSE(tracker->running().has_value());
}

TEST_F(TimerBarModelTest, TheRunningDescriptionSavesItsTrimmedText)
{
    std::function<void(EntryRequest&)> edit;
    TimerBarContext c = context();
    c.updateRunning = [&](std::function<void(EntryRequest&)> e) -> QCoro::Task<void> {
        edit = std::move(e);
        return []() -> QCoro::Task<void> { co_return; }();
    };
    bar = std::make_unique<TimerBarModel>();
    bar->setContext(std::move(c));
    run(running());
    auto* description = bar->runningDescription();
    ASSERT_NE(description, nullptr);
    // The calls follow a real edit: focus, typing, leaving the field, end of editing. The edit is
    // awaited only after the last of them.
    description->setFocused(true);
    description->setText(QStringLiteral("  Review notes "));
    description->setFocused(false);
    description->endEditing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(edit); }));
    EntryRequest request{QuorvelKit::details(*tracker->running()), now, std::nullopt, std::nullopt};
    edit(request);
    // The surrounding spaces are gone in the request, so trimming happens before or within the
    // edit.
    EXPECT_EQ(request.details.description, QStringLiteral("Review notes"));
}

// ---- Opening the editor and the focus ----

TEST_F(TimerBarModelTest, TheSplitButtonAndThePickersSplitRowOpenTheEditorOnTheRunningEntry)
{
    open();
    TimeEntryResponse entry = running();
    entry.shares = {barShare("p1", 60, true), barShare("p2", 40, false)};
    run(entry);
    // Both calls open the editor on the same entry. editSplit() shows the existing division, while
    // split() also asks the editor to begin one, which startSplit carries.
    bar->fields()->editSplit();
    bar->fields()->split();
    // An ASSERT, since the lines below index into the list.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].entry->id, QStringLiteral("r1"));
    EXPECT_FALSE(opened[0].startSplit);
    EXPECT_TRUE(opened[1].startSplit);
    EXPECT_FALSE(opened[1].stopping);
}

TEST_F(TimerBarModelTest, TheFocusRequestIsTakenAtCreationAndOnEachChange)
{
    // The request is made before the bar exists, so open() has to find it while setting the
    // context.
    wantsFocus = true;
    open();
    EXPECT_TRUE(bar->descriptionFocused());
    // Taking the request also clears it, so it can't focus the field a second time.
    EXPECT_FALSE(wantsFocus);
    bar->setDescriptionFocused(false);
    wantsFocus = true;
    // The new request was made on a plain member, so the bar learns of it through this call.
    bar->takeFocusRequest();
    EXPECT_TRUE(bar->descriptionFocused());
    EXPECT_FALSE(wantsFocus);
}

TEST_F(TimerBarModelTest, AManualAdditionResetsTheDraftOnlyWhenItIsUnchanged)
{
    open();
    bar->setDraftDescription(QStringLiteral("Notes"));
    // The added details are compared with the draft. Other differs from Notes, so the text still
    // being written survives; the matching addition below clears it.
    bar->added(describedDetails("Other"));
    EXPECT_EQ(bar->draftDescription(), QStringLiteral("Notes"));
    bar->added(describedDetails("Notes"));
    EXPECT_EQ(bar->draftDescription(), QString());
}

} // namespace
