// The choices of the report filters' menus: sections, their order, the
// none choice and what each option carries.
#include "Reports/ReportFilters/FilterSections.h"

#include "Kit/Filters/FilterListModel.h"
#include "Records/GroupResponse.h"
#include "Records/MemberResponse.h"
#include "Reporting/ReportSettings.h"
#include "Workspace/Catalog.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelAPI::ClientResponse;
using QuorvelAPI::GroupResponse;
using QuorvelAPI::MemberResponse;
using QuorvelAPI::ProjectResponse;
using QuorvelAPI::TagResponse;
using QuorvelKit::Catalog;
using QuorvelKit::FilterSection;

namespace {

// Written out here and compared with the constant in ReportSettings further down, so a change to
// that constant fails a test instead of passing unseen.
const QString noneChoiceId = QStringLiteral("00000000-0000-0000-0000-000000000000");
// For these tests it matters that an archive time is set, not which one, so all archived records
// share it.
const QuorvelAPI::Instant archivedTime = QuorvelAPI::Instant::fromMicros(1'700'000'000'000'000);

// Every project gets the same colour, which lets a test check that an option carries its project's
// colour.
ProjectResponse choiceProject(const char* id, const char* name, std::optional<QString> client = std::nullopt,
                              bool isArchived = false)
{
    ProjectResponse p{.id = id, .name = name, .clientId = std::move(client), .color = "#4A90D9"};
    if (isArchived) p.archivedAt = archivedTime;
    return p;
}

ClientResponse choiceClient(const char* id, const char* name, bool isArchived = false)
{
    ClientResponse c{.id = id, .name = name};
    if (isArchived) c.archivedAt = archivedTime;
    return c;
}

// Each section as "heading: label, label …", "-" for no heading.
QStringList outline(const std::vector<FilterSection>& sections)
{
    // The lines hold headings, labels and details, and nothing else of an option. Ids, colours and
    // keywords do not show up here, so the tests that care about them look at the options
    // directly. Labels are joined by a bare comma, which the expected texts have to follow.
    QStringList lines;
    for (const auto& section : sections) {
        QStringList labels;
        for (const auto& option : section.options)
            labels.append(option.label + (option.detail ? QStringLiteral(" (") + *option.detail + u')' : QString()));
        lines.append(section.heading.value_or(QStringLiteral("-")) + QStringLiteral(": ") + labels.join(u','));
    }
    return lines;
}

MemberResponse choiceMember(const char* id, const char* name, const char* email)
{
    return MemberResponse{.userId = id, .fullName = name, .email = email};
}

} // namespace

TEST(ReportFilterChoices, AnEmptyCatalogGivesOnlyTheNoneChoices)
{
    // The none choice does not depend on the catalog, so it is there even with nothing to choose
    // from. It stands in a section of its own, first and without a heading.
    const Catalog catalog;
    EXPECT_EQ(outline(FilterSections::forProjects(catalog)), QStringList{"-: No project"});
    EXPECT_EQ(outline(FilterSections::forClients(catalog)), QStringList{"-: No client"});
    EXPECT_EQ(outline(FilterSections::forTags(catalog)), QStringList{"-: No tag"});
    // Taking the first option of the first section is sound because the none choice puts one there
    // even for an empty catalog.
    for (const auto& sections : {FilterSections::forProjects(catalog), FilterSections::forClients(catalog),
                                 FilterSections::forTags(catalog)})
        EXPECT_EQ(sections.front().options.front().id, noneChoiceId);
    EXPECT_EQ(noneChoiceId, QuorvelKit::ReportSettings::noneId);
}

TEST(ReportFilterChoices, GroupsAndMembersShowOnlyWhenPresent)
{
    // The number in brackets comes from the ids a group lists, not from the members known: "Pair"
    // counts two although u2 is not in the member list. One member is written in the singular.
    const std::vector<GroupResponse> groups{{"g1", "Design", {"u1"}}, {"g2", "Empty", {}}, {"g3", "Pair", {"u1", "u2"}}};
    const std::vector<MemberResponse> members{choiceMember("u1", "Ann Lee", "ann@example.com")};
    struct Case {
        const char* name;
        std::vector<MemberResponse> members;
        std::vector<GroupResponse> groups;
        QStringList expected;
    };
    // A kind without records gives no section, so nothing at all gives an empty list. Members have
    // no none choice, unlike projects, clients and tags. Groups come before members when both are
    // there.
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"members only", members, {}, {"Members: Ann Lee"}},
        {"groups only", {}, groups, {"Groups: Design (1 member),Empty (0 members),Pair (2 members)"}},
        {"both", members, groups, {"Groups: Design (1 member),Empty (0 members),Pair (2 members)", "Members: Ann Lee"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outline(FilterSections::forMembers(c.members, c.groups)), c.expected);
    }
}

