/*
 * Describes the two POST requests of the consent step as types and compile-time constants: one
 * fetches a preview of the authorization, the other sends the user's answer. Each has its own body
 * type, and both successes are JSON, so both accept JSON as well as problem details.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/OAuthAuthorizationPreview.h"
#include "Records/OAuthAuthorizationRequest.h"
#include "Records/OAuthConsentRequest.h"
#include "Records/OAuthRedirectResponse.h"
#include "Records/ProblemDetails.h"

namespace QuorvelAPI::Operations {

// The consent step of an agent's OAuth authorization. The address to go on to
// comes in the 200's body, never as an HTTP redirect.

struct PreviewAgentAuthorization {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        // The whole authorization request travels in the body; the path has no placeholder that
        // could refer to it.
        RequestBody<OAuthAuthorizationRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      Ok<JsonResponseBody<OAuthAuthorizationPreview>>>;
    static constexpr OperationDescriptor descriptor{"previewAgentAuthorization", HTTPMethod::post,
                                                    "/api/oauth/authorizations/preview", Output::statuses};
};

// Unlike the preview, this also documents a 400 with validation details, so a caller has one more
// failure to handle.
struct AnswerAgentAuthorization {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        RequestBody<OAuthConsentRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      Ok<JsonResponseBody<OAuthRedirectResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>>;
    // The preview's path is this one plus "/preview", and both use POST, so only the path tells
    // looking from answering.
    static constexpr OperationDescriptor descriptor{"answerAgentAuthorization", HTTPMethod::post,
                                                    "/api/oauth/authorizations", Output::statuses};
};

} // namespace QuorvelAPI::Operations
