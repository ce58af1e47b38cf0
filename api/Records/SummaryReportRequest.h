/*
 * Describes what a summary report should cover: up to two groupings, a range of days, filters by
 * id, billable state and description, and rounding. A default-built value has all fourteen members
 * unset and so states nothing. The entries of fields() follow the members one for one.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/ReportGrouping.h"
#include "Records/RoundingMode.h"

namespace QuorvelAPI {

// The body of the summary report and of its export. Every field is optional.
struct SummaryReportRequest {
    std::optional<ReportGrouping> groupBy;
    std::optional<ReportGrouping> subGroupBy; // none: no second grouping
    std::optional<QString> from;              // day as text
    // Because the last day counts, a range whose from and to name the same day covers that one
    // day.
    std::optional<QString> to;                // day as text, included
    std::optional<std::vector<QString>> userIds;
    std::optional<std::vector<QString>> groupIds;
    std::optional<std::vector<QString>> projectIds;
    std::optional<std::vector<QString>> clientIds;
    std::optional<std::vector<QString>> taskIds;
    std::optional<std::vector<QString>> tagIds;
    // Unset, true and false are separate choices; a plain bool couldn't tell "not asked" from "not
    // billable".
    std::optional<bool> billable;
    std::optional<QString> description;
    std::optional<RoundingMode> rounding;
    // Held apart from the mode in `rounding`, and either can be present without the other.
    std::optional<qint32> roundingMinutes;

    static constexpr auto fields()
    {
        using S = SummaryReportRequest;
        return std::tuple{field("groupBy", &S::groupBy),
                          field("subGroupBy", &S::subGroupBy),
                          field("from", &S::from),
                          field("to", &S::to),
                          field("userIds", &S::userIds),
                          field("groupIds", &S::groupIds),
                          field("projectIds", &S::projectIds),
                          field("clientIds", &S::clientIds),
                          field("taskIds", &S::taskIds),
                          field("tagIds", &S::tagIds),
                          field("billable", &S::billable),
                          field("description", &S::description),
                          field("rounding", &S::rounding),
                          field("roundingMinutes", &S::roundingMinutes)};
    }
    QUORVEL_RECORD(SummaryReportRequest)
};

} // namespace QuorvelAPI
