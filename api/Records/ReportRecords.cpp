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

#include <algorithm>

namespace QuorvelAPI {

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

qint32 pageCount(const DetailedReport& report)
{
    if (report.pageSize <= 0) return 1;
    const qint64 total = report.totalCount;
    const qint64 size = report.pageSize;
    const qint64 pages = total > 0 ? (total + size - 1) / size : 0;
    return qint32(std::max<qint64>(1, pages)); // at most totalCount, so it fits
}

} // namespace QuorvelAPI
