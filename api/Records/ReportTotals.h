/*
 * Bundles a report's sums in one record, where plain counts start at 0 and the optional figures
 * start out absent.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The totals that every report carries, amounts in the report's currency.
struct ReportTotals {
    qint64 seconds{};
    qint64 billableSeconds{};
    // Absent is not 0: a reader has to tell a missing amount from one that adds up to nothing.
    std::optional<double> amount;
    std::optional<double> laborCost;
    qint32 entryCount{};
    std::optional<qint64> billedSeconds;

    static constexpr auto fields()
    {
        using S = ReportTotals;
        return std::tuple{field("seconds", &S::seconds),
                          field("billableSeconds", &S::billableSeconds),
                          field("amount", &S::amount),
                          field("laborCost", &S::laborCost),
                          field("entryCount", &S::entryCount),
                          field("billedSeconds", &S::billedSeconds)};
    }
    QUORVEL_RECORD(ReportTotals)
};

} // namespace QuorvelAPI
