#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One tag of the workspace.
struct TagResponse {
    QString id;
    QString name;

    static constexpr auto fields()
    {
        using S = TagResponse;
        return std::tuple{field("id", &S::id), field("name", &S::name)};
    }
    QUORVEL_RECORD(TagResponse)
};

} // namespace QuorvelAPI
