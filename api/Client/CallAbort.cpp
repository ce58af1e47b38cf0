/*
 * Keeps an aborted flag and a list of hooks in a state that copies of the handle and their Hooks
 * share. onAbort() checks the flag and adds its hook under the lock that abort() holds while it
 * sets the flag and takes the list, so a hook set during an abort is run by one of the two and not
 * lost.
 */
#include "Client/CallAbort.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace QuorvelAPI {

struct CallAbort::State {
    std::atomic<bool> aborted{false};
    std::mutex mutex; // guards the hooks; held while they run
    std::vector<std::pair<std::uint64_t, std::function<void()>>> hooks;
    std::uint64_t nextID = 1;
};

CallAbort::CallAbort() : m_state(std::make_shared<State>()) {}

void CallAbort::abort() const
{
    // The mutex is not recursive: a hook must not call abort() or onAbort() on this handle or
    // destroy one of its Hooks.
    const std::lock_guard lock(m_state->mutex);
    if (m_state->aborted.exchange(true, std::memory_order_acq_rel)) return;
    // Run under the lock: a Hook being destroyed elsewhere waits until its hook ended.
    for (auto& [id, hook] : std::exchange(m_state->hooks, {})) hook();
}

bool CallAbort::isAborted() const { return m_state->aborted.load(std::memory_order_acquire); }

CallAbort::Hook CallAbort::onAbort(std::function<void()> hook) const
{
    {
        const std::lock_guard lock(m_state->mutex);
        if (!m_state->aborted.load(std::memory_order_acquire)) {
            const std::uint64_t id = m_state->nextID++;
            m_state->hooks.emplace_back(id, std::move(hook));
            return Hook(m_state, id);
        }
    }
    hook();
    return {};
}

CallAbort::Hook::Hook(Hook&& other) noexcept : m_state(std::move(other.m_state)), m_id(std::exchange(other.m_id, 0)) {}

CallAbort::Hook& CallAbort::Hook::operator=(Hook&& other) noexcept
{
    if (this != &other) {
        // Removes the previous hook when this block ends, after the new one is held.
        Hook old(std::move(*this));
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

CallAbort::Hook::~Hook()
{
    if (!m_state) return;
    const std::lock_guard lock(m_state->mutex);
    // Finds nothing once abort() has emptied the list.
    std::erase_if(m_state->hooks, [this](const auto& entry) { return entry.first == m_id; });
}

} // namespace QuorvelAPI
