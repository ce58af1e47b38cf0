/*
 * Builds the headline texts of a report from its totals, one figure after another in display
 * order. Each later figure depends on more optional data, so the function returns early as soon as
 * the amount or the labor cost is absent. The ratios are guarded against a report with no tracked
 * time.
 */
#include "Reports/ReportCharts/ReportFigure.h"

#include "Records/ReportTotals.h"
#include "Reporting/ReportFormat.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace ReportFormat = QuorvelKit::ReportFormat;

std::vector<ReportFigure> ReportFigure::figures(const QuorvelAPI::ReportTotals& totals, const QString& currency,
                                                const QuorvelKit::UserTime& time)
{
    const auto duration = [&time](double seconds) {
        return QuorvelKit::Durations::format(time.durationFormat(), seconds);
    };
    const double seconds = double(totals.seconds);
    const double billable = double(totals.billableSeconds);
    std::vector<ReportFigure> list;

    list.push_back({QStringLiteral("Total"), duration(seconds),
                    totals.entryCount == 1 ? QStringLiteral("1 entry")
                                           : QString::number(totals.entryCount) + QStringLiteral(" entries")});

    // A missing billed time counts as equal to the billable time, so one plain "Billable" figure
    // is enough.
    if (!totals.billedSeconds || *totals.billedSeconds == totals.billableSeconds) {
        list.push_back({QStringLiteral("Billable"), duration(billable),
                        ReportFormat::percent(billable, seconds) + QStringLiteral(" of the total")});
    } else {
        const double billed = double(*totals.billedSeconds);
        // The size is formatted without its sign and the minus put in front, so -5400 seconds
        // reads as the text for 5400 with a minus sign before it.
        QString value = duration(std::abs(billed));
        if (billed < 0) value.prepend(QChar(0x2212)); // minus sign
        QString note;
        // Without tracked time the ratio would divide by zero, so the note then holds only the
        // billable part. 5400 seconds billed on 3600 tracked gives "1.50×".
        if (totals.seconds >= 1)
            note = QString::asprintf("%.2f", billed / seconds) + QStringLiteral("\u00D7 the time tracked \u00B7 ");
        note += duration(billable) + QStringLiteral(" billable tracked");
        list.push_back({QStringLiteral("Billed"), value, note});
    }

    if (!totals.amount) return list;
    const double amount = *totals.amount;
    list.push_back({QStringLiteral("Amount"), ReportFormat::money(amount, currency),
                    totals.seconds >= 1
                        ? ReportFormat::money(amount / (seconds / 3600), currency) + QStringLiteral("/h per hour tracked")
                        : QStringLiteral("Billed time at its rates")});

    if (!totals.laborCost || !(*totals.laborCost > 0)) return list;
    const double labor = *totals.laborCost;
    const double profit = amount - labor;
    list.push_back({QStringLiteral("Profit"), ReportFormat::money(profit, currency),
                    ReportFormat::money(labor, currency) + QStringLiteral(" labor cost \u00B7 ")
                        + ReportFormat::percent(std::max(profit, 0.0), amount) + QStringLiteral(" margin")});
    return list;
}

} // namespace Quorvel
