#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The web client's end of a browser sign-in through an outside provider.
struct WebExternalExchangeRequest {
    QString code;

    static constexpr auto fields() { return std::tuple{field("code", &WebExternalExchangeRequest::code)}; }
    QUORVEL_RECORD(WebExternalExchangeRequest)
};

} // namespace QuorvelAPI
