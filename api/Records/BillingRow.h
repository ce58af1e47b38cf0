#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One person's row of a project's billing sheet, day by day in the order of the
// sheet's `days`. Seconds are whole; amounts in the sheet's currency.
struct BillingRow {
    QString userId;
    QString fullName;
    bool isMember{};
    std::vector<qint64> trackedDays;
    std::vector<std::optional<qint64>> billedDays;       // no value = no billed time set; written as null
    qint64 trackedSeconds{};
    qint64 billedSeconds{};
    std::optional<double> amount;
    std::optional<double> laborCost;
    std::vector<qint64> defaultDays;                     // default billed seconds per day
    std::vector<std::vector<QString>> entryDescriptions; // per day, the descriptions of the entries
    std::vector<QString> descriptions;                   // per day, the billed day's description

    static constexpr auto fields()
    {
        using S = BillingRow;
        return std::tuple{field("userId", &S::userId),
                          field("fullName", &S::fullName),
                          field("isMember", &S::isMember),
                          field("trackedDays", &S::trackedDays),
                          field("billedDays", &S::billedDays),
                          field("trackedSeconds", &S::trackedSeconds),
                          field("billedSeconds", &S::billedSeconds),
                          field("amount", &S::amount),
                          field("laborCost", &S::laborCost),
                          field("defaultDays", &S::defaultDays),
                          field("entryDescriptions", &S::entryDescriptions),
                          field("descriptions", &S::descriptions)};
    }
    QUORVEL_RECORD(BillingRow)
};

} // namespace QuorvelAPI
