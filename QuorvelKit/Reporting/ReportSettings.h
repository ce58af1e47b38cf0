#pragma once

#include "Records/ReportGrouping.h"
#include "Records/ReportSort.h"
#include "Records/RoundingMode.h"
#include "Reporting/DayRange.h"
#include "Reporting/ReportPeriod.h"
#include "Reporting/ReportTab.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace QuorvelKit {

// Every choice of the reports screen. All fields are optional: an absent
// one stands for its default, applied where the settings are used.
struct ReportSettings {
    // Rows per page of the detailed report.
    static constexpr qint32 pageSize = 50;
    // The rounding steps in minutes the filter bar offers, and the only
    // `roundTo` values reading accepts.
    static constexpr std::array<qint64, 8> roundingSteps{1, 5, 6, 10, 12, 15, 30, 60};
    // The id of the "No project", "No client" and "No tag" choices: in
    // `projects`, `clients` or `tags` it asks for the entries without one.
    static inline const QString noneId = QStringLiteral("00000000-0000-0000-0000-000000000000");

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

    // Reads the stored text leniently; never fails. A text that is no JSON
    // object gives the empty settings; a field that breaks its rule is left
    // absent on its own; `page` is never read (settings read from a text
    // start on the first page).
    static ReportSettings fromJson(const QString& text);

    // Compact JSON, keys in ascending order, absent fields left out; "{}"
    // for the empty settings.
    QString jsonText() const;

    ReportTab effectiveTab() const { return tab.value_or(ReportTab::summary); }
    ReportPeriod effectivePeriod() const { return period.value_or(ReportPeriod::thisWeek); }
    QuorvelAPI::ReportGrouping effectiveGroupBy() const
    {
        return groupBy.value_or(QuorvelAPI::ReportGrouping::project);
    }
    // The summary's second grouping: none for "none", the grouping a text
    // names, else `description` (none when `groupBy` is `description`).
    std::optional<QuorvelAPI::ReportGrouping> effectiveSubGroupBy() const;

    // Whether any of users, groups, projects, clients, tags, billable and q
    // is present (an empty list counts).
    bool hasFilters() const;
    // A copy without those seven fields and without `page`.
    ReportSettings withoutFilters() const;

    // The days of the report for today's day in the user's calendar and the
    // user's first weekday: the period's days (the custom days only for
    // `custom`), and for the weekly tab the one week that holds the custom
    // start, or else the earlier of the period's end and today. Custom days
    // are taken as the report calendar makes them (2026-02-30 is 2026-03-02).
    DayRange range(const DayKey& today, qint64 weekStart) const;
};

namespace ReportGroupings {
// "Project", "Client", "Member", "Tag", "Task", "Description".
QString title(QuorvelAPI::ReportGrouping grouping);
} // namespace ReportGroupings

namespace ReportSorts {
// "Date", "Duration", "Description", "Member", "Project".
QString title(QuorvelAPI::ReportSort sort);
} // namespace ReportSorts

namespace RoundingModes {
// "No rounding", "Round to nearest", "Round up", "Round down".
QString title(QuorvelAPI::RoundingMode mode);
} // namespace RoundingModes

} // namespace QuorvelKit
