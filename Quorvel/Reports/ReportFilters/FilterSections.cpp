/*
 * Builds the option lists for the report filters from members, groups and the catalog. Each
 * function returns sections in display order and leaves out titled sections that would have no
 * options. The project, client and tag lists open with an untitled section for entries that have
 * none, present even when the catalog is empty; the member list has no such section. Names are
 * passed through `ShownText::name` before they are shown.
 */
#include "Reports/ReportFilters/FilterSections.h"

#include "Records/GroupResponse.h"
#include "Records/MemberResponse.h"
#include "Reporting/ReportSettings.h"
#include "Support/ShownText.h"
#include "Workspace/Catalog.h"

#include <QCollator>

#include <algorithm>

namespace Quorvel::FilterSections {

using QuorvelKit::FilterOption;
using QuorvelKit::FilterSection;

namespace {

FilterSection noneSection(const QString& label)
{
    // The option carries `ReportSettings::noneId` in place of a record's id, so a selection can
    // hold "none" next to real ids.
    return FilterSection{std::nullopt, {FilterOption{QuorvelKit::ReportSettings::noneId, label, {}, {}, {}}}};
}

FilterOption projectOption(const QuorvelAPI::ProjectResponse& project)
{
    return FilterOption{project.id, QuorvelKit::ShownText::name(project.name), std::nullopt, project.color, {}};
}

QString memberCount(qsizetype count)
{
    if (count == 1) return QStringLiteral("1 member");
    return QString::number(count) + QStringLiteral(" members");
}

} // namespace

std::vector<FilterSection> forMembers(const std::vector<QuorvelAPI::MemberResponse>& members,
                                      const std::vector<QuorvelAPI::GroupResponse>& groups)
{
    std::vector<FilterSection> sections;
    // Groups come before members, and their options carry the group's own id with the member count
    // as detail. The ids in the result are therefore of two kinds, group ids and user ids.
    if (!groups.empty()) {
        FilterSection section{QStringLiteral("Groups"), {}};
        for (const auto& group : groups)
            section.options.push_back(
                FilterOption{group.id, QuorvelKit::ShownText::name(group.name), memberCount(qsizetype(group.memberIds.size())), std::nullopt, {}});
        sections.push_back(std::move(section));
    }
    if (!members.empty()) {
        FilterSection section{QStringLiteral("Members"), {}};
        // A member is identified by `userId`. The email goes into the option's last field, and the
        // detail that groups use for their count stays empty.
        for (const auto& member : members)
            section.options.push_back(FilterOption{member.userId, QuorvelKit::ShownText::name(member.fullName), std::nullopt, std::nullopt,
                                                   {member.email}});
        sections.push_back(std::move(section));
    }
    return sections;
}

std::vector<FilterSection> forProjects(const QuorvelKit::Catalog& catalog)
{
    std::vector<FilterSection> sections{noneSection(QStringLiteral("No project"))};
    for (const QuorvelKit::ProjectGroup& group : catalog.projectGroups()) {
        // A project group without a client gets the title "No client", which is separate from the
        // "No project" option above.
        FilterSection section{group.client ? QuorvelKit::ShownText::name(group.client->name) : QStringLiteral("No client"), {}};
        for (const auto& project : group.projects) section.options.push_back(projectOption(project));
        if (!section.options.empty()) sections.push_back(std::move(section));
    }
    FilterSection archived{QStringLiteral("Archived"), {}};
    // Archived projects are gathered from the full project list into one last section, whatever
    // their client, in the catalog's order.
    for (const auto& project : catalog.projects())
        if (project.archivedAt) archived.options.push_back(projectOption(project));
    if (!archived.options.empty()) sections.push_back(std::move(archived));
    return sections;
}

std::vector<FilterSection> forClients(const QuorvelKit::Catalog& catalog)
{
    std::vector<FilterSection> sections{noneSection(QStringLiteral("No client"))};
    // This is a copy, so sorting it leaves the catalog's own order untouched.
    std::vector<QuorvelAPI::ClientResponse> clients = catalog.clients();
    const QCollator names = QuorvelKit::Catalog::nameCollator();
    // The collator compares the stored names, not the shown ones, and the stable sort keeps
    // clients with equal names in catalog order.
    std::stable_sort(clients.begin(), clients.end(),
                     [&names](const auto& a, const auto& b) { return names.compare(a.name, b.name) < 0; });
    FilterSection section{QStringLiteral("Clients"), {}};
    for (const auto& client : clients) {
        std::optional<QString> detail;
        // Unlike archived projects, archived clients stay in the one sorted list and are told
        // apart by this detail.
        if (client.archivedAt) detail = QStringLiteral("archived");
        section.options.push_back(FilterOption{client.id, QuorvelKit::ShownText::name(client.name), detail, std::nullopt, {}});
    }
    if (!section.options.empty()) sections.push_back(std::move(section));
    return sections;
}

std::vector<FilterSection> forTags(const QuorvelKit::Catalog& catalog)
{
    std::vector<FilterSection> sections{noneSection(QStringLiteral("No tag"))};
    FilterSection section{QStringLiteral("Tags"), {}};
    // The tags arrive already sorted from the catalog, so their order is kept as it is.
    for (const auto& tag : catalog.sortedTags())
        section.options.push_back(FilterOption{tag.id, QuorvelKit::ShownText::name(tag.name), std::nullopt, std::nullopt, {}});
    if (!section.options.empty()) sections.push_back(std::move(section));
    return sections;
}

} // namespace Quorvel::FilterSections
