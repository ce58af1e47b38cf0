#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The access a signed-in coding agent holds.
struct AgentAccessResponse {
    QString workspaceId;
    QString workspaceName;
    bool canWrite{}; // false: read only

    static constexpr auto fields()
    {
        using S = AgentAccessResponse;
        return std::tuple{field("workspaceId", &S::workspaceId),
                          field("workspaceName", &S::workspaceName),
                          field("canWrite", &S::canWrite)};
    }
    QUORVEL_RECORD(AgentAccessResponse)
};

} // namespace QuorvelAPI
