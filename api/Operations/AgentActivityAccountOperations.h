/*
 * Describes the agent-activity endpoints as types and compile-time constants, without sending
 * anything. An operation's Input carries headers and, where needed, a path value, a query or a
 * body; its Output names the documented responses, and its descriptor takes the status table from
 * that Output. Operations on the same resource share a path and differ by method: settings are
 * read with GET and written with PUT, and an ignored repository is added with PUT and removed with
 * DELETE. Each Output includes a 401 with problem details.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Records/AgentActivitySettingsRequest.h"
#include "Records/AgentActivitySettingsResponse.h"
#include "Records/AgentActivityUploadRequest.h"
#include "Records/AgentActivityUploadResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/RepositoryLinkResponse.h"

namespace QuorvelAPI::Operations {

// The user's agent-activity store under "/api/me/agent-activity/": sync
// settings, session upload, and the lists kept per user.

struct GetAgentActivitySettings {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    // Nothing but headers: the path speaks of "me" and has no placeholder, so there is no user to
    // name.
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AgentActivitySettingsResponse>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // Uses Output::statuses, so Output has to be declared above it; a static member's initializer
    // cannot see later names of the class.
    static constexpr OperationDescriptor descriptor{"getAgentActivitySettings", HTTPMethod::get,
                                                    "/api/me/agent-activity/settings", Output::statuses};
};

// Answers with the same response type as GetAgentActivitySettings on the same path, so one piece
// of code can take the settings from either reply. Its Output lists no 400, although the request
// has a body.
struct UpdateAgentActivitySettings {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        RequestBody<AgentActivitySettingsRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AgentActivitySettingsResponse>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"updateAgentActivitySettings", HTTPMethod::put,
                                                    "/api/me/agent-activity/settings", Output::statuses};
};

// The failures carry two different problem types: a 400 brings HttpValidationProblemDetails, while
// a 401 and a 409 bring plain ProblemDetails. Code that shows errors has to handle both, and the
// conflict separately from invalid input.
struct UploadAgentSessions {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        RequestBody<AgentActivityUploadRequest> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AgentActivityUploadResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>,
                                      Conflict<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"uploadAgentSessions", HTTPMethod::put,
                                                    "/api/me/agent-activity/sessions", Output::statuses};
};

struct ListRepositoryLinks {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    struct Query {
        // Three states: unset, false and true. Unset and false compare unequal, so two queries
        // that differ only in this are different inputs.
        std::optional<bool> includeNoProject;
        // Returns one item even when the flag is unset; the optional is handed on as it is, not
        // dropped here. The key is the query parameter's name on the wire and must keep this
        // spelling.
        std::vector<QueryItem> items() const { return {{"includeNoProject", includeNoProject}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        // Comes before headers, which matters to callers that initialize Input without member
        // names.
        Query query{};
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<RepositoryLinkResponse>>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"listRepositoryLinks", HTTPMethod::get,
                                                    "/api/me/agent-activity/links", Output::statuses};
};

// The 200 is an array of strings, one per dismissed split suggestion.
struct ListSplitSuggestionDismissals {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<QString>>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // The array holds plain strings, not records, so an entry brings no further fields such as a
    // time or a repository.
    static constexpr OperationDescriptor descriptor{"listSplitSuggestionDismissals", HTTPMethod::get,
                                                    "/api/me/agent-activity/dismissals", Output::statuses};
};

// The 200 is an array of repository hashes.
struct ListIgnoredRepositories {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<QString>>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // The same path as IgnoreRepository without its final {}. The strings listed here are the kind
    // of value that its Path takes.
    static constexpr OperationDescriptor descriptor{"listIgnoredRepositories", HTTPMethod::get,
                                                    "/api/me/agent-activity/ignored", Output::statuses};
};

// Ignoring and unignoring differ only in the method (and in the 400 that
// only ignoring documents).
struct IgnoreRepository {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    // Shared with UnignoreRepository, so a change here alters both operations.
    struct Path {
        QString hash;
        // Exactly one text, matching the single {} in the path of both operations that use this
        // type. The hash is passed on unchanged, with no check of its form or length.
        std::vector<QString> values() const { return {hash}; }
        friend bool operator==(const Path&, const Path&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        // Has to be filled in by the caller; left alone, it holds an empty hash.
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // PUT on the repository's own address: by HTTP's rules for the method, repeating the request
    // is meant to have the same effect as sending it once.
    static constexpr OperationDescriptor descriptor{"ignoreRepository", HTTPMethod::put,
                                                    "/api/me/agent-activity/ignored/{}", Output::statuses};
};

// Its Path is an alias of IgnoreRepository::Path, so the same path object serves for ignoring a
// repository and for undoing that. The two Input types stay distinct and cannot be compared with
// each other.
struct UnignoreRepository {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = IgnoreRepository::Path;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, Unauthorized<ProblemResponseBody<ProblemDetails>>>;
    // The placeholder must stay in step with the borrowed Path, which yields one value.
    static constexpr OperationDescriptor descriptor{"unignoreRepository", HTTPMethod::delete_,
                                                    "/api/me/agent-activity/ignored/{}", Output::statuses};
};

} // namespace QuorvelAPI::Operations
