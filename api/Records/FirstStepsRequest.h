#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Shows or hides the first-steps guide.
struct FirstStepsRequest {
    std::optional<bool> hidden;

    static constexpr auto fields() { return std::tuple{field("hidden", &FirstStepsRequest::hidden)}; }
    QUORVEL_RECORD(FirstStepsRequest)
};

} // namespace QuorvelAPI
