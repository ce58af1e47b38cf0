/*
 * Describes the seven POST calls of a browser session: registering, signing in by login, passkey
 * or external exchange, refreshing the access token and signing out. Each type pairs an input with
 * the responses it documents, and its descriptor takes the statuses from that Output. No address
 * has a hole, so no input carries a path. Register, login, refresh and passkey login share
 * AccessTokenResponse as their 200 body, so one handler can take the token from all four.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Records/AccessTokenResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/LoginRequest.h"
#include "Records/PasskeyLoginRequest.h"
#include "Records/PasskeyOptionsResponse.h"
#include "Records/ProblemDetails.h"
#include "Records/RegisterRequest.h"
#include "Records/WebExternalExchangeRequest.h"
#include "Records/WebExternalSignInResponse.h"

namespace QuorvelAPI::Operations {

// The browser's sign-in under "/api/auth/web/". Nothing in the app calls
// these; the desktop signs in through their native counterparts.

struct WebRegister {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    // Both members have initializers, so a default Input compiles; nothing in the type checks that
    // the caller has filled the body.
    struct Input {
        Headers headers{};
        RequestBody<RegisterRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AccessTokenResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>>;
    // A 200 already brings an access token, the same record a login gives. The one documented
    // failure is a 400 with field errors.
    static constexpr OperationDescriptor descriptor{"webRegister", HTTPMethod::post, "/api/auth/web/register",
                                                    Output::statuses};
};

// A refused login is a 401 and a throttled one a 429, both with the plain problem. No 400 is
// documented, although a body is sent.
struct WebLogin {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Headers headers{};
        RequestBody<LoginRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AccessTokenResponse>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    // The statuses follow from the three cases of Output: 200, 401 and 429.
    static constexpr OperationDescriptor descriptor{"webLogin", HTTPMethod::post, "/api/auth/web/login",
                                                    Output::statuses};
};

// A POST without a body.
struct WebRefresh {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    // Carries Accept headers alone. It has no member for a refresh token, and AccessTokenResponse
    // returns none, so a caller can't pass one through these types.
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AccessTokenResponse>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // The 401 is the documented way for a refresh to fail; there is no 429 here as there is for a
    // login.
    static constexpr OperationDescriptor descriptor{"webRefresh", HTTPMethod::post, "/api/auth/web/refresh",
                                                    Output::statuses};
};

// The method and the path only: no body, no Accept.
struct WebLogout {
    // With no members, any two inputs compare equal.
    struct Input {
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent>;
    // A 204 is the sole documented answer, so no failure of a logout has a typed case.
    static constexpr OperationDescriptor descriptor{"webLogout", HTTPMethod::post, "/api/auth/web/logout",
                                                    Output::statuses};
};

// A POST without a body.
struct WebPasskeyOptions {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    // The options are asked for without saying who is signing in: the input has neither a body nor
    // a path.
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<TooManyRequests<ProblemResponseBody<ProblemDetails>>,
                                      Ok<JsonResponseBody<PasskeyOptionsResponse>>>;
    // Output lists the 429 before the 200, so the success is not the first case here. Pick a case
    // by its type or status, not by its position.
    static constexpr OperationDescriptor descriptor{"webPasskeyOptions", HTTPMethod::post,
                                                    "/api/auth/web/passkeys/options", Output::statuses};
};

// The second passkey call: it posts the passkey's answer, where webPasskeyOptions fetched what the
// passkey needs. A 200 gives the same token record as webLogin.
struct WebPasskeyLogin {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        RequestBody<PasskeyLoginRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<TooManyRequests<ProblemResponseBody<ProblemDetails>>,
                                      Ok<JsonResponseBody<AccessTokenResponse>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // As with the options call, the 429 comes first in Output, then the 200 and the 401.
    static constexpr OperationDescriptor descriptor{"webPasskeyLogin", HTTPMethod::post,
                                                    "/api/auth/web/passkeys/login", Output::statuses};
};

// The 400 carries the plain problem, not the one with field errors.
struct WebExchangeExternalSignIn {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    // The body has to be set by the caller; its initializer gives just an empty request.
    struct Input {
        Headers headers{};
        RequestBody<WebExternalExchangeRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<WebExternalSignInResponse>>,
                                      BadRequest<ProblemResponseBody<ProblemDetails>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    // Has the widest set of answers in this group: 200, 400, 401 and 429. The 200 carries a record
    // of its own, not AccessTokenResponse, so the token handling of the other sign-ins doesn't fit
    // it.
    static constexpr OperationDescriptor descriptor{"webExchangeExternalSignIn", HTTPMethod::post,
                                                    "/api/auth/web/external/exchange", Output::statuses};
};

} // namespace QuorvelAPI::Operations
