/*
 * Pins down how a catalog of projects, clients and tags answers lookups by id, sorts and groups
 * its content, and signals changes. Builders turn plain strings into response values, and two
 * helpers reduce groups and tags to id lists, so the expectations compare order and membership.
 * The earlier tests read catalogs built in one go; the later ones change a catalog through
 * whole-list setters and upserts while signal spies count. The final test reads the catalog from
 * inside its change signals, where the lookups must already match the new lists.
 */
#include "Workspace/Catalog.h"

#include "Coding/Instant.h"

#include <QCollator>
#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

using QuorvelAPI::ClientResponse;
using QuorvelAPI::Instant;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TagResponse;
using QuorvelAPI::TaskResponse;
using QuorvelKit::Catalog;
using QuorvelKit::ProjectGroup;

namespace {

// The id has to be set before the loop, because each task copies it as its project id. Changing
// the id of a finished project would leave its tasks pointing at the old one.
ProjectResponse catalogProject(const char* id, const char* name, std::optional<QString> clientId = std::nullopt,
                               std::vector<const char*> taskIds = {}, bool archived = false)
{
    ProjectResponse p;
    p.id = QString::fromUtf8(id);
    p.name = QString::fromUtf8(name);
    p.clientId = std::move(clientId);
    for (const char* taskId : taskIds) {
        TaskResponse t;
        t.id = QString::fromUtf8(taskId);
        t.projectId = p.id;
        p.tasks.push_back(t);
    }
    // Having a time at all is what marks the project archived. The value is fixed, so two projects
    // built from the same arguments stay equal.
    if (archived) p.archivedAt = Instant::fromMillis(1'700'000'000'000);
    return p;
}

ClientResponse catalogClient(const char* id, const char* name)
{
    ClientResponse c;
    c.id = QString::fromUtf8(id);
    c.name = QString::fromUtf8(name);
    return c;
}

TagResponse catalogTag(const char* id, const char* name)
{
    return TagResponse{QString::fromUtf8(id), QString::fromUtf8(name)};
}

// Each group as its client id ("" for none) followed by its project ids.
std::vector<std::vector<QString>> projectGroupShape(const std::vector<ProjectGroup>& groups)
{
    std::vector<std::vector<QString>> rows;
    for (const auto& g : groups) {
        // The id is empty both for a group without a client and for one whose client the catalog
        // doesn't know. QString treats null and empty as equal, so "" in an expected row matches
        // either.
        std::vector<QString> row{g.id()};
        for (const auto& p : g.projects) row.push_back(p.id);
        rows.push_back(row);
    }
    return rows;
}

std::vector<QString> tagIdsOf(const std::vector<TagResponse>& tags)
{
    std::vector<QString> ids;
    for (const auto& t : tags) ids.push_back(t.id);
    return ids;
}

} // namespace

TEST(Catalog, EmptyCatalogFindsNothing)
{
    const Catalog catalog;
    EXPECT_FALSE(catalog.project(QStringLiteral("p")));
    // Lookups accept an empty optional, so a project's optional client id can be passed straight
    // in.
    EXPECT_FALSE(catalog.project(std::nullopt));
    EXPECT_FALSE(catalog.task(QStringLiteral("t")));
    EXPECT_FALSE(catalog.client(std::nullopt));
    EXPECT_FALSE(catalog.tag(QStringLiteral("x")));
    EXPECT_TRUE(catalog.sortedTags().empty());
    EXPECT_TRUE(catalog.projectGroups().empty());
    // An id to keep that matches no project adds no group.
    EXPECT_TRUE(catalog.projectGroups(QStringLiteral("p")).empty());
}

