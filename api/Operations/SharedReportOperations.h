/*
 * Describes five HTTP calls by which a workspace manages its shared reports. Each type pairs an
 * Input with an Output of expected answers, and its descriptor passes Output's statuses on beside
 * the method and path template. Listing and creating address the collection by workspace;
 * updating, deleting and asking for a new address name one report as well. Each call can be
 * answered with 403 and a ProblemDetails, so problem+json stands in each Accept list, even for the
 * delete. A 404 carries ProblemDetails on the collection and nothing on a single report.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/ProblemDetails.h"
#include "Records/SharedReportRequest.h"
#include "Records/SharedReportResponse.h"

namespace QuorvelAPI::Operations {

// Reports the server publishes at an address of their own.

struct ListSharedReports {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<std::vector<SharedReportResponse>>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"listSharedReports", HTTPMethod::get,
                                                    "/api/workspaces/{}/shared-reports", Output::statuses};
};

// Success is 201 with the stored record, where the update answers 200 with the same record type.
// No 400 is listed, unlike CreateSavedReport, so adding one also means including the validation
// problem record.
struct CreateSharedReport {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        // Has no default member initializer, unlike headers, which an initializer naming its
        // members may leave out.
        RequestBody<SharedReportRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Created<JsonResponseBody<SharedReportResponse>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<ProblemResponseBody<ProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"createSharedReport", HTTPMethod::post,
                                                    "/api/workspaces/{}/shared-reports", Output::statuses};
};

// Takes the same request record as the create call, so a field added to SharedReportRequest
// reaches both.
struct UpdateSharedReport {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ReportPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<SharedReportRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<SharedReportResponse>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    static constexpr OperationDescriptor descriptor{"updateSharedReport", HTTPMethod::put,
                                                    "/api/workspaces/{}/shared-reports/{}", Output::statuses};
};

// Accept names problem+json alone: 204 has no body and the 404 is empty, which leaves the 403 as
// the one answer with content. Without a headers part that body could not be asked for.
struct DeleteSharedReport {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ReportPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NoContent, Forbidden<ProblemResponseBody<ProblemDetails>>, NotFound<>>;
    // The trailing underscore in delete_ is needed because delete is a C++ keyword.
    static constexpr OperationDescriptor descriptor{"deleteSharedReport", HTTPMethod::delete_,
                                                    "/api/workspaces/{}/shared-reports/{}", Output::statuses};
};

// A POST with no body part: the path alone says which report is meant. The 200 brings back a
// SharedReportResponse, as the update does, so a caller can treat both results alike.
struct NewSharedReportAddress {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = ReportPath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<Ok<JsonResponseBody<SharedReportResponse>>,
                                      Forbidden<ProblemResponseBody<ProblemDetails>>,
                                      NotFound<>>;
    static constexpr OperationDescriptor descriptor{"newSharedReportAddress", HTTPMethod::post,
                                                    "/api/workspaces/{}/shared-reports/{}/new-address", Output::statuses};
};

} // namespace QuorvelAPI::Operations
