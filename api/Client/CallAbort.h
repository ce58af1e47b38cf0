#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace QuorvelAPI {

// Lets a caller abort the calls made with it (`Client::abortingWith`):
// copies share one state. The transport sets a hook for each request in
// flight (and its body while it is read); `abort()` runs them.
//
// `abort()` may be called from any thread. It runs each hook once, on the
// aborting thread, under the handle's lock, so a hook only posts to the
// thread of what it aborts, and a `Hook`'s destructor waits for a hook
// running elsewhere: what the hook reaches may die right after its `Hook`.
class CallAbort {
    struct State;

public:
    CallAbort();

    // Marks the handle aborted and runs the hooks set now. A second call does
    // nothing.
    void abort() const;
    bool isAborted() const;

    // Keeps its hook set until destroyed.
    class Hook {
    public:
        Hook() = default;
        Hook(Hook&& other) noexcept;
        Hook& operator=(Hook&& other) noexcept;
        ~Hook();

    private:
        friend class CallAbort;
        Hook(std::shared_ptr<State> state, std::uint64_t id) : m_state(std::move(state)), m_id(id) {}
        std::shared_ptr<State> m_state;
        std::uint64_t m_id = 0;
    };

    // Sets `hook`; when the handle is already aborted, runs it at once and
    // sets nothing.
    [[nodiscard]] Hook onAbort(std::function<void()> hook) const;

private:
    std::shared_ptr<State> m_state;
};

} // namespace QuorvelAPI
