/*
 * Holds an error body in which each member may be absent, and pairs the members with their key
 * texts through fields().
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// An RFC 9457 problem-details body ("application/problem+json").
struct ProblemDetails {
    std::optional<QString> _type; // key "type"
    std::optional<QString> title;
    // Optional, so a missing status stays distinct from a status of 0.
    std::optional<qint32> status;
    std::optional<QString> detail;
    std::optional<QString> instance;

    static constexpr auto fields()
    {
        using S = ProblemDetails;
        return std::tuple{field("type", &S::_type), field("title", &S::title), field("status", &S::status),
                          field("detail", &S::detail), field("instance", &S::instance)};
    }
    QUORVEL_RECORD(ProblemDetails)
};

} // namespace QuorvelAPI