TEST(Catalog, LookupsKeepTheFirstOfEqualIds)
{
    // Ids repeat at three levels here: two projects p1, a task t1 in both the first p1 and p2, and
    // two each of client c1 and tag g. List order decides which one a lookup returns.
    const Catalog catalog({catalogProject("p1", "First", {}, {"t1"}), catalogProject("p1", "Second", {}, {"t2"}),
                           catalogProject("p2", "Other", {}, {"t1", "t3"}, true)},
                          {catalogClient("c1", "Acme"), catalogClient("c1", "Later")},
                          {catalogTag("g", "one"), catalogTag("g", "two")});
    ASSERT_TRUE(catalog.project(QStringLiteral("p1")));
    EXPECT_EQ(catalog.project(QStringLiteral("p1"))->name, QStringLiteral("First"));
    EXPECT_EQ(catalog.task(QStringLiteral("t1"))->projectId, QStringLiteral("p1"));
    // t2 belongs to the second p1, which the project lookup hides. Tasks are indexed from the
    // whole project list, so it is still found.
    EXPECT_EQ(catalog.task(QStringLiteral("t2"))->projectId, QStringLiteral("p1"));
    EXPECT_EQ(catalog.task(QStringLiteral("t3"))->projectId, QStringLiteral("p2")); // archived projects count
    EXPECT_TRUE(catalog.project(QStringLiteral("p2")));
    EXPECT_EQ(catalog.client(QStringLiteral("c1"))->name, QStringLiteral("Acme"));
    EXPECT_EQ(catalog.tag(QStringLiteral("g"))->name, QStringLiteral("one"));
    EXPECT_EQ(catalog.projectsById().size(), 2);
    // Four tasks are listed, t1, t2, t1 and t3, which makes three distinct ids.
    EXPECT_EQ(catalog.tasksById().size(), 3);

    // Both projects named p1 are listed.
    EXPECT_EQ(projectGroupShape(catalog.projectGroups()), (std::vector<std::vector<QString>>{{"", "p1", "p1"}}));
    // Duplicates collapse in the lookups, not in the sorted list.
    EXPECT_EQ(catalog.sortedTags().size(), 2u);
}

TEST(Catalog, TagsSortByNameCaseInsensitivelyAndStably)
{
    const Catalog catalog(
        {}, {},
        {catalogTag("1", "beta"), catalogTag("2", "Alpha"), catalogTag("3", "alpha"), catalogTag("4", "Gamma")});
    // "Alpha" (2) and "alpha" (3) compare equal, so they keep the order they were given in; an
    // unstable sort could swap them.
    EXPECT_EQ(tagIdsOf(catalog.sortedTags()), (std::vector<QString>{"2", "3", "1", "4"}));
    // Sorting leaves the stored order as it was.
    EXPECT_EQ(tagIdsOf(catalog.tags()), (std::vector<QString>{"1", "2", "3", "4"}));
}

TEST(Catalog, ProjectGroups)
{
    // Two of these projects, p5 and p8, are archived and stay out by default, so c-old gets no
    // group at all. p6 names a client that isn't in the list and forms its own group instead of
    // joining p4 and p7. Within a group projects go by name: "Another" (p7) before "loose" (p4).
    const Catalog catalog(
        {catalogProject("p1", "zeta", QStringLiteral("c-b")), catalogProject("p2", "Alpha", QStringLiteral("c-a")),
         catalogProject("p3", "beta", QStringLiteral("c-b")), catalogProject("p4", "loose"),
         catalogProject("p5", "old", QStringLiteral("c-a"), {}, true),
         catalogProject("p6", "orphan", QStringLiteral("gone")), catalogProject("p7", "Another"),
         catalogProject("p8", "kept", QStringLiteral("c-old"), {}, true)},
        {catalogClient("c-b", "bravo"), catalogClient("c-a", "Able"), catalogClient("c-old", "Old client")}, {});
    using Rows = std::vector<std::vector<QString>>;
    // Client-less groups first, in first-appearance order; then by client name.
    EXPECT_EQ(projectGroupShape(catalog.projectGroups()),
              (Rows{{"", "p7", "p4"}, {"", "p6"}, {"c-a", "p2"}, {"c-b", "p3", "p1"}}));
    // The argument names a project to show although it is archived. p5 joins its client's group in
    // name order, "old" after "Alpha", while the archived p8 stays hidden.
    EXPECT_EQ(projectGroupShape(catalog.projectGroups(QStringLiteral("p5"))),
              (Rows{{"", "p7", "p4"}, {"", "p6"}, {"c-a", "p2", "p5"}, {"c-b", "p3", "p1"}}));
    // A kept project of an archived client appears under that client.
    EXPECT_EQ(projectGroupShape(catalog.projectGroups(QStringLiteral("p8"))),
              (Rows{{"", "p7", "p4"}, {"", "p6"}, {"c-a", "p2"}, {"c-b", "p3", "p1"}, {"c-old", "p8"}}));
    const auto groups = catalog.projectGroups();
    EXPECT_FALSE(groups[1].client); // a client the catalog does not know
    EXPECT_EQ(groups[2].client, catalogClient("c-a", "Able"));
}

