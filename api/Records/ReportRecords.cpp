// Codec, equality and hashing of the report records: settings, saved reports,
// and the detailed, summary and weekly reports.
#include "Coding/Codec.h"

#include "Records/DetailedEntry.h"
#include "Records/DetailedReport.h"
#include "Records/DetailedReportRequest.h"
#include "Records/ReportBucket.h"
#include "Records/ReportTotals.h"
#include "Records/SavedReportRequest.h"
#include "Records/SavedReportResponse.h"
#include "Records/SummaryGroup.h"
#include "Records/SummaryReport.h"
#include "Records/SummaryReportRequest.h"
#include "Records/WeeklyReport.h"
#include "Records/WeeklyReportRequest.h"
#include "Records/WeeklyRow.h"


namespace QuorvelAPI {

// Each of the thirteen records whose headers are included above has one line here, so a record
// added to this group needs both its include and its line. The order of the lines differs from
// that of the includes. The report enums, such as ReportGrouping and ReportSort, have no line
// because they are described by an enumTable and not by fields().
QUORVEL_INSTANTIATE_RECORD(ReportTotals)
QUORVEL_INSTANTIATE_RECORD(ReportBucket)
QUORVEL_INSTANTIATE_RECORD(SavedReportRequest)
QUORVEL_INSTANTIATE_RECORD(SavedReportResponse)
QUORVEL_INSTANTIATE_RECORD(DetailedReportRequest)
QUORVEL_INSTANTIATE_RECORD(DetailedReport)
QUORVEL_INSTANTIATE_RECORD(DetailedEntry)
QUORVEL_INSTANTIATE_RECORD(SummaryReportRequest)
QUORVEL_INSTANTIATE_RECORD(SummaryReport)
QUORVEL_INSTANTIATE_RECORD(SummaryGroup)
QUORVEL_INSTANTIATE_RECORD(WeeklyReportRequest)
QUORVEL_INSTANTIATE_RECORD(WeeklyReport)
QUORVEL_INSTANTIATE_RECORD(WeeklyRow)

} // namespace QuorvelAPI
