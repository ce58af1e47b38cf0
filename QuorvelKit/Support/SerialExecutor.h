#pragma once

#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace QuorvelKit {

// One worker thread that runs posted jobs one at a time, in the order they
// were posted: the home of an actor's state. The destructor runs the jobs
// already posted and joins the thread.
//
// The inline mode has no thread: a job runs at once on the poster's thread,
// so unit tests see every result before the call returns. A job that posts
// another job then runs it nested, before its own end.
class SerialExecutor {
public:
    enum class Mode { worker, inlined };

    explicit SerialExecutor(Mode mode = Mode::worker);
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    void post(std::function<void()> job);
    // Whether the calling thread is the worker (always, in the inline mode).
    bool isCurrent() const { return m_mode == Mode::inlined || std::this_thread::get_id() == m_thread.get_id(); }

    // Runs `job` on the worker; the future carries its value or exception.
    // The future always finishes: with the value, or with the exception.
    template <typename F>
    auto run(F job) -> QFuture<std::invoke_result_t<F>>
    {
        using R = std::invoke_result_t<F>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        post([promise, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    job();
                } else {
                    promise->addResult(job());
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

private:
    void loop();

    Mode m_mode;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace QuorvelKit
