#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The entries to delete in one request.
struct BulkDeleteTimeEntriesRequest {
    std::vector<QString> ids;

    static constexpr auto fields() { return std::tuple{field("ids", &BulkDeleteTimeEntriesRequest::ids)}; }
    QUORVEL_RECORD(BulkDeleteTimeEntriesRequest)
};

} // namespace QuorvelAPI
