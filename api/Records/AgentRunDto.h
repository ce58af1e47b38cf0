#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A stretch in which an agent session was active, in milliseconds since 1970.
struct AgentRunDto {
    qint64 start{};
    qint64 end{};

    static constexpr auto fields()
    {
        using S = AgentRunDto;
        return std::tuple{field("start", &S::start), field("end", &S::end)};
    }
    QUORVEL_RECORD(AgentRunDto)
};

} // namespace QuorvelAPI