TEST(ReportFilterChoices, AMemberIsFoundByPartOfTheAddress)
{
    // The address goes into the keywords and not the detail, so a search finds it while the menu
    // shows the name alone.
    const auto sections = FilterSections::forMembers(
        {choiceMember("u1", "Ann Lee", "ann@example.com"), choiceMember("u2", "Bo", "bo@x.org")}, {});
    const auto& ann = sections.front().options.front();
    EXPECT_EQ(ann.detail, std::nullopt);
    EXPECT_EQ(ann.keywords, std::vector<QString>{"ann@example.com"});
    // The search is in capitals and the address in small letters, so the match has to ignore case;
    // the second address does not contain the text. The C locale keeps the result the same on
    // every machine.
    const auto found = FilterListModel::visibleSections(sections, QStringLiteral("EXAMPLE"), QLocale::c());
    EXPECT_EQ(FilterListModel::idsOf(found), QStringList{"u1"});
}

TEST(ReportFilterChoices, ProjectsByClientWithArchivedOnesApart)
{
    // Projects without a client come first, then the clients by name, so Acme stands before Beta
    // although Beta's project is listed first. Archived projects leave their client's section and
    // gather at the end in the catalog's order. The third client has an archived project alone, so
    // it gets no heading.
    const Catalog catalog({choiceProject("p1", "Website", "c2"), choiceProject("p2", "Old site", "c2", true),
                           choiceProject("p3", "Hiring"), choiceProject("p4", "App", "c1"),
                           choiceProject("p5", "Gone", "c3", true)},
                          {choiceClient("c1", "Acme"), choiceClient("c2", "Beta"), choiceClient("c3", "Closed")});
    EXPECT_EQ(outline(FilterSections::forProjects(catalog)),
              (QStringList{"-: No project", "No client: Hiring", "Acme: App", "Beta: Website", "Archived: Old site,Gone"}));
    const auto sections = FilterSections::forProjects(catalog);
    // Index 0 is the none choice, so index 1 is the section of projects without a client.
    EXPECT_EQ(sections[1].options.front().color, QStringLiteral("#4A90D9"));

    // With every project active and under a client, neither the "No client" nor the "Archived"
    // section appears.
    const Catalog noArchived({choiceProject("p1", "Website", "c2")}, {choiceClient("c2", "Beta")});
    EXPECT_EQ(outline(FilterSections::forProjects(noArchived)), (QStringList{"-: No project", "Beta: Website"}));
}

TEST(ReportFilterChoices, ClientsByNameKeepingEqualNamesInOrder)
{
    // "acme" and "Acme" count as equal because case is ignored, so they have to stay in the
    // catalog's order, c2 before c4; a sort that does not keep equal names in place could swap
    // them. An archived client stays in the same section and is marked by its detail, where an
    // archived project moves to another.
    const Catalog catalog({}, {choiceClient("c1", "Beta"), choiceClient("c2", "acme"), choiceClient("c3", "Old", true),
                               choiceClient("c4", "Acme")});
    EXPECT_EQ(outline(FilterSections::forClients(catalog)),
              (QStringList{"-: No client", "Clients: acme,Acme,Beta,Old (archived)"}));
    const auto sections = FilterSections::forClients(catalog);
    EXPECT_EQ(sections[1].options[0].id, QStringLiteral("c2"));
    EXPECT_EQ(sections[1].options[1].id, QStringLiteral("c4"));
}

TEST(ReportFilterChoices, TagsByName)
{
    // The tags are given in the opposite order, so the expected line shows that they are sorted
    // and not just passed on.
    const Catalog catalog({}, {}, {TagResponse{"t1", "urgent"}, TagResponse{"t2", "Backend"}});
    EXPECT_EQ(outline(FilterSections::forTags(catalog)), (QStringList{"-: No tag", "Tags: Backend,urgent"}));
}
