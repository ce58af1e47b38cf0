#pragma once

#include "Coding/Record.h"
#include "Records/ProjectChoice.h"

namespace QuorvelAPI {

// One change applied to many entries; absent fields leave the entries as
// they are. `project` present with neither field means "No Project".
struct BulkUpdateTimeEntriesRequest {
    std::vector<QString> ids;
    std::optional<QString> description;
    std::optional<ProjectChoice> project;
    std::optional<bool> isBillable;
    std::optional<std::vector<QString>> addTagIds;
    std::optional<std::vector<QString>> removeTagIds;

    static constexpr auto fields()
    {
        using S = BulkUpdateTimeEntriesRequest;
        return std::tuple{field("ids", &S::ids),
                          field("description", &S::description),
                          field("project", &S::project),
                          field("isBillable", &S::isBillable),
                          field("addTagIds", &S::addTagIds),
                          field("removeTagIds", &S::removeTagIds)};
    }
    QUORVEL_RECORD(BulkUpdateTimeEntriesRequest)
};

} // namespace QuorvelAPI
