// Which rows the project picker lists, in which order, for the catalog, the
// caller's choice and the search.
#include "Catalog/Pickers/ProjectPickerRows.h"

#include "Workspace/Catalog.h"
#include "unit/Catalog/Pickers/PickerTesting.h"

#include <gtest/gtest.h>

using namespace PickerTesting;
namespace ProjectPicker = Quorvel::ProjectPicker;
using Placement = QuorvelKit::RepositoryLinks::Placement;

namespace {

// Joins the row ids with spaces. The header of the group without a client has the id "client:", so
// "client: b" in an expected text means two rows, that header and project b.
QString pickerRowIds(const std::vector<ProjectPicker::Row>& rows)
{
    QStringList ids;
    for (const auto& row : rows) ids << row.id();
    return ids.join(QLatin1Char(' '));
}

// Project B without a client; project A of client C with two open tasks and
// a done one; client D's archived project Z.
class ProjectPickerRows : public ::testing::Test {
protected:
    // Fills the catalog and the inputs the tests share. A test changes single fields of in and
    // leaves the rest as set here.
    void SetUp() override
    {
        catalog.setClients({client("c", "Cobalt"), client("d", "D")});
        ProjectResponse archived = project("z", "Zeta", QStringLiteral("d"));
        // An archive date is what makes the project archived. As it is D's only project, D's
        // header is missing from the lists as well.
        archived.archivedAt = QuorvelTest::at(2024, 1, 1);
        catalog.setProjects({project("a", "Alpha", QStringLiteral("c"),
                                     {task("t1", "a", "Design"), task("t2", "a", "Build"), task("t3", "a", "Old", true)}),
                             project("b", "Bravo"), archived});
        // The inputs point to the fixture's catalog and do not own it.
        in.catalog = &catalog;
        in.canCreate = true;
        // A fixed locale keeps the results independent of the machine's own settings.
        in.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }

    // Lists the rows for one search. The search stays in the inputs afterwards, as do the other
    // fields a test has set.
    QString rowsFor(const QString& search)
    {
        in.search = search;
        return pickerRowIds(ProjectPicker::rows(in));
    }

    QuorvelKit::Catalog catalog;
    ProjectPicker::Inputs in;
};

} // namespace

TEST_F(ProjectPickerRows, ListsNoProjectThenClientGroupsThenTheCreateRow)
{
    const auto rows = ProjectPicker::rows(in);
    // The group without a client comes before Cobalt's. The done task t3, the archived project z
    // and its client's header are absent.
    EXPECT_EQ(pickerRowIds(rows), QStringLiteral("none client: b client:c a t1 t2 create"));
    ASSERT_TRUE(rows.back().is<ProjectPicker::Create>());
    EXPECT_EQ(std::get<ProjectPicker::Create>(rows.back().value).name, QString());
    // Headers can't be chosen, so only client: and client:c drop out of the full list.
    EXPECT_EQ(ProjectPicker::selectableIds(rows).join(QLatin1Char(' ')), QStringLiteral("none b a t1 t2 create"));
}

TEST_F(ProjectPickerRows, FiltersBySearch)
{
    struct Case {
        const char* name;
        const char* search;
        bool canCreate;
        bool offersIgnore;
        const char* rows;
    };
    // A hit on a client's name brings its projects with their open tasks, and a hit on a task
    // brings its project's row along. Spaces and tabs at the ends are dropped, so "  xyz\t"
    // searches for xyz, while a line break remains part of the query and stops "brav\n" from
    // matching Bravo.
    const Case cases[] = {
        {"nothing matches, may create", "  xyz\t", true, false, "create"},
        {"nothing matches, may not create", "xyz", false, false, ""},
        {"part of No project in any case", "NO P", false, false, "none"},
        {"part of Ignore repository", "reposit", false, true, "ignore"},
        {"Ignore repository needs the caller's action", "reposit", false, false, ""},
        {"a client's name lists its projects and open tasks", "coBALT", false, false, "client:c a t1 t2"},
        {"a task's name lists it under its project", "desig", false, false, "client:c a t1"},
        {"a project's name lists the project alone", "brav", false, false, "client: b"},
        {"line breaks are not trimmed", "brav\n", false, false, ""},
        {"no-break spaces are trimmed", "\u00a0brav\u2003", false, false, "client: b"},
    };
    // Both flags are set again in each round, so no case depends on the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        in.canCreate = c.canCreate;
        in.offersIgnore = c.offersIgnore;
        EXPECT_EQ(rowsFor(QString::fromUtf8(c.search)), QString::fromUtf8(c.rows));
    }
    in.canCreate = true;
    // The comma operator sets the search before rows() reads the inputs. The create row then
    // carries the trimmed name.
    const auto rows = (in.search = QStringLiteral(" xyz "), ProjectPicker::rows(in));
    EXPECT_EQ(std::get<ProjectPicker::Create>(rows.back().value).name, QStringLiteral("xyz"));
}

