// The entry editor's form as the app makes it: over the app model signed in
// against the stand-in, its desktop controller and the workspace's tracker,
// with the stand-in's projects and workspace settings. Its modes and
// required marks, the fill from each kind of request, the operations of its
// controls, the clock texts of Start and End, and the split suggestion of
// the desktop's advisor reading agent logs in a temporary folder.
#include "Timer/Editor/EntryEditorModel.h"

#include "Activity/ActivityRepository.h"
#include "Timer/Editor/EntryErrorKeys.h"
#include "Timer/SplitEditor/SplitEditorErrors.h"
#include "Workspace/Catalog.h"
#include "Workspace/EntryRules.h"
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopHarness.h"
#include "support/TimeEntries.h"
#include "support/TimePrinters.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace EntryEditorTests {

using namespace DesktopTesting;
using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::DayKey;
using QuorvelKit::EntryDetails;
using QuorvelKit::SplitPart;
using QuorvelStandin::StandinCatalog;
using Quorvel::EntryEditing;
using Quorvel::EntryEditorModel;
namespace Keys = Quorvel::EntryErrorKeys;

namespace {

// Wednesday 9 January 2030, 12:34 in Berlin.
const Instant editorLunch = QuorvelTest::at(2030, 1, 9, 12, 34);
// The three projects differ in what the tests need: Acme is billable, Beta is not, and Tasked has
// the one task, "t1".
const QString acme = QStringLiteral("p1");
const QString beta = QStringLiteral("p2");
const QString tasked = QStringLiteral("p3");
const QString required = QStringLiteral(" (required)");

// A part without a description (`nullopt`) shares the entry's; an empty string is a description of
// its own that is still blank. Tests of describing per project depend on which of the two is
// passed. The task is left unset.
SplitPart draftPart(std::optional<QString> project, qint64 percent, std::optional<QString> description = std::nullopt,
               bool billable = false)
{
    return SplitPart{std::move(project), std::nullopt, billable, percent, std::move(description)};
}

// The same share as a stored entry carries it, for tests that start from an entry instead of from
// the form's own parts.
QuorvelAPI::TimeShareResponse editorShare(const QString& project, qint64 percent,
                                    std::optional<QString> description = std::nullopt)
{
    QuorvelAPI::TimeShareResponse s;
    s.projectId = project;
    s.percent = percent;
    s.description = std::move(description);
    return s;
}

class EntryEditorTest : public DesktopTesting::DesktopHarness {
protected:
    void SetUp() override
    {
        DesktopHarness::SetUp();
        // The clock that "now" and new entries are read against; the expected 12:34 in the tests
        // comes from here.
        now = editorLunch;
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        server.catalog().setProjects(
            workspace,
            QJsonArray{StandinCatalog::project(acme, QStringLiteral("Acme"), {{QStringLiteral("isBillable"), true}}),
                       StandinCatalog::project(beta, QStringLiteral("Beta")),
                       StandinCatalog::project(tasked, QStringLiteral("Tasked"),
                                               {{QStringLiteral("tasks"),
                                                 QJsonArray{StandinCatalog::task(QStringLiteral("t1"), tasked,
                                                                                 QStringLiteral("Design"))}}})});
        // The last step before the start, so a subclass can add preferences or logs that the app
        // then finds when it starts.
        arrange();
        start(false);
        // The catalog arrives after the start. Without this wait a known project could still look
        // unknown, and the billable flags would come out wrong.
        ASSERT_TRUE(runUntil([&] { return tracker()->catalog().project(tasked) != nullptr; }));
    }

    void TearDown() override
    {
        // The editor was given plain pointers to the app model, the desktop controller and the
        // tracker, so it has to go before the harness takes them down.
        editor.reset();
        DesktopHarness::TearDown();
    }

    // Before the app model starts.
    virtual void arrange() {}

    QuorvelKit::Tracker* tracker() const { return model->tracker(); }

    // The workspace's settings on the stand-in, the usual ones with
    // `changes` laid over, read again by the tracker.
    void workspaceSettings(const QJsonObject& changes)
    {
        // Starts from the defaults each time, so nothing is carried over from an earlier call, and
        // an empty `changes` gives back a workspace that asks for nothing.
        QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
        for (auto it = changes.begin(); it != changes.end(); ++it)
            settings.insert(it.key(), it.value());
        server.workspace().setSettings(workspace, settings);
        QuorvelTest::waitFor(tracker()->load());
        ASSERT_TRUE(tracker()->rules());
    }

    // The app's request for the editor, and the editor the sheet makes of it.
    EntryEditorModel& open(EntryEditing editing, bool fill = true)
    {
        // The old editor goes before the app model's request changes. The request is copied into
        // the model first and moved into the editor last, since nothing may read it after the
        // move.
        editor.reset();
        model->setEditing(editing);
        editor = std::make_unique<EntryEditorModel>(model.get(), desktop.get(), tracker(), std::move(editing));
        if (fill)
            editor->fill();
        return *editor;
    }

    static EntryEditing editingOf(TimeEntryResponse entry, bool stopping = false)
    {
        EntryEditing editing;
        editing.entry = std::move(entry);
        editing.stopping = stopping;
        return editing;
    }

