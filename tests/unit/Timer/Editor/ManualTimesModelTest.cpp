// The manual form over a real tracker (in-memory store and outbox): its
// defaults, the interval and the duration, the refusals, the add and the
// split chip's way to the editor.
#include "Timer/Editor/ManualTimesModel.h"

#include "Kit/Notices/Notices.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Timer/Editor/DayPickerModel.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"
#include "support/TimeEntries.h"
#include "support/TimePrinters.h"
#include "support/TrackerProbe.h"

#include <gtest/gtest.h>

namespace ManualTimesModelTests {

using QuorvelAPI::Instant;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::WorkspaceSettingsResponse;
using QuorvelKit::DayKey;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelTest::at;
using Quorvel::ManualTimesContext;
using Quorvel::ManualTimesModel;

namespace {

// Wednesday 9 January 2030, 12:34 in Berlin.
const Instant manualLunch = at(2030, 1, 9, 12, 34);

// Fixture with a real tracker and form. The context's callbacks write into opened, added and
// saved, so a test reads there what the form handed out. Time comes from now alone, which keeps
// the expected texts and instants fixed.
class ManualTimesModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs after the member initializers, so store and outbox already exist here. The one
        // project, p1, is billable by default; the tests that expect isBillable to be true without
        // setting it rely on that.
        tracker = std::make_unique<QuorvelKit::Tracker>(
            nullptr, outbox.get(), store,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                         QuorvelAPI::WorkspaceRole::member},
            QuorvelTest::userTime());
        // The tracker and the form read the same member at each call, so they can't disagree about
        // what day it is.
        tracker->setClock([this] { return now; });
        ProjectResponse acme;
        acme.id = QStringLiteral("p1");
        acme.name = QStringLiteral("Acme");
        acme.isBillable = true;
        tracker->catalog().setProjects({acme});
    }

    // The callbacks capture the fixture and look up its members when called, not when the context
    // is built. A test can therefore set suggestion after open() and the form sees it the next
    // time it asks.
    ManualTimesContext context()
    {
        ManualTimesContext c;
        c.tracker = tracker.get();
        c.notices = &notices;
        c.openEditor = [this](Quorvel::EntryEditing editing) { opened.push_back(std::move(editing)); };
        c.now = [this] { return now; };
        c.deviceNow = [this] { return now; };
        c.suggestion = [this](Instant, Instant, const std::optional<QString>&) { return suggestion; };
        c.save = [this](EntryRequest request, QString id) -> QCoro::Task<void> {
            saved.push_back({std::move(request), std::move(id)});
            // The request is recorded as soon as save is called; the returned coroutine only
            // finishes. Its lambda captures nothing, so the temporary closure may be gone before
            // the task is awaited.
            return []() -> QCoro::Task<void> { co_return; }();
        };
        return c;
    }

    void open(EntryDetails draft = {})
    {
        form = std::make_unique<ManualTimesModel>(context(), std::move(draft),
                                                  [this](EntryDetails details) { added.push_back(details); });
    }

    // Goes through the same setters as typing, start first. An empty string clears a field, which
    // is how the tests get a form without an interval.
    void times(const char* start, const char* end)
    {
        form->setStartText(QString::fromLatin1(start));
        form->setEndText(QString::fromLatin1(end));
    }

    // Builds a fresh response each time, so an argument left out goes in as its default and not as
    // the value of an earlier call. Takes effect on the tracker, so it may come before or after
    // open().
    void settings(std::optional<QString> lockedBefore, bool requireProject = false)
    {
        WorkspaceSettingsResponse s;
        s.lockedBefore = std::move(lockedBefore);
        s.requireProject = requireProject;
        QuorvelTest::probe(*tracker).setSettings(s);
    }

    QString notice() const { return notices.current() ? notices.current()->text() : QString(); }

    // Declared before outbox, whose initializer uses it. Members are destroyed in reverse order,
    // so the tracker goes before the outbox and store it was given.
    std::shared_ptr<QuorvelKit::LocalStore> store{
        QuorvelKit::LocalStore::inMemory({.mode = QuorvelKit::SerialExecutor::Mode::inlined})};
    // Waits for the asynchronous init, so SetUp already has a finished outbox to pass on.
    std::unique_ptr<QuorvelKit::Outbox> outbox{QuorvelTest::waitFor(QuorvelKit::Outbox::init(nullptr, store))};
    std::unique_ptr<QuorvelKit::Tracker> tracker;
    Quorvel::Notices notices;
    Instant now = manualLunch;
    std::optional<QuorvelKit::SplitSuggestion> suggestion;
    std::vector<Quorvel::EntryEditing> opened;
    std::vector<EntryDetails> added;
    std::vector<std::pair<EntryRequest, QString>> saved;
    // Declared last and so destroyed first: its context holds plain pointers to tracker and
    // notices and callbacks into the vectors above.
    std::unique_ptr<ManualTimesModel> form;
};

