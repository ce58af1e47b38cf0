/*
 * Describes a project as the server reports it, with its tasks nested inside by value, so a copy
 * of the project copies the whole task list too. fields() ties each member to its key text; the
 * keys equal the member names, and renaming a member alone leaves its key unchanged.
 */
#pragma once

#include "Coding/Record.h"
#include "Records/BillingMode.h"
#include "Records/TaskResponse.h"

namespace QuorvelAPI {

// A project of the workspace, with its tasks.
struct ProjectResponse {
    QString id;
    QString name;
    std::optional<QString> clientId;
    QString color; // "#RRGGBB"
    bool isPrivate{};
    bool isBillable{};
    bool separateBilledTime{};
    // Absent means no estimate, while 0 is an estimate of no time; test for a value before
    // comparing it with trackedSeconds.
    std::optional<qint64> estimateSeconds;
    std::optional<Instant> archivedAt; // absent while the project is active
    // Whole seconds, so an hour and a half is 5400.
    qint64 trackedSeconds{};
    std::vector<TaskResponse> tasks;
    std::optional<double> hourlyRate; // in the workspace's currency
    bool canManage{};
    // The braces give the enum its zero value until another is assigned.
    BillingMode billingMode{};
    std::optional<double> dailyHours;

    static constexpr auto fields()
    {
        using S = ProjectResponse;
        return std::tuple{field("id", &S::id),
                          field("name", &S::name),
                          field("clientId", &S::clientId),
                          field("color", &S::color),
                          field("isPrivate", &S::isPrivate),
                          field("isBillable", &S::isBillable),
                          field("separateBilledTime", &S::separateBilledTime),
                          field("estimateSeconds", &S::estimateSeconds),
                          field("archivedAt", &S::archivedAt),
                          field("trackedSeconds", &S::trackedSeconds),
                          field("tasks", &S::tasks),
                          field("hourlyRate", &S::hourlyRate),
                          field("canManage", &S::canManage),
                          field("billingMode", &S::billingMode),
                          field("dailyHours", &S::dailyHours)};
    }
    QUORVEL_RECORD(ProjectResponse)
};

} // namespace QuorvelAPI
