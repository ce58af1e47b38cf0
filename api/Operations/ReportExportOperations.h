/*
 * Describes three POST calls that send a report request and get a file back. ReportExport supplies
 * the path, query, headers, body and answers for one request type, and each operation derives from
 * it and adds its own descriptor. The accepted types are the three file types plus the problem
 * type for errors, so a new file type has to go into both alias lists.
 */
#pragma once

#include "Client/OperationOutput.h"
#include "Client/RequestBuilder.h"
#include "Operations/WorkspacePaths.h"
#include "Records/DetailedReportRequest.h"
#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"
#include "Records/SummaryReportRequest.h"
#include "Records/WeeklyReportRequest.h"

namespace QuorvelAPI::Operations {

// Reports rendered by the server as files. The answer's Content-Type alone
// chooses the body case, whatever `format` asked for; the body is handed
// over unread.

using ReportExportHeaders = AcceptHeaders<ContentType::applicationProblemJson, ContentType::csv,
                                          ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet,
                                          ContentType::pdf>;
using ReportFileBody = FileResponseBody<ContentType::csv,
                                        ContentType::applicationVnd_openxmlformatsOfficedocument_spreadsheetml_sheet,
                                        ContentType::pdf>;

// The three exports differ only in their body, id and path.
template <typename Body>
struct ReportExport {
    using AcceptableContentType = QuorvelAPI::AcceptableContentType;
    using Path = WorkspacePath;
    struct Query {
        QString format;
        // Returns one pair, also when the text is empty: "pdf" gives format=pdf. The text is not
        // compared with the accepted file types here.
        std::vector<QueryItem> items() const { return {{"format", format}}; }
        friend bool operator==(const Query&, const Query&) = default;
    };
    using Headers = ReportExportHeaders;
    struct Input {
        Path path;
        Query query;
        Headers headers{};
        // The one member whose type depends on Body. ReportExport is instantiated per request
        // type, so the Inputs of the three exports are distinct types.
        RequestBody<Body> body;
        friend bool operator==(const Input&, const Input&) = default;
    };
    using Output = QuorvelAPI::Output<NotFound<ProblemResponseBody<ProblemDetails>>,
                                      BadRequest<ProblemResponseBody<HttpValidationProblemDetails>>,
                                      Ok<ReportFileBody>>;
};

struct ExportSummaryReport : ReportExport<SummaryReportRequest> {
    // Stands in the derived struct because the id and path differ. Output is found in the base
    // without a qualifier, since the base is a concrete specialisation and not a dependent type.
    static constexpr OperationDescriptor descriptor{"exportSummaryReport", HTTPMethod::post,
                                                    "/api/workspaces/{}/reports/summary/export", Output::statuses};
};

// Input is inherited, so its full type is ReportExport<DetailedReportRequest>::Input.
struct ExportDetailedReport : ReportExport<DetailedReportRequest> {
    static constexpr OperationDescriptor descriptor{"exportDetailedReport", HTTPMethod::post,
                                                    "/api/workspaces/{}/reports/detailed/export", Output::statuses};
};

struct ExportWeeklyReport : ReportExport<WeeklyReportRequest> {
    static constexpr OperationDescriptor descriptor{"exportWeeklyReport", HTTPMethod::post,
                                                    "/api/workspaces/{}/reports/weekly/export", Output::statuses};
};

} // namespace QuorvelAPI::Operations
