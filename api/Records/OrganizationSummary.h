/*
 * Names one organization and the role held in it, with a JSON key for each member.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/OrganizationRole.h"

namespace QuorvelAPI {

// An organization of the signed-in user.
struct OrganizationSummary {
    QString id;
    QString name;
    // Starts as owner, the first enumerator, so code that builds a summary by hand must set the
    // role.
    OrganizationRole role{};

    static constexpr auto fields()
    {
        using S = OrganizationSummary;
        return std::tuple{field("id", &S::id),
                          field("name", &S::name),
                          field("role", &S::role)};
    }
    QUORVEL_RECORD(OrganizationSummary)
};

} // namespace QuorvelAPI
