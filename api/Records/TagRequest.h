#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The body that creates or renames a tag.
struct TagRequest {
    QString name;

    static constexpr auto fields() { return std::tuple{field("name", &TagRequest::name)}; }
    QUORVEL_RECORD(TagRequest)
};

} // namespace QuorvelAPI
