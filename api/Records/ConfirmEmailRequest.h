#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Confirms a user's e-mail address with the server's token.
struct ConfirmEmailRequest {
    std::optional<QString> userId;
    QString token;

    static constexpr auto fields()
    {
        using S = ConfirmEmailRequest;
        return std::tuple{field("userId", &S::userId), field("token", &S::token)};
    }
    QUORVEL_RECORD(ConfirmEmailRequest)
};

} // namespace QuorvelAPI