TEST_F(ProjectPickerRows, ADoneTaskShowsOnlyWhenItIsTheCurrentOne)
{
    in.canCreate = false;
    // A hit on the project's name lists its open tasks as well, though neither Design nor Build
    // contains "Alpha".
    EXPECT_EQ(rowsFor(QStringLiteral("Alpha")), QStringLiteral("client:c a t1 t2"));
    // The current task's id alone brings t3 back; projectId stays unset. It takes its place after
    // t2, in catalog order.
    in.taskId = QStringLiteral("t3");
    EXPECT_EQ(rowsFor(QStringLiteral("Alpha")), QStringLiteral("client:c a t1 t2 t3"));
}

TEST_F(ProjectPickerRows, AnArchivedProjectShowsOnlyWhenItIsTheCurrentOne)
{
    in.canCreate = false;
    EXPECT_EQ(rowsFor(QStringLiteral("Zeta")), QString());
    // The client's header returns together with the project, because its group is no longer empty.
    in.projectId = QStringLiteral("z");
    EXPECT_EQ(rowsFor(QStringLiteral("Zeta")), QStringLiteral("client:d z"));
}

TEST_F(ProjectPickerRows, TakenPairsAreLeftOut)
{
    in.canCreate = false;
    // Refuses two pairs: project a without a task, and no project at all. Tasks of a are pairs of
    // their own and are not refused.
    in.taken = [](const std::optional<QString>& p, const std::optional<QString>& t) {
        return (p == QStringLiteral("a") && !t) || (!p && !t);
    };
    // The header client:c stays because the group still holds t1 and t2. The none row is gone.
    EXPECT_EQ(rowsFor(QString()), QStringLiteral("client: b client:c t1 t2")) << "A's tasks without A's row";

    // Now each pair with a task is refused, so the projects remain and their tasks go.
    in.taken = [](const std::optional<QString>&, const std::optional<QString>& t) { return t.has_value(); };
    // The item names an open task whose pair is refused. It is dropped as a whole, and the
    // section's header and end go with it.
    in.agents = {Placement{QStringLiteral("a"), QStringLiteral("t1")}};
    EXPECT_EQ(rowsFor(QString()), QStringLiteral("none client: b client:c a"))
        << "an agents' item with an open task is not offered as the project alone";
}

TEST_F(ProjectPickerRows, TheAgentsSectionAndSplitShowOnlyForAnEmptyQuery)
{
    in.canCreate = false;
    in.offersSplit = true;
    // Traced in order: a with t1 stays as it is; z is archived and gone is unknown, so both
    // vanish; t1 is not b's task, which leaves agents:b:; t3 is done, which leaves agents:a:.
    in.agents = {Placement{QStringLiteral("a"), QStringLiteral("t1")}, Placement{QStringLiteral("z"), std::nullopt},
                 Placement{QStringLiteral("gone"), std::nullopt}, Placement{QStringLiteral("b"), QStringLiteral("t1")},
                 Placement{QStringLiteral("a"), QStringLiteral("t3")}};
    // Three spaces are trimmed to an empty query, so the section and the split row show.
    EXPECT_EQ(rowsFor(QStringLiteral("   ")),
              QStringLiteral("agents agents:a:t1 agents:b: agents:a: agents-end none client: b client:c a t1 t2 split"))
        << "archived and unknown projects leave no row; a task of another project or a done one is dropped";
    EXPECT_EQ(rowsFor(QStringLiteral("a")).startsWith(QLatin1String("agents")), false);
    EXPECT_FALSE(rowsFor(QStringLiteral("a")).contains(QLatin1String("split")));

    in.agents = {Placement{QStringLiteral("z"), std::nullopt}};
    EXPECT_EQ(rowsFor(QString()), QStringLiteral("none client: b client:c a t1 t2 split"))
        << "no section when every item is dropped";
}

TEST_F(ProjectPickerRows, WhoMayCreate)
{
    using QuorvelAPI::WorkspaceRole;
    // A default response leaves creation open to members, as the last check relies on.
    WorkspaceSettingsResponse open;
    WorkspaceSettingsResponse adminsOnly;
    adminsOnly.onlyAdminsCreateProjects = true;
    // Without settings the answer is no even for an admin, because the rule that applies is not
    // known yet.
    EXPECT_FALSE(ProjectPicker::canCreate(std::nullopt, WorkspaceRole::admin)) << "settings not loaded";
    EXPECT_FALSE(ProjectPicker::canCreate(std::nullopt, WorkspaceRole::member));
    EXPECT_TRUE(ProjectPicker::canCreate(adminsOnly, WorkspaceRole::admin));
    EXPECT_FALSE(ProjectPicker::canCreate(adminsOnly, WorkspaceRole::member));
    EXPECT_TRUE(ProjectPicker::canCreate(open, WorkspaceRole::member));
}
