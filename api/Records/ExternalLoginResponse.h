#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// An outside sign-in linked to the account.
struct ExternalLoginResponse {
    QString provider; // the provider's key
    QString displayName;

    static constexpr auto fields()
    {
        using S = ExternalLoginResponse;
        return std::tuple{field("provider", &S::provider),
                          field("displayName", &S::displayName)};
    }
    QUORVEL_RECORD(ExternalLoginResponse)
};

} // namespace QuorvelAPI
