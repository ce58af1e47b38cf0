/*
 * Describes two HTTP calls, one that reads an invitation and one that accepts it. A caller fills
 * an Input, the static descriptor names the method, the path template and the known statuses, and
 * Output lists the possible answers as types. Both calls share one Path, so a change to it reaches
 * both templates.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Records/AcceptedInvitationResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/InvitationPreview.h"
#include "Records/ProblemDetails.h"

namespace QuorvelAPI::Operations {

// The invited person's side of an invitation, addressed by its token. The
// 404s carry nothing: their bodies are not read.

struct PreviewInvitation {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    struct Path {
        QString token;
        // Gives one value for the one {} in the template; the number and order of values have to
        // match the placeholders in both invitation paths.
        std::vector<QString> values() const { return {token}; }
        friend bool operator==(const Path&, const Path&) = default;
    };
    using Headers = AcceptHeaders<ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<InvitationPreview>>, NotFound<>>;
    // Output has to be declared above this line, because the initialiser of a static member sees
    // only names declared before it.
    static constexpr OperationDescriptor descriptor{"previewInvitation", HTTPMethod::get, "/api/invitations/{}",
                                                    Output::statuses};
};

// A POST without a body.
struct AcceptInvitation {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = PreviewInvitation::Path;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AcceptedInvitationResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>, NotFound<>>;
    static constexpr OperationDescriptor descriptor{"acceptInvitation", HTTPMethod::post, "/api/invitations/{}/accept",
                                                    Output::statuses};
};

} // namespace QuorvelAPI::Operations
