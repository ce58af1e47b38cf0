// Catalog.refresh through the facade against the stand-in's catalog lists.
#include "integration/AuthHarness.h"

#include "Connection/QuorvelClient.h"
#include "Workspace/Catalog.h"
#include "standin/StandinCatalog.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <algorithm>

using QuorvelAPI::ClientResponse;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TagResponse;
using QuorvelKit::Catalog;
using QuorvelKit::QuorvelClient;
using QuorvelStandin::Answer;
using QuorvelStandin::StandinCatalog;

namespace {

QJsonObject catalogClientJson(const char* id, const char* name, bool archived = false)
{
    QJsonObject c{{"id", id}, {"name", name}, {"activeProjectCount", 1}};
    if (archived) c.insert("archivedAt", "2029-06-01T00:00:00Z");
    return c;
}

QJsonObject catalogTagJson(const char* id, const char* name) { return QJsonObject{{"id", id}, {"name", name}}; }

// Works on any list whose items have an id, and keeps the list's order, so comparing the result
// also checks the order of the items.
std::vector<QString> catalogIds(const auto& items)
{
    std::vector<QString> found;
    for (const auto& item : items) found.push_back(item.id);
    return found;
}

class CatalogRefresh : public QuorvelTest::AuthHarness {
protected:
    void SetUp() override
    {
        // The base class goes first, since the server, the session and the transport used below
        // come from it.
        AuthHarness::SetUp();
        now = QuorvelAPI::Instant::fromMillis(QDateTime::currentMSecsSinceEpoch());
        server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("pw"));
        QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw")));
        client = std::make_shared<QuorvelClient>(session.get(), transport);

        auto& lists = server.catalog();
        // The archived project has a task of its own, so a test can tell whether tasks of archived
        // projects are found as well.
        lists.setProjects(QStringLiteral("w1"),
                          {StandinCatalog::project("p1", "Site",
                                                   {{"color", "#112233"},
                                                    {"isBillable", true},
                                                    {"tasks", QJsonArray{StandinCatalog::task("p1-t", "p1", "Task")}}}),
                           StandinCatalog::project("p2", "Old",
                                                   {{"color", "#112233"},
                                                    {"isBillable", true},
                                                    {"tasks", QJsonArray{StandinCatalog::task("p2-t", "p2", "Task")}},
                                                    {"archivedAt", "2029-06-01T00:00:00Z"}})});
        lists.setClients(QStringLiteral("w1"), {catalogClientJson("c1", "Acme"), catalogClientJson("c2", "Gone", true)});
        lists.setTags(QStringLiteral("w1"), {catalogTagJson("g1", "urgent")});
        // The log must start empty here, because the first test compares the complete list of
        // request targets.
        server.clearRequests();
    }
    void TearDown() override
    {
        // The client was given a bare pointer to the session, so it is let go before the base
        // class tears down.
        client.reset();
        AuthHarness::TearDown();
    }

    // A catalog holding one earlier item in each list.
    std::unique_ptr<Catalog> earlierCatalog() const
    {
        ProjectResponse p;
        p.id = QStringLiteral("before-p");
        ClientResponse c;
        c.id = QStringLiteral("before-c");
        return std::make_unique<Catalog>(std::vector{p}, std::vector{c},
                                         std::vector{TagResponse{QStringLiteral("before-g"), QStringLiteral("b")}});
    }

    std::shared_ptr<QuorvelClient> client;
};

} // namespace

