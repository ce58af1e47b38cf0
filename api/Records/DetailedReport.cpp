#include "Records/DetailedReport.h"

#include <algorithm>

namespace QuorvelAPI {

qint32 pageCount(const DetailedReport& report)
{
    if (report.pageSize <= 0) return 1;
    const qint64 total = report.totalCount;
    const qint64 size = report.pageSize;
    const qint64 pages = total > 0 ? (total + size - 1) / size : 0;
    return qint32(std::max<qint64>(1, pages)); // never more than totalCount, so it fits
}

} // namespace QuorvelAPI
