/*
 * Carries only the workspace name, which can be empty but not absent.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A new workspace.
struct CreateWorkspaceRequest {
    QString name;

    static constexpr auto fields() { return std::tuple{field("name", &CreateWorkspaceRequest::name)}; }
    QUORVEL_RECORD(CreateWorkspaceRequest)
};

} // namespace QuorvelAPI
