// The projects screen's model against the stateful stand-in: filters and
// order, the cells, menus, the sheets it opens, archiving and deleting.
#include "integration/Catalog/CatalogScreenHarness.h"
#include "integration/Catalog/MenuTitles.h"

#include "Catalog/ProjectsView/ProjectEditorModel.h"
#include "Catalog/ProjectsView/ProjectTasksModel.h"
#include "Catalog/ProjectsView/ProjectsViewModel.h"

#include <QAbstractItemModelTester>

using namespace CatalogScreenTesting;
using Quorvel::ProjectsViewModel;
using Status = Quorvel::ProjectsViewModel::Status;
using QuorvelTest::menuTitles;

namespace {

QStringList names(const ProjectsViewModel& model)
{
    QStringList list;
    for (const auto& p : model.visibleProjects()) list.append(p.name);
    return list;
}

// A project counts as archived by having this date; there is no separate flag in the data.
QJsonObject archived() { return {{"archivedAt", "2026-01-01T00:00:00Z"}}; }

class Projects : public CatalogScreenHarness {
protected:
    // The projects cover the ways a search or filter can match. "ACME Website" has the word in its
    // name and no client, "Shop" has it only through its client, "Archive me" is archived, and
    // "Lost" points to a client that isn't in the catalog.
    void seedMany()
    {
        catalog().setClients(w1, {clientJson("c1", "Acme Inc"), clientJson("c2", "Beta Ltd"), clientJson("c3", "Old", true)});
        catalog().setProjects(w1, {StandinCatalog::project("p1", "ACME Website"),
                                   StandinCatalog::project("p2", "Shop", {{"clientId", "c1"}}),
                                   StandinCatalog::project("p3", "Blog", {{"clientId", "c2"}}),
                                   StandinCatalog::project("p4", "Archive me",
                                                           {{"clientId", "c1"}, {"archivedAt", "2026-01-01T00:00:00Z"}}),
                                   StandinCatalog::project("p5", "Lost", {{"clientId", "gone"}})});
    }
};

} // namespace

// Status, client and search all have to match. The search ignores case and outer white space and
// looks in both the project's and the client's name, so " acme " finds "ACME Website" by the first
// and "Shop" by the second. Blank search text filters nothing.
TEST_F(Projects, FiltersByStatusClientAndSearch)
{
    seedMany();
    open();
    ProjectsViewModel model;
    wire(model);
    QAbstractItemModelTester tester(&model.rows());
    // "none" means no client id at all, so "Lost" isn't among its results: it has an id, only an
    // unknown one, and can be filtered by it. "c2" with "acme" is empty because Blog, its one
    // project, has the word in neither name.
    const struct {
        Status status;
        const char* client;
        const char* search;
        QStringList expected;
    } cases[] = {
        {Status::active, "", "", {"ACME Website", "Blog", "Lost", "Shop"}},
        {Status::archived, "", "", {"Archive me"}},
        {Status::all, "", "", {"ACME Website", "Archive me", "Blog", "Lost", "Shop"}},
        {Status::active, "none", "", {"ACME Website"}},
        {Status::all, "c1", "", {"Archive me", "Shop"}},
        {Status::active, "gone", "", {"Lost"}},
        {Status::active, "", " acme ", {"ACME Website", "Shop"}},
        {Status::all, "", "\tacme", {"ACME Website", "Archive me", "Shop"}},
        {Status::active, "", "   ", {"ACME Website", "Blog", "Lost", "Shop"}},
        {Status::active, "", "archive", {}},
        {Status::active, "c2", "acme", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.client) + "|" + c.search);
        // One model runs through the rows and keeps its filters, so all three are set each time,
        // blank ones too. Changing them on one model also lets the model tester watch the list
        // change.
        model.setStatus(c.status);
        model.setClientFilter(QString::fromUtf8(c.client));
        model.setSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(names(model), c.expected);
        EXPECT_EQ(model.rows().rowCount(), c.expected.size());
        if (c.expected.isEmpty()) {
            // Projects exist but are filtered out, so the text differs from the one for a catalog
            // without projects.
            EXPECT_EQ(model.emptyTitle(), QStringLiteral("No projects match"));
            EXPECT_EQ(model.emptyDescription(), QStringLiteral("Try another search or client."));
        }
    }
}

