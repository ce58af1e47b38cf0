#pragma once

#include "Client/OperationOutput.h"
#include "Records/AuthTokensResponse.h"
#include "Records/NativePasskeyLoginRequest.h"
#include "Records/NativePasskeyOptionsResponse.h"
#include "Records/ProblemDetails.h"

namespace QuorvelAPI::Operations {

// Passkey sign-in from the desktop: the assertion options with a challenge
// token, then the signed credential for the tokens of a new session.

// A POST without a body: no Content-Type, no Content-Length.
struct NativePasskeyOptions {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<NativePasskeyOptionsResponse>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"nativePasskeyOptions", HTTPMethod::post,
                                                    "/api/auth/passkeys/options", Output::statuses};
};

struct NativePasskeyLogin {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        RequestBody<NativePasskeyLoginRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AuthTokensResponse>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"nativePasskeyLogin", HTTPMethod::post,
                                                    "/api/auth/passkeys/login", Output::statuses};
};

} // namespace QuorvelAPI::Operations
