// The manual form as the timer bar makes it: over the app model signed in
// against the stand-in (a member of the workspace, with its projects and
// settings), the desktop controller and the workspace's tracker, on a fixed
// device clock. Its defaults, the interval and the duration, the refusals,
// the additions that reach the stand-in and the ones it refuses, and the
// split chip's way to the app's editor with the suggestion of the desktop's
// own split advisor reading agent logs in a temporary folder.
#include "Timer/Editor/ManualTimesModel.h"

#include "Activity/ActivityRepository.h"
#include "Services/SplitApplier/SplitApplier.h"
#include "Timer/Editor/DayPickerModel.h"
#include "Workspace/Catalog.h"
#include "Workspace/EntryRules.h"
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopHarness.h"
#include "support/TimeEntries.h"
#include "support/TimePrinters.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ManualTimesModelTests {

using namespace DesktopTesting;
using QuorvelAPI::Instant;
using QuorvelKit::DayKey;
using QuorvelKit::EntryDetails;
using QuorvelStandin::StandinCatalog;
using Quorvel::ManualTimesModel;

namespace {

// Wednesday 9 January 2030, 12:34 in Berlin.
const Instant manualLunch = QuorvelTest::at(2030, 1, 9, 12, 34);
const QString acme = QStringLiteral("p1");
const QString beta = QStringLiteral("p2");

Instant on9January(int hour, int minute) { return QuorvelTest::at(2030, 1, 9, hour, minute); }

class ManualTimesModelTest : public DesktopHarness {
protected:
    void SetUp() override
    {
        DesktopHarness::SetUp();
        now = manualLunch;
        ASSERT_TRUE(folders.isValid());
        // The desktop's own advisor over the agents' logs here (none unless a test writes them).
        agentLogs = folders.path() + QStringLiteral("/logs");
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        server.catalog().setProjects(
            workspace,
            QJsonArray{StandinCatalog::project(acme, QStringLiteral("Acme"), {{QStringLiteral("isBillable"), true}}),
                       StandinCatalog::project(beta, QStringLiteral("Beta"))});
        arrange();
        start(false);
        ASSERT_TRUE(runUntil([&] { return tracker() && tracker()->catalog().project(beta) != nullptr; }));
    }

    void TearDown() override
    {
        form.reset();
        DesktopHarness::TearDown();
    }

    // Before the app model starts.
    virtual void arrange() {}

    QuorvelKit::Tracker* tracker() const { return model->tracker(); }

    // The form the timer bar makes over the app's inputs, on the test's device clock.
    void open(EntryDetails draft = {})
    {
        form.reset();
        form = std::make_unique<ManualTimesModel>(
            model.get(), desktop.get(), tracker(), std::move(draft),
            [this](EntryDetails details) { added.push_back(details); }, [this] { return device; });
    }

    void times(const char* start, const char* end)
    {
        form->setStartText(QString::fromLatin1(start));
        form->setEndText(QString::fromLatin1(end));
    }

    // The workspace's settings on the stand-in, the usual ones with
    // `changes` laid over, read again by the tracker.
    void workspaceSettings(const QJsonObject& changes)
    {
        QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
        for (auto it = changes.begin(); it != changes.end(); ++it) settings.insert(it.key(), it.value());
        server.workspace().setSettings(workspace, settings);
        QuorvelTest::waitFor(tracker()->load());
        ASSERT_TRUE(tracker()->rules());
    }

    QString notice() const
    {
        const auto& current = model->notices()->current();
        return current ? current->text() : QString();
    }

    // The entries' creations the stand-in received, their bodies in order.
    std::vector<QJsonObject> posted() const
    {
        std::vector<QJsonObject> bodies;
        for (const auto& request : server.requests())
            if (request.method == "POST" && request.path == entriesPath)
                bodies.push_back(QJsonDocument::fromJson(request.body).object());
        return bodies;
    }

    // Adds through the form and waits until it is done.
    void addNow() { QuorvelTest::waitFor(form->addNow()); }

