#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Sets a new password with the token of a reset mail.
struct ResetPasswordRequest {
    QString email;
    QString token;
    QString newPassword;

    static constexpr auto fields()
    {
        using S = ResetPasswordRequest;
        return std::tuple{field("email", &S::email), field("token", &S::token), field("newPassword", &S::newPassword)};
    }
    QUORVEL_RECORD(ResetPasswordRequest)
};

} // namespace QuorvelAPI
