/*
 * Describes two calls of the sign-in itself, under /api/auth/external, and two that manage the
 * links of a user already signed in, under /api/me/logins. The start call carries a code challenge
 * in its query, and the exchange call later returns the typed sign-in result. Start and remove
 * name the provider in the path through small Path types of their own, while the other two have no
 * path part. Of the four, just the two sign-in calls list 429.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Records/ExternalExchangeRequest.h"
#include "Records/ExternalLoginResponse.h"
#include "Records/ExternalSignInResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"

namespace QuorvelAPI::Operations {

// Sign-in through an outside identity provider: the one-time code of the
// browser sign-in and the PKCE verifier, exchanged for tokens.

struct ExchangeExternalSignIn {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        RequestBody<ExternalExchangeRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    // The 400 carries the plain problem, not the one with field errors.
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ExternalSignInResponse>>,
                                      BadRequest<ProblemResponseBody<ProblemDetails>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    // The request is a POST with a body, so the code and the verifier stay out of the address.
    static constexpr OperationDescriptor descriptor{"exchangeExternalSignIn", HTTPMethod::post,
                                                    "/api/auth/external/exchange", Output::statuses};
};

// The browser's entry to a provider's sign-in. The app builds its own start
// address; this row reads the 302 as `found` and nothing of it, Location
// included (redirects are never followed).
struct StartExternalSignIn {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    // RemoveExternalLogin has a Path of the same shape, but the two are separate types and one
    // cannot be passed for the other.
    struct Path {
        QString provider;
        // Yields exactly one value for the single {} in the template: provider abc gives
        // /api/auth/external/abc/start. An empty provider still yields one entry, an empty string.
        std::vector<QString> values() const { return {provider}; }
        friend bool operator==(const Path&, const Path&) = default;
    };
    // Each parameter is optional in the type, so the compiler does not object to a missing one;
    // the listed 400 can bring field errors back.
    struct Query {
        std::optional<QString> redirectUri;
        // In PKCE the challenge is derived from the verifier that the exchange sends later, so
        // both must belong to the same sign-in attempt.
        std::optional<QString> codeChallenge;
        std::optional<QString> returnTo;
        std::optional<QString> invitation;
        std::optional<QString> timeZone;
        // Unset is a state of its own and does not compare equal to an explicit false.
        std::optional<bool> acceptTerms;
        // Returns six items in this fixed order whatever is set: with redirectUri alone filled,
        // the other five are still there without a value. A new field must be added here as well
        // as above, or equality will see it while the query list does not.
        std::vector<QueryItem> items() const
        {
            return {{"redirectUri", redirectUri}, {"codeChallenge", codeChallenge}, {"returnTo", returnTo},
                    {"invitation", invitation},   {"timeZone", timeZone},           {"acceptTerms", acceptTerms}};
        }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        // The {} makes a query with its six values unset the default.
        Query query{};
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Found<>, BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    // Found puts the 302 among the statuses, so the redirect counts as a documented answer.
    static constexpr OperationDescriptor descriptor{"startExternalSignIn", HTTPMethod::get,
                                                    "/api/auth/external/{}/start", Output::statuses};
};

// The signed-in user's linked providers.

struct ListExternalLogins {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<ExternalLoginResponse>>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // RemoveExternalLogin extends this path by one provider slot.
    static constexpr OperationDescriptor descriptor{"listExternalLogins", HTTPMethod::get, "/api/me/logins",
                                                    Output::statuses};
};

// The 404 carries nothing: its body is not read.
struct RemoveExternalLogin {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    struct Path {
        QString provider;
        // One value for the one slot in /api/me/logins/{}. The number of values and the number of
        // slots must stay equal.
        std::vector<QString> values() const { return {provider}; }
        friend bool operator==(const Path&, const Path&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    // There is no body member, yet a 400 with field errors is among the answers, so callers still
    // have those to handle.
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>, NotFound<>>;
    static constexpr OperationDescriptor descriptor{"removeExternalLogin", HTTPMethod::delete_, "/api/me/logins/{}",
                                                    Output::statuses};
};

} // namespace QuorvelAPI::Operations
