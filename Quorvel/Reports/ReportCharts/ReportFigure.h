#pragma once

#include <QString>

#include <vector>

namespace QuorvelAPI {
struct ReportTotals;
}

namespace QuorvelKit {
class UserTime;
}

namespace Quorvel {

// One headline figure of a report's totals row: finished texts, identified
// by `label`.
struct ReportFigure {
    QString label;
    QString value;
    QString note;

    friend bool operator==(const ReportFigure&, const ReportFigure&) = default;

    // The figures of the totals, in order: "Total"; "Billable", or "Billed"
    // when the billed time differs from the billable time; "Amount" with an
    // amount; "Profit" with an amount and a labor cost above 0. Durations in
    // the user's duration format, money in the report's currency. Pure.
    static std::vector<ReportFigure> figures(const QuorvelAPI::ReportTotals& totals, const QString& currency,
                                             const QuorvelKit::UserTime& time);
};

} // namespace Quorvel
