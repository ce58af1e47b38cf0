#pragma once

#include <QCoroTask>

#include <utility>

namespace QuorvelTest {

// Runs a task to completion on a nested event loop and returns its result;
// an exception thrown by the task is rethrown here.
template <typename T>
T waitFor(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

inline void waitFor(QCoro::Task<void>&& task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace QuorvelTest
