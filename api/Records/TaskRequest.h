#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The body that creates or changes a task.
struct TaskRequest {
    QString name;
    std::optional<qint64> estimateSeconds;
    std::optional<bool> isDone;

    static constexpr auto fields()
    {
        using S = TaskRequest;
        return std::tuple{field("name", &S::name), field("estimateSeconds", &S::estimateSeconds),
                          field("isDone", &S::isDone)};
    }
    QUORVEL_RECORD(TaskRequest)
};

} // namespace QuorvelAPI
