#pragma once

#include "Kit/ActionModel.h"
#include "Support/CancelToken.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Quorvel {

// A task keyed by its inputs, as a view keeps a type-ahead fetch: run()
// with a new key cancels the task of the previous key (through its token)
// and starts the work for the new one; run() with the key of the current
// task does nothing, whether that task still runs or has ended. The owner's
// destruction cancels too.
//
//   m_fetch.run(query, [this, query](QuorvelKit::CancelToken token) -> QCoro::Task<void> {
//       QPointer self(this);
//       co_await QuorvelKit::sleep(150ms, token); // woken at once by a newer key
//       ...                                       // check `self` after every co_await
//   });
//
// The work gets its own token and is kept alive until it ends, so a lambda
// coroutine may use its captures across co_await. A cancelled token wakes
// only waits that watch it (QuorvelKit::sleep does); anything else the work
// awaits finishes first, so the work checks the token (and its owner) after
// each co_await. The work's errors, CancellationError included, end it
// quietly.
template <typename Key>
class KeyedTask {
public:
    using Work = std::function<QCoro::Task<void>(QuorvelKit::CancelToken)>;

    KeyedTask() = default;
    KeyedTask(const KeyedTask&) = delete;
    KeyedTask& operator=(const KeyedTask&) = delete;
    ~KeyedTask() { cancel(); }

    void run(Key key, Work work)
    {
        if (m_key == key) return;
        cancel();
        m_key = std::move(key);
        m_token = QuorvelKit::CancelToken();
        drive(std::make_shared<Work>(std::move(work)), *m_token);
    }

    // Cancels the current task and forgets its key, so the next run() starts.
    void cancel()
    {
        if (m_token) m_token->cancel();
        m_token.reset();
        m_key.reset();
    }

    const std::optional<Key>& key() const { return m_key; }

private:
    static QCoro::Task<void> drive(std::shared_ptr<Work> work, QuorvelKit::CancelToken token)
    {
        // The work shows its own failures; one that escapes it goes to the log.
        // A cancellation is no failure: a newer key (or the owner's end) asked
        // for it.
        try {
            co_await (*work)(token);
        } catch (const QuorvelKit::CancellationError&) {
        } catch (...) {
            logFailure("A keyed load", std::current_exception());
        }
    }

    std::optional<Key> m_key;
    std::optional<QuorvelKit::CancelToken> m_token;
};

} // namespace Quorvel
