/*
 * Carries the OAuth parameters of one authorization request as text. OAuthConsentRequest nests the
 * whole record, so the answer travels together with the request it answers.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// An agent's authorization request, each parameter as the agent gave it.
struct OAuthAuthorizationRequest {
    // Optional like the rest, so a parameter the agent left out stays distinct from one it sent
    // empty.
    std::optional<QString> responseType;
    std::optional<QString> clientId;
    std::optional<QString> redirectUri;
    std::optional<QString> codeChallenge;
    std::optional<QString> codeChallengeMethod;
    std::optional<QString> scope;
    std::optional<QString> state;
    std::optional<QString> resource;

    static constexpr auto fields()
    {
        using S = OAuthAuthorizationRequest;
        // The keys are camel case, unlike the OAuth parameter names: code_challenge_method, for
        // example, travels as codeChallengeMethod.
        return std::tuple{field("responseType", &S::responseType),
                          field("clientId", &S::clientId),
                          field("redirectUri", &S::redirectUri),
                          field("codeChallenge", &S::codeChallenge),
                          field("codeChallengeMethod", &S::codeChallengeMethod),
                          field("scope", &S::scope),
                          field("state", &S::state),
                          field("resource", &S::resource)};
    }
    QUORVEL_RECORD(OAuthAuthorizationRequest)
};

} // namespace QuorvelAPI
