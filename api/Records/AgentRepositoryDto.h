#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A git repository as agent activity names it.
struct AgentRepositoryDto {
    QString identity; // hashed, 64 lower-case hex digits
    QString name;     // display name

    static constexpr auto fields()
    {
        using S = AgentRepositoryDto;
        return std::tuple{field("identity", &S::identity), field("name", &S::name)};
    }
    QUORVEL_RECORD(AgentRepositoryDto)
};

} // namespace QuorvelAPI
