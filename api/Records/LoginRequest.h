/*
 * Carries the credentials of a password sign-in and their JSON keys.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A password sign-in.
struct LoginRequest {
    QString email;
    QString password;
    // An absent name is distinct from an empty string.
    std::optional<QString> deviceName;

    static constexpr auto fields()
    {
        using S = LoginRequest;
        return std::tuple{field("email", &S::email), field("password", &S::password),
                          field("deviceName", &S::deviceName)};
    }
    QUORVEL_RECORD(LoginRequest)
};

} // namespace QuorvelAPI
