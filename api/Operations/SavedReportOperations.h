/*
 * Describes four HTTP calls on saved reports as types: Input is what the caller fills in, Output
 * lists the statuses expected back with their bodies, and descriptor ties the operation's name,
 * method and path template to those statuses. The list and create calls work on the collection and
 * use WorkspacePath with one {} in the template; update and delete address one report and use
 * ReportPath with two. Where there is an Accept list, it names the content types found in Output,
 * so the two must change together.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/SavedReportRequest.h"
#include "Records/SavedReportResponse.h"

namespace QuorvelAPI::Operations {

// Report set-ups the server keeps under a name. `parameters` is one text,
// carried unchanged both ways.

struct ListSavedReports {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        // Compares member by member, so a field added to Input is included by itself. If the
        // field's type has no ==, this operator becomes deleted and code comparing inputs stops
        // compiling.
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<SavedReportResponse>>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    // Output has to be declared above this line, because the initializer of a static member sees
    // just the names already declared in the struct.
    static constexpr OperationDescriptor descriptor{"listSavedReports", HTTPMethod::get,
                                                    "/api/workspaces/{}/reports/saved", Output::statuses};
};

struct CreateSavedReport {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        // It comes after headers, so a positional initializer must spell out headers to reach it;
        // a designated one can skip headers and take its default.
        RequestBody<SavedReportRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Created<JsonResponseBody<SavedReportResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"createSavedReport", HTTPMethod::post,
                                                    "/api/workspaces/{}/reports/saved", Output::statuses};
};

// The 404 is empty here, while the list and create calls get ProblemDetails with theirs.
struct UpdateSavedReport {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ReportPath;
    using Headers = AcceptHeaders<ContentType::json, ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<SavedReportRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<SavedReportResponse>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      NotFound<>>;
    static constexpr OperationDescriptor descriptor{"updateSavedReport", HTTPMethod::put,
                                                    "/api/workspaces/{}/reports/saved/{}", Output::statuses};
};

// No answer carries content: no headers part, no Accept.
struct DeleteSavedReport {
    using Path = ReportPath;
    struct Input {
        Path path;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, NotFound<>>;
    static constexpr OperationDescriptor descriptor{"deleteSavedReport", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/reports/saved/{}", Output::statuses};
};

} // namespace QuorvelAPI::Operations
