#pragma once

#include "Coding/Record.h"
#include "Records/BillingMode.h"
#include "Records/BillingRow.h"

namespace QuorvelAPI {

// A project's billing sheet for a range of days: one row per person.
struct ProjectBillingResponse {
    QString from;              // day as text
    QString to;                // day as text
    std::vector<QString> days; // days as text, in order
    bool separateBilledTime{};
    QString currency;
    std::vector<BillingRow> rows;
    BillingMode billingMode{};

    static constexpr auto fields()
    {
        using S = ProjectBillingResponse;
        return std::tuple{field("from", &S::from),
                          field("to", &S::to),
                          field("days", &S::days),
                          field("separateBilledTime", &S::separateBilledTime),
                          field("currency", &S::currency),
                          field("rows", &S::rows),
                          field("billingMode", &S::billingMode)};
    }
    QUORVEL_RECORD(ProjectBillingResponse)
};

} // namespace QuorvelAPI
