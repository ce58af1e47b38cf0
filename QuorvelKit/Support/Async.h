#pragma once

// The one way coroutines here wait for events and keep errors.

#include "Support/CancelToken.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace QuorvelKit {

// What one coroutine at a time awaits: `notify()` resumes it from the event
// loop of the notifier's thread, once however often it is called meanwhile,
// never inside the caller of `notify()`. A call while nobody waits is
// dropped, so the waiter re-checks its condition in a loop:
//
//     while (!done) co_await notifier.next();
//
// The awaiting frame owns the notifier (a local, or a `shared_ptr` it holds):
// a notifier destroyed with its frame drops its pending resumption. (QCoro's
// signal awaiter queues one resumption per emission, and a second one runs
// after the awaiting frame may be gone.)
class Notifier : public QObject {
public:
    using QObject::QObject;

    void notify()
    {
        if (!m_waiter || m_scheduled) return;
        m_scheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_scheduled = false;
                if (const auto waiter = std::exchange(m_waiter, {})) waiter.resume();
            },
            Qt::QueuedConnection);
    }

    // Callable from any thread: posts `notify()` to the notifier's thread.
    // The caller keeps the notifier alive meanwhile (a `CancelToken`
    // subscription that the frame holds does).
    void notifyFromAnyThread()
    {
        QMetaObject::invokeMethod(this, [this] { notify(); }, Qt::QueuedConnection);
    }

    auto next()
    {
        struct Awaiter {
            Notifier* notifier;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { notifier->m_waiter = waiter; }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

private:
    std::coroutine_handle<> m_waiter;
    bool m_scheduled = false;
};

// Waits `duration` on the calling thread's event loop; throws
// `CancellationError` at once when `cancel` is cancelled (from any thread)
// before or meanwhile.
QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancelToken cancel = {});

// The value of a finished task, or its error.
template <class T>
struct Attempt {
    std::optional<T> value;
    std::exception_ptr error;
};

// Awaits the task and keeps its error instead of throwing. Tasks start
// eagerly, so a child task runs while the caller awaits something else.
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

} // namespace QuorvelKit
