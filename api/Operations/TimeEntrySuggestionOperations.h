/*
 * Describes four workspace calls as compile-time data: two GET lookups that complete what is being
 * typed, and two POSTs that change or delete many entries. Each type ties an input (path, Accept
 * headers, and a query or a body) to the responses it documents. The workspace id from the path
 * fills the single hole of the address, and the descriptor takes its status list from the same
 * Output type that names the response bodies.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/BulkDeleteTimeEntriesRequest.h"
#include "Records/BulkUpdateTimeEntriesRequest.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/TimeEntryResponse.h"
#include "Records/TimeEntrySuggestion.h"

namespace QuorvelAPI::Operations {

// Completing a typed entry, and changing or deleting many entries at once.

struct SuggestTimeEntries {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    struct Query {
        std::optional<QString> search;
        std::optional<qint32> limit;
        // Gives two items whatever is set, search before limit. An unset field is handed on as an
        // empty optional, not left out here.
        std::vector<QueryItem> items() const { return {{"search", search}, {"limit", limit}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    // Headers have a default, so Input{path, query} is enough for the usual call.
    struct Input {
        Path path;
        Query query;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<TimeEntrySuggestion>>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // Reads Output::statuses, so Output has to be declared above this line.
    static constexpr OperationDescriptor descriptor{"suggestTimeEntries", HTTPMethod::get,
                                                    "/api/workspaces/{}/time-entries/suggestions", Output::statuses};
};

// Unlike suggestTimeEntries, a 200 here carries a list of plain texts, not of records, and the
// search can be narrowed by project.
struct SuggestDescriptions {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    struct Query {
        std::optional<QString> search;
        std::optional<QString> projectId;
        std::optional<qint32> limit;
        // The names are the ones put in the address and must keep their spelling. With only search
        // set, projectId and limit still follow it as empty optionals.
        std::vector<QueryItem> items() const { return {{"search", search}, {"projectId", projectId}, {"limit", limit}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Query query;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<QString>>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"suggestDescriptions", HTTPMethod::get,
                                                    "/api/workspaces/{}/time-entries/descriptions", Output::statuses};
};

struct BulkUpdateTimeEntries {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    // The headers stand before the body, so a positional initializer has to give both; naming the
    // members avoids that.
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<BulkUpdateTimeEntriesRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<TimeEntryResponse>>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // One hole, one value from WorkspacePath. A 400 is read as the problem with field errors, a
    // 404 as the plain one.
    static constexpr OperationDescriptor descriptor{"bulkUpdateTimeEntries", HTTPMethod::post,
                                                    "/api/workspaces/{}/time-entries/bulk-update", Output::statuses};
};

// Success is a 204 without a body, so Accept names just the problem type. The updated entries that
// the bulk update returns have no counterpart here.
struct BulkDeleteTimeEntries {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<BulkDeleteTimeEntriesRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // Sent as a POST with a body, not as an HTTP delete, so the address names only the workspace.
    static constexpr OperationDescriptor descriptor{"bulkDeleteTimeEntries", HTTPMethod::post,
                                                    "/api/workspaces/{}/time-entries/bulk-delete", Output::statuses};
};

} // namespace QuorvelAPI::Operations
