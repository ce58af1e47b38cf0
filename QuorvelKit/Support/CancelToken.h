#pragma once

#include <atomic>
#include <memory>

namespace QuorvelKit {

// Shared cancellation flag. Sleeps and network calls that take a token stop
// at their next check once it is cancelled; copies share one flag.
class CancelToken {
public:
    CancelToken() : m_flag(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { m_flag->store(true, std::memory_order_release); }
    bool isCancelled() const { return m_flag->load(std::memory_order_acquire); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

} // namespace QuorvelKit