TEST_F(ManualTimesModelTest, ANewFormRunsFromAnHourAgoToNowToday)
{
    open();
    EXPECT_EQ(form->startText(), QStringLiteral("11:34"));
    EXPECT_EQ(form->endText(), QStringLiteral("12:34"));
    EXPECT_EQ(form->shownDuration(), QStringLiteral("1:00:00"));
    EXPECT_EQ(form->selectedDay(), (DayKey{2030, 1, 9}));
    EXPECT_EQ(form->clockWidth(), 56);
    EXPECT_EQ(form->addTitle(), QStringLiteral("Add"));
}

TEST_F(ManualTimesModelTest, TheIntervalEndsOnTheNextDayWhenTheEndIsEarlier)
{
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        QString duration;
        Instant to;
    };
    // Only an end strictly earlier than the start rolls over: 22:00 to 1:00 ends on 10 January, 3
    // hours later. Equal times stay on the same day and give 0:00:00, not 24 hours.
    const Case cases[] = {
        {"over midnight", "22:00", "1:00", QStringLiteral("3:00:00"), at(2030, 1, 10, 1, 0)},
        {"equal times", "9:00", "9:00", QStringLiteral("0:00:00"), at(2030, 1, 9, 9, 0)},
        {"a morning", "9:00", "10:30", QStringLiteral("1:30:00"), at(2030, 1, 9, 10, 30)},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        times(c.start, c.end);
        EXPECT_EQ(form->shownDuration(), c.duration);
        ASSERT_TRUE(form->interval().has_value());
        EXPECT_EQ(form->interval()->end, c.to);
    }
    times("9:00", "");
    EXPECT_FALSE(form->interval().has_value());
    EXPECT_EQ(form->shownDuration(), QString());
}

TEST_F(ManualTimesModelTest, ACommittedDurationMovesTheEndAndAnUnreadableOneIsDropped)
{
    open();
    times("9:00", "9:15");
    form->setDurationFocused(true);
    EXPECT_EQ(form->shownDuration(), QStringLiteral("0:15:00")) << "focus copies the shown duration";
    form->setDurationText(QStringLiteral("1:30"));
    EXPECT_EQ(form->endText(), QStringLiteral("9:15")) << "typing alone moves nothing";
    // The start stays fixed and the end is rewritten: 9:00 plus 1:30 gives 10:30, replacing 9:15.
    form->commitDuration();
    EXPECT_EQ(form->endText(), QStringLiteral("10:30"));
    EXPECT_EQ(form->shownDuration(), QStringLiteral("1:30:00"));

    // Text that can't be read as a duration is dropped on leaving the field, and the shown value
    // comes from the interval again, still 9:00 to 10:30.
    form->setDurationText(QStringLiteral("soon"));
    form->setDurationFocused(false);
    EXPECT_EQ(form->endText(), QStringLiteral("10:30"));
    EXPECT_EQ(form->shownDuration(), QStringLiteral("1:30:00"));

    times("9:00", "");
    form->setDurationFocused(true);
    EXPECT_EQ(form->shownDuration(), QString());
    form->setDurationText(QStringLiteral("2h"));
    form->commitDuration();
    EXPECT_EQ(form->endText(), QString()) << "no interval: the duration is dropped";
}

TEST_F(ManualTimesModelTest, AddRefusesWhatCannotBeSaved)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
    };
    const Case cases[] = {
        {"no end", [&] { times("9:00", ""); }, QStringLiteral("Enter a start and an end time, such as 9:00 and 10:30.")},
        {"before the locked day",
         [&] {
             // The locked day itself is open and only earlier days are refused. The entry falls on
             // 9 January, one day before the limit.
             settings(QStringLiteral("2030-01-10"));
             times("9:00", "10:00");
         },
         QStringLiteral("Time before 10 January 2030 is locked. Ask an admin to change it.")},
        {"a required project",
         [&] {
             // Moves the lock to the entry's own day, which is allowed, so the refusal comes from
             // the missing project and not from the lock left by the case before.
             settings(QStringLiteral("2030-01-09"), true);
             times("9:00", "10:00");
         },
         QStringLiteral("A project is required in this workspace.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the last case's message, so a refusal that shows nothing can't pass on an old
        // notice.
        notices.dismiss();
        open();
        // Must follow open(), because times() writes to the current form.
        c.arrange();
        QuorvelTest::waitFor(form->addNow());
        EXPECT_EQ(notice(), c.message);
        EXPECT_TRUE(saved.empty());
        EXPECT_FALSE(form->adding());
    }
}

TEST_F(ManualTimesModelTest, AnAddSavesTheEntryAndMovesTheStartToTheOldEnd)
{
    EntryDetails draft;
    draft.description = QStringLiteral("Notes");
    draft.projectId = QStringLiteral("p1");
    open(draft);
    times("9:00", "10:30");
    QuorvelTest::waitFor(form->addNow());
    ASSERT_EQ(saved.size(), 1u);
    const auto& [request, id] = saved.front();
    EXPECT_EQ(request.start, at(2030, 1, 9, 9, 0));
    EXPECT_EQ(request.stop, at(2030, 1, 9, 10, 30));
    EXPECT_EQ(request.details.isBillable, true) << "the project's default";
    EXPECT_EQ(request.details.description, QStringLiteral("Notes"));
    EXPECT_FALSE(request.describeParts.has_value());
    // 36 characters is a UUID with hyphens and without braces.
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(id.size(), 36);
    // Both fields now hold the old end, ready for an entry that follows on directly.
    EXPECT_EQ(form->startText(), QStringLiteral("10:30"));
    EXPECT_EQ(form->endText(), QStringLiteral("10:30"));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], draft);
}

