#pragma once

#include "Store/Outbox.h"

#include <QCoreApplication>

#include <coroutine>
#include <optional>
#include <utility>

namespace QuorvelKit {

// One submitter's one-shot wait for the outcome of its row. The first
// outcome delivered counts; the submitter resumes through the application's
// event queue, never inside the step that delivered it.
class Outbox::Waiter {
public:
    bool hasOutcome() const { return m_outcome.has_value(); }

    void deliver(const Outcome& outcome)
    {
        if (m_outcome) return;
        m_outcome = outcome;
        const std::coroutine_handle<> handle = std::exchange(m_handle, {});
        if (!handle) return;
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [handle] { handle.resume(); }, Qt::QueuedConnection);
        else
            handle.resume();
    }

    // Holds the waiter by plain pointer: the awaiting frame keeps it alive.
    struct Awaiter {
        Waiter* waiter;
        bool await_ready() const noexcept { return waiter->hasOutcome(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->m_handle = handle; }
        Outcome await_resume() const { return *waiter->m_outcome; }
    };

private:
    std::optional<Outcome> m_outcome;
    std::coroutine_handle<> m_handle;
};

} // namespace QuorvelKit
