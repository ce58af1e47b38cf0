/*
 * Gathers the answer to a summary report: its currency, totals, chart and breakdown. The breakdown
 * is a tree, since a SummaryGroup can hold further groups of its own type.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/ReportBucket.h"
#include "Records/ReportResolution.h"
#include "Records/ReportTotals.h"
#include "Records/SummaryGroup.h"

namespace QuorvelAPI {

// The summary report: totals, the chart's buckets and the breakdown.
struct SummaryReport {
    QString currency;
    ReportTotals totals;
    ReportResolution resolution{};
    std::vector<ReportBucket> buckets; // in the server's order
    // Only the outer grouping sits in this list; reach the next one through each group's
    // subGroups.
    std::vector<SummaryGroup> groups;

    static constexpr auto fields()
    {
        using S = SummaryReport;
        return std::tuple{field("currency", &S::currency),
                          field("totals", &S::totals),
                          field("resolution", &S::resolution),
                          field("buckets", &S::buckets),
                          field("groups", &S::groups)};
    }
    QUORVEL_RECORD(SummaryReport)
};

} // namespace QuorvelAPI
