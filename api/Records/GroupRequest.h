#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The body that creates or changes a group of members.
struct GroupRequest {
    QString name;
    std::optional<std::vector<QString>> memberIds; // user identifiers

    static constexpr auto fields()
    {
        using S = GroupRequest;
        return std::tuple{field("name", &S::name), field("memberIds", &S::memberIds)};
    }
    QUORVEL_RECORD(GroupRequest)
};

} // namespace QuorvelAPI
