#pragma once

// Helpers of the tracker's coroutines. Include only in the tracker's .cpp files.

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace QuorvelKit::tracking {

// The value of a finished task, or its error.
template <class T>
struct Attempt {
    std::optional<T> value;
    std::exception_ptr error;
};

// Awaits the task and keeps its error instead of throwing. Started eagerly,
// so a child task runs while the caller awaits something else.
template <class T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task)
{
    Attempt<T> result;
    try {
        result.value = co_await std::move(task);
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}

// Awaits the task and tells whether it failed, dropping the error.
inline QCoro::Task<bool> failed(QCoro::Task<void> task)
{
    bool failure = false;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = true;
    }
    co_return failure;
}

// Awaits the task and drops its error.
inline QCoro::Task<void> quietly(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace QuorvelKit::tracking
