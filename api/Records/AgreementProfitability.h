/*
 * Bundles an agreement with its money and time figures and its list of retainer periods, all held
 * by value.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/AgreementResponse.h"
#include "Records/RetainerPeriodResponse.h"

namespace QuorvelAPI {

// One agreement's figures in a project's profitability, in the currency of the
// enclosing ProfitabilityResponse.
struct AgreementProfitability {
    AgreementResponse agreement;
    qint64 trackedSeconds{};
    double revenue{};
    double laborCost{};
    // Carried as a figure of its own; nothing here derives it from revenue and laborCost or checks
    // that the three agree.
    double profit{};
    double overageAmount{};
    // An empty list is a valid value, so check before reading a first period.
    std::vector<RetainerPeriodResponse> periods;

    static constexpr auto fields()
    {
        using S = AgreementProfitability;
        return std::tuple{field("agreement", &S::agreement),
                          field("trackedSeconds", &S::trackedSeconds),
                          field("revenue", &S::revenue),
                          field("laborCost", &S::laborCost),
                          field("profit", &S::profit),
                          field("overageAmount", &S::overageAmount),
                          field("periods", &S::periods)};
    }
    QUORVEL_RECORD(AgreementProfitability)
};

} // namespace QuorvelAPI
