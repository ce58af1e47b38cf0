// The running start editor: what a typed start means, its warnings, the
// quick starts and the save, over a tracker without a server and a clock
// the test moves.
#include "Timer/RunningStartModel.h"

#include "Connection/APIError.h"
#include "Kit/ClockFieldModel.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Time/AppClock.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"
#include "support/PendingAnswer.h"
#include "support/TimeEntries.h"
#include "support/TimePrinters.h"
#include "support/TrackerProbe.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <list>

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::Tracker;
using QuorvelKit::UserTime;
using Quorvel::RunningStartModel;
using QuorvelTest::at;
using QuorvelTest::plusSeconds;
using QuorvelTest::timeEntry;

namespace {

// Twelve-hour time in a fixed zone, so that a typed 930 must come back rewritten as 9:30 am.
UserTime twelveHour()
{
    return UserTime(*UserTime::timeZoneNamed(QStringLiteral("Europe/Berlin")), 1, true, QuorvelKit::Durations::Format::hms);
}

// Ties an editor to a real tracker and puts the test in charge of time and of the save's outcome.
// Saving appends the chosen start to `saved` and then waits on the newest entry of `answers` until
// the test answers or fails it. `done` counts how often the editor asked to be closed, which can
// happen without a save.
class RunningStart : public ::testing::Test {
protected:
    // A tracker whose week holds `entries`, and the editor of `running`.
    void open(TimeEntryResponse running, std::vector<TimeEntryResponse> entries = {}, UserTime time = QuorvelTest::userTime(),
              std::optional<QString> lockedBefore = std::nullopt)
    {
        // A test may call open several times. The editor holds a plain pointer to the tracker, so
        // it has to go first.
        editor.reset();
        tracker.reset();
        tracker = std::make_unique<Tracker>(
            nullptr, outbox.get(), store,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                         QuorvelAPI::WorkspaceRole::member},
            std::move(time));
        // The clock reads the member `now` at each call, so a test moves time by assigning to it,
        // without opening the editor again.
        tracker->setClock([this] { return now; });
        QuorvelAPI::WorkspaceSettingsResponse settings;
        settings.lockedBefore = lockedBefore;
        QuorvelTest::probe(*tracker).setSettings(settings);
        QuorvelTest::probe(*tracker).setWeeksLoaded(1);
        // The running entry is in the tracker's list along with the others, so the search for a
        // previous entry also meets the entry being edited.
        entries.push_back(running);
        QuorvelTest::probe(*tracker).setServerEntries(Tracker::sortByStart(entries));
        editor = std::make_unique<RunningStartModel>(
            tracker.get(), running,
            [this](Instant start) -> QCoro::Task<void> {
                // Recorded before the wait, so a test can check the chosen start while the save is
                // still pending.
                saved.push_back(start);
                answers.emplace_back();
                co_await answers.back().wait();
            },
            [this] { ++done; });
        // The editor has a clock of its own, apart from the tracker's. Both read `now`, so the two
        // agree on what has passed.
        editor->setClock([this] { return now; });
    }

    // Goes through the clock field, as typing does, so the editor learns of the text from the
    // field.
    void type(const QString& text)
    {
        editor->clockField()->edit(text);
    }
    // Return in the clock field: it commits, then the editor saves.
    void pressReturn() { editor->clockField()->submit(); }

    // Declared ahead of the outbox, tracker and editor. Members are built in this order and
    // destroyed in reverse, so whatever uses the store is gone before the fixture lets go of it.
    std::shared_ptr<QuorvelKit::LocalStore> store{
        QuorvelKit::LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    // Creating the outbox is asynchronous; waitFor holds the fixture's construction until it is
    // ready.
    std::unique_ptr<QuorvelKit::Outbox> outbox{QuorvelTest::waitFor(QuorvelKit::Outbox::init(nullptr, store))};
    std::unique_ptr<Tracker> tracker;
    std::unique_ptr<RunningStartModel> editor;
    Instant now = at(2025, 3, 26, 12, 0, 30);
    std::vector<Instant> saved;
    // A list, because adding an element leaves the others where they are. A save suspended on its
    // own answer isn't disturbed when another save adds one.
    std::list<QuorvelTest::PendingAnswer<bool>> answers;
    int done = 0;
};

TimeEntryResponse runningSince(Instant start)
{
    TimeEntryResponse entry = timeEntry(QStringLiteral("run"), start, std::nullopt);
    return entry;
}

TimeEntryResponse ended(const char* id, const char* description, Instant start, Instant stop)
{
    TimeEntryResponse entry = timeEntry(QString::fromLatin1(id), start, stop);
    entry.description = QString::fromUtf8(description);
    return entry;
}

} // namespace

