/*
 * Declares operations that exist for the tests alone, in the shape the client's call frame works
 * with. An Input holds what a caller supplies, an Output lists the answers that may come back, and
 * a constexpr descriptor gives name, method, path and statuses. The descriptor takes its statuses
 * from the Output, so an answer added to one is known to the other. Inputs compare memberwise,
 * which lets a test check a whole input at once.
 */
#pragma once

// Operation rows of the tests' own, to exercise the frame with path
// parameters, a query, If-Match, an optional body and file bodies. Their
// typed calls are instantiated where they are used (Client/ClientCall.h).

#include "Client/ClientCall.h"
#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Records/AuthTokensResponse.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/LogoutRequest.h"
#include "Records/ProblemDetails.h"

namespace QuorvelTest {

using namespace QuorvelAPI;

struct TestEntries {
    struct Path {
        QString workspaceId;
        QString entryId;
        // One value for each `{}` in the descriptor's path, in the same order: "w1" and "e1"
        // belong to /api/workspaces/w1/time-entries/e1/stop. Swapping them would still compile.
        std::vector<QString> values() const { return {workspaceId, entryId}; }
        friend bool operator==(const Path&, const Path&) = default;
    };
    struct Query {
        std::optional<Instant> from;
        std::optional<QString> search;
        std::optional<bool> includeArchived;
        std::optional<qint32> limit;
        std::vector<QueryItem> items() const
        {
            // Lists the four parameters in a fixed order, whether or not they hold a value.
            return {{"from", from}, {"search", search}, {"includeArchived", includeArchived}, {"limit", limit}};
        }
        friend bool operator==(const Query&, const Query&) = default;
    };
    // The defaulted comparison covers the accepted types of the base as well as `ifMatch`.
    struct Headers : AcceptHeaders<ContentType::applicationProblemJson, ContentType::json> {
        std::optional<QString> ifMatch;
        friend bool operator==(const Headers&, const Headers&) = default;
    };
    // `path` has no initializer of its own; the other members do, so a test can name the path and
    // leave the rest out.
    struct Input {
        Path path;
        Query query{};
        Headers headers{};
        std::optional<RequestBody<LogoutRequest>> body{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<AuthTokensResponse>>, NoContent, NotFound<>,
                                      PreconditionFailed<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"testEntries", HTTPMethod::post,
                                                    "/api/workspaces/{}/time-entries/{}/stop", Output::statuses};
};

// One ok answer with three possible file types, while a bad request carries a problem in JSON. The
// accepted types therefore name the three file types and the problem type.
struct TestExport {
    using Headers = AcceptHeaders<ContentType::csv,
                                  ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet,
                                  ContentType::pdf, ContentType::applicationProblemJson>;
    struct Input {
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<
        Ok<FileResponseBody<ContentType::csv,
                            ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet,
                            ContentType::pdf>>,
        BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"testExport", HTTPMethod::get, "/api/export", Output::statuses};
};

// A bodiless DELETE with no content in any answer: no Accept.
struct TestDelete {
    struct Input {
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, NotFound<>>;
    static constexpr OperationDescriptor descriptor{"testDelete", HTTPMethod::delete_, "/api/things/1",
                                                    Output::statuses};
};

} // namespace QuorvelTest
