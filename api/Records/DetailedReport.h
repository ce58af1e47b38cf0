#pragma once

#include "Coding/Record.h"
#include "Records/DetailedEntry.h"
#include "Records/ReportTotals.h"

namespace QuorvelAPI {

// One page of a detailed report, with the totals of all pages.
struct DetailedReport {
    QString currency;
    ReportTotals totals;
    qint32 page{};       // counted from 1
    qint32 pageSize{};
    qint32 totalCount{}; // entries on all pages
    std::vector<DetailedEntry> entries;

    static constexpr auto fields()
    {
        using S = DetailedReport;
        return std::tuple{field("currency", &S::currency),
                          field("totals", &S::totals),
                          field("page", &S::page),
                          field("pageSize", &S::pageSize),
                          field("totalCount", &S::totalCount),
                          field("entries", &S::entries)};
    }
    QUORVEL_RECORD(DetailedReport)
};

// The number of pages the report has, at least 1. A page size of 0 or less
// (which the server should never send) gives 1 page.
qint32 pageCount(const DetailedReport& report);

} // namespace QuorvelAPI
