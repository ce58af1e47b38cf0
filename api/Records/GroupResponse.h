#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A named group of a workspace's members; reports filter by it.
struct GroupResponse {
    QString id;
    QString name;
    std::vector<QString> memberIds; // user identifiers

    static constexpr auto fields()
    {
        using S = GroupResponse;
        return std::tuple{field("id", &S::id), field("name", &S::name), field("memberIds", &S::memberIds)};
    }
    QUORVEL_RECORD(GroupResponse)
};

} // namespace QuorvelAPI
