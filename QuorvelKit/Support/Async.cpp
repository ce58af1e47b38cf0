/*
 * Suspends a coroutine until a timer fires or a token is cancelled; both wake the same notifier,
 * and the loop tells them apart.
 */
#include "Support/Async.h"

#include <QTimer>

namespace QuorvelKit {

QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancelToken cancel)
{
    cancel.check();
    Notifier notifier;
    bool elapsed = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &notifier, [&] {
        elapsed = true;
        notifier.notify();
    });
    // Declared after the notifier: gone (and waited for) before it.
    const CancelToken::Subscription subscription = cancel.onCancel([&notifier] { notifier.notifyFromAnyThread(); });
    timer.start(duration);
    while (!elapsed && !cancel.isCancelled()) co_await notifier.next();
    // Throws if the token woke the loop, and also if a cancel arrived alongside the timeout.
    cancel.check();
}

} // namespace QuorvelKit
