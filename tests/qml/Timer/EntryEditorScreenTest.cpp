// The entry editor's sheet against the stateful stand-in, opened as the
// main window opens it (through the app model's `editing`): its five modes,
// a split between projects and separate entries, each saved as a picture;
// the locked form; and the sheet's keys.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "support/LoadedView.h"

#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Timer/Editor/EntryEditorModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;

namespace {

using QuorvelStandin::StandinCatalog;

class EntryEditorScreenTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    // Wednesday 9 January 2030, 15:00 in Berlin.
    static constexpr int wednesday = 2 * 24 * 60 + 5 * 60;

    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        server.catalog().setProjects(
            workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}, {"isBillable", true}}),
                                  StandinCatalog::project("p2", "Research", {{"color", "#D9822B"}})});
        server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Meetings"}},
                                                       QJsonObject{{"id", "t2"}, {"name", "Focus"}}});
        storeSignIn();
        // The model's clock stands still here. The constant is 2 * 1440 + 300 = 3180 minutes, so
        // minute 0 is Monday 7 January at 10:00 in Berlin, and negative minutes reach back into
        // the week before.
        now = minute(wednesday);
        // From 11:40 to 13:10 on Wednesday, 90 minutes. The tag "gone" is left out of the catalog
        // above on purpose: an entry may name a tag that the catalog doesn't list.
        put("review", "Design review", wednesday - 200, wednesday - 110,
            {{"projectId", "p1"}, {"isBillable", true}, {"tagIds", QJsonArray{"t1", "gone"}}});
        // Monday of the same week.
        put("old", "Planning", wednesday - 2 * 24 * 60, wednesday - 2 * 24 * 60 + 60, {{"projectId", "p2"}});
    }
    void TearDown() override
    {
        // The view goes first because it was given plain pointers to the model, its tracker and
        // the desktop, which the base class takes down afterwards.
        QuorvelTest::closeView(view);
        WithAppDesktop::TearDown();
    }

    // Seeds a plain entry, then reads it back and lays the extra fields over it, so a key in extra
    // replaces the seeded value and the other fields stay. The read relies on the seed having
    // stored the entry under this id. No stop means a running entry.
    void put(const char* id, const char* description, int start, std::optional<int> stop, const QJsonObject& extra = {})
    {
        seed(QString::fromLatin1(id), QString::fromLatin1(description), start, stop);
        QJsonObject entry = *server.timeEntries().entry(workspace, QString::fromLatin1(id));
        for (auto it = extra.begin(); it != extra.end(); ++it) entry.insert(it.key(), it.value());
        server.timeEntries().put(workspace, entry);
    }

    void settingsWith(const QJsonObject& changes)
    {
        QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
        for (auto it = changes.begin(); it != changes.end(); ++it) settings.insert(it.key(), it.value());
        server.workspace().setSettings(workspace, settings);
    }

    // Brings the model to the point where a sheet can be judged. The waits are separate because a
    // loaded tracker doesn't yet mean that the user, the projects and the workspace's rules are
    // there. Without the rules, the lock and the required marks could be checked too early.
    void start()
    {
        model = makeModel();
        openDesktop();
        QuorvelTest::waitFor(model->start());
        ASSERT_TRUE(model->tracker());
        ASSERT_TRUE(runUntil([&] { return model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
        ASSERT_TRUE(runUntil([&] { return model->me() && !model->tracker()->catalog().projects().empty(); }));
        ASSERT_TRUE(runUntil([&] { return model->tracker()->rules().has_value(); }));
    }

    // Looks the entry up among the tracker's entries, then falls back on the running one. An id
    // found in neither place fails the test without ending it, and the returned editing has no
    // entry.
    Quorvel::EntryEditing editingOf(const char* id, bool stopping = false)
    {
        Quorvel::EntryEditing editing;
        editing.entry = model->tracker()->entry(QString::fromLatin1(id));
        if (!editing.entry) {
            const auto running = model->tracker()->running();
            if (running && running->id == QString::fromLatin1(id)) editing.entry = running;
        }
        EXPECT_TRUE(editing.entry) << id;
        editing.stopping = stopping;
        return editing;
    }

    void open(Quorvel::EntryEditing editing)
    {
        // The editing state is in place before the QML loads, so the sheet is built with the
        // entry, range or split it has to show.
        model->setEditing(std::move(editing));
        view = std::make_unique<LoadedView>(
            QStringLiteral("qrc:/Quorvel/Timer/Editor/EntryEditor.qml"),
            QuorvelTest::Environment{model.get(), desktop.get()},
            QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(model->tracker()))}});
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        // Borrowed from the sheet's root and fetched again with each open(): the pointer from an
        // earlier view must not be used once that view is gone.
        editor = view->root()->property("editor").value<Quorvel::EntryEditorModel*>();
        ASSERT_NE(editor, nullptr);
    }

    void expectNoWarnings()
    {
        EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
    }
    QQuickItem* item(const char* name) { return view->find<QQuickItem>(QString::fromLatin1(name)); }
    // A missing item counts as not shown. An item inside a hidden parent does too, since Qt's
    // isVisible takes the parents into account.
    bool shows(const char* name)
    {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    QString text(const char* name)
    {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // The footer's visible buttons, left to right.
    QStringList footer()
    {
        // The order is that of the names below, not measured on the screen, and a button has to be
        // named there to be counted at all. Hidden buttons are left out, which is how the tests
        // tell the modes apart.
        QStringList titles;
        for (const char* name : {"deleteButton", "stopTimerButton", "cancelButton", "mainButton", "doneButton"})
            if (shows(name)) titles << text(name);
        return titles;
    }
    void key(Qt::Key k) { QTest::keyClick(view->window(), k); }

    std::unique_ptr<LoadedView> view;
    Quorvel::EntryEditorModel* editor = nullptr;
};

TEST_F(EntryEditorScreenTest, ANewEntryWithItsRangeAndDetails)
{
    start();
    Quorvel::EntryEditing editing;
    // From 14:00 to 14:45, an hour to a quarter of an hour before the fixed now.
    editing.newRange = QuorvelKit::DateInterval{minute(wednesday - 60), minute(wednesday - 15)};
    QuorvelKit::EntryDetails details;
    details.description = QStringLiteral("Sprint planning");
    details.projectId = QStringLiteral("p1");
    editing.details = details;
    open(editing);
    EXPECT_EQ(text("title"), QStringLiteral("New time entry"));
    EXPECT_EQ(footer(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Add Entry")}));
    // The details above set a project but no billable flag. Website is billable in the catalog,
    // and the editor is expected to show that.
    EXPECT_TRUE(editor->isBillable());
    EXPECT_FALSE(view->saveScreen(QStringLiteral("editor-new")).isEmpty());
    expectNoWarnings();
}

TEST_F(EntryEditorScreenTest, AFinishedEntryWithATagTheCatalogLacks)
{
    start();
    open(editingOf("review"));
    EXPECT_EQ(text("title"), QStringLiteral("Edit time entry"));
    EXPECT_EQ(footer(), (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel"), QStringLiteral("Save")}));
    // The known id t1 gives its name, and the id "gone" gives an ellipsis in its place rather than
    // dropping out of the list.
    EXPECT_EQ(editor->tagNames(), (QStringList{QStringLiteral("Meetings"), QStringLiteral("\u2026")}));
    EXPECT_TRUE(shows("splitButton"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("editor-finished")).isEmpty());
    expectNoWarnings();
}

TEST_F(EntryEditorScreenTest, ARunningEntry)
{
    // Started at 14:20 and still running. It is stored before start(), so the tracker learns of it
    // from the server, and the wait below is needed before editingOf() can find it.
    put("run", "Writing the report", wednesday - 40, std::nullopt, {{"projectId", "p2"}});
    start();
    ASSERT_TRUE(runUntil([&] { return model->tracker()->running().has_value(); }));
    open(editingOf("run"));
    EXPECT_EQ(text("title"), QStringLiteral("Edit running entry"));
    EXPECT_EQ(footer(), (QStringList{QStringLiteral("Delete"), QStringLiteral("Stop Timer"), QStringLiteral("Cancel"),
                                     QStringLiteral("Save")}));
    EXPECT_TRUE(shows("runningField"));
    EXPECT_FALSE(shows("endField"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("editor-running")).isEmpty());
    expectNoWarnings();
}

TEST_F(EntryEditorScreenTest, StoppingShowsTheRequiredMarksAndTheMessage)
{
    settingsWith({{"requireDescription", true}, {"requireProject", true}});
    // Neither a description nor a project, so the entry breaks both rules set above.
    put("run", "", wednesday - 40, std::nullopt);
    start();
    ASSERT_TRUE(runUntil([&] { return model->tracker()->running().has_value(); }));
    open(editingOf("run", true));
    EXPECT_EQ(text("title"), QStringLiteral("Stop timer"));
    EXPECT_TRUE(shows("stoppingHint"));
    EXPECT_EQ(footer(), (QStringList{QStringLiteral("Delete"), QStringLiteral("Keep Running"),
                                     QStringLiteral("Save and Stop")}));
    EXPECT_EQ(editor->descriptionLabel(), QStringLiteral("Description (required)"));
    // No key has been pressed yet: the message must be there from the moment the sheet opens for
    // stopping, not after a first try to save.
    EXPECT_EQ(editor->errors().fields.at(QStringLiteral("description")),
              QStringLiteral("A description is required in this workspace."));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("editor-stopping")).isEmpty());
    expectNoWarnings();
}

TEST_F(EntryEditorScreenTest, ALockedEntryShowsTheNoticeAndOnlyDone)
{
    // The entry "old" lies on Monday 7 January, a day before the lock's date. The description rule
    // is on as well, so the label below shows that a locked form drops the "(required)" mark.
    settingsWith({{"requireDescription", true}, {"lockedBefore", "2030-01-08"}});
    start();
    open(editingOf("old"));
    EXPECT_EQ(text("title"), QStringLiteral("Time entry"));
    EXPECT_TRUE(shows("lockNotice"));
    EXPECT_FALSE(shows("splitButton"));
    EXPECT_EQ(footer(), QStringList{QStringLiteral("Done")});
    EXPECT_EQ(editor->descriptionLabel(), QStringLiteral("Description"));
    QQuickItem* field = item("descriptionField");
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(view->saveScreen(QStringLiteral("editor-locked")).isEmpty());
    // Return runs "Done".
    key(Qt::Key_Return);
    EXPECT_FALSE(model->isEditing());
    expectNoWarnings();
}

TEST_F(EntryEditorScreenTest, SplitBetweenProjects)
{
    start();
    auto editing = editingOf("review");
    // The shares are percentages, 60 + 40 = 100. With a split, project and billable belong to the
    // parts, so the sheet's own controls for them must be hidden.
    editing.split = std::vector<QuorvelKit::SplitPart>{{QStringLiteral("p1"), std::nullopt, true, 60, std::nullopt},
                                                       {QStringLiteral("p2"), std::nullopt, false, 40, std::nullopt}};
    open(editing);
    EXPECT_TRUE(shows("SplitEditor"));
    EXPECT_TRUE(shows("DescriptionReach"));
    EXPECT_FALSE(shows("projectButton"));
    EXPECT_FALSE(shows("billableSwitch"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("editor-split")).isEmpty());
    expectNoWarnings();
}

// A part's own description completes as the sheet's does; Return chooses
// there and leaves the sheet open.
TEST_F(EntryEditorScreenTest, APartsDescriptionCompletes)
{
    server.workspace().setDescriptions(workspace, QJsonArray{"Design review", "Review PR", "Lunch"});
    start();
    auto editing = editingOf("review");
    // Both parts carry a description here, the first an empty one, where SplitBetweenProjects
    // passes none. The test needs the first part's field to be visible for typing.
    editing.split = std::vector<QuorvelKit::SplitPart>{
        {QStringLiteral("p1"), std::nullopt, true, 60, QString()},
        {QStringLiteral("p2"), std::nullopt, false, 40, QStringLiteral("Reading")}};
    open(editing);
    QQuickItem* field = item("partDescription0");
    ASSERT_TRUE(field && field->isVisible());
    field->forceActiveFocus();
    // Of the three descriptions, "Review PR" alone contains these letters, in capitals, so the
    // match has to ignore case.
    QuorvelTest::typeText(view->window(), QStringLiteral("pr"));
    ASSERT_TRUE(runUntil([&] { return shows("description:Review PR"); }));
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Review PR"));
    // Return went to the list of suggestions. Had it reached the sheet, it would have saved and
    // closed it, as in ReturnSavesAndEscapeCloses.
    EXPECT_TRUE(model->isEditing());
    EXPECT_FALSE(shows("description:Review PR"));
    expectNoWarnings();
}

TEST_F(EntryEditorScreenTest, SeparateEntries)
{
    start();
    auto editing = editingOf("review");
    const auto entry = *editing.entry;
    // The entry runs from 11:40 to 13:10, so 50 minutes in is 12:30. The stretches last 50 and 40
    // minutes and share that moment, leaving no gap and no overlap.
    const auto middle = *entry.start.addingSeconds(50 * 60);
    editing.stretches = std::vector<Quorvel::TimeStretch>{
        {QStringLiteral("p1"), QuorvelKit::DateInterval{entry.start, middle}, std::nullopt},
        {QStringLiteral("p2"), QuorvelKit::DateInterval{middle, *entry.stop}, std::nullopt}};
    open(editing);
    EXPECT_TRUE(shows("StretchList"));
    EXPECT_FALSE(shows("projectButton"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("editor-separate")).isEmpty());
    expectNoWarnings();
}

TEST_F(EntryEditorScreenTest, ReturnSavesAndEscapeCloses)
{
    start();
    open(editingOf("review"));
    editor->setDescription(QStringLiteral("Design review, round two"));
    key(Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
    // The closed sheet and the stored entry are waited for one by one, so the test proves that the
    // text reached the server and not just that the sheet went away.
    ASSERT_TRUE(runUntil([&] {
        const auto stored = server.timeEntries().entry(workspace, QStringLiteral("review"));
        return stored && stored->value(QStringLiteral("description")).toString() ==
                             QStringLiteral("Design review, round two");
    }));

    // Drops the first sheet before the model gets a new editing state. Otherwise it would live on
    // beside the second until open() had built that one.
    view.reset();
    open(editingOf("review"));
    editor->setDescription(QStringLiteral("Not saved"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(model->isEditing());
    // Still the text of the first round: Escape threw the second change away.
    EXPECT_EQ(model->tracker()->entry(QStringLiteral("review"))->description, QStringLiteral("Design review, round two"));
}

} // namespace