TEST_F(CatalogRefresh, LoadsAllThreeListsWithArchivedItems)
{
    auto catalog = earlierCatalog();
    QSignalSpy projects(catalog.get(), &Catalog::projectsChanged);
    QSignalSpy clients(catalog.get(), &Catalog::clientsChanged);
    QSignalSpy tags(catalog.get(), &Catalog::tagsChanged);

    QuorvelTest::waitFor(catalog->refresh(client, QStringLiteral("w1")));

    EXPECT_EQ(catalogIds(catalog->projects()), (std::vector<QString>{"p1", "p2"}));
    EXPECT_EQ(catalogIds(catalog->clients()), (std::vector<QString>{"c1", "c2"}));
    EXPECT_EQ(catalogIds(catalog->tags()), (std::vector<QString>{"g1"}));
    // The task is looked up by its own id and must lead back to p2, the archived project.
    EXPECT_EQ(catalog->task(QStringLiteral("p2-t"))->projectId, QStringLiteral("p2"));
    // One signal for each list, however many items it got: two projects still make one
    // projectsChanged.
    EXPECT_EQ(projects.count(), 1);
    EXPECT_EQ(clients.count(), 1);
    EXPECT_EQ(tags.count(), 1);

    // The three requests run at once, so they may arrive in any order.
    std::vector<QByteArray> targets;
    for (const auto& request : server.requests()) targets.push_back(request.target);
    std::sort(targets.begin(), targets.end());
    // In sorted order clients come before projects and tags. Only the first two ask for archived
    // items; the tags request has no such parameter.
    EXPECT_EQ(targets, (std::vector<QByteArray>{"/api/workspaces/w1/clients?includeArchived=true",
                                                "/api/workspaces/w1/projects?includeArchived=true",
                                                "/api/workspaces/w1/tags"}));
}

TEST_F(CatalogRefresh, AFailureLeavesAllThreeListsAsTheyWere)
{
    const struct {
        const char* name;
        const char* failingPath;
        int status;
    } cases[] = {
        {"tags", "/api/workspaces/w1/tags", 500},
        {"clients", "/api/workspaces/w1/clients", 403},
        {"projects", "/api/workspaces/w1/projects", 404},
    };
    // Each round lets one of the three requests fail and starts from a new catalog, so no round
    // sees what another one loaded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.script("GET", c.failingPath, Answer::problem(c.status, QByteArray(R"({"status":)") +
                                                                          QByteArray::number(c.status) + "}"));
        auto catalog = earlierCatalog();
        QSignalSpy projects(catalog.get(), &Catalog::projectsChanged);
        const auto error = QuorvelTest::apiErrorOf(QuorvelTest::failureOf(catalog->refresh(client, QStringLiteral("w1"))));
        // The error is empty when the refresh failed with something other than an API error, and
        // the next line reads through it.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status, c.status);
        EXPECT_EQ(catalogIds(catalog->projects()), (std::vector<QString>{"before-p"}));
        EXPECT_EQ(catalogIds(catalog->clients()), (std::vector<QString>{"before-c"}));
        EXPECT_EQ(catalogIds(catalog->tags()), (std::vector<QString>{"before-g"}));
        // In the tags and clients rounds no failure is scripted for the projects in that round,
        // yet they must neither change nor signal. A refresh that stored each list as it arrived
        // would break this.
        EXPECT_EQ(projects.count(), 0);
    }
}

TEST_F(CatalogRefresh, TheFirstFailureInListOrderIsReported)
{
    // Tags fail at once; clients fail later. The clients' error is the one
    // the refresh reports, after waiting for both.
    server.script("GET", "/api/workspaces/w1/clients", [] {
        auto a = Answer::problem(409, R"({"status":409})");
        // The delay puts the clients' 409 well behind the tags' 500. A refresh that reported
        // whichever error arrived first would give 500 here.
        a.delayMs = 150;
        return a;
    }());
    server.script("GET", "/api/workspaces/w1/tags", Answer::problem(500, R"({"status":500})"));
    auto catalog = earlierCatalog();
    const auto error = QuorvelTest::apiErrorOf(QuorvelTest::failureOf(catalog->refresh(client, QStringLiteral("w1"))));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status, 409);
    EXPECT_EQ(catalogIds(catalog->projects()), (std::vector<QString>{"before-p"}));
}

TEST_F(CatalogRefresh, ACatalogGoneDuringTheRefreshIsLeftAlone)
{
    server.script("GET", "/api/workspaces/w1/tags", [] {
        auto a = Answer::json(200, R"([{"id":"g","name":"late"}])");
        // The delay keeps the tags request open while the catalog is destroyed below.
        a.delayMs = 150;
        return a;
    }());
    auto catalog = earlierCatalog();
    auto refresh = catalog->refresh(client, QStringLiteral("w1"));
    // The task is already under way and outlives the catalog, so from here on it must not reach
    // into it. The late tags answer has nowhere to go.
    catalog.reset();
    // Losing the catalog is no error for the caller: the task still runs to its end and does not
    // throw.
    EXPECT_NO_THROW(QuorvelTest::waitFor(std::move(refresh)));
}
