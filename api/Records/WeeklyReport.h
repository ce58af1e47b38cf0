#pragma once

#include "Coding/Record.h"
#include "Records/ReportTotals.h"
#include "Records/WeeklyRow.h"

namespace QuorvelAPI {

// The weekly report: a grid of rows by days. Lengths are not checked.
struct WeeklyReport {
    QString currency;
    ReportTotals totals;
    std::vector<QString> days;     // days as text, in column order
    std::vector<qint64> dayTotals; // in the order of `days`
    std::vector<WeeklyRow> rows;

    static constexpr auto fields()
    {
        using S = WeeklyReport;
        return std::tuple{field("currency", &S::currency),
                          field("totals", &S::totals),
                          field("days", &S::days),
                          field("dayTotals", &S::dayTotals),
                          field("rows", &S::rows)};
    }
    QUORVEL_RECORD(WeeklyReport)
};

} // namespace QuorvelAPI