TEST_F(ManualTimesModelTest, WithoutAProjectNothingIsBillableAndAnEqualStartAndEndSaveAnEmptyEntry)
{
    open();
    times("9:00", "9:00");
    QuorvelTest::waitFor(form->addNow());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().first.start, saved.front().first.stop);
    // Billable is left unset without a project, which is different from false.
    EXPECT_FALSE(saved.front().first.details.isBillable.has_value());
}

TEST_F(ManualTimesModelTest, AFailedAddKeepsTheTextsAndShowsWhy)
{
    ManualTimesContext c = context();
    c.save = [](EntryRequest, QString) -> QCoro::Task<void> {
        return []() -> QCoro::Task<void> {
            throw std::runtime_error("");
            // Never reached, but it makes the lambda a coroutine. Without it the exception would
            // leave the call to save itself instead of surfacing when the task is awaited.
            co_return;
        }();
    };
    form = std::make_unique<ManualTimesModel>(std::move(c), EntryDetails{},
                                              [this](EntryDetails details) { added.push_back(details); });
    times("9:00", "10:00");
    QuorvelTest::waitFor(form->addNow());
    EXPECT_EQ(notice(), QStringLiteral("Couldn't add the time entry."));
    EXPECT_EQ(form->startText(), QStringLiteral("9:00"));
    EXPECT_TRUE(added.empty());
    EXPECT_FALSE(form->adding());
}

TEST_F(ManualTimesModelTest, TheSplitChipOpensTheEditorOnTheNewEntry)
{
    EntryDetails draft;
    draft.projectId = QStringLiteral("p1");
    open(draft);
    times("9:00", "10:30");
    EXPECT_FALSE(form->hasSuggestion());
    suggestion = QuorvelKit::SplitSuggestion{};
    form->refresh();
    ASSERT_TRUE(form->hasSuggestion());
    form->openSplitEditor();
    ASSERT_EQ(opened.size(), 1u);
    // A reference into the vector, valid only while nothing more is pushed to opened.
    const auto& editing = opened[0];
    EXPECT_FALSE(editing.entry.has_value());
    EXPECT_EQ(editing.newRange, (QuorvelKit::DateInterval{at(2030, 1, 9, 9, 0), at(2030, 1, 9, 10, 30)}));
    ASSERT_TRUE(editing.details.has_value());
    EXPECT_EQ(editing.details->isBillable, true);
    EXPECT_FALSE(editing.stretches.has_value());
    EXPECT_TRUE(saved.empty()) << "nothing saved on this path";

    // Changes the end after the click, to show that onSaved uses the 10:30 kept from then and not
    // the 11:00 now in the field.
    form->setEndText(QStringLiteral("11:00"));
    editing.onSaved();
    EXPECT_EQ(form->startText(), QStringLiteral("10:30")) << "the end when the chip was clicked";
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], draft);
}

TEST_F(ManualTimesModelTest, TheDayPickerChoosesTheDayAndStopsAtTheLockedDay)
{
    settings(QStringLiteral("2030-01-08"));
    open();
    EXPECT_EQ(form->earliest(), (DayKey{2030, 1, 8}));
    form->dayPicker()->step(-1);
    EXPECT_EQ(form->selectedDay(), (DayKey{2030, 1, 8}));
    // The second step back would reach 7 January, before the earliest day, so the selection stays
    // on the 8th.
    form->dayPicker()->step(-1);
    EXPECT_EQ(form->selectedDay(), (DayKey{2030, 1, 8}));
    times("9:00", "10:00");
    EXPECT_EQ(form->interval()->start, at(2030, 1, 8, 9, 0));
}

} // namespace

} // namespace ManualTimesModelTests
