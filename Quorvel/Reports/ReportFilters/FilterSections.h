#pragma once

#include "Reporting/FilterOption.h"

#include <vector>

namespace QuorvelAPI {
struct GroupResponse;
struct MemberResponse;
} // namespace QuorvelAPI

namespace QuorvelKit {
class Catalog;
}

namespace Quorvel::FilterSections {

// The choices of the report filters' menus, in display order. Pure: they
// read the catalog and the loaded lists and keep nothing.

// "Groups" (each with its member count as detail) then "Members" (found by
// e-mail address too), both in the order given; a section without options
// is left out.
std::vector<QuorvelKit::FilterSection> forMembers(const std::vector<QuorvelAPI::MemberResponse>& members,
                                                  const std::vector<QuorvelAPI::GroupResponse>& groups);
// "No project", then the projects that are not archived by client (the
// projects without a client first, under "No client"), then "Archived".
std::vector<QuorvelKit::FilterSection> forProjects(const QuorvelKit::Catalog& catalog);
// "No client", then every client by name, archived ones marked "archived".
std::vector<QuorvelKit::FilterSection> forClients(const QuorvelKit::Catalog& catalog);
// "No tag", then the tags by name.
std::vector<QuorvelKit::FilterSection> forTags(const QuorvelKit::Catalog& catalog);

} // namespace Quorvel::FilterSections
