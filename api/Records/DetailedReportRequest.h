#pragma once

#include "Coding/Record.h"
#include "Records/ReportSort.h"
#include "Records/RoundingMode.h"

namespace QuorvelAPI {

// The body of the detailed report and of its export. Every field is optional
// and an absent one is not written.
struct DetailedReportRequest {
    std::optional<ReportSort> sort;
    std::optional<bool> descending;
    std::optional<qint32> page;                     // counted from 1
    std::optional<qint32> pageSize;
    std::optional<QString> from;                    // day as text
    std::optional<QString> to;                      // day as text
    std::optional<std::vector<QString>> userIds;    // empty: no filter
    std::optional<std::vector<QString>> groupIds;   // empty: no filter
    std::optional<std::vector<QString>> projectIds; // empty: no filter
    std::optional<std::vector<QString>> clientIds;  // empty: no filter
    std::optional<std::vector<QString>> taskIds;
    std::optional<std::vector<QString>> tagIds;     // empty: no filter
    std::optional<bool> billable;                   // none: billable and not
    std::optional<QString> description;
    std::optional<RoundingMode> rounding;
    std::optional<qint32> roundingMinutes;

    static constexpr auto fields()
    {
        using S = DetailedReportRequest;
        return std::tuple{field("sort", &S::sort),
                          field("descending", &S::descending),
                          field("page", &S::page),
                          field("pageSize", &S::pageSize),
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
    QUORVEL_RECORD(DetailedReportRequest)
};

} // namespace QuorvelAPI
