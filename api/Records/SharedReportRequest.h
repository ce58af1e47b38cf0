/*
 * Describes a shared report to be created or changed, as one plain title and eighteen optional
 * settings: the period, filters by id, rounding and what readers see. The members hold the data
 * and fields() pairs each of them with its key, so the two lists have to be changed together.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/HourFormat.h"
#include "Records/RoundingMode.h"
#include "Records/SharedPeriod.h"
#include "Records/SharedSender.h"

namespace QuorvelAPI {

// The body that creates or changes a shared report. Only the title is required.
struct SharedReportRequest {
    QString title;
    // Being optional keeps an unset period apart from thisWeek, the enumerator with value zero,
    // which a plain value-initialised member would show instead.
    std::optional<SharedPeriod> period;
    std::optional<QString> from;       // day as text, for a "fixed" period
    std::optional<QString> to;         // day as text, for a "fixed" period
    // An unset list and a present list with no ids are different values of the optional, here and
    // in the five lists below.
    std::optional<std::vector<QString>> userIds;
    std::optional<std::vector<QString>> groupIds;
    std::optional<std::vector<QString>> projectIds;
    std::optional<std::vector<QString>> clientIds;
    std::optional<std::vector<QString>> taskIds;
    std::optional<std::vector<QString>> tagIds;
    std::optional<QString> description;
    std::optional<RoundingMode> rounding;
    std::optional<qint32> roundingMinutes;
    // Three states, so test with care: `if (showPeople)` asks whether a value is present, and a
    // held false passes it.
    std::optional<bool> showPeople;
    std::optional<bool> showAmounts;
    std::optional<HourFormat> hourFormat;
    std::optional<SharedSender> sender;
    std::optional<QString> senderName; // when `sender` is custom
    std::optional<bool> showToday;

    static constexpr auto fields()
    {
        using S = SharedReportRequest;
        // Member pointers need no object, which lets this one static list serve every instance. A
        // member left out here still compiles but is missing from the tuple.
        return std::tuple{field("title", &S::title),
                          field("period", &S::period),
                          field("from", &S::from),
                          field("to", &S::to),
                          field("userIds", &S::userIds),
                          field("groupIds", &S::groupIds),
                          field("projectIds", &S::projectIds),
                          field("clientIds", &S::clientIds),
                          field("taskIds", &S::taskIds),
                          field("tagIds", &S::tagIds),
                          field("description", &S::description),
                          field("rounding", &S::rounding),
                          field("roundingMinutes", &S::roundingMinutes),
                          field("showPeople", &S::showPeople),
                          field("showAmounts", &S::showAmounts),
                          field("hourFormat", &S::hourFormat),
                          field("sender", &S::sender),
                          field("senderName", &S::senderName),
                          field("showToday", &S::showToday)};
    }
    QUORVEL_RECORD(SharedReportRequest)
};

} // namespace QuorvelAPI