// "Alpha" and "alpha" differ only in case and keep the order in which the catalog has them, p2
// before p3. "beta" is first in the catalog and last in the list.
TEST_F(Projects, SortsNamesStablyAndWritesTheCells)
{
    catalog().setClients(w1, {clientJson("c1", "Acme")});
    catalog().setProjects(w1, {StandinCatalog::project("p1", "beta",
                                                       {{"tasks", QJsonArray{StandinCatalog::task("t1", "p1", "a", true),
                                                                             StandinCatalog::task("t2", "p1", "b", true)}}}),
                               StandinCatalog::project("p2", "Alpha", {{"clientId", "c1"}, {"trackedSeconds", 7500}}),
                               StandinCatalog::project("p3", "alpha",
                                                       {{"clientId", "gone"},
                                                        {"tasks", QJsonArray{StandinCatalog::task("t3", "p3", "x")}},
                                                        {"estimateSeconds", 3600}})});
    open();
    ProjectsViewModel model;
    wire(model);
    EXPECT_EQ(names(model), (QStringList{"Alpha", "alpha", "beta"}));
    const auto& rows = model.rows().rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].clientText, QStringLiteral("Acme"));
    EXPECT_TRUE(rows[0].hasClient);
    // A project without tasks shows a dash, while one whose tasks are done shows "0 open", as in
    // the third row. The tracked time is 7500 seconds: two hours, 7200, and five minutes, 300.
    EXPECT_EQ(rows[0].tasksText, QStringLiteral("—"));
    EXPECT_EQ(rows[0].trackedText, QStringLiteral("2h 05m"));
    // A client missing from the catalog: "—" in the primary style.
    EXPECT_EQ(rows[1].clientText, QStringLiteral("—"));
    EXPECT_TRUE(rows[1].hasClient);
    EXPECT_EQ(rows[1].tasksText, QStringLiteral("1 open"));
    EXPECT_TRUE(rows[1].hasEstimate);
    EXPECT_EQ(rows[2].tasksText, QStringLiteral("0 open"));
    EXPECT_FALSE(rows[2].hasClient);
    EXPECT_FALSE(rows[2].hasEstimate);

    // The client menu: all, none, a separator, then the clients by name.
    const QVariantList choices = model.clientChoiceList();
    // The unknown client of p3 adds no entry: the choices are made from the catalog's clients, not
    // from the ids that projects carry.
    ASSERT_EQ(choices.size(), 4);
    EXPECT_EQ(choices[0].toMap()["title"], QStringLiteral("All clients"));
    EXPECT_EQ(choices[1].toMap()["value"], QStringLiteral("none"));
    EXPECT_TRUE(choices[2].toMap()["separator"].toBool());
    EXPECT_EQ(choices[3].toMap()["value"], QStringLiteral("c1"));
}

TEST_F(Projects, EmptyCatalogSaysNoProjectsYet)
{
    open();
    ProjectsViewModel model;
    wire(model);
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.emptyTitle(), QStringLiteral("No projects yet"));
    EXPECT_EQ(model.emptyDescription(), QStringLiteral("Projects group your time, and tasks within them."));
}

// Without canManage the menu keeps the tasks and the web page and drops what changes the project.
// An unknown id gives an empty menu.
TEST_F(Projects, MenusFollowCanManageAndOpenTheSheets)
{
    catalog().setProjects(w1, {StandinCatalog::project("p1", "Site"), StandinCatalog::project("p2", "Old", archived()),
                               StandinCatalog::project("p3", "Theirs", {{"canManage", false}})});
    open();
    ProjectsViewModel model;
    wire(model);
    QUrl opened;
    // Catches the address in place of a browser, and returns true to report it as opened.
    model.setOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    EXPECT_EQ(menuTitles(model.menu("p1")),
              (QStringList{"Tasks…", "Edit…", "Archive", "—", "Delete…", "—", "Members and Rates on the Web…"}));
    EXPECT_EQ(menuTitles(model.menu("p2"))[2], QStringLiteral("Restore"));
    EXPECT_EQ(menuTitles(model.menu("p3")), (QStringList{"Tasks…", "—", "Members and Rates on the Web…"}));
    EXPECT_TRUE(model.menu("none").empty());

    model.perform("p3", QStringLiteral("web"));
    EXPECT_EQ(opened, webAddress(QStringLiteral("projects/p3")));
    // The entry isn't in this project's menu, so perform() has to refuse it as well when it is
    // called directly.
    model.perform("p3", QStringLiteral("edit"));
    EXPECT_EQ(model.editor(), nullptr);

    // The tasks sheet opens even for a project the user can't manage; the sheet's model limits
    // what can be done there.
    model.primaryAction("p3");
    ASSERT_NE(model.tasksSheet(), nullptr);
    EXPECT_EQ(model.tasksSheet()->projectId(), QStringLiteral("p3"));
    // An unknown id opens nothing, and the sheet for p3 from the step before is gone too.
    model.primaryAction("none");
    EXPECT_EQ(model.tasksSheet(), nullptr);

    model.perform("p1", QStringLiteral("edit"));
    ASSERT_NE(model.editor(), nullptr);
    EXPECT_EQ(model.editor()->title(), QStringLiteral("Edit project"));
    model.closeEditor();
    EXPECT_EQ(model.editor(), nullptr);
}

