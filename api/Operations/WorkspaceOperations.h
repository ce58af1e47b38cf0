#pragma once

#include "Client/OperationOutput.h"
#include "Records/ServerResponse.h"

namespace QuorvelAPI::Operations {

// Operations outside any one workspace's resources.

// The server's description. Documents no error status.
struct GetServer {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::json>;
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ServerResponse>>>;
    static constexpr OperationDescriptor descriptor{"getServer", HTTPMethod::get, "/api/server", Output::statuses};
};

} // namespace QuorvelAPI::Operations
