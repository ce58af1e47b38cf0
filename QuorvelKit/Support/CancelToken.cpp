/*
 * Cancellation built on one mutex-guarded state that a token's copies and subscriptions hold
 * together. Registering, cancelling and unsubscribing take the same lock, so a callback is neither
 * missed by a cancel nor still running once its subscription is gone. Reading the flag needs no
 * lock.
 */
#include "Support/CancelToken.h"

#include <mutex>
#include <utility>
#include <vector>

namespace QuorvelKit {

struct CancelToken::State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex; // guards the callbacks; held while they run
    std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks;
    // Ids start at 1; 0 marks a subscription that holds nothing.
    std::uint64_t nextID = 1;
};

CancelToken::CancelToken() : m_state(std::make_shared<State>()) {}

void CancelToken::cancel() const
{
    const std::lock_guard lock(m_state->mutex);
    if (m_state->cancelled.exchange(true, std::memory_order_acq_rel)) return;
    // Run under the lock: an unsubscribing owner waits until its callback ended.
    for (auto& [id, callback] : std::exchange(m_state->callbacks, {})) callback();
}

bool CancelToken::isCancelled() const { return m_state->cancelled.load(std::memory_order_acquire); }

CancelToken::Subscription CancelToken::onCancel(std::function<void()> callback) const
{
    {
        const std::lock_guard lock(m_state->mutex);
        // Tested under the lock, so `cancel` can't slip in between this test and the append and
        // miss the callback.
        if (!m_state->cancelled.load(std::memory_order_acquire)) {
            const std::uint64_t id = m_state->nextID++;
            m_state->callbacks.emplace_back(id, std::move(callback));
            return Subscription(m_state, id);
        }
    }
    callback();
    return {};
}

CancelToken::Subscription::Subscription(Subscription&& other) noexcept
    : m_state(std::move(other.m_state)), m_id(std::exchange(other.m_id, 0))
{
}

CancelToken::Subscription& CancelToken::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // `old` unsubscribes through its destructor at the end of this block, after the members
        // have taken over the new registration.
        Subscription old(std::move(*this));
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

CancelToken::Subscription::~Subscription()
{
    if (!m_state) return;
    const std::lock_guard lock(m_state->mutex);
    // Finds nothing after a cancel, which has emptied the list.
    std::erase_if(m_state->callbacks, [this](const auto& entry) { return entry.first == m_id; });
}

} // namespace QuorvelKit