// newProject() checks the right itself and leaves the editor null. The right is worked out from
// the current settings, so the same model gains it when the setting changes, without being wired
// again.
TEST_F(Projects, NewProjectFollowsTheRightToCreate)
{
    workspaceSettings({{"onlyAdminsCreateProjects", true}});
    open(WorkspaceRole::member);
    ProjectsViewModel member;
    wire(member);
    EXPECT_FALSE(member.canCreate());
    member.newProject();
    EXPECT_EQ(member.editor(), nullptr);
    workspaceSettings({{"onlyAdminsCreateProjects", false}});
    EXPECT_TRUE(member.canCreate());

    open(WorkspaceRole::admin);
    ProjectsViewModel admin;
    wire(admin);
    EXPECT_TRUE(admin.canCreate());
    admin.newProject();
    ASSERT_NE(admin.editor(), nullptr);
    EXPECT_EQ(admin.editor()->title(), QStringLiteral("New project"));
}

// Each change takes the project out of the list under the current filter, which gives the tests
// something to wait for: "Site" leaves the active list when archived and the archived list when
// restored. Success shows no notice.
TEST_F(Projects, ArchiveRestoreAndDelete)
{
    catalog().setProjects(w1, {StandinCatalog::project("p1", "Site", {{"trackedSeconds", 7500}}),
                               StandinCatalog::project("p2", "Blog")});
    open();
    ProjectsViewModel model;
    wire(model);
    model.perform("p1", QStringLiteral("archive"));
    ASSERT_TRUE(processEventsUntil([&] { return names(model) == QStringList{"Blog"}; }));
    model.setStatus(Status::archived);
    EXPECT_EQ(names(model), QStringList{"Site"});
    model.perform("p1", QStringLiteral("restore"));
    // The filter is still on archived projects, so an empty list means that the restored project
    // has left it.
    ASSERT_TRUE(processEventsUntil([&] { return model.isEmpty(); }));
    EXPECT_EQ(noticeText(), QString());

    model.setStatus(Status::active);
    model.perform("p1", QStringLiteral("delete"));
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("Delete \u201CSite\u201D?"));
    // The wording depends on the tracked time: "Site" has 7500 seconds and is told that they stay,
    // while "Blog" below has none and gets the short text.
    EXPECT_EQ(model.deleteMessage(), QStringLiteral("Its tasks are deleted. The 2h 05m tracked on it stay, without a project. "
                                                    "To keep the project in reports, archive it instead."));
    EXPECT_EQ(model.deleteActionTitle(), QStringLiteral("Delete Project"));
    // Archiving and restoring have filled the log. Emptied here, it shows that cancelling sends
    // nothing, and later that the DELETE is the first request after it.
    server.clearRequests();
    model.cancelDelete();
    server.settle(50);
    EXPECT_TRUE(log().isEmpty());

    model.perform("p2", QStringLiteral("delete"));
    EXPECT_EQ(model.deleteMessage(), QStringLiteral("Its tasks are deleted too."));
    model.confirmDelete();
    // The question closes at once, before the server has answered.
    EXPECT_FALSE(model.deleting());
    ASSERT_TRUE(processEventsUntil([&] { return names(model) == QStringList{"Site"}; }));
    // The full reload: entries, the running entry and the settings.
    ASSERT_TRUE(processEventsUntil([&] {
        const QStringList lines = log();
        return lines.contains(QStringLiteral("GET /api/workspaces/w1/settings"))
            && lines.contains(QStringLiteral("GET /api/workspaces/w1/time-entries"))
            && lines.contains(QStringLiteral("GET /api/me/time-entries/current"));
    })) << log().join(", ").toStdString();
    const QStringList requests = log();
    EXPECT_EQ(requests.first(), QStringLiteral("DELETE /api/workspaces/w1/projects/p2"));
    EXPECT_TRUE(requests.contains(QStringLiteral("GET /api/workspaces/w1/time-entries"))) << requests.join(", ").toStdString();
    EXPECT_TRUE(requests.contains(QStringLiteral("GET /api/me/time-entries/current"))) << requests.join(", ").toStdString();
    EXPECT_EQ(noticeText(), QString());
}

// A refusal with an empty message gets the model's own sentence, and one with a title shows that
// title. In both cases the project stays in the list.
TEST_F(Projects, RefusalsShowTheirNotices)
{
    catalog().setProjects(w1, {StandinCatalog::project("p1", "Site")});
    open();
    ProjectsViewModel model;
    wire(model);
    // A refusal whose description is empty.
    server.script("POST", "/api/workspaces/w1/projects/p1/archive",
                  Answer::problem(409, R"({"status":409,"errors":{"name":[""]}})"));
    model.perform("p1", QStringLiteral("archive"));
    ASSERT_TRUE(processEventsUntil([&] { return noticeIsError(); }));
    EXPECT_EQ(noticeText(), QStringLiteral("Couldn't change the project."));

    // Without this the first error would still be showing, and the wait below would end before the
    // delete had been answered.
    notices().dismiss();
    server.script("DELETE", "/api/workspaces/w1/projects/p1", Answer::problem(500, R"({"status":500,"title":"Nope."})"));
    model.perform("p1", QStringLiteral("delete"));
    model.confirmDelete();
    ASSERT_TRUE(processEventsUntil([&] { return noticeIsError(); }));
    EXPECT_EQ(noticeText(), QStringLiteral("Nope."));
    EXPECT_EQ(names(model), QStringList{"Site"});
}
