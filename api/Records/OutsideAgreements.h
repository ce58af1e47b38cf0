#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A project's time and amounts that fall under none of its agreements.
struct OutsideAgreements {
    qint64 trackedSeconds{};
    double amount{};
    double laborCost{};

    static constexpr auto fields()
    {
        using S = OutsideAgreements;
        return std::tuple{field("trackedSeconds", &S::trackedSeconds),
                          field("amount", &S::amount),
                          field("laborCost", &S::laborCost)};
    }
    QUORVEL_RECORD(OutsideAgreements)
};

} // namespace QuorvelAPI
