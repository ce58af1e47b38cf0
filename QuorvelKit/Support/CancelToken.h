#pragma once

#include <atomic>
#include <exception>
#include <memory>

namespace QuorvelKit {

// Thrown by work that noticed its token was cancelled.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

// Shared cancellation flag. Sleeps and network calls that take a token stop
// at their next check once it is cancelled; copies share one flag.
class CancelToken {
public:
    CancelToken() : m_flag(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { m_flag->store(true, std::memory_order_release); }
    bool isCancelled() const { return m_flag->load(std::memory_order_acquire); }
    // Throws `CancellationError` once cancelled.
    void check() const
    {
        if (isCancelled()) throw CancellationError();
    }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

} // namespace QuorvelKit
