/*
 * Describes four calls whose addresses hold no workspace id: creating a workspace, setting the
 * default one, renaming an organization and asking the server about itself. Three addresses are
 * fixed texts; the rename has one hole, filled from a Path type of its own. Each descriptor takes
 * its statuses from Output, so the documented answers and the types that read them are named in
 * one place.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Records/CreateWorkspaceRequest.h"
#include "Records/DefaultWorkspaceRequest.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/OrganizationSummary.h"
#include "Records/ProblemDetails.h"
#include "Records/RenameOrganizationRequest.h"
#include "Records/ServerResponse.h"
#include "Records/WorkspaceSummary.h"

namespace QuorvelAPI::Operations {

// Operations outside any one workspace's resources.

// 201 is the only success: a 200 is undocumented.
struct CreateWorkspace {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    // The body's initializer gives an empty request, which the caller has to fill before sending.
    struct Input {
        Headers headers{};
        RequestBody<CreateWorkspaceRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Created<JsonResponseBody<WorkspaceSummary>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>>;
    // Documents a 201 and a 403. Though a body is sent, no 400 is listed, so a rejected field has
    // no typed case.
    static constexpr OperationDescriptor descriptor{"createWorkspace", HTTPMethod::post, "/api/workspaces",
                                                    Output::statuses};
};

// Accept speaks of the answer, not of the body sent: success is a 204, so only the problem type is
// named even though the request carries a record.
struct SetDefaultWorkspace {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Headers headers{};
        RequestBody<DefaultWorkspaceRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>>;
    // A PUT to a fixed address, so the path can't say which workspace is meant.
    static constexpr OperationDescriptor descriptor{"setDefaultWorkspace", HTTPMethod::put, "/api/me/default-workspace",
                                                    Output::statuses};
};

// Its 404 carries a problem.
struct RenameOrganization {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    // Kept here and not in WorkspacePaths.h, whose types all begin with a workspace id; this
    // address begins with an organization.
    struct Path {
        QString organizationId;
        // One value for the one hole: the id o5 gives /api/organizations/o5.
        std::vector<QString> values() const { return {organizationId}; }
        friend bool operator==(const Path&, const Path&) = default;
    };
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<RenameOrganizationRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<OrganizationSummary>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>>;
    // Output lists the 404 before the 403; each is its own case, although both carry the same
    // problem record.
    static constexpr OperationDescriptor descriptor{"renameOrganization", HTTPMethod::put, "/api/organizations/{}",
                                                    Output::statuses};
};

// The server's description. Documents no error status.
struct GetServer {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::json>;
    // Nothing to fill in: a default Input is a complete request.
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ServerResponse>>>;
    // With no problem documented, Accept names JSON alone.
    static constexpr OperationDescriptor descriptor{"getServer", HTTPMethod::get, "/api/server", Output::statuses};
};

} // namespace QuorvelAPI::Operations