TEST(Catalog, GroupOrderIsAStrictWeakOrdering)
{
    // Ignoring case makes different clients tie by name, which is where an ordering rule is
    // easiest to break.
    QCollator names{QLocale()};
    names.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<ProjectGroup> groups;
    const char* clientNames[] = {"b", "A", "a", "c", "B", "d"};
    for (int i = 0; i < 40; ++i) {
        ProjectGroup g;
        g.projects = {catalogProject("p", "p")};
        g.projects[0].id = QString::number(i);
        // The temporary byte array lives until the end of this statement, and the builder copies
        // the text into a QString before that. With i % 3 deciding who has a client, the names in
        // play are A, a, B and d, so A and a tie.
        if (i % 3 != 0) g.client = catalogClient(QByteArray::number(i).constData(), clientNames[i % 6]);
        groups.push_back(g);
    }
    // Sorting needs a comparison that never puts a group before itself, never puts two groups each
    // before the other, and is transitive. Breaking this is undefined behaviour in the standard
    // sorts. With 40 groups, all triples can be tried.
    for (const auto& a : groups) {
        EXPECT_FALSE(Catalog::groupGoesBefore(a, a, names));
        for (const auto& b : groups) {
            const bool ab = Catalog::groupGoesBefore(a, b, names);
            const bool ba = Catalog::groupGoesBefore(b, a, names);
            EXPECT_FALSE(ab && ba) << a.id().toStdString() << " / " << b.id().toStdString();
            for (const auto& c : groups)
                if (ab && Catalog::groupGoesBefore(b, c, names)) { EXPECT_TRUE(Catalog::groupGoesBefore(a, c, names)); }
        }
    }

    // Many client-less groups through the catalog: they keep their order and come first.
    std::vector<ProjectResponse> projects;
    // Every fourth project gets client c0 or c4, 15 projects in two groups. The other 45 each name
    // a different unknown client, which gives 45 more groups and 47 in total.
    for (int i = 0; i < 60; ++i)
        projects.push_back(catalogProject("x", "x",
                                          i % 4 == 0 ? std::optional<QString>(QStringLiteral("c%1").arg(i % 8))
                                                     : std::optional<QString>(QStringLiteral("missing%1").arg(i))));
    for (int i = 0; i < 60; ++i) projects[std::size_t(i)].id = QString::number(i);
    const Catalog catalog(projects, {catalogClient("c0", "zulu"), catalogClient("c4", "alpha")}, {});
    const auto sorted = catalog.projectGroups();
    ASSERT_EQ(sorted.size(), 47u);
    for (std::size_t i = 0; i < 45; ++i) {
        EXPECT_FALSE(sorted[i].client);
        // Skipping each multiple of four leaves 1, 2, 3, 5, 6, 7 and so on. Position 3 gives 3 / 3
        // * 4 + 0 + 1 = 5, and position 44 gives 14 * 4 + 2 + 1 = 59.
        EXPECT_EQ(sorted[i].projects.front().id, QString::number(i / 3 * 4 + i % 3 + 1)) << i;
    }
    // c4 is "alpha" and c0 is "zulu", so the name order here is the reverse of both the id order
    // and the order of appearance.
    EXPECT_EQ(sorted[45].id(), QStringLiteral("c4"));
    EXPECT_EQ(sorted[46].id(), QStringLiteral("c0"));
}

