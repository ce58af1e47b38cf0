/*
 * Holds a stored task with its project's id, done flag, tracked time and optional estimate.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// One task of a project.
struct TaskResponse {
    QString id;
    QString projectId;
    QString name;
    std::optional<qint64> estimateSeconds; // absent: no estimate
    bool isDone{};
    // Check the estimate before comparing: std::optional orders empty below any value, so
    // `trackedSeconds > estimateSeconds` is true with no estimate. With 3600 estimated and 5400
    // tracked, the task is 1800 seconds over.
    qint64 trackedSeconds{};
    std::optional<QString> agreementId;

    static constexpr auto fields()
    {
        using S = TaskResponse;
        return std::tuple{field("id", &S::id),
                          field("projectId", &S::projectId),
                          field("name", &S::name),
                          field("estimateSeconds", &S::estimateSeconds),
                          field("isDone", &S::isDone),
                          field("trackedSeconds", &S::trackedSeconds),
                          field("agreementId", &S::agreementId)};
    }
    QUORVEL_RECORD(TaskResponse)
};

} // namespace QuorvelAPI
