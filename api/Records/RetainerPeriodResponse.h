#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One month or year of a retainer agreement: time tracked against time
// included, and its money figures.
struct RetainerPeriodResponse {
    QString start; // day as text
    QString end;   // day as text
    qint64 seconds{};
    std::optional<qint64> includedSeconds;
    qint64 overSeconds{};
    std::optional<double> fee;
    double overageAmount{};
    double laborCost{};

    static constexpr auto fields()
    {
        using S = RetainerPeriodResponse;
        return std::tuple{field("start", &S::start),
                          field("end", &S::end),
                          field("seconds", &S::seconds),
                          field("includedSeconds", &S::includedSeconds),
                          field("overSeconds", &S::overSeconds),
                          field("fee", &S::fee),
                          field("overageAmount", &S::overageAmount),
                          field("laborCost", &S::laborCost)};
    }
    QUORVEL_RECORD(RetainerPeriodResponse)
};

} // namespace QuorvelAPI
