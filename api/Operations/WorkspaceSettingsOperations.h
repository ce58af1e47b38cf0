/*
 * Describes the calls that read and replace a workspace's settings, and those that list and delete
 * its rate periods. The two settings calls share one address and one answer record and differ by
 * method. The list takes the workspace from the path and its filters from the query, while the
 * delete names a single rate through RatePath. All but the settings GET document a 403.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/RatePeriodResponse.h"
#include "Records/WorkspaceSettingsRequest.h"
#include "Records/WorkspaceSettingsResponse.h"

namespace QuorvelAPI::Operations {

// A workspace's settings and its rate periods.

struct GetWorkspaceSettings {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<WorkspaceSettingsResponse>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // The 404 is the one documented failure. The GET lists no 403, while the PUT on the same
    // address does.
    static constexpr OperationDescriptor descriptor{"getWorkspaceSettings", HTTPMethod::get,
                                                    "/api/workspaces/{}/settings", Output::statuses};
};

// A 200 returns the record that getWorkspaceSettings returns, so one handler can take the answers
// of both.
struct UpdateWorkspaceSettings {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    // Positional initializers have to give the headers before the body.
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<WorkspaceSettingsRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<WorkspaceSettingsResponse>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // Although a body is sent, no 400 is documented: the failures with a typed case are the 403
    // and the 404.
    static constexpr OperationDescriptor descriptor{"updateWorkspaceSettings", HTTPMethod::put,
                                                    "/api/workspaces/{}/settings", Output::statuses};
};

// `kind` is the server's vocabulary, passed on unchanged.
struct ListRatePeriods {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    // Three filters, each optional on its own; no rule here ties one to another.
    struct Query {
        std::optional<QString> kind;
        std::optional<QString> projectId;
        std::optional<QString> userId;
        // Gives three items in a fixed order whatever is set. With only userId set, kind and
        // projectId go along as empty optionals, so leaving them out of the address is not decided
        // here.
        std::vector<QueryItem> items() const { return {{"kind", kind}, {"projectId", projectId}, {"userId", userId}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    // A default Query sets no filter, so Input{path} asks with the workspace alone.
    struct Input {
        Path path;
        Query query;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<RatePeriodResponse>>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // Of these four operations, this is the one that documents a 400 with field errors.
    static constexpr OperationDescriptor descriptor{"listRatePeriods", HTTPMethod::get, "/api/workspaces/{}/rates",
                                                    Output::statuses};
};

// Answers a missing rate with a 404 that has no typed body, unlike the list, whose 404 carries a
// problem. Only the 403 has one here, and the 204 has no body, so Accept leaves JSON out.
struct DeleteRatePeriod {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = RatePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, Forbidden<ProblemResponseBody<ProblemDetails>>, NotFound<>>;
    // Two holes, filled by RatePath::values(): first the workspace, then the rate.
    static constexpr OperationDescriptor descriptor{"deleteRatePeriod", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/rates/{}", Output::statuses};
};

} // namespace QuorvelAPI::Operations
