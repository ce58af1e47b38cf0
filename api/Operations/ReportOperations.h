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

struct SummaryReport {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<SummaryReportRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NotFound<ProblemResponseBody<ProblemDetails>>,
                                      Ok<JsonResponseBody<QuorvelAPI::SummaryReport>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"summaryReport", HTTPMethod::post,
                                                    "/api/workspaces/{}/reports/summary", Output::statuses};
};

struct DetailedReport {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<DetailedReportRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NotFound<ProblemResponseBody<ProblemDetails>>,
                                      Ok<JsonResponseBody<QuorvelAPI::DetailedReport>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"detailedReport", HTTPMethod::post,
                                                    "/api/workspaces/{}/reports/detailed", Output::statuses};
};

struct WeeklyReport {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    using Headers = AcceptHeaders<ContentType::applicationProblemJson, ContentType::json>;
    struct Input {
        Path path;
        Headers headers{};
        RequestBody<WeeklyReportRequest> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NotFound<ProblemResponseBody<ProblemDetails>>,
                                      Ok<JsonResponseBody<QuorvelAPI::WeeklyReport>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>>;
    static constexpr OperationDescriptor descriptor{"weeklyReport", HTTPMethod::post,
                                                    "/api/workspaces/{}/reports/weekly", Output::statuses};
};

} // namespace QuorvelAPI::Operations
