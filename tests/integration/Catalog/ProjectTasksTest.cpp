// The tasks sheet's model against the stateful stand-in: the order, the
// rights, adding, renaming, ticking off and deleting after a question.
#include "integration/Catalog/CatalogScreenHarness.h"
#include "integration/Catalog/MenuTitles.h"

#include "Catalog/ProjectsView/ProjectTasksModel.h"
#include "Kit/NameSheet/NameSheetModel.h"
#include "standin/StandinFaults.h"

#include <QAbstractItemModelTester>

using namespace CatalogScreenTesting;
using Quorvel::ProjectTasksModel;
using QuorvelTest::menuTitles;

namespace {

QStringList taskNames(const ProjectTasksModel& model)
{
    QStringList list;
    for (const auto& row : const_cast<ProjectTasksModel&>(model).rows().rows()) list.append(row.name);
    return list;
}

class ProjectTasks : public CatalogScreenHarness {
protected:
    // The names are chosen to test the order: the same two letters in both cases, the capitals
    // done, sent in neither display nor alphabetical order. The times give texts that can be
    // checked: 7500 seconds is 2h 05m for the project, and 1800 is 30m for t3. Without canManage
    // the same data serves the test of rights.
    void seed(bool canManage = true)
    {
        catalog().setProjects(
            w1, {StandinCatalog::project("p1", "Website",
                                         {{"canManage", canManage},
                                          {"trackedSeconds", 7500},
                                          {"tasks", QJsonArray{StandinCatalog::task("t1", "p1", "b"),
                                                               StandinCatalog::task("t2", "p1", "B", true),
                                                               StandinCatalog::task("t3", "p1", "a", false,
                                                                                    {{"estimateSeconds", 3600},
                                                                                     {"trackedSeconds", 1800}}),
                                                               StandinCatalog::task("t4", "p1", "A", true)}}}),
                 StandinCatalog::project("p2", "Empty")});
    }
};

} // namespace

// Open tasks come first, here "a" and "b", then the done ones, "A" and "B"; within each group
// names compare by code point.
TEST_F(ProjectTasks, OpenBeforeDoneEachByCodePoints)
{
    seed();
    open();
    ProjectTasksModel model(app(), tracker, "p1");
    // Qt's tester checks that the list behaves as a valid item model, beyond the values compared
    // here.
    QAbstractItemModelTester tester(&model.rows());
    EXPECT_EQ(taskNames(model), (QStringList{"a", "b", "A", "B"}));
    EXPECT_EQ(model.projectName(), QStringLiteral("Website"));
    EXPECT_EQ(model.trackedText(), QStringLiteral("2h 05m tracked"));
    EXPECT_TRUE(model.hasTasks());
    EXPECT_EQ(model.rows().row(0).checkHelp, QStringLiteral("Mark done"));
    EXPECT_EQ(model.rows().row(2).checkHelp, QStringLiteral("Done"));
    EXPECT_TRUE(model.rows().row(0).hasEstimate);

    // Both tasks are open, so only the name decides: "Z" is code point 90 and "a" is 97, which
    // puts "Zeta" first. Sorting without regard to case would turn them round.
    std::vector<QuorvelAPI::TaskResponse> tasks(2);
    tasks[0].name = QStringLiteral("alpha");
    tasks[1].name = QStringLiteral("Zeta");
    EXPECT_EQ(ProjectTasksModel::taskOrder(tasks)[0].name, QStringLiteral("Zeta"));

    // A project without tasks and an id that isn't in the catalog are two different states; the
    // second must still give a usable model.
    ProjectTasksModel empty(app(), tracker, "p2");
    EXPECT_TRUE(empty.hasProject());
    EXPECT_FALSE(empty.hasTasks());
    ProjectTasksModel gone(app(), tracker, "nope");
    EXPECT_FALSE(gone.hasProject());
}

