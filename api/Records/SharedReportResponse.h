/*
 * Holds a stored shared report with its settings filled in. Where SharedReportRequest leaves all
 * but the title optional, the period, the six id lists, the rounding and the display flags are
 * plain values here. Only from, to, description, senderName and lastOpenedAt can be absent, so
 * those five need a test before use. Both records take their enums from the same headers, so a
 * setting has one type on the way out and back.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/HourFormat.h"
#include "Records/RoundingMode.h"
#include "Records/SharedPeriod.h"
#include "Records/SharedSender.h"

namespace QuorvelAPI {

// A shared report as the server keeps it, with its public address.
struct SharedReportResponse {
    QString id;
    QString title;
    QString url;                         // the timesheet's address; opaque
    // Starts as thisWeek, the zero enumerator, so a default-built record looks like a real choice
    // and not like an unset one.
    SharedPeriod period{};
    std::optional<QString> from;         // day as text
    std::optional<QString> to;           // day as text
    // Unlike the request's optional lists, these six have a single empty state: no ids.
    std::vector<QString> userIds;
    std::vector<QString> groupIds;
    std::vector<QString> projectIds;
    std::vector<QString> clientIds;
    std::vector<QString> taskIds;
    std::vector<QString> tagIds;
    std::optional<QString> description;
    RoundingMode rounding{};
    // Starts at 0 and can't be absent, while in the request an unset value and 0 are different.
    qint32 roundingMinutes{};
    bool showPeople{};
    bool showAmounts{};
    HourFormat hourFormat{};
    SharedSender sender{};
    // Nothing here ties this to `sender`, so check that it is present even when the sender is
    // custom.
    std::optional<QString> senderName;
    bool showToday{};
    QString createdBy;
    Instant createdAt;
    std::optional<Instant> lastOpenedAt; // none: never opened

    static constexpr auto fields()
    {
        using S = SharedReportResponse;
        // Twenty-four entries in member order, one for each member above. The tuple's type is
        // deduced from them, so a new entry needs no other edit in this function.
        return std::tuple{field("id", &S::id),
                          field("title", &S::title),
                          field("url", &S::url),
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
                          field("showToday", &S::showToday),
                          field("createdBy", &S::createdBy),
                          field("createdAt", &S::createdAt),
                          field("lastOpenedAt", &S::lastOpenedAt)};
    }
    QUORVEL_RECORD(SharedReportResponse)
};

} // namespace QuorvelAPI
