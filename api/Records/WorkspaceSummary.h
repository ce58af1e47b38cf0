#pragma once

#include "Coding/Record.h"
#include "Records/WorkspaceRole.h"

namespace QuorvelAPI {

// A workspace that the signed-in user can open.
struct WorkspaceSummary {
    QString id;
    QString organizationId; // the id of one of the user's organizations
    QString name;
    WorkspaceRole role{}; // the signed-in user's role

    static constexpr auto fields()
    {
        using S = WorkspaceSummary;
        return std::tuple{field("id", &S::id),
                          field("organizationId", &S::organizationId),
                          field("name", &S::name),
                          field("role", &S::role)};
    }
    QUORVEL_RECORD(WorkspaceSummary)
};

} // namespace QuorvelAPI
