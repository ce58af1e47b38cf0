// A new user's first steps on the projects, clients and tags screens
// against the stateful stand-in, with the server's catalog checked after
// each step.
#include "integration/Catalog/CatalogScreenHarness.h"

#include "Catalog/ClientsAndTagsView/ClientsViewModel.h"
#include "Catalog/ClientsAndTagsView/TagsViewModel.h"
#include "Catalog/ProjectsView/ProjectEditorModel.h"
#include "Catalog/ProjectsView/ProjectTasksModel.h"
#include "Catalog/ProjectsView/ProjectsViewModel.h"
#include "Kit/NameSheet/NameSheetModel.h"

using namespace CatalogScreenTesting;
using namespace Quorvel;

namespace {

class CatalogScreensEndToEnd : public CatalogScreenHarness {
protected:
    // Takes the first project of "w1", which is enough only while the test keeps a single one.
    QJsonObject serverProject() { return server.catalog().projects(w1).at(0).toObject(); }
    // Lists the tasks in the server's order, with a tick after the done ones, so a done "design"
    // and an open "build" read as "design✓", "build".
    QStringList serverTasks()
    {
        QStringList list;
        for (const QJsonValue& t : serverProject().value("tasks").toArray())
            list.append(t.toObject().value("name").toString() + (t.toObject().value("isDone").toBool() ? "✓" : ""));
        return list;
    }
    // Saves a name sheet with `name` and waits until it closed.
    bool name(NameSheetModel* sheet, const QString& text, const std::function<NameSheetModel*()>& current)
    {
        // A screen that opened no sheet gives false here, so the caller's assertion stops the test
        // instead of a null sheet being used.
        if (!sheet) return false;
        sheet->setName(text);
        sheet->save();
        // Asks the screen for its sheet on every pass and doesn't touch `sheet` again, since a
        // successful save makes the screen drop it.
        return processEventsUntil([&] { return current() == nullptr; });
    }
};

} // namespace

TEST_F(CatalogScreensEndToEnd, ClientProjectTasksArchiveAndATag)
{
    open();
    ClientsViewModel clients;
    wire(clients);
    ProjectsViewModel projects;
    wire(projects);
    TagsViewModel tags;
    wire(tags);
    EXPECT_TRUE(clients.isEmpty());
    EXPECT_EQ(projects.emptyTitle(), QStringLiteral("No projects yet"));

    // The client "Acme".
    clients.startAdding();
    ASSERT_TRUE(name(clients.nameSheet(), QStringLiteral("Acme"), [&] { return clients.nameSheet(); }));
    ASSERT_EQ(server.catalog().clients(w1).size(), 1);
    const QString acme = server.catalog().clients(w1)[0].toObject().value("id").toString();
    EXPECT_EQ(clients.rows().row(0).name, QStringLiteral("Acme"));

    // The project "Website" for Acme, estimated at 1,5 hours.
    projects.newProject();
    ProjectEditorModel* editor = projects.editor();
    ASSERT_NE(editor, nullptr);
    editor->load();
    editor->setName(QStringLiteral("Website"));
    editor->chooseClient(acme);
    editor->setEstimateText(QStringLiteral("1,5"));
    editor->save();
    ASSERT_TRUE(processEventsUntil([&] { return projects.editor() == nullptr; }));
    EXPECT_EQ(noticeText(), QStringLiteral("Project \u201CWebsite\u201D created"));
    EXPECT_EQ(serverProject().value("name").toString(), QStringLiteral("Website"));
    EXPECT_EQ(serverProject().value("clientId").toString(), acme);
    // The comma is read as a decimal separator: 1,5 hours × 3600 = 5400 seconds.
    EXPECT_EQ(serverProject().value("estimateSeconds").toInteger(), 5400);
    ASSERT_EQ(projects.rows().rowCount(), 1);
    EXPECT_EQ(projects.rows().row(0).clientText, QStringLiteral("Acme"));
    // The count belongs to another screen's model, so it is waited for rather than expected the
    // moment the editor closes.
    ASSERT_TRUE(processEventsUntil([&] { return clients.rows().row(0).projectsText == QStringLiteral("1 active project"); }));
    const QString website = projects.rows().row(0).id;

    // Its tasks: add two, tick one, delete the other after the question.
    projects.primaryAction(website);
    ProjectTasksModel* tasks = projects.tasksSheet();
    ASSERT_NE(tasks, nullptr);
    for (const char* task : {"design", "build"}) {
        tasks->setNewTask(QString::fromUtf8(task));
        tasks->addTask();
        // Each task must be finished before the next is typed; this also fixes the server's order
        // as design, build.
        ASSERT_TRUE(processEventsUntil([&] { return !tasks->busy(); }));
    }
    EXPECT_EQ(serverTasks(), (QStringList{"design", "build"}));
    ASSERT_EQ(tasks->rows().rowCount(), 2);
    // The sheet's order differs from the server's: "build" is row 0 here but second in the stored
    // list, so the ids below are taken by row.
    EXPECT_EQ(tasks->rows().row(0).name, QStringLiteral("build"));
    const QString design = tasks->rows().row(1).id;
    const QString build = tasks->rows().row(0).id;
    tasks->setDone(design, true);
    // The row is found by id on each pass, so the check holds even if ticking moves it.
    ASSERT_TRUE(processEventsUntil([&] { return tasks->rows().row(tasks->rows().indexOf(design)).isDone; }));
    EXPECT_EQ(serverTasks(), (QStringList{"design✓", "build"}));
    // Only opens the question; the task goes once confirmDelete() is called.
    tasks->perform(build, QStringLiteral("delete"));
    EXPECT_EQ(tasks->deleteTitle(), QStringLiteral("Delete \u201C" "build" "\u201D?"));
    tasks->confirmDelete();
    ASSERT_TRUE(waitForNotice(QStringLiteral("Task \u201C" "build" "\u201D deleted")));
    EXPECT_EQ(serverTasks(), (QStringList{"design✓"}));
    projects.closeTasksSheet();

    // Archive it and find it under "Archived".
    projects.perform(website, QStringLiteral("archive"));
    ASSERT_TRUE(processEventsUntil([&] { return projects.isEmpty(); }));
    // Archiving keeps the project on the server and marks it with a date, so serverProject() still
    // finds it.
    EXPECT_TRUE(serverProject().contains("archivedAt"));
    projects.setStatusText(QStringLiteral("archived"));
    ASSERT_EQ(projects.rows().rowCount(), 1);
    EXPECT_TRUE(projects.rows().row(0).isArchived);

    // The tag "meeting", added and deleted.
    tags.startAdding();
    ASSERT_TRUE(name(tags.nameSheet(), QStringLiteral("meeting"), [&] { return tags.nameSheet(); }));
    EXPECT_EQ(noticeText(), QStringLiteral("Tag \u201Cmeeting\u201D added"));
    ASSERT_EQ(server.catalog().tags(w1).size(), 1);
    const QString meeting = server.catalog().tags(w1)[0].toObject().value("id").toString();
    EXPECT_EQ(tags.countText(), QStringLiteral("1 tag"));
    tags.perform(meeting, QStringLiteral("delete"));
    tags.confirmDelete();
    ASSERT_TRUE(waitForNotice(QStringLiteral("\u201Cmeeting\u201D deleted")));
    EXPECT_TRUE(server.catalog().tags(w1).isEmpty());
    EXPECT_TRUE(tags.isEmpty());
}
