// The clients and tags screens' models against the stateful stand-in: rows,
// rights, menus, the name sheets' actions, archiving and deleting with
// their notices and reloads.
#include "integration/Catalog/CatalogScreenHarness.h"
#include "integration/Catalog/MenuTitles.h"

#include "Catalog/ClientsAndTagsView/ClientsViewModel.h"
#include "Catalog/ClientsAndTagsView/TagsViewModel.h"
#include "Kit/NameSheet/NameSheetModel.h"

#include <QAbstractItemModelTester>

using namespace CatalogScreenTesting;
using Quorvel::ClientsViewModel;
using Quorvel::TagsViewModel;
using QuorvelTest::menuTitles;

namespace {

QStringList column(const QAbstractListModel& model, const QByteArray& role)
{
    QStringList values;
    const int r = model.roleNames().key(role, -1);
    for (int i = 0; i < model.rowCount(); ++i) values.append(model.data(model.index(i), r).toString());
    return values;
}

class ClientsAndTags : public CatalogScreenHarness {};

} // namespace

TEST_F(ClientsAndTags, ClientsListActiveOnesByNameAndArchivedOnesOnRequest)
{
    // The names are seeded out of alphabetical order, so rows left in the server's order would
    // fail the checks below.
    catalog().setClients(w1, {clientJson("c1", "gamma"), clientJson("c2", "Alpha", true), clientJson("c3", "beta")});
    // Two projects for c3, one for c1 and none for c2 give the counts 2, 1 and 0, which covers the
    // singular and both plural forms.
    catalog().setProjects(w1, {StandinCatalog::project("p1", "Site", {{"clientId", "c3"}}),
                               StandinCatalog::project("p2", "Shop", {{"clientId", "c3"}}),
                               StandinCatalog::project("p3", "Blog", {{"clientId", "c1"}})});
    open();
    ClientsViewModel model;
    wire(model);
    // Attached before the archived clients are switched on, so it also checks the signals the list
    // sends while rows are inserted.
    QAbstractItemModelTester tester(&model.rows());
    EXPECT_EQ(column(model.rows(), "name"), (QStringList{"beta", "gamma"}));
    EXPECT_EQ(column(model.rows(), "projectsText"), (QStringList{"2 active projects", "1 active project"}));
    model.setShowArchived(true);
    EXPECT_EQ(column(model.rows(), "name"), (QStringList{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(column(model.rows(), "archived"), (QStringList{"true", "false", "false"}));
    EXPECT_EQ(column(model.rows(), "projectsText")[0], QStringLiteral("0 active projects"));
}

TEST_F(ClientsAndTags, AllArchivedShowsTheEmptyStateUntilShowArchived)
{
    catalog().setClients(w1, {clientJson("c1", "Acme", true)});
    open();
    ClientsViewModel model;
    wire(model);
    // Emptiness follows the visible rows, not the catalog: the one client exists but is filtered
    // out until archived ones are shown.
    EXPECT_TRUE(model.isEmpty());
    model.setShowArchived(true);
    EXPECT_FALSE(model.isEmpty());
}

TEST_F(ClientsAndTags, OnlyAnAdminGetsMenusAndSheets)
{
    catalog().setClients(w1, {clientJson("c1", "Acme"), clientJson("c2", "Old", true)});
    open(WorkspaceRole::member);
    ClientsViewModel member;
    wire(member);
    EXPECT_FALSE(member.isAdmin());
    EXPECT_TRUE(member.menu("c1").empty());
    // Both calls must do nothing for a member, so a single check for a missing sheet afterwards
    // covers the pair.
    member.primaryAction("c1");
    member.startAdding();
    EXPECT_EQ(member.nameSheet(), nullptr);

    // Starts the app anew with the other role. The member's model still points at the earlier
    // app's objects, so a new model is wired.
    open(WorkspaceRole::admin);
    ClientsViewModel admin;
    wire(admin);
    admin.setShowArchived(true);
    EXPECT_EQ(menuTitles(admin.menu("c1")), (QStringList{"Rename…", "Archive", "—", "Delete…"}));
    EXPECT_EQ(menuTitles(admin.menu("c2")), (QStringList{"Rename…", "Restore", "—", "Delete…"}));
    EXPECT_TRUE(admin.menu("c2")[3].destructive);
    EXPECT_TRUE(admin.menu("nope").empty());
    admin.primaryAction("c1");
    ASSERT_NE(admin.nameSheet(), nullptr);
    EXPECT_EQ(admin.nameSheet()->title(), QStringLiteral("Rename client"));
    EXPECT_EQ(admin.nameSheet()->initial(), QStringLiteral("Acme"));
    EXPECT_EQ(admin.nameSheet()->saveLabel(), QStringLiteral("Save"));
    // The sheet for c1 is still open here; an id that isn't in the list closes it rather than
    // leaving the old client up for renaming.
    admin.primaryAction("nope");
    EXPECT_EQ(admin.nameSheet(), nullptr);
}

TEST_F(ClientsAndTags, AddingArchivingRenamingAndDeletingAClient)
{
    catalog().setClients(w1, {clientJson("c0", "Zed")});
    open();
    ClientsViewModel model;
    wire(model);

    // Add through the sheet: the notice, and the row after the reload.
    model.startAdding();
    ASSERT_NE(model.nameSheet(), nullptr);
    EXPECT_EQ(model.nameSheet()->title(), QStringLiteral("New client"));
    EXPECT_EQ(model.nameSheet()->placeholder(), QStringLiteral("e.g. Acme"));
    EXPECT_EQ(model.nameSheet()->saveLabel(), QStringLiteral("Add Client"));
    // The spaces around the name are dropped on the way, as the notice and the row both show plain
    // "Acme".
    model.nameSheet()->setName(QStringLiteral(" Acme "));
    model.nameSheet()->save();
    ASSERT_TRUE(waitForNotice(QStringLiteral("Client \u201CAcme\u201D added")));
    EXPECT_EQ(model.nameSheet(), nullptr);
    EXPECT_EQ(column(model.rows(), "name"), (QStringList{"Acme", "Zed"}));
    // Only the first request is compared, since reading the list again adds more after the POST.
    EXPECT_EQ(log().first(), QStringLiteral("POST /api/workspaces/w1/clients"));
    const QString acme = model.rows().row(0).id;

    // Archive: the notice after the reload, and the row leaves.
    server.clearRequests();
    model.perform(acme, QStringLiteral("archive"));
    ASSERT_TRUE(waitForNotice(QStringLiteral("\u201CAcme\u201D archived")));
    EXPECT_EQ(column(model.rows(), "name"), (QStringList{"Zed"}));
    // Shows that the clients were read again from the server; the log was cleared just before, so
    // this GET can't come from the adding.
    EXPECT_TRUE(log().contains(QStringLiteral("GET /api/workspaces/w1/clients")));

    // Restore it, then rename: no notice for a rename.
    model.setShowArchived(true);
    model.perform(acme, QStringLiteral("restore"));
    ASSERT_TRUE(waitForNotice(QStringLiteral("\u201CAcme\u201D restored")));
    // Clears the "restored" notice, so the empty text expected after the rename proves that
    // renaming raised none.
    notices().dismiss();
    model.perform(acme, QStringLiteral("rename"));
    ASSERT_NE(model.nameSheet(), nullptr);
    model.nameSheet()->setName(QStringLiteral("Acme Corp"));
    model.nameSheet()->save();
    // A rename gives no notice to wait for, so the closing of the sheet marks its end.
    ASSERT_TRUE(processEventsUntil([&] { return model.nameSheet() == nullptr; }));
    EXPECT_EQ(column(model.rows(), "name"), (QStringList{"Acme Corp", "Zed"}));
    EXPECT_EQ(noticeText(), QString());

    // Delete after the question; cancelling sends nothing.
    model.perform(acme, QStringLiteral("delete"));
    EXPECT_TRUE(model.deleting());
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("Delete \u201C" "Acme Corp" "\u201D?"));
    EXPECT_EQ(model.deleteMessage(), QStringLiteral("Its projects stay, without a client."));
    EXPECT_EQ(model.deleteActionTitle(), QStringLiteral("Delete Client"));
    // Cleared before cancelling, so that any request logged from here on would come from the
    // cancel.
    server.clearRequests();
    model.cancelDelete();
    EXPECT_FALSE(model.deleting());
    // Leaves time for a stray request to arrive; without it the empty log would prove little.
    server.settle(50);
    EXPECT_TRUE(log().isEmpty());
    model.perform(acme, QStringLiteral("delete"));
    model.confirmDelete();
    // The question closes at once on confirming, before the server's answer is waited for.
    EXPECT_FALSE(model.deleting());
    ASSERT_TRUE(waitForNotice(QStringLiteral("\u201C" "Acme Corp" "\u201D deleted")));
    EXPECT_EQ(column(model.rows(), "name"), (QStringList{"Zed"}));
}

TEST_F(ClientsAndTags, RefusedClientChangesShowTheirNotices)
{
    catalog().setClients(w1, {clientJson("c1", "Acme")});
    open();
    ClientsViewModel model;
    wire(model);
    server.script("DELETE", "/api/workspaces/w1/clients/c1", Answer::problem(500, R"({"status":500})"));
    model.perform("c1", QStringLiteral("delete"));
    model.confirmDelete();
    ASSERT_TRUE(processEventsUntil([&] { return noticeIsError(); }));
    // The expected text comes from the same error type, so the test doesn't repeat its wording.
    EXPECT_EQ(noticeText(), QuorvelKit::APIError(500).errorDescription());
    EXPECT_EQ(column(model.rows(), "name"), (QStringList{"Acme"}));

    // A blank name refused by the server shows in the sheet, with no notice.
    notices().dismiss();
    // The error is tied to the `name` field, and its text is what the sheet is expected to show.
    server.script("POST", "/api/workspaces/w1/clients",
                  Answer::problem(400, R"({"status":400,"errors":{"name":["A client with this name exists."]}})"));
    model.startAdding();
    model.nameSheet()->setName(QStringLiteral("Acme"));
    model.nameSheet()->save();
    // Waits for saving to end rather than for the sheet to close, because a refused sheet stays
    // open with the typed name.
    ASSERT_TRUE(processEventsUntil([&] { return !model.nameSheet()->saving(); }));
    EXPECT_EQ(model.nameSheet()->error(), QStringLiteral("A client with this name exists."));
    EXPECT_EQ(noticeText(), QString());
}

TEST_F(ClientsAndTags, TagsCountSortAndRights)
{
    open();
    {
        TagsViewModel empty;
        wire(empty);
        EXPECT_EQ(empty.countText(), QStringLiteral("0 tags"));
        EXPECT_TRUE(empty.isEmpty());
    }
    catalog().setTags(w1, {tagJson("t1", "review")});
    reload();
    {
        TagsViewModel one;
        EXPECT_EQ(wire(one).countText(), QStringLiteral("1 tag"));
    }
    catalog().setTags(w1, {tagJson("t1", "review"), tagJson("t2", "Meeting"), tagJson("t3", "call"), tagJson("t4", "a"),
                           tagJson("t5", "b")});
    reload();
    TagsViewModel model;
    wire(model);
    QAbstractItemModelTester tester(&model.rows());
    EXPECT_EQ(model.countText(), QStringLiteral("5 tags"));
    // Sorting ignores case: by plain character codes "Meeting" would come first, ahead of "a".
    EXPECT_EQ(column(model.rows(), "name"), (QStringList{"a", "b", "call", "Meeting", "review"}));
    EXPECT_EQ(menuTitles(model.menu("t2")), (QStringList{"Rename…", "—", "Delete…"}));

    // A member: "New Tag" only while the settings allow it, never a menu.
    workspaceSettings({{"onlyAdminsCreateTags", true}});
    open(WorkspaceRole::member);
    TagsViewModel member;
    wire(member);
    EXPECT_FALSE(member.canAdd());
    // The member's model isn't wired again: the helper has the running tracker load the settings,
    // and canAdd() must follow.
    workspaceSettings({{"onlyAdminsCreateTags", false}});
    EXPECT_TRUE(member.canAdd());
    EXPECT_TRUE(member.menu("t2").empty());
    // Renaming stays closed to a member even while creating tags is allowed, so the two rights are
    // checked apart.
    member.primaryAction("t2");
    EXPECT_EQ(member.nameSheet(), nullptr);
    member.startAdding();
    EXPECT_NE(member.nameSheet(), nullptr);
}

TEST_F(ClientsAndTags, AddingRenamingAndDeletingATag)
{
    catalog().setTags(w1, {tagJson("t1", "call")});
    open();
    TagsViewModel model;
    wire(model);
    model.startAdding();
    ASSERT_NE(model.nameSheet(), nullptr);
    EXPECT_EQ(model.nameSheet()->title(), QStringLiteral("New tag"));
    EXPECT_EQ(model.nameSheet()->placeholder(), QStringLiteral("e.g. meeting"));
    EXPECT_EQ(model.nameSheet()->saveLabel(), QStringLiteral("Add Tag"));
    model.nameSheet()->setName(QStringLiteral("meeting"));
    model.nameSheet()->save();
    ASSERT_TRUE(waitForNotice(QStringLiteral("Tag \u201Cmeeting\u201D added")));
    EXPECT_EQ(column(model.rows(), "name"), (QStringList{"call", "meeting"}));
    // The tracker put it in the catalog: no list was asked for.
    EXPECT_EQ(log(), QStringList{QStringLiteral("POST /api/workspaces/w1/tags")});
    // Row 1, as "call" sorts before "meeting".
    const QString meeting = model.rows().row(1).id;

    // For a tag, as for a client, the primary action opens the rename sheet.
    model.primaryAction(meeting);
    model.nameSheet()->setName(QStringLiteral("meetings"));
    model.nameSheet()->save();
    ASSERT_TRUE(processEventsUntil([&] { return model.nameSheet() == nullptr; }));
    EXPECT_EQ(column(model.rows(), "name"), (QStringList{"call", "meetings"}));
    // Checks the body that was sent, so the new name is known to have reached the server and not
    // just the row.
    EXPECT_EQ(lastBody("PUT", "/api/workspaces/w1/tags/" + meeting.toUtf8()).value("name").toString(),
              QStringLiteral("meetings"));

    model.perform(meeting, QStringLiteral("delete"));
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("Delete the tag \u201Cmeetings\u201D?"));
    EXPECT_EQ(model.deleteMessage(), QStringLiteral("It is removed from every time entry that has it. The time itself stays."));
    EXPECT_EQ(model.deleteActionTitle(), QStringLiteral("Delete Tag"));
    // Drops the POST and PUT from before, so the requests found below belong to the delete.
    server.clearRequests();
    model.confirmDelete();
    ASSERT_TRUE(waitForNotice(QStringLiteral("\u201Cmeetings\u201D deleted")));
    EXPECT_EQ(column(model.rows(), "name"), (QStringList{"call"}));
    // The full reload: entries, the running entry and the settings too.
    const QStringList requests = log();
    EXPECT_TRUE(requests.contains(QStringLiteral("GET /api/workspaces/w1/time-entries"))) << requests.join(", ").toStdString();
    EXPECT_TRUE(requests.contains(QStringLiteral("GET /api/me/time-entries/current"))) << requests.join(", ").toStdString();
    EXPECT_TRUE(requests.contains(QStringLiteral("GET /api/workspaces/w1/settings"))) << requests.join(", ").toStdString();
}

TEST_F(ClientsAndTags, ARefusedTagDeleteWithoutDescriptionSaysSo)
{
    catalog().setTags(w1, {tagJson("t1", "call")});
    open();
    TagsViewModel model;
    wire(model);
    // A refusal whose description is empty.
    server.script("DELETE", "/api/workspaces/w1/tags/t1",
                  Answer::problem(403, R"({"status":403,"errors":{"name":[""]}})"));
    model.perform("t1", QStringLiteral("delete"));
    model.confirmDelete();
    ASSERT_TRUE(processEventsUntil([&] { return noticeIsError(); }));
    EXPECT_EQ(noticeText(), QStringLiteral("Couldn't delete the tag."));
    // A refused delete leaves the tag in the list.
    EXPECT_EQ(column(model.rows(), "name"), (QStringList{"call"}));
}
