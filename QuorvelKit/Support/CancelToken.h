#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace QuorvelKit {

// Thrown by work that noticed its token was cancelled.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

// Shared cancellation flag; copies share one flag. Work checks it (`check`)
// between steps; a wait subscribes (`onCancel`) and is woken at once by
// `cancel`, which may be called from any thread.
class CancelToken {
    struct State;

public:
    CancelToken();

    // Sets the flag and runs every subscribed callback once, on the calling
    // thread. A second call does nothing.
    void cancel() const;
    bool isCancelled() const;
    // Throws `CancellationError` once cancelled.
    void check() const
    {
        if (isCancelled()) throw CancellationError();
    }

    // Runs its callback on `cancel` until destroyed. The destructor waits for
    // a callback running on another thread, so what the callback reaches may
    // be destroyed right after the subscription. A callback must not touch
    // the token; to resume a coroutine on its own thread, post to an object
    // of that thread (`Support/Async.h` does).
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();

    private:
        friend class CancelToken;
        Subscription(std::shared_ptr<State> state, std::uint64_t id) : m_state(std::move(state)), m_id(id) {}
        std::shared_ptr<State> m_state;
        std::uint64_t m_id = 0;
    };

    // Subscribes `callback`; when the token is already cancelled, runs it at
    // once and subscribes nothing.
    [[nodiscard]] Subscription onCancel(std::function<void()> callback) const;

private:
    std::shared_ptr<State> m_state;
};

} // namespace QuorvelKit
