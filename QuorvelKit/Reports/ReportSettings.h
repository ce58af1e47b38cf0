#pragma once

#include "Records/ReportGrouping.h"
#include "Records/ReportSort.h"
#include "Records/RoundingMode.h"
#include "Reports/ReportPeriod.h"
#include "Reports/ReportTab.h"

#include <QString>

#include <optional>
#include <vector>

namespace QuorvelKit {

// Every choice of the reports screen. All fields are optional: an absent
// one stands for its default, applied where the settings are used.
struct ReportSettings {
    // Rows per page of the detailed report.
    static constexpr qint32 pageSize = 50;

    std::optional<ReportTab> tab;
    std::optional<ReportPeriod> period;
    std::optional<QString> from; // first day of the custom range, "2026-12-16"
    std::optional<QString> to;   // last day of the custom range
    std::optional<std::vector<QString>> users;
    std::optional<std::vector<QString>> groups;
    std::optional<std::vector<QString>> projects;
    std::optional<std::vector<QString>> clients;
    std::optional<std::vector<QString>> tags;
    std::optional<QString> billable; // "yes" or "no"
    std::optional<QString> q;        // description search
    std::optional<QuorvelAPI::ReportGrouping> groupBy;
    std::optional<QString> subGroupBy; // a grouping's text form, or "none"
    std::optional<QuorvelAPI::ReportSort> sort;
    std::optional<bool> asc;
    std::optional<qint64> page; // counted from 1
    std::optional<QuorvelAPI::RoundingMode> rounding;
    std::optional<qint64> roundTo; // minutes

    friend bool operator==(const ReportSettings&, const ReportSettings&) = default;

    // Compact JSON, keys in ascending order, absent fields left out; "{}"
    // for the empty settings.
    QString jsonText() const;

    // The summary's second grouping: none for "none", the grouping a text
    // names, else `description` (none when `groupBy` is `description`).
    std::optional<QuorvelAPI::ReportGrouping> effectiveSubGroupBy() const;
};

} // namespace QuorvelKit
