/*
 * Describes five HTTP calls scoped to a workspace. Three are reads that return a JSON array, two
 * of them over a time range given as from and to; the other two are writes that answer 204 with no
 * content. Input collects the path and, where a call has them, the query, headers and body, while
 * descriptor takes its statuses from Output. Dismissing a suggestion is the one call that
 * addresses a single time entry, so it uses EntryPath and a template with two {}.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/AgentsNowResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/RepositoryLinkRequest.h"
#include "Records/SplitSuggestionResponse.h"
#include "Records/UntrackedTimeResponse.h"

namespace QuorvelAPI::Operations {

// The workspace's side of agent activity: split suggestions, repository links,
// untracked agent time and the agents at work now.

struct ListSplitSuggestions {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    // Both ends are plain Instants, not optionals, so a request without a range cannot be
    // expressed.
    struct Query {
        Instant from;
        Instant to;
        // The keys are the names sent to the server, so renaming a member must leave the strings
        // alone. The order of from and to in time is not checked here; a 400 with validation
        // details is among the listed answers.
        std::vector<QueryItem> items() const { return {{"from", from}, {"to", to}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Query query;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<SplitSuggestionResponse>>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"listSplitSuggestions", HTTPMethod::get,
                                                    "/api/workspaces/{}/time-entries/split-suggestions", Output::statuses};
};

// No answer carries content: no headers part, no Accept.
struct DismissSplitSuggestion {
    using Path = EntryPath;
    // The path is the whole request: the entry named there is the one whose suggestion is
    // dismissed, and there is no suggestion id to pass.
    struct Input {
        Path path;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, NotFound<>>;
    // The template says split-suggestion in the singular, under one entry, where the list uses
    // split-suggestions under the collection.
    static constexpr OperationDescriptor descriptor{"dismissSplitSuggestion", HTTPMethod::post,
                                                    "/api/workspaces/{}/time-entries/{}/split-suggestion/dismiss", Output::statuses};
};

// Sets one link in the collection; the repository is named in the body.
struct LinkRepository {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    // Headers are kept even though success is a bare 204, because the 400 and the 404 both carry
    // problem+json.
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<RepositoryLinkRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // The path ends at the collection, so its one {} is the workspace and WorkspacePath is enough,
    // although one link is being set.
    static constexpr OperationDescriptor descriptor{"linkRepository", HTTPMethod::put,
                                                    "/api/workspaces/{}/agent-activity/links", Output::statuses};
};

struct ListUntrackedTime {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    // Has the same shape as ListSplitSuggestions::Query but is a separate type, so a query built
    // for one call cannot be handed to the other by mistake. A change to the range's keys has to
    // be made in both.
    struct Query {
        Instant from;
        Instant to;
        std::vector<QueryItem> items() const { return {{"from", from}, {"to", to}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Query query;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<UntrackedTimeResponse>>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"listUntrackedTime", HTTPMethod::get,
                                                    "/api/workspaces/{}/agent-activity/untracked", Output::statuses};
};

// Takes no range, unlike the other two lists, and accordingly lists no 400. An empty array is
// still a 200; the 404 is a separate answer with a ProblemDetails.
struct ListAgentsNow {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<AgentsNowResponse>>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"listAgentsNow", HTTPMethod::get,
                                                    "/api/workspaces/{}/agent-activity/now", Output::statuses};
};

} // namespace QuorvelAPI::Operations
