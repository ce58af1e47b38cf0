#pragma once

#include "Coding/Record.h"
#include "Records/SignInProviderResponse.h"

namespace QuorvelAPI {

// What a server says about itself before anyone signs in.
struct ServerResponse {
    bool hosted{};
    bool registrationOpen{};
    std::optional<QString> termsUrl;
    std::optional<QString> privacyUrl;
    std::optional<QString> sourceUrl;
    std::optional<std::vector<SignInProviderResponse>> signInProviders;

    // The outside sign-in providers, in the server's order; none when absent.
    std::vector<SignInProviderResponse> providers() const
    {
        return signInProviders.value_or(std::vector<SignInProviderResponse>{});
    }

    static constexpr auto fields()
    {
        using S = ServerResponse;
        return std::tuple{field("hosted", &S::hosted),
                          field("registrationOpen", &S::registrationOpen),
                          field("termsUrl", &S::termsUrl),
                          field("privacyUrl", &S::privacyUrl),
                          field("sourceUrl", &S::sourceUrl),
                          field("signInProviders", &S::signInProviders)};
    }
    QUORVEL_RECORD(ServerResponse)
};

} // namespace QuorvelAPI
