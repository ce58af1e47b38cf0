#pragma once

#include "Client/OperationOutput.h"
#include "Records/ExternalExchangeRequest.h"
#include "Records/ExternalSignInResponse.h"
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
    static constexpr OperationDescriptor descriptor{"exchangeExternalSignIn", HTTPMethod::post,
                                                    "/api/auth/external/exchange", Output::statuses};
};

} // namespace QuorvelAPI::Operations
