#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The new name of an organization.
struct RenameOrganizationRequest {
    QString name;

    static constexpr auto fields() { return std::tuple{field("name", &RenameOrganizationRequest::name)}; }
    QUORVEL_RECORD(RenameOrganizationRequest)
};

} // namespace QuorvelAPI
