/*
 * Collects the data for opening an account; the four plain texts are always present, though
 * possibly empty, while the rest can be left out.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A new account, signed in at once.
struct RegisterRequest {
    QString email;
    QString password;
    QString fullName;
    QString timeZone;
    std::optional<QString> deviceName;
    std::optional<QString> invitationToken;
    // Has three states, absent, false and true, so test the value itself and not only whether
    // there is one.
    std::optional<bool> acceptTerms;

    static constexpr auto fields()
    {
        using S = RegisterRequest;
        return std::tuple{field("email", &S::email),           field("password", &S::password),
                          field("fullName", &S::fullName),     field("timeZone", &S::timeZone),
                          field("deviceName", &S::deviceName), field("invitationToken", &S::invitationToken),
                          field("acceptTerms", &S::acceptTerms)};
    }
    QUORVEL_RECORD(RegisterRequest)
};

} // namespace QuorvelAPI
