#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <utility>

namespace QuorvelTest {

namespace detail {

// QCoro::waitFor loses an exception of the awaited task and then never
// returns; this runner keeps it.
template <typename T>
QCoro::Task<void> runToEnd(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error, bool* done,
                           QEventLoop* loop)
{
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<void> runToEnd(QCoro::Task<void> task, std::exception_ptr* error, bool* done, QEventLoop* loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

} // namespace detail

// Runs a task to completion on a nested event loop and returns its result;
// an exception thrown by the task is rethrown here. Call it qualified
// (QuorvelTest::waitFor): QCoro's own waitFor is found by argument lookup.
template <typename T>
T waitFor(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    detail::runToEnd(std::move(task), &result, &error, &done, &loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

inline void waitFor(QCoro::Task<void>&& task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    detail::runToEnd(std::move(task), &error, &done, &loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
}

} // namespace QuorvelTest
