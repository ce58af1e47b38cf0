/*
 * Describes six HTTP calls on time entries: list and create on the collection, and get, update,
 * delete and stop on a single entry. Input gathers the request's parts, Output names the expected
 * answers, and descriptor joins Output's statuses to the method and path template. The three calls
 * that change an existing entry extend their Accept headers with ifMatch and list a 412 whose body
 * has its own record type. The other three have no such field, so their Headers is a plain alias.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/CreateTimeEntryRequest.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/StopTimeEntryRequest.h"
#include "Records/TimeEntryChangedProblem.h"
#include "Records/TimeEntryRequest.h"
#include "Records/TimeEntryResponse.h"

namespace QuorvelAPI::Operations {

// A workspace's time entries. The three writes to an existing entry carry its
// version in If-Match; a stale one is refused with 412 and the entry as it
// now stands.

struct ListTimeEntries {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    // Both ends must be given: neither is optional, so the list is always asked for over a range.
    struct Query {
        Instant from;
        Instant to;
        // Yields exactly two entries, from before to. A range whose end lies before its start
        // passes through unchanged.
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
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<TimeEntryResponse>>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"listTimeEntries", HTTPMethod::get,
                                                    "/api/workspaces/{}/time-entries", Output::statuses};
};

// 200 answers a creation the server had already made under the same id.
struct CreateTimeEntry {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    // Nothing here carries a version, because the entry does not exist yet; the id that lets a
    // repeated creation be recognised is not in the path.
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<CreateTimeEntryRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<TimeEntryResponse>>,
                                      Created<JsonResponseBody<TimeEntryResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>,
                                      Conflict<ProblemResponseBody<ProblemDetails>>>;
    // Output lists both 200 and 201 with a TimeEntryResponse. A caller must take either as
    // success, or a repeated creation would look like a failure; the 409 is the separate refusal.
    static constexpr OperationDescriptor descriptor{"createTimeEntry", HTTPMethod::post,
                                                    "/api/workspaces/{}/time-entries", Output::statuses};
};

// The 404 is empty, so the 200 is the one answer with content and Accept names json alone.
struct GetTimeEntry {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = EntryPath;
    using Headers = AcceptHeaders<ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<TimeEntryResponse>>, NotFound<>>;
    static constexpr OperationDescriptor descriptor{"getTimeEntry", HTTPMethod::get,
                                                    "/api/workspaces/{}/time-entries/{}", Output::statuses};
};

struct UpdateTimeEntry {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = EntryPath;
    // Derives from AcceptHeaders to keep the Accept part and add one field. The base is the first
    // element in aggregate initialization, so a positional initializer gives it before ifMatch.
    struct Headers : AcceptHeaders<ContentType::json, ContentType::applicationProblemJson> {
        // Being optional, it may be left unset without a compile error, and that differs from an
        // empty string: an unset value and a set but empty one compare unequal.
        std::optional<QString> ifMatch;
        // Compares the base part first, then ifMatch. Without it, comparing two Headers could fall
        // back on the base's operator, which knows nothing of ifMatch, and two requests with
        // different versions would count as equal.
        friend bool operator==(const Headers&, const Headers&) = default;
    };
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<TimeEntryRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<TimeEntryResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>,
                                      PreconditionFailed<ProblemResponseBody<TimeEntryChangedProblem>>>;
    // The 400 and the 412 are both problem+json but hold different records, so the status has to
    // pick the one to read: HttpValidationProblemDetails for 400, TimeEntryChangedProblem for 412.
    static constexpr OperationDescriptor descriptor{"updateTimeEntry", HTTPMethod::put,
                                                    "/api/workspaces/{}/time-entries/{}", Output::statuses};
};

// Can be refused with 412 like the update, so a delete based on an old version has to be handled
// by the caller and not taken as done.
struct DeleteTimeEntry {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = EntryPath;
    // Accept leaves json out because success is a 204 without a body; the 400 and the 412 are
    // problem+json.
    struct Headers : AcceptHeaders<ContentType::applicationProblemJson> {
        std::optional<QString> ifMatch;
        friend bool operator==(const Headers&, const Headers&) = default;
    };
    // There is no body part, so the version travels in headers and nowhere else.
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>,
                                      PreconditionFailed<ProblemResponseBody<TimeEntryChangedProblem>>>;
    static constexpr OperationDescriptor descriptor{"deleteTimeEntry", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/time-entries/{}", Output::statuses};
};

// Without a body part the request has no body and no Content-Type.
struct StopTimeEntry {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = EntryPath;
    // Repeats the Headers of UpdateTimeEntry as a type of its own; a change to how the version is
    // carried has to be made in the update, the delete and here.
    struct Headers : AcceptHeaders<ContentType::json, ContentType::applicationProblemJson> {
        std::optional<QString> ifMatch;
        friend bool operator==(const Headers&, const Headers&) = default;
    };
    struct Input {
        Path path;
        Headers headers{};
        // The optional separates no body from a body with default contents: the two compare
        // unequal, and the default is no body. Giving it a plain RequestBody would lose that
        // difference.
        std::optional<RequestBody<StopTimeEntryRequest>> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<TimeEntryResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>,
                                      PreconditionFailed<ProblemResponseBody<TimeEntryChangedProblem>>>;
    // The path adds /stop to the entry's own template, so the two {} keep their places and
    // EntryPath serves here as it does for get, update and delete.
    static constexpr OperationDescriptor descriptor{"stopTimeEntry", HTTPMethod::post,
                                                    "/api/workspaces/{}/time-entries/{}/stop", Output::statuses};
};

} // namespace QuorvelAPI::Operations
