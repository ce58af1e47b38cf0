#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One group of a summary report's breakdown, holding the groups of the next
// grouping inside it (empty at the last level).
struct SummaryGroup {
    QString key; // "none": time with no item of this grouping
    std::optional<QString> id;
    QString name;
    std::optional<QString> detail;
    std::optional<QString> color;
    qint64 seconds{};
    qint64 billableSeconds{};
    std::optional<qint64> billedSeconds;
    std::optional<double> amount;
    std::optional<double> laborCost;
    std::vector<SummaryGroup> subGroups;

    static constexpr auto fields()
    {
        using S = SummaryGroup;
        return std::tuple{field("key", &S::key),
                          field("id", &S::id),
                          field("name", &S::name),
                          field("detail", &S::detail),
                          field("color", &S::color),
                          field("seconds", &S::seconds),
                          field("billableSeconds", &S::billableSeconds),
                          field("billedSeconds", &S::billedSeconds),
                          field("amount", &S::amount),
                          field("laborCost", &S::laborCost),
                          field("subGroups", &S::subGroups)};
    }
    QUORVEL_RECORD(SummaryGroup)
};

} // namespace QuorvelAPI