    QTemporaryDir folders;
    Instant device = manualLunch;
    std::vector<EntryDetails> added;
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
    EXPECT_EQ(form->tracker(), tracker());
}

// Today follows a sleep over midnight, when the form's timer stood still:
// the wake shows the new day, and so does an add with no wake heard; a
// picked day stays.
TEST_F(ManualTimesModelTest, TodayFollowsASleepOverMidnight)
{
    enum class After { wake, add, pickedThenWake };
    struct Case {
        const char* name;
        After after;
        DayKey shown;
    };
    const Case cases[] = {
        {"the wake", After::wake, DayKey{2030, 1, 10}},
        {"an add", After::add, DayKey{2030, 1, 10}},
        {"a picked day, then the wake", After::pickedThenWake, DayKey{2030, 1, 8}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        device = on9January(23, 50);
        open();
        ASSERT_EQ(form->selectedDay(), (DayKey{2030, 1, 9}));
        if (row.after == After::pickedThenWake) form->dayPicker()->step(-1);
        // Asleep from 23:50 to 0:40; the form's timer, due ten minutes on, never fired.
        device = QuorvelTest::at(2030, 1, 10, 0, 40);
        settle(20);
        const DayKey before = row.after == After::pickedThenWake ? DayKey{2030, 1, 8} : DayKey{2030, 1, 9};
        ASSERT_EQ(form->selectedDay(), before);
        if (row.after == After::add) {
            times("0:05", "0:35");
            addNow();
            EXPECT_EQ(notice(), QString());
            const auto entries = server.timeEntries().entries(workspace);
            ASSERT_FALSE(entries.empty());
            EXPECT_EQ(entries.back().value("start").toString(), isoText(QuorvelTest::at(2030, 1, 10, 0, 5)))
                << "the entry went to the day before the sleep";
        } else {
            // What the sleep watcher's wake calls (the harness's controller is not live).
            desktop->didWake();
        }
        EXPECT_EQ(form->selectedDay(), row.shown);
        EXPECT_EQ(form->dayPicker()->day(), row.shown);
    }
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
    const Case cases[] = {
        {"over midnight", "22:00", "1:00", QStringLiteral("3:00:00"), QuorvelTest::at(2030, 1, 10, 1, 0)},
        {"equal times", "9:00", "9:00", QStringLiteral("0:00:00"), on9January(9, 0)},
        {"a morning", "9:00", "10:30", QStringLiteral("1:30:00"), on9January(10, 30)},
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
    form->commitDuration();
    EXPECT_EQ(form->endText(), QStringLiteral("10:30"));
    EXPECT_EQ(form->shownDuration(), QStringLiteral("1:30:00"));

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

// What the form refuses never reaches the stand-in.
TEST_F(ManualTimesModelTest, AddRefusesWhatCannotBeSaved)
{
    struct Case {
        const char* name;
        QJsonObject settings;
        const char* start;
        const char* end;
        QString message;
    };
    const Case cases[] = {
        {"no end", {}, "9:00", "", QStringLiteral("Enter a start and an end time, such as 9:00 and 10:30.")},
        {"before the locked day",
         {{QStringLiteral("lockedBefore"), QStringLiteral("2030-01-10")}},
         "9:00",
         "10:00",
         QStringLiteral("Time before 10 January 2030 is locked. Ask an admin to change it.")},
        {"a required project",
         {{QStringLiteral("lockedBefore"), QStringLiteral("2030-01-09")}, {QStringLiteral("requireProject"), true}},
         "9:00",
         "10:00",
         QStringLiteral("A project is required in this workspace.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->notices()->dismiss();
        workspaceSettings(c.settings);
        open();
        times(c.start, c.end);
        addNow();
        EXPECT_EQ(notice(), c.message);
        EXPECT_TRUE(model->notices()->current() && model->notices()->current()->isError());
        EXPECT_FALSE(form->adding());
        EXPECT_TRUE(added.empty());
    }
    server.settle(50);
    EXPECT_TRUE(posted().empty());
    EXPECT_TRUE(server.timeEntries().entries(workspace).empty());
}

TEST_F(ManualTimesModelTest, AnAddSavesTheEntryAndMovesTheStartToTheOldEnd)
{
    EntryDetails draft;
    draft.description = QStringLiteral("Notes");
    draft.projectId = acme;
    open(draft);
    times("9:00", "10:30");
    addNow();
    EXPECT_EQ(notice(), QString());
    const auto entries = server.timeEntries().entries(workspace);
    ASSERT_EQ(entries.size(), 1);
    const QJsonObject& entry = entries.front();
    EXPECT_EQ(entry.value("start").toString(), isoText(on9January(9, 0)));
    EXPECT_EQ(entry.value("stop").toString(), isoText(on9January(10, 30)));
    EXPECT_EQ(entry.value("isBillable"), QJsonValue(true)) << "the project's default";
    EXPECT_EQ(entry.value("description").toString(), QStringLiteral("Notes"));
    EXPECT_EQ(entry.value("projectId").toString(), acme);
    const QString id = entry.value("id").toString();
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(id.size(), 36);
    ASSERT_EQ(posted().size(), 1u);
    const QJsonValue describeParts = posted().front().value("describeParts");
    EXPECT_TRUE(describeParts.isUndefined() || describeParts.isNull());
    ASSERT_TRUE(runUntil([&] { return tracker()->entry(id).has_value(); })) << "the tracker holds it";
    EXPECT_EQ(form->startText(), QStringLiteral("10:30"));
    EXPECT_EQ(form->endText(), QStringLiteral("10:30"));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], draft);
}

TEST_F(ManualTimesModelTest, WithoutAProjectNothingIsBillableAndAnEqualStartAndEndSaveAnEmptyEntry)
{
    open();
    times("9:00", "9:00");
    addNow();
    ASSERT_EQ(posted().size(), 1u);
    const QJsonObject body = posted().front();
    EXPECT_EQ(body.value("start"), body.value("stop"));
    EXPECT_TRUE(body.value("isBillable").isUndefined() || body.value("isBillable").isNull())
        << QJsonDocument(body).toJson().toStdString();
    const auto entries = server.timeEntries().entries(workspace);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front().value("start"), entries.front().value("stop"));
    EXPECT_FALSE(entries.front().value("isBillable").toBool());
}

// An addition the stand-in refuses shows one error notice in its words (as
// plain text) and keeps the texts; nothing is added.
TEST_F(ManualTimesModelTest, AFailedAddKeepsTheTextsAndShowsWhy)
{
    struct Case {
        const char* name;
        QByteArray body;
        QString notice;
    };
    const Case cases[] = {
        {"its words", R"({"title":"<b>Locked</b> & closed","status":400})", QStringLiteral("<b>Locked</b> & closed")},
        {"no words", R"({"status":400})", QStringLiteral("Something went wrong (400). Please try again.")},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->notices()->dismiss();
        server.faults().failWith("POST", entriesPath, Answer::problem(400, c.body), 1);
        times("9:00", "10:00");
        addNow();
        EXPECT_EQ(notice(), c.notice);
        EXPECT_TRUE(model->notices()->current() && model->notices()->current()->isError());
        EXPECT_EQ(form->startText(), QStringLiteral("9:00"));
        EXPECT_EQ(form->endText(), QStringLiteral("10:00"));
        EXPECT_TRUE(added.empty());
        EXPECT_FALSE(form->adding());
        EXPECT_EQ(form->addTitle(), QStringLiteral("Add"));
    }
    server.settle(50);
    EXPECT_TRUE(server.timeEntries().entries(workspace).empty());
}

// "Add" through the form's runner: "Adding…" while the stand-in holds the
// request, the entry on the stand-in once it answers.
TEST_F(ManualTimesModelTest, TheAddButtonShowsAddingUntilTheStandinAnswers)
{
    open();
    times("9:00", "10:00");
    server.faults().hold("POST", entriesPath);
    form->add();
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(form->adding());
    EXPECT_EQ(form->addTitle(), QStringLiteral("Adding…"));
    form->add();
    server.release("POST", entriesPath);
    ASSERT_TRUE(runUntil([&] { return !form->adding() && added.size() == 1; }));
    EXPECT_EQ(form->addTitle(), QStringLiteral("Add"));
    server.settle(50);
    EXPECT_EQ(server.timeEntries().entries(workspace).size(), 1) << "a second Add while adding does nothing";
    EXPECT_EQ(form->startText(), QStringLiteral("10:00"));
}

TEST_F(ManualTimesModelTest, TheDayPickerChoosesTheDayAndStopsAtTheLockedDay)
{
    workspaceSettings({{QStringLiteral("lockedBefore"), QStringLiteral("2030-01-08")}});
    open();
    EXPECT_EQ(form->earliest(), (DayKey{2030, 1, 8}));
    form->dayPicker()->step(-1);
    EXPECT_EQ(form->selectedDay(), (DayKey{2030, 1, 8}));
    form->dayPicker()->step(-1);
    EXPECT_EQ(form->selectedDay(), (DayKey{2030, 1, 8}));
    times("9:00", "10:00");
    EXPECT_EQ(form->interval()->start, QuorvelTest::at(2030, 1, 8, 9, 0));

    // The lock the stand-in moves reaches the open form.
    workspaceSettings({{QStringLiteral("lockedBefore"), QStringLiteral("2030-01-09")}});
    EXPECT_EQ(form->earliest(), (DayKey{2030, 1, 9}));
}

// ---- The split chip ----

// The desktop's own split advisor reading the agents' logs: an agent worked
// in the repository linked to Beta from 9:00 to 9:16, so a typed 9:00 to
// 10:30 on Acme gets a split of Beta's stretch and Acme's rest.
class ManualTimesSuggestionTest : public ManualTimesModelTest {
protected:
    void arrange() override
    {
        api = makeCheckout(folders.path() + QStringLiteral("/src"), QStringLiteral("api"));
        writeSession(*agentLogs, api, on9January(9, 0), on9January(9, 16));
        settings.setUseAgentLogs(true);
        settings.setActivitySources({QuorvelKit::AgentSource::claude});
    }

    void SetUp() override
    {
        ManualTimesModelTest::SetUp();
        if (HasFatalFailure()) return;
        splitAdvisor->linkRepository(
            QuorvelKit::ActivityRepository(api, QStringLiteral("api"), QStringLiteral("https://example.com/acme/api.git"),
                                           true),
            beta);
    }

    QString api;
};

TEST_F(ManualTimesSuggestionTest, TheSplitChipOpensTheAppsEditorOnTheNewEntry)
{
    EntryDetails draft;
    draft.projectId = acme;
    open(draft);
    // The defaults (11:34 to 12:34) load the day, where no agent worked then.
    ASSERT_TRUE(runUntil([&] { return splitAdvisor->keptDays().count(DayKey{2030, 1, 9}) == 1; }))
        << "the day is not read";
    EXPECT_FALSE(form->hasSuggestion());
    form->openSplitEditor();
    EXPECT_FALSE(model->editing()) << "no chip, no editor";

    times("9:00", "10:30");
    ASSERT_TRUE(runUntil([&] { return form->hasSuggestion(); })) << "no suggestion from the logs";
    const QuorvelKit::SplitSuggestion suggestion = *form->suggestion();
    ASSERT_EQ(suggestion.parts.size(), 2u);
    for (const auto& part : suggestion.parts) {
        const QString* id = part.target.projectID();
        ASSERT_TRUE(id);
        EXPECT_TRUE(*id == beta || *id == acme) << id->toStdString();
    }

    form->openSplitEditor();
    ASSERT_TRUE(model->editing());
    const Quorvel::EntryEditing editing = *model->editing();
    EXPECT_FALSE(editing.entry.has_value());
    EXPECT_EQ(editing.newRange, (QuorvelKit::DateInterval{on9January(9, 0), on9January(10, 30)}));
    ASSERT_TRUE(editing.details.has_value());
    EXPECT_EQ(editing.details->isBillable, true) << "Acme's default";
    const auto& catalog = tracker()->catalog();
    const auto stretches = Quorvel::SplitApplier::stretches(suggestion, catalog);
    EXPECT_EQ(editing.stretches.has_value(), stretches.has_value());
    if (!stretches) {
        EXPECT_EQ(editing.split, Quorvel::SplitApplier::shares(suggestion, catalog));
    }
    server.settle(50);
    EXPECT_TRUE(posted().empty()) << "nothing saved on this path";

    // The editor saved: the next entry starts at the end when the chip was clicked.
    form->setEndText(QStringLiteral("11:00"));
    ASSERT_TRUE(editing.onSaved);
    editing.onSaved();
    EXPECT_EQ(form->startText(), QStringLiteral("10:30"));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], draft);

    // Split suggestions switched off: the chip goes.
    settings.setUseAgentLogs(false);
    ASSERT_TRUE(runUntil([&] { return !form->hasSuggestion(); }));
}

} // namespace

} // namespace ManualTimesModelTests
