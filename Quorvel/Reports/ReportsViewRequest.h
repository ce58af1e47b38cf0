#pragma once

#include "Reporting/DayRange.h"
#include "Reporting/ReportSettings.h"

namespace Quorvel::ReportsView {

// Which report the reports screen wants: the settings it is computed from,
// its days, and the account's data revision when it was formed (a new
// revision fetches an unchanged report again).
struct Request {
    QuorvelKit::ReportSettings settings;
    QuorvelKit::DayRange range;
    qint64 revision = 0;

    friend bool operator==(const Request&, const Request&) = default;

    // Whether `b` differs from `a` in the description search alone: `q`
    // differs, every other settings field and the range are equal; the
    // revision does not count.
    static bool differOnlyInSearch(const Request& a, const Request& b)
    {
        if (a.settings.q == b.settings.q || a.range != b.range) return false;
        QuorvelKit::ReportSettings left = a.settings;
        left.q = b.settings.q;
        return left == b.settings;
    }
};

} // namespace Quorvel::ReportsView
