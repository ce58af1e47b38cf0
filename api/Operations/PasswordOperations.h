/*
 * Describes three POST calls under /api/auth that send a body and get no content back on success.
 * They share one shape: Input holds headers and body, Output pairs one success status with one
 * problem case, and the descriptor joins them to a fixed path. The paths have no placeholders, so
 * what identifies the request travels in the body.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Records/ConfirmEmailRequest.h"
#include "Records/ForgotPasswordRequest.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/ResetPasswordRequest.h"

namespace QuorvelAPI::Operations {

// A forgotten password and the confirmation of an e-mail address. The only
// content these answers carry is a problem, so that is their whole Accept.

struct ForgotPassword {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Headers headers{};
        // Built from {}, so Input{} compiles with an unfilled request; the caller has to set the
        // fields before sending.
        RequestBody<ForgotPasswordRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Accepted, TooManyRequests<ProblemResponseBody<ProblemDetails>>>;
    // In HTTP a 202 means taken on, not finished, so this answer does not prove that anything was
    // sent. A 400 is not a listed case here, unlike for the other two calls.
    static constexpr OperationDescriptor descriptor{"forgotPassword", HTTPMethod::post, "/api/auth/forgot-password",
                                                    Output::statuses};
};

struct ResetPassword {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Headers headers{};
        RequestBody<ResetPasswordRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>>;
    // 204 is the one success and 400 the one listed failure; a 429 is not listed, unlike for
    // forgotPassword.
    static constexpr OperationDescriptor descriptor{"resetPassword", HTTPMethod::post, "/api/auth/reset-password",
                                                    Output::statuses};
};

struct ConfirmEmail {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    // Looks like ResetPassword's Input but is a separate type, so one cannot be passed for the
    // other.
    struct Input {
        Headers headers{};
        RequestBody<ConfirmEmailRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"confirmEmail", HTTPMethod::post, "/api/auth/confirm-email",
                                                    Output::statuses};
};

} // namespace QuorvelAPI::Operations
