// Bulk edits, suggestions and quick-create, straight to the stand-in.
#include "integration/Workspace/TrackerHarness.h"

#include "Connection/APIError.h"

namespace {

using namespace TrackerTesting;

// A null project id leaves the key out altogether rather than sending an empty value.
QJsonObject suggestionJson(const char* description, const char* projectId = nullptr)
{
    QJsonObject s{{"description", description}, {"tagIds", QJsonArray()}, {"isBillable", false}, {"shares", QJsonArray()}};
    if (projectId) s.insert("projectId", projectId);
    return s;
}

class TrackerServerEdits : public TrackerHarness {
protected:
    static inline const QByteArray projectsPath = "/api/workspaces/w1/projects";
};

TEST_F(TrackerServerEdits, ANewProjectsColourFollowsTheCountOfProjects)
{
    struct Case {
        int active;
        int archived;
        const char* color;
    };
    // The cases put 0, 15 and 16 projects in the catalog. Totals of 0 and 15 expect the same
    // colour, and 16 expects a different one.
    const std::vector<Case> cases{{0, 0, "#0B83D9"}, {10, 5, "#0B83D9"}, {12, 4, "#9E5BD9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active + c.archived);
        QJsonArray projects;
        // Indexes from the active count upwards are archived. With 12 active and 4 archived, p0 to
        // p11 are active and p12 to p15 carry an archive date.
        for (int i = 0; i < c.active + c.archived; ++i)
            projects.append(QuorvelStandin::StandinCatalog::project(
                QStringLiteral("p%1").arg(i), QStringLiteral("Project %1").arg(i),
                i >= c.active ? QJsonObject{{"color", "#112233"}, {"archivedAt", "2029-06-01T00:00:00Z"}}
                              : QJsonObject{{"color", "#112233"}}));
        server.catalog().setProjects(workspace, projects);
        openTracker(WorkspaceRole::admin);
        run(tracker->load());
        ASSERT_EQ(tracker->catalog().projects().size(), size_t(c.active + c.archived));
        // Without this, the POST of an earlier case would add to the count of one expected below.
        server.clearRequests();

        const auto created = run(tracker->createProject(QStringLiteral("  Apollo \n")));
        const auto sent = requestsTo("POST", projectsPath);
        ASSERT_EQ(sent.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(sent[0].body).object();
        EXPECT_EQ(body.value("color").toString(), QString::fromLatin1(c.color));
        EXPECT_EQ(body.value("name").toString(), QStringLiteral("Apollo"));
        // QJsonObject returns its keys sorted, so this list is alphabetical and also proves that
        // no other field was sent.
        EXPECT_EQ(body.keys(), (QStringList{"color", "name"}));
        EXPECT_EQ(created.name, QStringLiteral("Apollo"));
        // The new project joins the end of the catalog from the answer to the create, with no
        // second load in between.
        ASSERT_EQ(tracker->catalog().projects().size(), size_t(c.active + c.archived + 1));
        EXPECT_EQ(tracker->catalog().projects().back().id, created.id);
    }
}

TEST_F(TrackerServerEdits, AProjectCreateAnsweredWith200IsAFailure)
{
    openTracker(WorkspaceRole::admin);
    run(tracker->load());
    const QJsonObject apollo = QuorvelStandin::StandinCatalog::project("p9", "Apollo", {{"color", "#112233"}});
    // The body is a well-formed project, so only the status can make the create fail. A plain 200
    // is not accepted as a creation, and the catalog must stay empty.
    server.script("POST", projectsPath, Answer::json(200, QJsonDocument(apollo).toJson()));
    EXPECT_ANY_THROW(run(tracker->createProject(QStringLiteral("Apollo"))));
    EXPECT_TRUE(tracker->catalog().projects().empty());
}

TEST_F(TrackerServerEdits, ATagIsCreatedTrimmedAndJoinsTheCatalog)
{
    openTracker();
    run(tracker->load());
    const auto tag = run(tracker->createTag(QStringLiteral(" Focus ")));
    EXPECT_EQ(tag.name, QStringLiteral("Focus"));
    ASSERT_EQ(tracker->catalog().tags().size(), 1u);
    EXPECT_EQ(tracker->catalog().tags()[0], tag);

    // A tag create is not queued for later: it throws when the connection is refused, and the
    // catalog keeps just the one tag from before.
    server.setRefusingConnections(true);
    EXPECT_THROW(run(tracker->createTag(QStringLiteral("Offline"))), QuorvelKit::ConnectionError);
    EXPECT_EQ(tracker->catalog().tags().size(), 1u);
}

TEST_F(TrackerServerEdits, SuggestionsAskWithTheTrimmedTextAndFilter)
{
    server.catalog().setProjects(
        workspace, QJsonArray{QuorvelStandin::StandinCatalog::project("p1", "Apollo", {{"color", "#112233"}})});
    // The search text is "apollo". "Launch" matches through the name of its project p1, and
    // "Apollo notes" through its own text although its project is unknown. "Review PR" and
    // "Standup" match neither way and are dropped, even though the server returned them.
    server.workspace().setSuggestions(workspace, QJsonArray{suggestionJson("Review PR"), suggestionJson("Launch", "p1"),
                                                            suggestionJson("Apollo notes", "gone"),
                                                            suggestionJson("Standup", "gone")});
    server.workspace().setDescriptions(workspace, QJsonArray{"Apollo", "apollo launch", "Lunch"});
    openTracker();
    run(tracker->load());
    server.clearRequests();

    QStringList found;
    for (const auto& s : run(tracker->suggestEntries(QStringLiteral(" apollo\n")))) found << s.description;
    EXPECT_EQ(found, (QStringList{"Launch", "Apollo notes"}));
    const auto asked = requestsTo("GET", "/api/workspaces/w1/time-entries/suggestions");
    ASSERT_EQ(asked.size(), 1);
    // The text is trimmed of spaces and the newline before it is sent, and the request itself
    // carries the limit of 8.
    EXPECT_EQ(asked[0].query, QByteArray("search=apollo&limit=8"));

    // Of the three answers, "Apollo" is dropped because it equals what is already typed, and
    // "Lunch" because it does not contain it. "apollo launch" stays, as the match ignores case.
    EXPECT_EQ(run(tracker->suggestDescriptions(QStringLiteral("Apollo "), QStringLiteral("p1"))),
              std::vector<QString>{QStringLiteral("apollo launch")});
    const auto described = requestsTo("GET", "/api/workspaces/w1/time-entries/descriptions");
    ASSERT_EQ(described.size(), 1);
    EXPECT_EQ(described[0].query, QByteArray("search=Apollo&projectId=p1&limit=8"));
}

TEST_F(TrackerServerEdits, ABulkUpdateTakesTheServersEntriesRunningOneIncluded)
{
    seed(QStringLiteral("done"), QStringLiteral("Done"), 0, 10);
    seed(QStringLiteral("run"), QStringLiteral("Running"), 20, std::nullopt);
    openTracker();
    run(tracker->load());
    ASSERT_TRUE(tracker->serverRunning());

    // The arguments left as nullopt must not appear in the body. Only the ids, the project choice
    // and the tags to add are sent, as the sorted keys below show.
    run(tracker->bulkUpdate({QStringLiteral("done"), QStringLiteral("run")}, std::nullopt,
                            QuorvelAPI::ProjectChoice{.projectId = QStringLiteral("p1"), .taskId = std::nullopt},
                            std::nullopt, std::vector<QString>{QStringLiteral("t1")}, std::nullopt));
    const auto sent = requestsTo("POST", "/api/workspaces/w1/time-entries/bulk-update");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().keys(), (QStringList{"addTagIds", "ids", "project"}));

    ASSERT_TRUE(tracker->serverRunning());
    EXPECT_EQ(tracker->serverRunning()->projectId, QStringLiteral("p1"));
    // The running entry must take over the version from the bulk answer as well as the project,
    // since no refresh is called here to bring it.
    EXPECT_EQ(tracker->serverRunning()->version, serverEntry(QStringLiteral("run"))->value("version").toString());
    for (const auto& e : tracker->serverEntries()) {
        EXPECT_EQ(e.projectId, QStringLiteral("p1"));
        EXPECT_EQ(e.tagIds, std::vector<QString>{QStringLiteral("t1")});
    }
}

TEST_F(TrackerServerEdits, ABulkDeleteRemovesOnlyWhatTheServerDeleted)
{
    seed(QStringLiteral("a"), QStringLiteral("A"), 0, 10);
    seed(QStringLiteral("b"), QStringLiteral("B"), 10, 20);
    seed(QStringLiteral("run"), QStringLiteral("Running"), 20, std::nullopt);
    openTracker();
    run(tracker->load());

    // The fault applies to one request only, so the first bulk delete fails and the identical
    // second one goes through.
    server.faults().failWith("POST", "/api/workspaces/w1/time-entries/bulk-delete",
                             Answer::problem(400, R"({"status":400,"title":"Invalid"})"), 1);
    EXPECT_THROW(run(tracker->bulkDelete({QStringLiteral("a"), QStringLiteral("run")})), QuorvelKit::APIError);
    // Nothing is removed ahead of the answer: after the failure all three entries are still listed
    // and the timer still runs.
    EXPECT_EQ(ids(tracker->serverEntries()), (QStringList{"a", "b", "run"}));
    EXPECT_TRUE(tracker->serverRunning());

    run(tracker->bulkDelete({QStringLiteral("a"), QStringLiteral("run")}));
    EXPECT_EQ(ids(tracker->serverEntries()), QStringList{"b"});
    // The running entry was among the deleted ids, so it has to leave the running slot as well as
    // the list.
    EXPECT_FALSE(tracker->serverRunning());
    EXPECT_EQ(ids(serverEntries()), QStringList{"b"});
}

TEST_F(TrackerServerEdits, ABulkDeleteSendsQueuedEntriesThroughTheOutboxSoNothingComesBack)
{
    seed(QStringLiteral("plain"), QStringLiteral("Plain"), 0, 10);
    seed(QStringLiteral("edited"), QStringLiteral("Draft"), 10, 20);
    openTracker();
    run(tracker->load());

    // Offline: a new entry and an update wait in the outbox.
    server.setRefusingConnections(true);
    const QString fresh = run(tracker->createEntry(entryRequest(QStringLiteral("Made offline"), 20, 30)));
    run(tracker->update(*tracker->entry(QStringLiteral("edited")), entryRequest(QStringLiteral("Final"), 10, 20)));
    // One create and one update are waiting. Both must still be queued when the bulk delete
    // starts, or the test would not reach the split between queued and plain entries.
    ASSERT_EQ(outbox->pendingCount(), 2);
    server.setRefusingConnections(false);
    server.clearRequests();

    run(tracker->bulkDelete({fresh, QStringLiteral("edited"), QStringLiteral("plain")}));
    const auto bulk = requestsTo("POST", "/api/workspaces/w1/time-entries/bulk-delete");
    ASSERT_EQ(bulk.size(), 1);
    // Only "plain" has no queued change, so it alone goes in the bulk request. The other two are
    // deleted through the outbox, behind their own waiting changes.
    EXPECT_EQ(QJsonDocument::fromJson(bulk[0].body).object().value("ids").toArray(), QJsonArray{"plain"});

    ASSERT_TRUE(runUntil([&] { return outbox->pendingCount() == 0; }));
    // An empty queue is not quite the end of the check. The extra wait leaves time for a late
    // create or update that would bring an entry back on the server.
    settle(50);
    // On failure the message lists the ids that are still on the server.
    EXPECT_TRUE(serverEntries().isEmpty()) << ids(serverEntries()).join(u',').toStdString();
    EXPECT_TRUE(tracker->entries().empty());
}

TEST_F(TrackerServerEdits, ABulkDeleteOfOnlyQueuedEntriesSendsNoBulkRequest)
{
    openTracker();
    run(tracker->load());
    server.setRefusingConnections(true);
    const QString fresh = run(tracker->createEntry(entryRequest(QStringLiteral("Made offline"), 20, 30)));
    server.clearRequests();

    // The connection is still refused here, yet the delete succeeds and the entry disappears at
    // once, because its only id is one with a queued create.
    run(tracker->bulkDelete({fresh}));
    EXPECT_TRUE(tracker->entries().empty());
    server.setRefusingConnections(false);
    ASSERT_TRUE(runUntil([&] { return outbox->pendingCount() == 0; }));
    settle(50);
    // With no ids left for the server, the bulk request is skipped rather than sent with an empty
    // list, and the entry must not turn up on the server once the queue has drained.
    EXPECT_TRUE(requestsTo("POST", "/api/workspaces/w1/time-entries/bulk-delete").isEmpty());
    EXPECT_TRUE(serverEntries().isEmpty());
}

} // namespace
