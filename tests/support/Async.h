#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace QuorvelTest {

// What waitFor throws when the task has not finished within its time.
class Timeout : public std::runtime_error {
public:
    explicit Timeout(std::chrono::milliseconds after)
        : std::runtime_error("the awaited task did not finish within " + std::to_string(after.count()) + " ms")
    {
    }
};

namespace detail {

template <typename T>
struct Outcome {
    std::optional<T> value;
};
template <>
struct Outcome<void> {};

// Shared by the waiter and the task: a task that finishes after the waiter
// gave up writes here, never into the waiter's returned frame.
template <typename T>
struct WaitState {
    Outcome<T> outcome;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr; // null once the waiter has returned
};

// QCoro::waitFor loses an exception of the awaited task and then never
// returns; this runner keeps it.
template <typename T>
QCoro::Task<void> runToEnd(QCoro::Task<T> task, std::shared_ptr<WaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) co_await std::move(task);
        else state->outcome.value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop) state->loop->quit();
}

template <typename T>
std::shared_ptr<WaitState<T>> run(QCoro::Task<T>&& task, std::chrono::milliseconds timeout)
{
    auto state = std::make_shared<WaitState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    runToEnd(std::move(task), state);
    if (!state->done) {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
        watchdog.start(timeout);
        loop.exec();
    }
    state->loop = nullptr;
    if (!state->done) throw Timeout(timeout);
    if (state->error) std::rethrow_exception(state->error);
    return state;
}

} // namespace detail

// Runs a task to completion on a nested event loop and returns its result;
// an exception thrown by the task is rethrown here. A task still running
// after `timeout` throws Timeout (the test fails instead of hanging; the
// task may go on and finish later without harm). Call it qualified
// (QuorvelTest::waitFor): QCoro's own waitFor is found by argument lookup.
template <typename T>
T waitFor(QCoro::Task<T>&& task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return std::move(*detail::run(std::move(task), timeout)->outcome.value);
}

inline void waitFor(QCoro::Task<void>&& task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    detail::run(std::move(task), timeout);
}

} // namespace QuorvelTest
