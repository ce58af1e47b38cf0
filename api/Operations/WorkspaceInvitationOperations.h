/*
 * Describes the calls that list, send, resend and revoke a workspace's invitations. Listing and
 * sending share one address and differ by method, while resending and revoking name an existing
 * invitation through InvitationPath. All four document a 403 with a problem, kept apart from the
 * 404. What the 404 carries differs: a problem for the first two, no typed body for the two that
 * name an invitation.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/InvitationResponse.h"
#include "Records/InviteRequest.h"
#include "Records/ProblemDetails.h"
#include "Records/SentInvitationResponse.h"

namespace QuorvelAPI::Operations {

// The inviting side of a workspace's invitations.

struct ListInvitations {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<InvitationResponse>>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // A GET on the address that invite posts to; the method alone tells the two apart.
    static constexpr OperationDescriptor descriptor{"listInvitations", HTTPMethod::get,
                                                    "/api/workspaces/{}/invitations", Output::statuses};
};

// Success is a 201, not a 200. Its body is the record that resendInvitation returns with a 200, so
// code shared by both has to expect two different statuses.
struct Invite {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    // Only the headers have an initializer written out; path and body are for the caller to give.
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<InviteRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Created<JsonResponseBody<SentInvitationResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"invite", HTTPMethod::post, "/api/workspaces/{}/invitations",
                                                    Output::statuses};
};

// NotFound<> names no body type, so a 404 gives the caller a status and no problem to show. The
// 400 and the 403 do carry problems, which is why Accept still lists that type.
struct ResendInvitation {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = InvitationPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<SentInvitationResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    // Two holes, filled in the order of InvitationPath::values(): the ids w1 and i7 give
    // /api/workspaces/w1/invitations/i7/resend. Swapped ids would still compile.
    static constexpr OperationDescriptor descriptor{"resendInvitation", HTTPMethod::post,
                                                    "/api/workspaces/{}/invitations/{}/resend", Output::statuses};
};

// The 204 has no body and the 404 no typed one, so the problem of the 403 is all there is to
// accept.
struct RevokeInvitation {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = InvitationPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, Forbidden<ProblemResponseBody<ProblemDetails>>, NotFound<>>;
    // The method is spelled delete_ because delete is a C++ keyword. The address is that of the
    // resend call without its last part.
    static constexpr OperationDescriptor descriptor{"revokeInvitation", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/invitations/{}", Output::statuses};
};

} // namespace QuorvelAPI::Operations
