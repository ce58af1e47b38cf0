/*
 * Describes one entry with ids and display names side by side, so a report row can be shown
 * without looking up the project, task or tags. DetailedReport holds these rows for a single page,
 * while its totals cover all pages.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/TimeShareResponse.h"

namespace QuorvelAPI {

// One time entry of a detailed report's page.
struct DetailedEntry {
    QString id;
    QString userId;
    QString userName;
    QString description;
    // The project, client and task members are separate optionals; nothing here ties them
    // together, so check each one before use.
    std::optional<QString> projectId;
    std::optional<QString> projectName;
    std::optional<QString> projectColor;
    std::optional<QString> clientName;
    std::optional<QString> taskId;
    std::optional<QString> taskName;
    std::vector<QString> tagIds;
    std::vector<QString> tags; // tag names
    bool isBillable{};
    Instant start;
    // Not optional, unlike the stop of CreateTimeEntryRequest, so a row cannot express an entry
    // without an end.
    Instant stop;
    // May differ from stop minus start: an entry from 10:00 to 10:07 spans 420 seconds, but
    // rounding can give another number here.
    qint64 seconds{};          // after rounding
    // An absent amount is distinct from an amount of 0.
    std::optional<double> amount;
    std::optional<double> laborCost;
    qint32 percent{};
    std::vector<TimeShareResponse> shares;

    static constexpr auto fields()
    {
        using S = DetailedEntry;
        return std::tuple{field("id", &S::id),
                          field("userId", &S::userId),
                          field("userName", &S::userName),
                          field("description", &S::description),
                          field("projectId", &S::projectId),
                          field("projectName", &S::projectName),
                          field("projectColor", &S::projectColor),
                          field("clientName", &S::clientName),
                          field("taskId", &S::taskId),
                          field("taskName", &S::taskName),
                          field("tagIds", &S::tagIds),
                          field("tags", &S::tags),
                          field("isBillable", &S::isBillable),
                          field("start", &S::start),
                          field("stop", &S::stop),
                          field("seconds", &S::seconds),
                          field("amount", &S::amount),
                          field("laborCost", &S::laborCost),
                          field("percent", &S::percent),
                          field("shares", &S::shares)};
    }
    QUORVEL_RECORD(DetailedEntry)
};

} // namespace QuorvelAPI