    // The entry most tests start from: ninety minutes, no project, and the description "Work on
    // e1", which some of them expect to see again.
    static TimeEntryResponse finished()
    {
        return QuorvelTest::timeEntry(QStringLiteral("e1"), QuorvelTest::at(2030, 1, 9, 9, 0), QuorvelTest::at(2030, 1, 9, 10, 30));
    }
    static TimeEntryResponse runningEntry()
    {
        // The description is cleared so that a workspace that requires one has something to report
        // when the timer stops.
        TimeEntryResponse entry = QuorvelTest::timeEntry(QStringLiteral("r1"), QuorvelTest::at(2030, 1, 9, 12, 0), std::nullopt);
        entry.description.clear();
        return entry;
    }

    std::unique_ptr<EntryEditorModel> editor;
};

// ---- Modes and required marks ----

TEST_F(EntryEditorTest, TitlesAndRequiredMarksFollowTheMode)
{
    // Each case is opened under its own settings. `marked` covers the four labels together,
    // because the rules used here require a description, a project and a tag at once.
    struct Case {
        const char* name;
        EntryEditing editing;
        bool withRules;
        QString title;
        bool marked;
    };
    TimeEntryResponse old = finished();
    // Moved to 2 January, before the lock date of 7 January used below. The other entries are of
    // the 9th and stay open for editing.
    old.start = QuorvelTest::at(2030, 1, 2, 9, 0);
    old.stop = QuorvelTest::at(2030, 1, 2, 10, 0);
    const Case cases[] = {
        {"new", EntryEditing{}, true, QStringLiteral("New time entry"), true},
        {"locked", editingOf(old), true, QStringLiteral("Time entry"), false},
        {"stopping", editingOf(runningEntry(), true), true, QStringLiteral("Stop timer"), true},
        {"stopping a finished entry is editing it", editingOf(finished(), true), true,
         QStringLiteral("Edit time entry"), true},
        {"running", editingOf(runningEntry()), true, QStringLiteral("Edit running entry"), true},
        {"finished", editingOf(finished()), true, QStringLiteral("Edit time entry"), true},
        {"finished in a workspace that asks nothing", editingOf(finished()), false, QStringLiteral("Edit time entry"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same rules also hold for the locked entry, so its missing marks come from the lock
        // and not from the settings.
        if (c.withRules)
            workspaceSettings({{QStringLiteral("lockedBefore"), QStringLiteral("2030-01-07")},
                               {QStringLiteral("requireDescription"), true},
                               {QStringLiteral("requireProject"), true},
                               {QStringLiteral("requireTag"), true}});
        else
            workspaceSettings({});
        open(c.editing);
        EXPECT_EQ(editor->title(), c.title);
        const QString suffix = c.marked ? required : QString();
        EXPECT_EQ(editor->descriptionLabel(), QStringLiteral("Description") + suffix);
        EXPECT_EQ(editor->projectLabel(), QStringLiteral("Project") + suffix);
        EXPECT_EQ(editor->tagsLabel(), QStringLiteral("Tags") + suffix);
        EXPECT_EQ(editor->splitLabel(), QStringLiteral("Split between projects") + suffix);
    }
}

TEST_F(EntryEditorTest, AProjectWithOpenTasksAsksForATaskWhenTheWorkspaceRequiresOne)
{
    workspaceSettings({{QStringLiteral("requireTask"), true}});
    open(EntryEditing{});
    EXPECT_EQ(editor->projectLabel(), QStringLiteral("Project"));
    // The mark depends on the chosen project as well as on the setting: Tasked has the open task
    // "t1", Acme has none, so going back to Acme removes it.
    editor->chooseProject(tasked, std::nullopt);
    EXPECT_TRUE(editor->requiresTask());
    EXPECT_EQ(editor->projectLabel(), QStringLiteral("Project and task (required)"));
    editor->chooseProject(acme, std::nullopt);
    EXPECT_EQ(editor->projectLabel(), QStringLiteral("Project"));
}

// ---- Filling ----

TEST_F(EntryEditorTest, ANewEntryWithARangeTakesItsProjectsBillableFlag)
{
    struct Case {
        const char* name;
        std::optional<QString> project;
        std::optional<bool> billable;
        bool expected;
    };
    // An unset flag is not the same as false. Unset takes the project's flag, so Acme gives true;
    // a false that was set stays false even on Acme. A project the catalog does not know gives
    // false.
    const Case cases[] = {
        {"billable project, flag unset", acme, std::nullopt, true},
        {"plain project, flag unset", beta, std::nullopt, false},
        {"no project", std::nullopt, std::nullopt, false},
        {"flag set wins", acme, false, false},
        {"unknown project", QStringLiteral("gone"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryEditing editing;
        // The range is what makes the editor take the details; the next test passes details
        // without one and gets an empty form.
        editing.newRange = QuorvelKit::DateInterval{QuorvelTest::at(2030, 1, 9, 9, 0), QuorvelTest::at(2030, 1, 9, 10, 0)};
        EntryDetails details;
        details.description = QStringLiteral("Review");
        details.projectId = c.project;
        details.isBillable = c.billable;
        details.tagIds = {QStringLiteral("tag1")};
        editing.details = details;
        open(editing);
        EXPECT_EQ(editor->isBillable(), c.expected);
        EXPECT_EQ(editor->description(), QStringLiteral("Review"));
        EXPECT_EQ(editor->projectId(), c.project);
        EXPECT_EQ(editor->tagIds(), std::vector<QString>{QStringLiteral("tag1")});
        EXPECT_EQ(editor->startText(), QStringLiteral("09:00"));
        EXPECT_EQ(editor->endText(), QStringLiteral("10:00"));
        EXPECT_EQ(editor->focus(), EntryEditorModel::Field::description);
    }
}

TEST_F(EntryEditorTest, ANewEntryWithoutARangeRunsFromNow)
{
    EntryEditing editing;
    EntryDetails details;
    details.description = QStringLiteral("ignored without a range");
    editing.details = details;
    open(editing);
    // The start is the harness's clock, 12:34, and there is no end, so the new entry counts as
    // running and its End text is empty.
    EXPECT_EQ(editor->start(), editorLunch);
    EXPECT_TRUE(editor->running());
    // The Start field shows the start, so a save reads it back unchanged.
    EXPECT_EQ(editor->startText(), editor->clockText(editorLunch));
    EXPECT_EQ(editor->parseStart(editor->startText()), editorLunch);
    EXPECT_EQ(editor->endText(), QString());
    EXPECT_EQ(editor->description(), QString());
}

TEST_F(EntryEditorTest, StoppingShowsTheMissingDetailsBeforeAnythingIsTyped)
{
    workspaceSettings({{QStringLiteral("requireDescription"), true}, {QStringLiteral("requireProject"), true}});
    open(editingOf(runningEntry(), true));
    // Filling a form that is stopping a timer already checks the entry against the rules, so the
    // messages are there with no commit or save before them.
    EXPECT_EQ(editor->errors().fields.at(Keys::description), QuorvelKit::EntryRules::descriptionRequiredMessage);
    EXPECT_EQ(editor->errors().fields.at(Keys::projectId), QuorvelKit::EntryRules::projectRequiredMessage);
    EXPECT_FALSE(editor->errors().form);

    // A split running entry: its parts' messages under the parts' keys.
    TimeEntryResponse split = runningEntry();
    // The blank of the first part counts as no description, so it gets the message and the focus.
    // The second part has one and gets neither. Keys count parts from 0.
    split.shares = {editorShare(acme, 60, QStringLiteral(" ")), editorShare(beta, 40, QStringLiteral("Done"))};
    open(editingOf(split, true));
    EXPECT_EQ(editor->errors().fields.count(Keys::description), 0u) << "the parts carry descriptions";
    EXPECT_EQ(editor->errors().fields.at(QStringLiteral("shares[0].description")),
              QuorvelKit::EntryRules::descriptionRequiredMessage);
    EXPECT_EQ(editor->partFocus(), std::optional<std::size_t>(0));

    // Not stopping, or in a workspace that asks nothing: no messages.
    open(editingOf(runningEntry(), false));
    EXPECT_TRUE(editor->errors().isEmpty());
    workspaceSettings({});
    open(editingOf(runningEntry(), true));
    EXPECT_TRUE(editor->errors().isEmpty());
}

TEST_F(EntryEditorTest, TheRequestsPartsStretchesAndProposalFillTheSplitShapes)
{
    // Two stretches that meet at 9:45 and together cover the finished entry from 9:00 to 10:30.
    const std::vector<Quorvel::TimeStretch> two{{acme, {QuorvelTest::at(2030, 1, 9, 9, 0), QuorvelTest::at(2030, 1, 9, 9, 45)}, std::nullopt},
                                                {beta, {QuorvelTest::at(2030, 1, 9, 9, 45), QuorvelTest::at(2030, 1, 9, 10, 30)}, std::nullopt}};
    const std::vector<SplitPart> halves{draftPart(acme, 50), draftPart(beta, 50)};
    struct Case {
        const char* name;
        std::function<void(EntryEditing&)> arrange;
        EntryEditorModel::Shape shape;
        bool choosingSplit;
    };
    // A split needs at least two pieces: one part or one stretch leaves a plain entry. With both
    // given the stretches win, and the chooser opens only when there is no split yet.
    const Case cases[] = {
        {"plain", [](EntryEditing&) {}, EntryEditorModel::Shape::oneEntry, false},
        {"one part is no split", [](EntryEditing& e) { e.split = std::vector<SplitPart>{draftPart(acme, 100)}; },
         EntryEditorModel::Shape::oneEntry, false},
        {"two parts", [&](EntryEditing& e) { e.split = halves; }, EntryEditorModel::Shape::parts, false},
        {"stretches clear parts",
         [&](EntryEditing& e) {
             e.split = halves;
             e.stretches = two;
         },
         EntryEditorModel::Shape::stretches, false},
        {"one stretch is ignored", [&](EntryEditing& e) { e.stretches = std::vector{two[0]}; },
         EntryEditorModel::Shape::oneEntry, false},
        {"start split opens the chooser", [](EntryEditing& e) { e.startSplit = true; }, EntryEditorModel::Shape::oneEntry,
         true},
        {"start split with parts does not",
         [&](EntryEditing& e) {
             e.startSplit = true;
             e.split = halves;
         },
         EntryEditorModel::Shape::parts, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so what one `arrange` sets does not reach the next.
        EntryEditing editing = editingOf(finished());
        c.arrange(editing);
        open(editing);
        EXPECT_EQ(editor->shape(), c.shape);
        EXPECT_EQ(editor->choosingSplit(), c.choosingSplit);
    }

    // A proposal overrides the entry's details and times.
    EntryEditing editing = editingOf(finished());
    QuorvelKit::EntryRequest proposal;
    proposal.details.description = QStringLiteral("Proposed");
    proposal.details.projectId = acme;
    // Beta's description is empty but present, so the entry still counts as described per project,
    // and the focus goes to that part, index 1, instead of to a field of the form.
    proposal.details.shares = {draftPart(acme, 70, QStringLiteral("Code")), draftPart(beta, 30, QString())};
    proposal.start = QuorvelTest::at(2030, 1, 8, 14, 0);
    proposal.stop = QuorvelTest::at(2030, 1, 8, 15, 15);
    editing.proposed = proposal;
    open(editing);
    EXPECT_EQ(editor->description(), QStringLiteral("Proposed"));
    EXPECT_TRUE(editor->isBillable()) << "the project's flag";
    EXPECT_EQ(editor->parts(), proposal.details.shares);
    EXPECT_EQ(editor->startText(), QStringLiteral("14:00"));
    EXPECT_EQ(editor->endText(), QStringLiteral("15:15"));
    EXPECT_TRUE(editor->isDescribedPerProject());
    EXPECT_FALSE(editor->showsDescription());
    EXPECT_EQ(editor->partFocus(), std::optional<std::size_t>(1)) << "the first part without a description";
    EXPECT_EQ(editor->focus(), std::nullopt);
    EXPECT_EQ(editor->splitLabel(), QStringLiteral("Split and described per project"));
}

// ---- Operations ----

TEST_F(EntryEditorTest, ChoosingAProjectTakesItsBillableFlagOnlyWhenKnown)
{
    struct Case {
        const char* name;
        bool before;
        std::optional<QString> project;
        bool after;
    };
    // Choosing no project, or one the catalog does not know, says nothing about billing and leaves
    // the flag as it was. A known project overwrites it in both directions.
    const Case cases[] = {
        {"none keeps true", true, std::nullopt, true},
        {"none keeps false", false, std::nullopt, false},
        {"billable project", false, acme, true},
        {"plain project", true, beta, false},
        {"unknown project keeps", true, QStringLiteral("gone"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(EntryEditing{});
        // Set to the opposite of what the two known projects give, so a flag that was not taken
        // over shows.
        editor->setBillable(c.before);
        editor->chooseProject(c.project, QStringLiteral("t9"));
        EXPECT_EQ(editor->isBillable(), c.after);
        EXPECT_EQ(editor->projectId(), c.project);
        // The task is kept as it was passed; "t9" is in no project's tasks here.
        EXPECT_EQ(editor->taskId(), QStringLiteral("t9"));
    }
}

TEST_F(EntryEditorTest, SplittingMakesTwoHalvesAndTheOwnPairIsTaken)
{
    open(editingOf(finished()));
    EXPECT_TRUE(editor->isTaken(std::nullopt, std::nullopt)) << "none equals none";
    EXPECT_FALSE(editor->isTaken(acme, std::nullopt));
    editor->chooseProject(beta, std::nullopt);
    // Must come after choosing Beta, which is not billable and has just turned the flag off.
    editor->setBillable(true);
    // Taken means the same project and the same task. Beta without a task is the entry's own pair,
    // so Beta with "t1" can still be added.
    EXPECT_TRUE(editor->isTaken(beta, std::nullopt));
    EXPECT_FALSE(editor->isTaken(beta, QStringLiteral("t1")));

    // The entry's own project becomes the first half with the entry's own flag, true although Beta
    // is not billable. The added project is the second half, with the flag from the catalog.
    editor->splitWith(acme, QStringLiteral("t2"));
    ASSERT_TRUE(editor->parts());
    const std::vector<SplitPart> expected{
        SplitPart{beta, std::nullopt, true, 50, std::nullopt},
        SplitPart{acme, QStringLiteral("t2"), true, 50, std::nullopt},
    };
    EXPECT_EQ(*editor->parts(), expected);
    EXPECT_FALSE(editor->showsProject());
    EXPECT_FALSE(editor->showsBillable());

    // Splitting an entry that has parts already is allowed, and the new project again ends up at
    // index 1.
    editor->splitWith(QStringLiteral("gone"), std::nullopt);
    EXPECT_FALSE(editor->parts()->at(1).isBillable) << "unknown project: not billable";
}

TEST_F(EntryEditorTest, CollapsingTakesTheFirstPartAndItsOwnDescription)
{
    struct Case {
        const char* name;
        std::vector<SplitPart> left;
        std::optional<QString> project;
        bool billable;
        QString description;
        bool focuses;
    };
    // The remaining part gives the entry its project and flag. Its description replaces the
    // entry's if it has one; otherwise "Work on e1" stays. With no part left the entry has no
    // project and is not billable.
    const Case cases[] = {
        {"a part without its own description", {draftPart(beta, 100, std::nullopt, true)}, beta, true,
         QStringLiteral("Work on e1"), false},
        {"a part with one", {draftPart(acme, 100, QStringLiteral("Mine"))}, acme, false, QStringLiteral("Mine"), true},
        {"no part left", {}, std::nullopt, false, QStringLiteral("Work on e1"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(editingOf(finished()));
        editor->splitWith(acme, std::nullopt);
        // Cleared so that a focus seen at the end can only come from the collapse.
        editor->setFocus(std::nullopt);
        editor->setParts(c.left);
        EXPECT_EQ(editor->shape(), EntryEditorModel::Shape::oneEntry);
        EXPECT_EQ(editor->projectId(), c.project);
        EXPECT_EQ(editor->isBillable(), c.billable);
        EXPECT_EQ(editor->description(), c.description);
        // The focus moves through the event loop and not within `setParts`, so the events have to
        // run before it is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->focus() == EntryEditorModel::Field::description, c.focuses);
    }
}

TEST_F(EntryEditorTest, DescribingPerProjectAndAllAsOne)
{
    open(editingOf(finished()));
    // The text is trimmed and given to one part, here Beta with its 70 percent. Acme gets an empty
    // description of its own, and the focus then goes there to have it typed.
    editor->setDescription(QStringLiteral("  Review  "));
    editor->setParts({draftPart(acme, 30), draftPart(beta, 70)});
    editor->describePerProject();
    ASSERT_TRUE(editor->parts());
    EXPECT_EQ(editor->parts()->at(0).description, QString());
    EXPECT_EQ(editor->parts()->at(1).description, QStringLiteral("Review"));
    EXPECT_TRUE(editor->isDescribedPerProject());
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->partFocus(), std::optional<std::size_t>(0));

    // All as one: the parts' descriptions joined, their messages gone.
    EntryEditing editing = editingOf(finished());
    TimeEntryResponse entry = *editing.entry;
    entry.stop.reset();
    entry.description.clear();
    // Acme's text has spaces around it and Beta's is blank. Under the rule set next, the fill
    // gives the second part a message, which joining the texts has to remove along with the part's
    // description.
    entry.shares = {editorShare(acme, 30, QStringLiteral(" Code ")), editorShare(beta, 70, QString())};
    workspaceSettings({{QStringLiteral("requireDescription"), true}});
    open(editingOf(entry, true));
    ASSERT_EQ(editor->errors().fields.count(QStringLiteral("shares[1].description")), 1u);
    editor->describeAllAsOne();
    // Blank descriptions are left out of the joined text, so this is "Code" and not "Code; ". With
    // two texts, as below, they are trimmed and joined with "; ".
    EXPECT_EQ(editor->description(), QStringLiteral("Code"));
    EXPECT_FALSE(editor->isDescribedPerProject());
    for (const SplitPart& p : *editor->parts())
        EXPECT_FALSE(p.description);
    EXPECT_EQ(editor->errors().fields.count(QStringLiteral("shares[1].description")), 0u);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->focus(), EntryEditorModel::Field::description);

    editor->setParts({draftPart(acme, 30, QStringLiteral("Code")), draftPart(beta, 70, QStringLiteral(" Review"))});
    editor->describeAllAsOne();
    EXPECT_EQ(editor->description(), QStringLiteral("Code; Review"));
}

// ---- Time texts ----

TEST_F(EntryEditorTest, ATypedStartKeepsItsSecondsOnlyWhenUntouched)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<Instant> start;
    };
    // The Start field shows no seconds. A text equal to the shown "09:30" gives back the stored
    // 9:30:42; "930" is the same time in another form and gives 9:30:00. "now" and "-1:00" take
    // the clock of 9 January, 12:34 and 11:34, but keep the entry's day, the 8th.
    const Case cases[] = {
        {"untouched", "09:30", QuorvelTest::at(2030, 1, 8, 9, 30, 42)},
        {"retyped in another form", "930", QuorvelTest::at(2030, 1, 8, 9, 30)},
        {"another time", "10:15", QuorvelTest::at(2030, 1, 8, 10, 15)},
        {"now, on the entry's day", "now", QuorvelTest::at(2030, 1, 8, 12, 34)},
        {"a duration before now", "-1:00", QuorvelTest::at(2030, 1, 8, 11, 34)},
        {"unreadable", "soon", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeEntryResponse entry = finished();
        entry.start = QuorvelTest::at(2030, 1, 8, 9, 30, 42);
        entry.stop = QuorvelTest::at(2030, 1, 8, 11, 0);
        open(editingOf(entry));
        EXPECT_EQ(editor->parseStart(QString::fromLatin1(c.text)), c.start);
    }
}

TEST_F(EntryEditorTest, ATypedEndEarlierThanTheStartCrossesMidnight)
{
    struct Case {
        const char* name;
        Instant start;
        const char* text;
        std::optional<Instant> end;
    };
    // An end earlier than the start goes to the next day, and an equal one does not: 22:00 after
    // 22:00:00 is an entry of no length. After 22:00:30 the same text reads as 22:00:00, thirty
    // seconds too early, so it becomes the 9th.
    const Case cases[] = {
        {"after 22:00, 1:30", QuorvelTest::at(2030, 1, 8, 22, 0), "1:30", QuorvelTest::at(2030, 1, 9, 1, 30)},
        {"after 22:00, 22:00", QuorvelTest::at(2030, 1, 8, 22, 0), "22:00", QuorvelTest::at(2030, 1, 8, 22, 0)},
        {"after 22:00:30, 22:00", QuorvelTest::at(2030, 1, 8, 22, 0, 30), "22:00", QuorvelTest::at(2030, 1, 9, 22, 0)},
        {"after 22:00, 23:15", QuorvelTest::at(2030, 1, 8, 22, 0), "23:15", QuorvelTest::at(2030, 1, 8, 23, 15)},
        {"untouched keeps day and seconds", QuorvelTest::at(2030, 1, 8, 22, 0), "00:10", QuorvelTest::at(2030, 1, 9, 0, 10, 5)},
        {"unreadable", QuorvelTest::at(2030, 1, 8, 22, 0), "later", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeEntryResponse entry = finished();
        entry.start = c.start;
        // The same end in all cases. Its shown text is "00:10", so that text gives back the stored
        // end with its five seconds.
        entry.stop = QuorvelTest::at(2030, 1, 9, 0, 10, 5);
        open(editingOf(entry));
        EXPECT_EQ(editor->parseEnd(QString::fromLatin1(c.text), c.start), c.end);
    }
}

TEST_F(EntryEditorTest, CommitsShowTheTimeMessageUntilATimeReads)
{
    open(editingOf(finished()));
    // Both texts are wrong, and each commit puts its message under its own key. The typed text
    // stays in the field and the times stay as they were.
    editor->setEndText(QStringLiteral("nope"));
    editor->commitEnd();
    editor->setStartText(QStringLiteral("what"));
    editor->commitStart();
    EXPECT_EQ(editor->timeError(), EntryEditorModel::timeMessage);
    EXPECT_EQ(editor->errors().fields.at(Keys::start), EntryEditorModel::timeMessage);
    EXPECT_EQ(editor->errors().fields.at(Keys::stop), EntryEditorModel::timeMessage);
    EXPECT_EQ(editor->start(), QuorvelTest::at(2030, 1, 9, 9, 0)) << "nothing else changes";
    EXPECT_EQ(editor->startText(), QStringLiteral("what"));

    // A text that can be read is written back in the clock's form, "845" as "08:45", and takes
    // away the message of its own field only.
    editor->setStartText(QStringLiteral("845"));
    editor->commitStart();
    EXPECT_EQ(editor->start(), QuorvelTest::at(2030, 1, 9, 8, 45));
    EXPECT_EQ(editor->startText(), QStringLiteral("08:45"));
    EXPECT_EQ(editor->errors().fields.count(Keys::start), 0u);
    EXPECT_TRUE(editor->showsTimeError()) << "the end's message stays";

    editor->setEndText(QStringLiteral("11"));
    editor->commitEnd();
    EXPECT_EQ(editor->end(), QuorvelTest::at(2030, 1, 9, 11, 0));
    EXPECT_FALSE(editor->showsTimeError());

    // A running entry's end is not committed, nor its duration.
    open(editingOf(runningEntry()));
    // While the timer runs there is no end to move, so neither text leads to a message, and the
    // typed duration is dropped.
    editor->setEndText(QStringLiteral("nope"));
    editor->commitEnd();
    editor->setDurationText(QStringLiteral("1:00"));
    editor->commitDuration();
    EXPECT_TRUE(editor->errors().isEmpty());
    EXPECT_TRUE(editor->running());
    EXPECT_EQ(editor->durationText(), std::nullopt);
}

TEST_F(EntryEditorTest, ACommittedDurationMovesTheEnd)
{
    open(editingOf(finished()));
    // The duration worked out from start and end has seconds; a typed one is shown as it was typed
    // until it is committed.
    EXPECT_EQ(editor->shownDuration(), QStringLiteral("1:30:00"));
    editor->setFocus(EntryEditorModel::Field::duration);
    editor->setDurationText(QStringLiteral("2:15"));
    EXPECT_EQ(editor->shownDuration(), QStringLiteral("2:15"));
    // Taking the focus off the duration commits it, with no call to `commitDuration`. The start
    // stays: 9:00 plus 2:15 gives 11:15.
    editor->setFocus(EntryEditorModel::Field::description);
    EXPECT_EQ(editor->end(), QuorvelTest::at(2030, 1, 9, 11, 15));
    EXPECT_EQ(editor->endText(), QStringLiteral("11:15"));
    EXPECT_EQ(editor->durationText(), std::nullopt);

    // Unlike Start and End, a duration that cannot be read leaves no text behind; the shown
    // duration is worked out from the times again.
    editor->setDurationText(QStringLiteral("soon"));
    editor->commitDuration();
    EXPECT_EQ(editor->end(), QuorvelTest::at(2030, 1, 9, 11, 15)) << "unreadable: dropped";
    EXPECT_EQ(editor->durationText(), std::nullopt);
}

TEST_F(EntryEditorTest, MovingToAnotherDayKeepsAMidnightCrossing)
{
    TimeEntryResponse entry = finished();
    entry.start = QuorvelTest::at(2030, 1, 8, 23, 0);
    entry.stop = QuorvelTest::at(2030, 1, 9, 1, 0);
    open(editingOf(entry));
    // Start and end both go back five days, so the entry keeps its two hours and still ends on the
    // day after its start, now the 4th. Setting both to the 3rd would put the end before the
    // start.
    editor->moveToDay(DayKey{2030, 1, 3});
    EXPECT_EQ(editor->start(), QuorvelTest::at(2030, 1, 3, 23, 0));
    EXPECT_EQ(editor->end(), QuorvelTest::at(2030, 1, 4, 1, 0));
    EXPECT_EQ(editor->startText(), QStringLiteral("23:00"));
    EXPECT_EQ(editor->endText(), QStringLiteral("01:00"));
}

TEST_F(EntryEditorTest, SetTimesWritesTheUsersClock)
{
    open(EntryEditing{});
    editor->setTimes(QuorvelTest::at(2030, 1, 9, 13, 5), std::nullopt);
    EXPECT_EQ(editor->startText(), QStringLiteral("13:05"));
    EXPECT_EQ(editor->endText(), QString());

}

// The user's preferences ask for a 12-hour clock.
class EntryEditorTwelveHourTest : public EntryEditorTest {
protected:
    // Uses the hook before the start because the app must find the preference when it reads the
    // user's settings.
    void arrange() override { setPreferences({{QStringLiteral("timeFormat"), QStringLiteral("12h")}}); }
};

TEST_F(EntryEditorTwelveHourTest, SetTimesWritesTheUsersTwelveHourClock)
{
    // Makes sure the preference has arrived; otherwise the texts below would fail for another
    // reason than the one tested.
    ASSERT_TRUE(tracker()->time().hour12());
    open(EntryEditing{});
    editor->setTimes(QuorvelTest::at(2030, 1, 9, 13, 5), QuorvelTest::at(2030, 1, 9, 14, 0));
    EXPECT_EQ(editor->startText(), QStringLiteral("1:05 pm"));
    EXPECT_EQ(editor->endText(), QStringLiteral("2:00 pm"));
}

// ---- The split editor's keys ----

TEST_F(EntryEditorTest, PartMessagesAndKeys)
{
    EXPECT_EQ(Quorvel::SplitEditor::errorKeys().size(), 19);
    // Parts are counted from 0 and have keys up to index 5; index 6 is past the last one.
    EXPECT_TRUE(Quorvel::SplitEditor::errorKeys().contains(QStringLiteral("shares[5].taskId")));
    EXPECT_FALSE(Quorvel::SplitEditor::errorKeys().contains(QStringLiteral("shares[6].taskId")));
    EXPECT_EQ(Quorvel::SplitEditor::partErrorKey(2, QuorvelKit::EntryRules::descriptionRequiredMessage).first,
              QStringLiteral("shares[2].description"));
    // A missing task is reported under the part's project key, not under a key for the task.
    EXPECT_EQ(Quorvel::SplitEditor::partErrorKey(2, QuorvelKit::EntryRules::taskRequiredMessage).first,
              QStringLiteral("shares[2].projectId"));
    // Part 0 has two messages and the task's is the one kept. Part 7 is beyond the keys of the
    // split editor, so its message is left out of the result.
    const std::map<QString, QString> fields{{QStringLiteral("shares[0].description"), QStringLiteral("d0")},
                                            {QStringLiteral("shares[0].taskId"), QStringLiteral("t0")},
                                            {QStringLiteral("shares[3].description"), QStringLiteral("d3")},
                                            {QStringLiteral("shares[7].projectId"), QStringLiteral("p7")}};
    const std::map<std::size_t, QString> expected{{0, QStringLiteral("t0")}, {3, QStringLiteral("d3")}};
    EXPECT_EQ(Quorvel::SplitEditor::partMessages(fields), expected);
}

// ---- The split suggestion ----

// The desktop's own split advisor reading the agents' logs in a temporary
// folder: an agent worked in the repository linked to Beta from 9:00 to
// 9:16 (its attention a little longer), so the advisor gives Beta that time
// and the rest of the entry (9:00 to 10:30) to the project it is asked about.
class EntryEditorSuggestionTest : public EntryEditorTest {
protected:
    // The logs and the settings that point to them have to be there before the app starts. A
    // failed ASSERT leaves this function only, which is why SetUp checks for a fatal failure
    // afterwards.
    void arrange() override
    {
        ASSERT_TRUE(folders.isValid());
        agentLogs = folders.path() + QStringLiteral("/logs");
        api = DesktopTesting::makeCheckout(folders.path() + QStringLiteral("/src"), QStringLiteral("api"));
        DesktopTesting::writeSession(*agentLogs, api, QuorvelTest::at(2030, 1, 9, 9, 0),
                                     QuorvelTest::at(2030, 1, 9, 9, 16));
        settings.setUseAgentLogs(true);
        settings.setActivitySources({QuorvelKit::AgentSource::claude});
    }

    void SetUp() override
    {
        EntryEditorTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Going on from there
        // would use an advisor that may not have been set up.
        if (HasFatalFailure())
            return;
        splitAdvisor->linkRepository(QuorvelKit::ActivityRepository(api, QStringLiteral("api"),
                                                                     QStringLiteral("https://example.com/acme/api.git"),
                                                                     true),
                                     beta);
    }

    // The editor of the finished entry, split Beta `betaPercent`, Acme the rest
    // (Beta first), once the advisor has read the entry's day.
    EntryEditorModel& openSplit(std::optional<qint64> betaPercent)
    {
        // Without a percentage the entry stays whole on Acme, which makes Acme the project the
        // advisor is asked about.
        EntryEditing editing = editingOf(finished());
        if (betaPercent)
            editing.split = std::vector<SplitPart>{draftPart(beta, *betaPercent), draftPart(acme, 100 - *betaPercent)};
        else
            editing.entry->projectId = acme;
        open(editing);
        const DayKey day{2030, 1, 9};
        // The advisor reads the day in the background, and a suggestion looked up earlier could be
        // missing for that reason alone. An EXPECT, because an ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(runUntil([&] { return splitAdvisor->keptDays().count(day) == 1; })) << "the day is not read";
        return *editor;
    }

    QTemporaryDir folders;
    QString api;
};

TEST_F(EntryEditorSuggestionTest, ASuggestionShowsUnlessItMatchesTheSplitWithinFivePoints)
{
    // One entry on Acme: the advisor's split of Beta's stretch and Acme's rest.
    openSplit(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return editor->showsSuggestion(); })) << "no suggestion from the logs";
    const auto suggested = editor->suggestion();
    ASSERT_TRUE(suggested);
    ASSERT_EQ(suggested->parts.size(), 2u);
    // Stays -1 if no part is Beta's, which the lower bound below then catches. The order of the
    // parts is not relied on.
    qint64 betaShare = -1;
    for (const auto& part : suggested->parts) {
        const QString* id = part.target.projectID();
        ASSERT_TRUE(id);
        if (*id == beta)
            betaShare = part.percent;
        else
            EXPECT_EQ(*id, acme) << "the rest goes to the project asked about";
    }
    // The agent's 16 of 90 minutes are about 18 percent, a little more with the attention. The
    // exact share is not fixed here, but the cases need these bounds: six points less must stay
    // above zero, and five points more must stay below half, so that Acme remains the larger part.
    ASSERT_GT(betaShare, 10);
    ASSERT_LT(betaShare, 45);

    // Split Beta first, Acme the larger part: the advisor is asked about Acme.
    struct Case {
        const char* name;
        qint64 betaOff;
        bool shows;
    };
    // With a share of 20, for example, splits of 20, 15 and 25 hide the suggestion and 14 shows
    // it: a difference of exactly five still counts as a match.
    const Case cases[] = {
        {"the same split", 0, false},
        {"five points off", -5, false},
        {"five points off the other way", 5, false},
        {"six points off", -6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openSplit(betaShare + c.betaOff);
        EXPECT_EQ(editor->showsSuggestion(), c.shows);
    }

    // "Keep as Is" dismisses it for the entry, in the desktop's advisor.
    openSplit(betaShare - 6);
    ASSERT_TRUE(editor->showsSuggestion());
    editor->dismissSuggestion();
    EXPECT_FALSE(editor->showsSuggestion());
    EXPECT_TRUE(splitAdvisor->dismissed().contains(QStringLiteral("e1")));
    // This is a new editor with the same split, so the dismissal must come from the advisor, where
    // it is kept under the entry's id.
    openSplit(betaShare - 6);
    EXPECT_FALSE(editor->showsSuggestion()) << "dismissed for the entry";
}

// ---- What the sheet reads ----

TEST_F(EntryEditorTest, TheSheetsFieldsReadTheCatalog)
{
    TimeEntryResponse entry = finished();
    entry.projectId = tasked;
    entry.taskId = QStringLiteral("t1");
    // A tag the catalog does not know still takes its place in the list, shown as an ellipsis.
    entry.tagIds = {QStringLiteral("missing")};
    open(editingOf(entry));
    EXPECT_EQ(editor->projectName(), QStringLiteral("Tasked"));
    EXPECT_EQ(editor->taskName(), QStringLiteral("Design"));
    EXPECT_EQ(editor->projectAccessibleName(), QStringLiteral("Project: Tasked"));
    EXPECT_EQ(editor->tagNames(), QStringList{QStringLiteral("\u2026")});
    EXPECT_FALSE(editor->ticksEverySecond());
    // The two ways QML passes nothing: null arrives as a variant holding a null pointer, undefined
    // as an invalid variant. Both have to clear the choice.
    editor->chooseProjectValue(QVariant::fromValue(nullptr), QVariant());
    EXPECT_EQ(editor->projectAccessibleName(), QStringLiteral("Choose project"));

    // Parts go to the split editor as maps and come back.
    editor->splitWithValue(QString(acme), QVariant());
    QVariantList parts = editor->partsValue();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Acme"));
    // `toMap` gives a copy, so the changed map has to be put back into the list before the list is
    // handed over. The other keys of the part go along unchanged.
    QVariantMap changed = parts[1].toMap();
    changed.insert(QStringLiteral("percent"), 70);
    parts[1] = changed;
    editor->setPartsValue(parts);
    EXPECT_EQ((*editor->parts())[1].percent, 70);
    // Removing down to one part goes back to one entry.
    parts.removeLast();
    editor->setPartsValue(parts);
    EXPECT_FALSE(editor->parts());

    // A running entry offers to stop the timer and ticks. Once the request is the stopping itself,
    // that offer is gone and cancelling means the timer goes on.
    open(editingOf(runningEntry()));
    EXPECT_TRUE(editor->ticksEverySecond());
    EXPECT_TRUE(editor->showsStopTimer());
    open(editingOf(runningEntry(), true));
    EXPECT_FALSE(editor->showsStopTimer());
    EXPECT_EQ(editor->cancelTitle(), QStringLiteral("Keep Running"));
}

// Closing ends the app model's request, as the main window's sheet shows it.
TEST_F(EntryEditorTest, CancelAndALockedEntrysDoneEndTheAppsRequest)
{
    open(editingOf(finished()));
    // Opening sets the request on the app model too, so this makes sure there is one for the close
    // to end.
    ASSERT_TRUE(model->editing());
    editor->close();
    EXPECT_FALSE(model->editing());

    // The lock date is now the 10th, so the finished entry of the 9th is locked. "Done" is its one
    // button and also its default action, and it closes the sheet the way cancelling does.
    workspaceSettings({{QStringLiteral("lockedBefore"), QStringLiteral("2030-01-10")}});
    open(editingOf(finished()));
    ASSERT_TRUE(editor->isLocked());
    EXPECT_EQ(editor->footerButtons(), QStringList{QStringLiteral("Done")});
    editor->defaultAction();
    EXPECT_FALSE(model->editing());
}

} // namespace

} // namespace EntryEditorTests
