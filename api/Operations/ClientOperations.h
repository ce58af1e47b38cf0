/*
 * Declares the calls that list, create, change, delete, archive and restore clients, as plain
 * types with no sending logic. Path and query values, Accept headers and a possible body travel in
 * Input; the descriptor names the method and path template; Output gives the answers that can be
 * read back. Listing and creating address the collection with one path value, while the other four
 * address a single client with two. The groups also treat 404 differently: the first types a
 * problem body for it, the second types none.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/ClientRequest.h"
#include "Records/ClientResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"

namespace QuorvelAPI::Operations {

// A workspace's clients, the customers its projects belong to.

struct ListClients {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    struct Query {
        // Has three states: unset, false and true. Unset and an explicit false compare unequal, so
        // two inputs that differ in that alone are different.
        std::optional<bool> includeArchived;
        // The item is there even for an unset flag, so the list has one entry in each of the three
        // states. The key string is separate from the field name, so renaming the field leaves the
        // key as it is.
        std::vector<QueryItem> items() const { return {{"includeArchived", includeArchived}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    // Query sits between path and headers, so a positional initialiser written for one of the
    // other calls does not fit here.
    struct Input {
        Path path;
        Query query;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<ClientResponse>>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // Has the same template as CreateClient; the method is what tells the two apart.
    static constexpr OperationDescriptor descriptor{"listClients", HTTPMethod::get, "/api/workspaces/{}/clients",
                                                    Output::statuses};
};

// No 403 is listed here, though UpdateClient has one, so a 403 from this call falls outside the
// documented answers.
struct CreateClient {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        // UpdateClient takes the same ClientRequest, so a field added to it for one call appears
        // in the other as well.
        RequestBody<ClientRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Created<JsonResponseBody<ClientResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // With w1 as the workspace value, the template becomes /api/workspaces/w1/clients.
    static constexpr OperationDescriptor descriptor{"createClient", HTTPMethod::post, "/api/workspaces/{}/clients",
                                                    Output::statuses};
};

// The 404 has no body type, unlike the one of CreateClient, so error handling shared by the two
// cannot count on a problem text. Success is 200 here and 201 there.
struct UpdateClient {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ClientPath;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<ClientRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ClientResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    // The slots follow workspaces and clients, in that order: w1 and c7 give
    // /api/workspaces/w1/clients/c7.
    static constexpr OperationDescriptor descriptor{"updateClient", HTTPMethod::put, "/api/workspaces/{}/clients/{}",
                                                    Output::statuses};
};

// Lists a 400 with field errors although it sends no body. Accept names problem JSON alone because
// the 204 has no content and the two problem answers are all there is to read.
struct DeleteClient {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ClientPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    static constexpr OperationDescriptor descriptor{"deleteClient", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/clients/{}", Output::statuses};
};

// Changes the client by a POST without a body: the path suffix says what to do, so Input has just
// path and headers, and no 400 is listed. The 200 carries a ClientResponse, the same type that an
// update returns.
struct ArchiveClient {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ClientPath;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ClientResponse>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    // Both slots come before the fixed suffix, so ClientPath serves here unchanged.
    static constexpr OperationDescriptor descriptor{"archiveClient", HTTPMethod::post,
                                                    "/api/workspaces/{}/clients/{}/archive", Output::statuses};
};

// Mirrors ArchiveClient in path type, headers, input and answers. The id and the last path segment
// are the differences, so a change to one should be weighed for the other.
struct RestoreClient {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ClientPath;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<ClientResponse>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    static constexpr OperationDescriptor descriptor{"restoreClient", HTTPMethod::post,
                                                    "/api/workspaces/{}/clients/{}/restore", Output::statuses};
};

} // namespace QuorvelAPI::Operations
