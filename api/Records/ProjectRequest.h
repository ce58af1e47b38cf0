#pragma once

#include "Coding/Record.h"
#include "Records/BillingMode.h"

namespace QuorvelAPI {

// The body that creates or changes a project. An update takes a client,
// estimate or rate away by leaving its key out.
struct ProjectRequest {
    QString name;
    std::optional<QString> clientId;
    QString color; // "#RRGGBB"
    std::optional<bool> isPrivate;
    std::optional<bool> isBillable;
    std::optional<qint64> estimateSeconds;
    std::optional<double> hourlyRate;
    std::optional<QString> hourlyRateFrom; // day as text
    std::optional<bool> separateBilledTime;
    std::optional<BillingMode> billingMode;
    std::optional<double> dailyHours;
    std::optional<QString> dailyHoursFrom; // day as text

    static constexpr auto fields()
    {
        using S = ProjectRequest;
        return std::tuple{field("name", &S::name),
                          field("clientId", &S::clientId),
                          field("color", &S::color),
                          field("isPrivate", &S::isPrivate),
                          field("isBillable", &S::isBillable),
                          field("estimateSeconds", &S::estimateSeconds),
                          field("hourlyRate", &S::hourlyRate),
                          field("hourlyRateFrom", &S::hourlyRateFrom),
                          field("separateBilledTime", &S::separateBilledTime),
                          field("billingMode", &S::billingMode),
                          field("dailyHours", &S::dailyHours),
                          field("dailyHoursFrom", &S::dailyHoursFrom)};
    }
    QUORVEL_RECORD(ProjectRequest)
};

} // namespace QuorvelAPI