// The text can be set, but canAdd() stays false. addTask() and setDone() have to check the right
// themselves, because they are called here without going through a button or menu. The wait lets a
// stray request reach the log.
TEST_F(ProjectTasks, WithoutCanManageNothingChanges)
{
    seed(false);
    open();
    ProjectTasksModel model(app(), tracker, "p1");
    EXPECT_FALSE(model.canManage());
    EXPECT_TRUE(model.menu("t1").empty());
    model.setNewTask(QStringLiteral("x"));
    EXPECT_FALSE(model.canAdd());
    model.addTask();
    model.setDone("t1", true);
    server.settle(50);
    EXPECT_TRUE(log().isEmpty());
}

// Blank text sends nothing, and other text is trimmed before it goes out. The model stays busy
// until the reload is in, so the new name is in the list as soon as busy() ends.
TEST_F(ProjectTasks, AddingTrimsAndWaitsForTheReload)
{
    seed();
    open();
    ProjectTasksModel model(app(), tracker, "p1");
    model.setNewTask(QStringLiteral(" \t "));
    EXPECT_FALSE(model.canAdd());
    model.addTask();
    server.settle(30);
    EXPECT_TRUE(log().isEmpty());

    model.setNewTask(QStringLiteral("  design "));
    EXPECT_TRUE(model.canAdd());
    model.addTask();
    EXPECT_TRUE(model.busy());
    EXPECT_FALSE(model.canAdd());
    // Ignored while busy; otherwise the count of posts below would be 2.
    model.addTask(); // Return again
    ASSERT_TRUE(processEventsUntil([&] { return !model.busy(); }));
    EXPECT_EQ(model.newTask(), QString());
    EXPECT_TRUE(taskNames(model).contains(QStringLiteral("design")));
    EXPECT_EQ(log().count(QStringLiteral("POST /api/workspaces/w1/projects/p1/tasks")), 1);
    EXPECT_EQ(lastBody("POST", "/api/workspaces/w1/projects/p1/tasks").value("name").toString(), QStringLiteral("design"));
}

// The PUT carries the whole task, so a rename has to repeat the done mark and the estimate, or
// they would be missing from the body. Saving the name unchanged still sends it.
TEST_F(ProjectTasks, RenamingSendsTheWholeTaskEvenUnchanged)
{
    seed();
    open();
    ProjectTasksModel model(app(), tracker, "p1");
    EXPECT_EQ(menuTitles(model.menu("t2")), (QStringList{"Rename…", "Mark Not Done", "—", "Delete…"}));
    EXPECT_EQ(menuTitles(model.menu("t3"))[1], QStringLiteral("Mark Done"));
    model.perform("t2", QStringLiteral("rename"));
    ASSERT_NE(model.nameSheet(), nullptr);
    EXPECT_EQ(model.nameSheet()->title(), QStringLiteral("Rename task"));
    EXPECT_EQ(model.nameSheet()->initial(), QStringLiteral("B"));
    model.nameSheet()->save();
    // The sheet closes itself once the save is through, so the pointer is asked for again each
    // time and not kept.
    ASSERT_TRUE(processEventsUntil([&] { return model.nameSheet() == nullptr; }));
    const QJsonObject body = lastBody("PUT", "/api/workspaces/w1/projects/p1/tasks/t2");
    EXPECT_EQ(body.value("name").toString(), QStringLiteral("B"));
    EXPECT_TRUE(body.value("isDone").toBool());

    model.perform("t3", QStringLiteral("rename"));
    model.nameSheet()->setName(QStringLiteral("aa"));
    model.nameSheet()->save();
    ASSERT_TRUE(processEventsUntil([&] { return model.nameSheet() == nullptr; }));
    const QJsonObject renamed = lastBody("PUT", "/api/workspaces/w1/projects/p1/tasks/t3");
    EXPECT_EQ(renamed.value("estimateSeconds").toInteger(), 3600);
    EXPECT_FALSE(renamed.value("isDone").toBool());
    EXPECT_EQ(taskNames(model), (QStringList{"aa", "b", "A", "B"}));
}

