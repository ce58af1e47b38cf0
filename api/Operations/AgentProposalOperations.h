/*
 * Describes, as types and compile-time constants, the requests by which agent proposals are made,
 * listed, withdrawn and answered in a workspace. Operations on the workspace's proposals as a
 * whole use WorkspacePath; those on a single proposal use ProposalPath and add its own segment to
 * the address. The split shows in the failures too: the first group documents a 404 with problem
 * details, the second an empty 404 and a 409 with problem details. No Output here lists a 401.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/AgentProposalsResponse.h"
#include "Records/AppliedAgentProposalResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/ProposalPlanResponse.h"
#include "Records/ProposeChangesRequest.h"
#include "Records/ProposeEntriesRequest.h"
#include "Records/ResolveAgentProposalRequest.h"
#include "Records/WithdrawAgentProposalsRequest.h"
#include "Records/WithdrawAgentProposalsResponse.h"

namespace QuorvelAPI::Operations {

// Entries and changes that coding agents propose, and the user's answers.

struct ListAgentProposals {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        // The path comes first in each Input of this header, ahead of headers and body, so
        // initializers without member names keep one order throughout.
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AgentProposalsResponse>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // The path has one {}, so Path has to supply one value. Output must be declared earlier in the
    // struct, because this initializer reads its statuses.
    static constexpr OperationDescriptor descriptor{"listAgentProposals", HTTPMethod::get,
                                                    "/api/workspaces/{}/agent-proposals", Output::statuses};
};

// Has the same response types as ProposeChanges, a ProposalPlanResponse on success, so the replies
// of both can be handled alike. Only the body type and the last path segment differ.
struct ProposeEntries {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<ProposeEntriesRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ProposalPlanResponse>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"proposeEntries", HTTPMethod::post,
                                                    "/api/workspaces/{}/agent-proposals/entries", Output::statuses};
};

// No 400 is listed for this or for ProposeEntries, so neither Output has a case for validation
// details.
struct ProposeChanges {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<ProposeChangesRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ProposalPlanResponse>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"proposeChanges", HTTPMethod::post,
                                                    "/api/workspaces/{}/agent-proposals/changes", Output::statuses};
};

// Works on the workspace's path, not on one proposal's: what to withdraw can only be said in the
// body. It is a POST that answers 200 with a JSON result, not an empty 204.
struct WithdrawAgentProposals {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<WithdrawAgentProposalsRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<WithdrawAgentProposalsResponse>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"withdrawAgentProposals", HTTPMethod::post,
                                                    "/api/workspaces/{}/agent-proposals/withdraw", Output::statuses};
};

// Takes no body, so the caller can name the proposal but not adjust it. JSON is listed ahead of
// problem JSON in Headers, the reverse of ListAgentProposals; keep this in mind when copying one
// from the other.
struct ApplyAgentProposal {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ProposalPath;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AppliedAgentProposalResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>,
                                      Conflict<ProblemResponseBody<ProblemDetails>>>;
    // Two placeholders, so ProposalPath has to supply two values in the order of the path: the
    // workspace's first, the proposal's second. Swapped values would still be two texts and would
    // not fail to compile.
    static constexpr OperationDescriptor descriptor{"applyAgentProposal", HTTPMethod::post,
                                                    "/api/workspaces/{}/agent-proposals/{}/apply", Output::statuses};
};

// Success is an empty 204, so unlike ApplyAgentProposal it returns nothing about the result, and
// Headers accepts only problem details. The answer itself is in the body.
struct ResolveAgentProposal {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ProposalPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<ResolveAgentProposalRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>,
                                      Conflict<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"resolveAgentProposal", HTTPMethod::post,
                                                    "/api/workspaces/{}/agent-proposals/{}/resolve", Output::statuses};
};

// Needs no body and documents no 400: the path says everything. A caller still has to handle the
// 409, which comes with problem details, and the 404, which comes without.
struct ReopenAgentProposal {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ProposalPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, NotFound<>, Conflict<ProblemResponseBody<ProblemDetails>>>;
    // Apply, resolve and reopen are all POSTs on the same proposal address, so the last segment
    // alone decides which one is meant.
    static constexpr OperationDescriptor descriptor{"reopenAgentProposal", HTTPMethod::post,
                                                    "/api/workspaces/{}/agent-proposals/{}/reopen", Output::statuses};
};

} // namespace QuorvelAPI::Operations