// The field shows 10:20 while the entry started at 10:20:15. Reading the text as 10:20:00 would
// move the start by 15 seconds, so the start's own minute has to give back the exact start. Return
// then finds no change and closes without a save.
TEST_F(RunningStart, AnUntouchedStartClosesWithoutSaving)
{
    const Instant start = at(2025, 3, 26, 10, 20, 15);
    open(runningSince(start));
    EXPECT_EQ(editor->text(), QStringLiteral("10:20"));
    EXPECT_EQ(editor->proposedStart(now), start) << "the start's minute gives the exact start";
    pressReturn();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(saved.empty());
}

// From 23:00:10 to 12:00:30 is 13:00:20, so the first save only asks and the second goes through.
// As the start is unchanged, going through means closing with nothing saved.
TEST_F(RunningStart, TwelveHoursOrMoreAsksFirst)
{
    open(runningSince(at(2025, 3, 25, 23, 0, 10)));
    EXPECT_TRUE(editor->isLong());
    EXPECT_EQ(editor->warningText(), QStringLiteral("The timer would have been running for over 12 hours."));
    editor->save();
    EXPECT_TRUE(editor->confirmingLong());
    EXPECT_EQ(editor->saveTitle(), QStringLiteral("Save Anyway"));
    EXPECT_EQ(editor->warningText(),
              QStringLiteral("The timer would have been running for over 12 hours. Save anyway to keep it."));
    EXPECT_EQ(done, 0);
    editor->save();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(saved.empty());

    open(runningSince(at(2025, 3, 25, 23, 0, 10)));
    editor->save();
    // 23:01 is still to come today and so means yesterday, 12:59:30 back. The warning therefore
    // stays, but the confirmation given for the old text no longer counts.
    type(QStringLiteral("23:01"));
    EXPECT_FALSE(editor->confirmingLong()) << "any change of text ends the confirmation";
    EXPECT_EQ(editor->saveTitle(), QStringLiteral("Save"));
    EXPECT_EQ(editor->warningText(), QStringLiteral("The timer would have been running for over 12 hours."));
}

TEST_F(RunningStart, TwelveHoursIsTheBoundary)
{
    const Instant start = at(2025, 3, 26, 0, 0, 0);
    struct Case {
        double seconds;
        bool isLong;
    };
    // 43200 seconds are exactly 12 hours and already count as long; one second less doesn't.
    for (const Case c : {Case{43200, true}, Case{43199, false}}) {
        SCOPED_TRACE(c.seconds);
        // Set before open, so the new editor sees this time from the start.
        now = plusSeconds(start, c.seconds);
        open(runningSince(start));
        EXPECT_EQ(editor->isLong(), c.isLong);
    }
}

