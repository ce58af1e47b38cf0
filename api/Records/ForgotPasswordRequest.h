#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Asks for a password-reset mail for an account.
struct ForgotPasswordRequest {
    QString email;

    static constexpr auto fields() { return std::tuple{field("email", &ForgotPasswordRequest::email)}; }
    QUORVEL_RECORD(ForgotPasswordRequest)
};

} // namespace QuorvelAPI
