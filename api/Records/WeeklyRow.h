/*
 * Holds one report row: its identity and label, its seconds per day and its totals.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One row of the weekly report: seconds per day of the report's `days`.
struct WeeklyRow {
    QString key;
    std::optional<QString> id;
    QString name;
    std::optional<QString> detail;
    std::optional<QString> color;
    // Entry i belongs to entry i of WeeklyReport's `days`. Compare the lengths before indexing,
    // since neither struct ties them together, nor ties the sum to `seconds`.
    std::vector<qint64> days;
    qint64 seconds{};
    std::optional<double> amount;

    static constexpr auto fields()
    {
        using S = WeeklyRow;
        return std::tuple{field("key", &S::key),
                          field("id", &S::id),
                          field("name", &S::name),
                          field("detail", &S::detail),
                          field("color", &S::color),
                          field("days", &S::days),
                          field("seconds", &S::seconds),
                          field("amount", &S::amount)};
    }
    QUORVEL_RECORD(WeeklyRow)
};

} // namespace QuorvelAPI