TEST_F(RunningStart, ATypedClockTimeIsTodayOrYesterday)
{
    struct Case {
        const char* name;
        Instant now;
        Instant expected;
        bool asks; // 12 hours or more back
    };
    // A clock time that would lie in the future is taken from the day before. At 08:00:30, 9:30
    // means yesterday, 22:30:30 back, so this case also has to pass the question about long
    // timers.
    const Case cases[] = {
        {"9:30 has passed", at(2025, 3, 26, 12, 0, 30), at(2025, 3, 26, 9, 30), false},
        {"9:30 is still to come", at(2025, 3, 26, 8, 0, 30), at(2025, 3, 25, 9, 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        now = c.now;
        saved.clear();
        // The entry started ten minutes before now, at 11:50:30 or 07:50:30, so 9:30 is a real
        // change in both cases and must be saved.
        open(runningSince(plusSeconds(c.now, -600)), {}, twelveHour());
        type(QStringLiteral("930"));
        pressReturn();
        EXPECT_EQ(editor->confirmingLong(), c.asks);
        // The first Return only raised the question; the second confirms it and saves.
        if (c.asks) pressReturn();
        EXPECT_EQ(editor->text(), QStringLiteral("9:30 am"));
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved.front(), c.expected);
        EXPECT_TRUE(editor->saving());
        answers.back().answer(true);
        // The save ends only once its coroutine resumes, so the event loop has to run until then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->saving(); }));
        EXPECT_EQ(done, 1);
        // The cases share one fixture, so the count is reset for the next one.
        done = 0;
    }
}

// A start given as minutes ago stays relative: the text remains -15 and the start moves along with
// the clock, instead of freezing at the moment the button was used.
TEST_F(RunningStart, MinutesAgoFollowTheClock)
{
    open(runningSince(at(2025, 3, 26, 10, 20)));
    editor->useMinutesAgo(15);
    EXPECT_EQ(editor->text(), QStringLiteral("-15"));
    EXPECT_EQ(editor->clockField()->text(), QStringLiteral("-15"));
    // Fixes the 15 minutes and leaves the seconds open.
    const QRegularExpression fifteen(QStringLiteral("^0:15:[0-5][0-9]$"));
    for (double step : {0.0, 20.0, 35.0, 60.0}) {
        now = plusSeconds(at(2025, 3, 26, 12, 0, 30), step);
        editor->refresh();
        EXPECT_TRUE(fifteen.match(editor->elapsedText()).hasMatch()) << editor->elapsedText().toStdString();
    }
    // The last step put the clock at 12:01:30, and 15 minutes before that is 11:46.
    EXPECT_EQ(editor->summaryLead(), QStringLiteral("Today, 11:46 · "));
}

TEST_F(RunningStart, OverlapsWithThePreviousEntry)
{
    const auto running = runningSince(at(2025, 3, 26, 11, 0));
    struct Case {
        const char* name;
        std::vector<TimeEntryResponse> entries;
        const char* warning;
    };
    const Instant from = at(2025, 3, 26, 9, 0);
    // With 10:14 typed, a stop at 10:14:59 overlaps by 59 seconds and is let pass, while 10:15:00
    // overlaps by 60 and warns. “Later” has the latest stop, but 12:05 is after now, 12:00:30, so
    // “Design” is named. Of two equal stops, the entry that started at 9:00 wins over the one from
    // 9:30.
    const Case cases[] = {
        {"59 seconds", {ended("a", "Design", from, at(2025, 3, 26, 10, 14, 59))}, ""},
        {"60 seconds", {ended("a", "Design", from, at(2025, 3, 26, 10, 15))},
         "Overlaps “Design”, which ended at 10:15."},
        {"no description", {ended("a", "", from, at(2025, 3, 26, 10, 15))},
         "Overlaps the previous entry, which ended at 10:15."},
        {"a stop after now never counts",
         {ended("a", "Design", from, at(2025, 3, 26, 10, 15)), ended("b", "Later", from, at(2025, 3, 26, 12, 5))},
         "Overlaps “Design”, which ended at 10:15."},
        {"equal stops: the first in the tracker's order",
         {ended("a", "First", from, at(2025, 3, 26, 10, 15)),
          ended("b", "Second", at(2025, 3, 26, 9, 30), at(2025, 3, 26, 10, 15))},
         "Overlaps “First”, which ended at 10:15."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(running, c.entries);
        type(QStringLiteral("10:14"));
        EXPECT_EQ(editor->warningText(), QString::fromUtf8(c.warning));
        // Looks at the first character of the expected text: an empty warning must also have no
        // kind.
        EXPECT_EQ(editor->warningKind(), *c.warning ? QStringLiteral("overlap") : QString());
    }
}

TEST_F(RunningStart, TheLastEntryButtonHidesAfterADay)
{
    const auto running = runningSince(at(2025, 3, 26, 11, 0));
    // 86399 seconds before now is 12:00:31 on the day before, hence 12:00 in the title. One second
    // further back is a full day, and the button is gone.
    open(running, {ended("a", "", at(2025, 3, 25, 9, 0), plusSeconds(now, -86399))});
    EXPECT_TRUE(editor->showsPreviousEntry());
    EXPECT_EQ(editor->previousEntryTitle(), QStringLiteral("Last entry ended · 12:00"));
    EXPECT_EQ(editor->previousEntryHelp(), QStringLiteral("When the previous entry ended"));
    open(running, {ended("a", "Design", at(2025, 3, 25, 9, 0), plusSeconds(now, -86400))});
    EXPECT_FALSE(editor->showsPreviousEntry());

    open(running, {ended("a", "Design", at(2025, 3, 26, 9, 0), at(2025, 3, 26, 10, 15))});
    EXPECT_EQ(editor->previousEntryHelp(), QStringLiteral("When “Design” ended"));
    // The focus is taken away first, so the last check shows that using the button gives it back.
    editor->setFocused(false);
    editor->usePreviousEntry();
    EXPECT_EQ(editor->text(), QStringLiteral("10:15"));
    EXPECT_TRUE(editor->focused());
}

// The start lies on the last locked day and is also over 12 hours back. Both hold, but only the
// lock is reported, since confirming couldn't help there.
TEST_F(RunningStart, ALockedDaySaysOnlyThat)
{
    const QString lock = QStringLiteral("Time before 26 March 2025 is locked. Ask an admin to change it.");
    open(runningSince(at(2025, 3, 25, 23, 0)), {}, QuorvelTest::userTime(), QStringLiteral("2025-03-26"));
    EXPECT_TRUE(editor->locked());
    EXPECT_TRUE(editor->isLong());
    EXPECT_EQ(editor->warningKind(), QStringLiteral("lock"));
    EXPECT_EQ(editor->warningText(), lock);
    EXPECT_FALSE(editor->saveEnabled());
    // Return reaches the editor even while saving is disabled. The save is refused there, and the
    // reason for the lock becomes the error.
    pressReturn();
    EXPECT_EQ(editor->error(), lock);
    EXPECT_FALSE(editor->hasSummary()) << "the error stands alone";
    EXPECT_TRUE(saved.empty());

    // Without text there is no start to judge, so error, summary and warning all go. Only an
    // attempt to save complains, with the forms that are accepted.
    type(QString());
    EXPECT_FALSE(editor->hasError());
    EXPECT_FALSE(editor->hasSummary());
    EXPECT_EQ(editor->warningKind(), QString());
    editor->save();
    EXPECT_EQ(editor->error(), QStringLiteral("Enter a time such as 930, 9:30 or -15 for 15 minutes ago."));
}

TEST_F(RunningStart, AFailedSaveShowsWhyAndCanBeTriedAgain)
{
    open(runningSince(at(2025, 3, 26, 10, 20)));
    type(QStringLiteral("10:00"));
    editor->save();
    // Disabled while the answer is pending, so a second save can't start.
    EXPECT_FALSE(editor->saveEnabled());
    // The exception comes out of the co_await in the save callback and ends up in the editor,
    // which shows the general description for this kind of error rather than the word “refused”.
    answers.back().fail(std::make_exception_ptr(QuorvelKit::ConnectionError(QStringLiteral("refused"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->saving(); }));
    EXPECT_EQ(editor->error(), QuorvelKit::ConnectionError::description());
    EXPECT_TRUE(editor->saveEnabled());
    // A failed save leaves the editor open, with the typed text still there to be saved again.
    EXPECT_EQ(done, 0);
    type(QStringLiteral("10:01"));
    EXPECT_FALSE(editor->hasError());
}

// The clock field reads "now" against the same clock as the editor, so a
// clock ahead of the device's never puts "now" on yesterday.
TEST_F(RunningStart, NowIsTheEditorsOwnNow)
{
    const Instant device = QuorvelKit::AppClock::now();
    // Two minutes ahead is enough to tell the clocks apart: a start taken from the device's clock
    // would lie about 120 seconds back and fail the bound of 60 below.
    now = plusSeconds(device, 120);
    open(runningSince(plusSeconds(device, -3600)));
    editor->setClock([this] { return now; });
    type(QStringLiteral("now"));
    pressReturn();
    ASSERT_EQ(saved.size(), 1u);
    const double back = now.secondsSince(saved.front());
    // The range leaves room for a start cut to the whole minute, but not for one in the future.
    EXPECT_GE(back, 0);
    EXPECT_LT(back, 60);
    EXPECT_FALSE(editor->isLong());
    EXPECT_EQ(editor->warningKind(), QString());
    answers.back().answer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->saving(); }));
}
