#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Deletes the account; the password confirms it when the account has one.
struct DeleteAccountRequest {
    std::optional<QString> password;

    static constexpr auto fields() { return std::tuple{field("password", &DeleteAccountRequest::password)}; }
    QUORVEL_RECORD(DeleteAccountRequest)
};

} // namespace QuorvelAPI
