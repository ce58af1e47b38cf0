/*
 * Describes the four POST calls that obtain, renew and end a session's tokens. The path templates
 * hold no placeholder, so no Input has a path part and the request's data travels in the body.
 * Registering, logging in and refreshing each answer 200 with an AuthTokensResponse, which lets a
 * caller handle new tokens the same way whichever call brought them. They differ in the refusals
 * they list.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Records/AuthTokensResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/LoginRequest.h"
#include "Records/LogoutRequest.h"
#include "Records/ProblemDetails.h"
#include "Records/RefreshRequest.h"
#include "Records/RegisterRequest.h"

namespace QuorvelAPI::Operations {

// Password sign-in and the token life cycle.

struct Register {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Headers headers{};
        // Defaulted, as are the headers, so Input{} compiles and the body can be filled in
        // afterwards.
        RequestBody<RegisterRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AuthTokensResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"register", HTTPMethod::post, "/api/auth/register", Output::statuses};
};

// Wrong credentials and too many attempts arrive as separate statuses, 401 and 429, though both
// carry a ProblemDetails; tell them apart by status, not by body type.
struct Login {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Headers headers{};
        RequestBody<LoginRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AuthTokensResponse>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"login", HTTPMethod::post, "/api/auth/login", Output::statuses};
};

// A refusal is a 401 with ProblemDetails. No 429 is listed, unlike Login.
struct RefreshTokens {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Headers headers{};
        RequestBody<RefreshRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AuthTokensResponse>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"refreshTokens", HTTPMethod::post, "/api/auth/refresh", Output::statuses};
};

// No response carries content: no headers part, no Accept.
struct Logout {
    // With a single member, two inputs are equal exactly when their bodies are.
    struct Input {
        RequestBody<LogoutRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent>;
    // Output lists 204 alone, so the statuses here hold no refusal.
    static constexpr OperationDescriptor descriptor{"logout", HTTPMethod::post, "/api/auth/logout", Output::statuses};
};

} // namespace QuorvelAPI::Operations
