#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The body that creates or renames a client.
struct ClientRequest {
    QString name;

    static constexpr auto fields() { return std::tuple{field("name", &ClientRequest::name)}; }
    QUORVEL_RECORD(ClientRequest)
};

} // namespace QuorvelAPI
