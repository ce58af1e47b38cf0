#pragma once

#include "Support/PerformanceNames.h"

#include <QLoggingCategory>
#include <QString>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace QuorvelKit::Performance {

// "com.quorvelhq.performance", debug output off unless the logging rules turn
// it on (QT_LOGGING_RULES="com.quorvelhq.performance.debug=true"). Marks go
// through qCDebug, to the message handler (stderr by default), never a file.
const QLoggingCategory& category();

// One mark as the recorder hook sees it. An event's id is 0.
struct Mark {
    enum class Kind { begin, end, event };
    Kind kind = Kind::event;
    const char* name = nullptr;
    quint64 id = 0;
    QString message;
};

// Sees every mark that is emitted (only while the category is enabled), on
// the marking thread. For tests; an empty function removes it.
void setRecorder(std::function<void(const Mark&)> recorder);

// What beginning an interval returns. Copies share whether it has ended, so
// a second end through any copy is reported.
struct IntervalState {
    const char* name = nullptr;
    quint64 id = 0;
    std::shared_ptr<std::atomic<bool>> ended;
};

// The one process-wide signposter, made on first use. Any thread; no locks.
class Signposter {
public:
    // A fresh identifier; overlapping intervals of one name are told apart.
    quint64 makeIntervalId();
    bool isEnabled() const;

    // Begins an interval (the begin mark only while enabled).
    IntervalState beginInterval(const char* name);
    // Ends the interval (the end mark only while enabled). A second end is
    // marked with the message "[Error] Interval already ended".
    void endInterval(const IntervalState& state);

    void emitEvent(const char* name);
    void emitEvent(const char* name, const QString& message);

    // How many signposters the process has made: 1 after first use.
    static int madeCount();

private:
    friend Signposter& signposter();
    Signposter();
};

Signposter& signposter();

void event(const char* name);
void event(const char* name, const QString& message);

// Caller-held intervals on the shared signposter.
IntervalState beginInterval(const char* name);
void endInterval(const char* name, const IntervalState& state);

namespace detail {

template <typename T>
struct IsTask : std::false_type {};
template <typename T>
struct IsTask<QCoro::Task<T>> : std::true_type {};

// Ends the interval when it goes out of scope, on every exit.
struct IntervalGuard {
    IntervalState state;
    explicit IntervalGuard(const char* name) : state(signposter().beginInterval(name)) {}
    ~IntervalGuard() { signposter().endInterval(state); }
    IntervalGuard(const IntervalGuard&) = delete;
    IntervalGuard& operator=(const IntervalGuard&) = delete;
};

template <typename T>
struct TaskValue;
template <typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};

} // namespace detail

// Marks an interval around a synchronous body; returns its value, and a
// thrown exception is rethrown unchanged after the end mark.
template <typename Body>
    requires(!detail::IsTask<std::invoke_result_t<Body&>>::value)
decltype(auto) measure(const char* name, Body&& body)
{
    detail::IntervalGuard guard(name);
    return std::forward<Body>(body)();
}

// Marks an interval around an asynchronous body, awaited on the caller's
// thread. The body is kept in the coroutine for as long as it runs.
template <typename Body>
    requires detail::IsTask<std::invoke_result_t<Body&>>::value
std::invoke_result_t<Body&> measure(const char* name, Body body)
{
    detail::IntervalGuard guard(name);
    if constexpr (std::is_void_v<typename detail::TaskValue<std::invoke_result_t<Body&>>::type>) {
        co_await body();
    } else {
        co_return co_await body();
    }
}

} // namespace QuorvelKit::Performance
