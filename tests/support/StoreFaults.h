#pragma once

// Store failures by statement for tests, through the store's fault hook:
// a statement fails (once, some times, or until cleared) or holds the store's
// worker until released. Used in the test process and in its child programs.

#include "Store/LocalStore.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelTest {

using QuorvelKit::LocalStore;

// Store failures by statement, decided on the store's worker thread.
class StoreFaults {
public:
    // Fails the next `times` statements that start with `prefix` (-1: until
    // cleared), after letting the first `skip` of them through.
    void fail(std::string prefix, int times = -1, int skip = 0)
    {
        std::lock_guard lock(m_mutex);
        m_rules.push_back({std::move(prefix), times, skip});
    }
    // Holds the store's worker at the next statement that starts with
    // `prefix`, before it runs, until `release`.
    void pause(std::string prefix)
    {
        std::lock_guard lock(m_mutex);
        m_pausePrefix = std::move(prefix);
    }
    // Statements held so far (the one held now included).
    int pausedCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_paused;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_pausePrefix.reset();
        m_released = true;
        m_wake.notify_all();
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_rules.clear();
    }
    int failedCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_failed;
    }

    static LocalStore::FaultHook hook(std::shared_ptr<StoreFaults> faults)
    {
        return [faults](std::string_view sql) -> std::optional<QuorvelKit::StoreError> {
            std::unique_lock lock(faults->m_mutex);
            if (faults->m_pausePrefix && sql.starts_with(*faults->m_pausePrefix)) {
                faults->m_pausePrefix.reset();
                faults->m_released = false;
                ++faults->m_paused;
                faults->m_wake.wait(lock, [&] { return faults->m_released; });
            }
            for (auto it = faults->m_rules.begin(); it != faults->m_rules.end(); ++it) {
                if (!sql.starts_with(it->prefix)) continue;
                if (it->skip > 0) {
                    --it->skip;
                    return std::nullopt;
                }
                if (it->times > 0 && --it->times == 0) faults->m_rules.erase(it);
                ++faults->m_failed;
                return QuorvelKit::StoreError(QStringLiteral("disk I/O error (injected)"));
            }
            return std::nullopt;
        };
    }

private:
    mutable std::mutex m_mutex;
    struct Rule {
        std::string prefix;
        int times = -1;
        int skip = 0;
    };
    std::vector<Rule> m_rules;
    int m_failed = 0;
    std::optional<std::string> m_pausePrefix;
    int m_paused = 0;
    bool m_released = false;
    std::condition_variable m_wake;
};

} // namespace QuorvelTest
