#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The workspace the user works in by default.
struct DefaultWorkspaceRequest {
    std::optional<QString> workspaceId;

    static constexpr auto fields() { return std::tuple{field("workspaceId", &DefaultWorkspaceRequest::workspaceId)}; }
    QUORVEL_RECORD(DefaultWorkspaceRequest)
};

} // namespace QuorvelAPI
