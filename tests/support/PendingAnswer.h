#pragma once

// An answer a test gives later: `wait()` is a task that ends when the test
// calls `answer` or `fail`. Stands in for a server call whose timing a test
// controls.

#include "Support/Async.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace QuorvelTest {

template <class T>
class PendingAnswer {
public:
    QCoro::Task<T> wait() const { return waitOn(m_state); }
    void answer(T value)
    {
        m_state->value = std::move(value);
        finish();
    }
    void fail(std::exception_ptr error)
    {
        m_state->error = std::move(error);
        finish();
    }
    bool isDone() const { return m_state->done; }

private:
    struct State {
        QuorvelKit::Notifier notifier;
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
    };

    static QCoro::Task<T> waitOn(std::shared_ptr<State> state)
    {
        while (!state->done) co_await state->notifier.next();
        if (state->error) std::rethrow_exception(state->error);
        T value = *state->value;
        co_return value;
    }

    void finish()
    {
        m_state->done = true;
        m_state->notifier.notify();
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace QuorvelTest
