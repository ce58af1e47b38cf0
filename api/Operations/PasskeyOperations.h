/*
 * Describes the passkey calls in two groups: two under /api/auth/passkeys that end in session
 * tokens, and four under /api/me/passkeys that manage stored passkeys. Signing in and adding a
 * passkey both take two steps, first the options and then the credential made from them, and the
 * caller carries the data from one step to the next. Each operation lists a 429 with a problem
 * body, so a caller has to be ready for it at any step. The 401 is listed everywhere except for
 * the sign-in options.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Records/AuthTokensResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/NativePasskeyLoginRequest.h"
#include "Records/NativePasskeyOptionsResponse.h"
#include "Records/PasskeyCreationRequest.h"
#include "Records/PasskeyOptionsResponse.h"
#include "Records/PasskeyResponse.h"
#include "Records/ProblemDetails.h"
#include "Records/SavePasskeyRequest.h"

namespace QuorvelAPI::Operations {

// Passkey sign-in from the desktop: the assertion options with a challenge
// token, then the signed credential for the tokens of a new session.

// A POST without a body: no Content-Type, no Content-Length.
struct NativePasskeyOptions {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    // With no path and no body, headers is the only member, so Input{} is already a complete
    // request.
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<NativePasskeyOptionsResponse>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"nativePasskeyOptions", HTTPMethod::post,
                                                    "/api/auth/passkeys/options", Output::statuses};
};

// Failed authentication is a 401 with a problem body. No 400 is listed here, unlike for the calls
// that save, prepare or remove a passkey.
struct NativePasskeyLogin {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        // The {} lets Input{} compile with a request whose fields have only their default values,
        // so a body left unfilled is not a compile error.
        RequestBody<NativePasskeyLoginRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AuthTokensResponse>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"nativePasskeyLogin", HTTPMethod::post,
                                                    "/api/auth/passkeys/login", Output::statuses};
};

// The signed-in user's own passkeys under "/api/me/passkeys".

struct ListPasskeys {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<PasskeyResponse>>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    // Shares its path with savePasskey, so the method decides: GET lists, POST saves.
    static constexpr OperationDescriptor descriptor{"listPasskeys", HTTPMethod::get, "/api/me/passkeys",
                                                    Output::statuses};
};

// 200 is the only success: a 201 is undocumented.
struct SavePasskey {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        // Follows headers, so positional initialisation is Input{{}, body}.
        RequestBody<SavePasskeyRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<PasskeyResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"savePasskey", HTTPMethod::post, "/api/me/passkeys",
                                                    Output::statuses};
};

// Comes before SavePasskey in the WebAuthn order: an authenticator needs the creation options to
// make the credential that is saved afterwards. Unlike NativePasskeyOptions it sends a body, and
// so it also lists a 400 for a request that fails validation.
struct PasskeyCreationOptions {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        RequestBody<PasskeyCreationRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<PasskeyOptionsResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    // The text /api/me/passkeys/options would also fit removePasskey's template
    // /api/me/passkeys/{}, but that one is a DELETE, so method and path together stay distinct.
    static constexpr OperationDescriptor descriptor{"passkeyCreationOptions", HTTPMethod::post,
                                                    "/api/me/passkeys/options", Output::statuses};
};

// The 404 carries nothing: its body is not read.
struct RemovePasskey {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    struct Path {
        QString credentialId;
        // One value for the one {} in the descriptor below; a second value would need a second
        // placeholder there.
        std::vector<QString> values() const { return {credentialId}; }
        friend bool operator==(const Path&, const Path&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        // Inputs are equal when path and headers are. The path compares credentialId as a QString,
        // so upper and lower case count as different.
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>, NotFound<>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    // The statuses are read from Output, here 204, 400, 401, 404 and 429, and not repeated by
    // hand, so a change to the cases above needs no second edit here.
    static constexpr OperationDescriptor descriptor{"removePasskey", HTTPMethod::delete_, "/api/me/passkeys/{}",
                                                    Output::statuses};
};

} // namespace QuorvelAPI::Operations
