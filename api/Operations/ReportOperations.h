/*
 * Describes three POST calls that send a report request and get the report back as JSON.
 * ReportQuery holds what they share, with the request type and the answer's record as parameters,
 * and each operation derives from it to add a descriptor. The operations bear the same names as
 * the records they return, so the namespace decides which one is meant.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/DetailedReport.h"
#include "Records/DetailedReportRequest.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/SummaryReport.h"
#include "Records/SummaryReportRequest.h"
#include "Records/WeeklyReport.h"
#include "Records/WeeklyReportRequest.h"

namespace QuorvelAPI::Operations {

// Reports computed by the server over a range of days.

// The three reports differ only in their body, record, id and path.
template <typename Body, typename Report>
struct ReportQuery {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<Body> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NotFound<ProblemResponseBody<ProblemDetails>>, Ok<JsonResponseBody<Report>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>>;
};

// The record needs its QuorvelAPI:: prefix: after "struct SummaryReport" the plain name already
// means this operation, still incomplete at that point, and not the record.
struct SummaryReport : ReportQuery<SummaryReportRequest, QuorvelAPI::SummaryReport> {
    static constexpr OperationDescriptor descriptor{"summaryReport", HTTPMethod::post,
                                                    "/api/workspaces/{}/reports/summary", Output::statuses};
};

// The same rule holds here: without the prefix, Output would wrap the operation itself.
struct DetailedReport : ReportQuery<DetailedReportRequest, QuorvelAPI::DetailedReport> {
    static constexpr OperationDescriptor descriptor{"detailedReport", HTTPMethod::post,
                                                    "/api/workspaces/{}/reports/detailed", Output::statuses};
};

struct WeeklyReport : ReportQuery<WeeklyReportRequest, QuorvelAPI::WeeklyReport> {
    // The path with /export added belongs to exportWeeklyReport, which takes the same request type
    // but answers with a file.
    static constexpr OperationDescriptor descriptor{"weeklyReport", HTTPMethod::post,
                                                    "/api/workspaces/{}/reports/weekly", Output::statuses};
};

} // namespace QuorvelAPI::Operations