TEST(Catalog, UpsertMovesTheProjectToTheEndAndFollowsItsTasks)
{
    Catalog catalog({catalogProject("p1", "One", {}, {"t1"}), catalogProject("p2", "Two", {}, {"t2"})}, {}, {});
    // The spy starts after construction, so the initial list is not counted.
    QSignalSpy projects(&catalog, &Catalog::projectsChanged);

    catalog.upsertProject(catalogProject("p1", "One again", {}, {"t9"}));
    ASSERT_EQ(catalog.projects().size(), 2u);
    EXPECT_EQ(catalog.projects()[0].id, QStringLiteral("p2"));
    EXPECT_EQ(catalog.projects()[1].name, QStringLiteral("One again"));
    // The new p1 lists only t9, so t1 must leave the task lookup together with the old version of
    // its project.
    EXPECT_FALSE(catalog.task(QStringLiteral("t1")));
    EXPECT_EQ(catalog.task(QStringLiteral("t9"))->projectId, QStringLiteral("p1"));
    EXPECT_EQ(projects.count(), 1); // one change per upsert, moved or not

    catalog.upsertProject(catalogProject("p3", "Three"));
    EXPECT_EQ(catalog.projects().back().id, QStringLiteral("p3"));
    EXPECT_EQ(projects.count(), 2);

    catalog.upsertTag(catalogTag("g1", "first"));
    catalog.upsertTag(catalogTag("g2", "second"));
    catalog.upsertTag(catalogTag("g1", "renamed"));
    EXPECT_EQ(tagIdsOf(catalog.tags()), (std::vector<QString>{"g2", "g1"}));
    EXPECT_EQ(catalog.tag(QStringLiteral("g1"))->name, QStringLiteral("renamed"));
}

TEST(Catalog, SignalsOnlyOnARealChange)
{
    Catalog catalog;
    QSignalSpy projects(&catalog, &Catalog::projectsChanged);
    QSignalSpy clients(&catalog, &Catalog::clientsChanged);
    QSignalSpy tags(&catalog, &Catalog::tagsChanged);

    catalog.setProjects({catalogProject("p1", "One")});
    // An equal list is compared by value and announces nothing.
    catalog.setProjects({catalogProject("p1", "One")});
    EXPECT_EQ(projects.count(), 1);

    // A second item with a known id changes the list; the lookup keeps the first.
    catalog.setProjects({catalogProject("p1", "One"), catalogProject("p1", "Shadow")});
    EXPECT_EQ(projects.count(), 2);
    EXPECT_EQ(catalog.project(QStringLiteral("p1"))->name, QStringLiteral("One"));

    // Setting an empty list on an empty catalog is no change either.
    catalog.setClients({});
    catalog.setTags({});
    EXPECT_EQ(clients.count(), 0);
    EXPECT_EQ(tags.count(), 0);
    catalog.setTags({catalogTag("g", "x")});
    EXPECT_EQ(tags.count(), 1);
}

// A listener reads the catalog inside the change signal: the lookups already
// hold what the signal announces, after an assignment and after an upsert.
TEST(Catalog, ListenersReadTheNewCatalogInsideTheSignal)
{
    Catalog catalog({catalogProject("p1", "One", {}, {"t1"})}, {}, {});
    std::vector<QString> seen;
    // Emitter and receiver share a thread, so the listener runs before the setter returns, and one
    // row is recorded per signal.
    QObject::connect(&catalog, &Catalog::projectsChanged, &catalog, [&] {
        const auto* p2 = catalog.project(QStringLiteral("p2"));
        const auto* t2 = catalog.task(QStringLiteral("t2"));
        seen.push_back(p2 && t2 ? p2->name + u'/' + t2->projectId : QStringLiteral("missing"));
    });
    catalog.setProjects({catalogProject("p1", "One", {}, {"t1"}), catalogProject("p2", "Two", {}, {"t2"})});
    catalog.upsertProject(catalogProject("p2", "Two again", {}, {"t2"}));
    EXPECT_EQ(seen, (std::vector<QString>{"Two/p2", "Two again/p2"}));

    std::vector<QString> tagNames;
    QObject::connect(&catalog, &Catalog::tagsChanged, &catalog, [&] {
        const auto* g = catalog.tag(QStringLiteral("g1"));
        tagNames.push_back(g ? g->name : QStringLiteral("missing"));
    });
    catalog.upsertTag(catalogTag("g1", "first"));
    // An upsert takes the old tag out and appends the new one. A signal sent between the two steps
    // would record "missing" here.
    catalog.upsertTag(catalogTag("g1", "renamed"));
    EXPECT_EQ(tagNames, (std::vector<QString>{"first", "renamed"}));
}