// The row isn't ticked ahead of the server. With the PUT held back the task still shows as open,
// and it changes when the answer has been let through and the list reloaded.
TEST_F(ProjectTasks, TheCheckboxFollowsTheReload)
{
    seed();
    open();
    ProjectTasksModel model(app(), tracker, "p1");
    server.faults().hold("PUT", "/api/workspaces/w1/projects/p1/tasks/t1");
    model.setDone("t1", true);
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 1; }));
    EXPECT_FALSE(model.rows().row(model.rows().indexOf("t1")).isDone);
    server.release("PUT", "/api/workspaces/w1/projects/p1/tasks/t1");
    // The row is looked up by id on each pass, since a task that becomes done moves: "b" goes from
    // second to last, behind "A" and "B".
    ASSERT_TRUE(processEventsUntil([&] { return model.rows().row(model.rows().indexOf("t1")).isDone; }));
    EXPECT_EQ(taskNames(model), (QStringList{"a", "A", "B", "b"}));
}

// perform() only opens the question; nothing is sent until confirmDelete(). The message tells what
// happens to tracked time, 1800 seconds being 30m, and is empty for t1, which has none.
TEST_F(ProjectTasks, DeletingAsksFirst)
{
    seed();
    open();
    ProjectTasksModel model(app(), tracker, "p1");
    model.perform("t3", QStringLiteral("delete"));
    EXPECT_TRUE(model.deleting());
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("Delete \u201C" "a" "\u201D?"));
    EXPECT_EQ(model.deleteMessage(), QStringLiteral("The 30m tracked on it stay on the project, without a task."));
    EXPECT_EQ(model.deleteActionTitle(), QStringLiteral("Delete Task"));
    model.cancelDelete();
    server.settle(50);
    EXPECT_TRUE(log().isEmpty());

    model.perform("t1", QStringLiteral("delete"));
    EXPECT_EQ(model.deleteMessage(), QString());
    model.confirmDelete();
    ASSERT_TRUE(waitForNotice(QStringLiteral("Task \u201C" "b" "\u201D deleted")));
    EXPECT_EQ(taskNames(model), (QStringList{"a", "A", "B"}));
    const QStringList requests = log();
    EXPECT_EQ(requests.first(), QStringLiteral("DELETE /api/workspaces/w1/projects/p1/tasks/t1"));
    // Time entries are loaded again as well, since those of a deleted task stay but no longer
    // belong to one.
    EXPECT_TRUE(requests.contains(QStringLiteral("GET /api/workspaces/w1/time-entries"))) << requests.join(", ").toStdString();
    EXPECT_TRUE(requests.contains(QStringLiteral("GET /api/workspaces/w1/settings"))) << requests.join(", ").toStdString();
}

// The server's message is an empty string here, so the model has to put its own sentence in its
// place, one for each action. A failed add keeps the typed text for another try, and a failed
// delete keeps the task in the list.
TEST_F(ProjectTasks, FailuresShowTheirNotices)
{
    seed();
    open();
    ProjectTasksModel model(app(), tracker, "p1");
    const char* empty = R"({"status":400,"errors":{"name":[""]}})";
    server.script("POST", "/api/workspaces/w1/projects/p1/tasks", Answer::problem(400, empty));
    model.setNewTask(QStringLiteral("x"));
    model.addTask();
    ASSERT_TRUE(processEventsUntil([&] { return !model.busy(); }));
    EXPECT_EQ(noticeText(), QStringLiteral("Couldn't add the task."));
    EXPECT_EQ(model.newTask(), QStringLiteral("x"));

    server.script("PUT", "/api/workspaces/w1/projects/p1/tasks/t1", Answer::problem(400, empty));
    model.setDone("t1", true);
    ASSERT_TRUE(waitForNotice(QStringLiteral("Couldn't change the task.")));

    server.script("DELETE", "/api/workspaces/w1/projects/p1/tasks/t1", Answer::problem(400, empty));
    model.perform("t1", QStringLiteral("delete"));
    model.confirmDelete();
    ASSERT_TRUE(waitForNotice(QStringLiteral("Couldn't delete the task.")));
    EXPECT_TRUE(taskNames(model).contains(QStringLiteral("b")));
}
