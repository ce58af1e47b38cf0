#pragma once

#include "Records/RoundingMode.h"
#include "Reporting/DayRange.h"
#include "Reporting/ReportSettings.h"

#include <QString>

#include <optional>
#include <vector>

namespace QuorvelKit {

// What every report request sends beside its own fields. Made when a report
// is asked for, never stored.
struct ReportFilter {
    // The id that stands for no project, no client or no tag, sent like any other.
    static inline const QString& noneId = ReportSettings::noneId;

    QString from; // "%04d-%02d-%02d"
    QString to;
    std::vector<QString> userIds; // empty: no restriction
    std::vector<QString> groupIds;
    std::vector<QString> projectIds;
    std::vector<QString> clientIds;
    std::vector<QString> tagIds;
    std::optional<bool> billable;
    std::optional<QString> description;
    QuorvelAPI::RoundingMode rounding = QuorvelAPI::RoundingMode::none;
    qint64 roundingMinutes = 15;

    // Equal when all eleven fields are (lists in order; a billable of none
    // differs from false); the hash covers the same fields, the rounding by
    // its text form.
    friend bool operator==(const ReportFilter&, const ReportFilter&) = default;

    // Field by field; absent lists are empty, billable "yes"/"no" is
    // true/false and anything else none, rounding defaults to none in steps
    // of 15 minutes. Nothing is trimmed or checked.
    static ReportFilter make(const DayRange& range, const ReportSettings& settings);
};

size_t qHash(const ReportFilter& filter, size_t seed = 0) noexcept;

} // namespace QuorvelKit
