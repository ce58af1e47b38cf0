#pragma once

#include "Store/Outbox.h"
#include "Support/Async.h"

#include <optional>

namespace QuorvelKit {

// One submitter's one-shot wait for the outcome of its row. The first
// outcome delivered counts; the submitter, which holds the waiter, resumes
// from the event loop (`Notifier`), never inside the step that delivered it:
//
//     while (!waiter->outcome()) co_await waiter->next();
class Outbox::Waiter : public Notifier {
public:
    const std::optional<Outcome>& outcome() const { return m_outcome; }

    void deliver(const Outcome& outcome)
    {
        if (m_outcome) return;
        m_outcome = outcome;
        notify();
    }

private:
    std::optional<Outcome> m_outcome;
};

} // namespace QuorvelKit
