// The one event awaiter, the cancellable sleep and the token's waking.
#include "Support/Async.h"

#include "support/Async.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <memory>
#include <thread>

using namespace QuorvelKit;
using namespace std::chrono_literals;

namespace {

// Set when the frame that holds it is destroyed.
struct FrameFlag {
    // Shared with the test, so the flag can still be read after the frame is gone.
    std::shared_ptr<bool> destroyed;
    ~FrameFlag() { *destroyed = true; }
};

// Awaits the notifier until `done`, counting resumptions.
QCoro::Task<void> awaitUntil(std::shared_ptr<Notifier> notifier, std::shared_ptr<bool> done,
                             std::shared_ptr<int> resumptions, std::shared_ptr<bool> destroyed)
{
    // A local of the coroutine, so its destructor runs when the body ends or when a suspended
    // frame is destroyed.
    const FrameFlag flag{destroyed};
    // The condition is checked again after each wake, so a notification that comes before done is
    // set only leads to another wait.
    while (!*done) {
        co_await notifier->next();
        ++*resumptions;
    }
}

// The state is held by shared pointers that are copied into the coroutine frame. A frame that is
// still suspended after a timed-out wait therefore does not depend on this struct.
struct Waiting {
    std::shared_ptr<Notifier> notifier = std::make_shared<Notifier>();
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    std::shared_ptr<int> resumptions = std::make_shared<int>(0);
    std::shared_ptr<bool> destroyed = std::make_shared<bool>(false);
    QCoro::Task<void> start() { return awaitUntil(notifier, done, resumptions, destroyed); }
};

} // namespace

TEST(Notifier, ResumesOnceFromTheEventLoopHoweverOftenNotified)
{
    Waiting w;
    // QCoro tasks start at once, so the coroutine is already suspended in next() when done is set
    // below. With done set earlier it would finish without waiting.
    auto task = w.start();
    *w.done = true;
    w.notifier->notify();
    w.notifier->notify();
    EXPECT_EQ(*w.resumptions, 0); // never inside the caller of notify()
    QuorvelTest::waitFor(std::move(task));
    EXPECT_EQ(*w.resumptions, 1);
    EXPECT_TRUE(*w.destroyed);
    // A third notification after the frame ended resumes nothing (ASan would
    // report a resumption of the destroyed frame).
    w.notifier->notify();
    // Gives a wrongly queued resumption the chance to run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(*w.resumptions, 1);
}

TEST(Notifier, AFrameOwningItsNotifierOutlivesADestroyedSender)
{
    // The frame owns the notifier; the sender is only connected to it.
    auto sender = std::make_unique<QTimer>();
    // The coroutine gets its state as parameters, which are copied into its frame; captures would
    // live in the lambda object instead. The QPointer turns null when the timer is deleted.
    auto awaitSender = [](QPointer<QTimer> sender, std::shared_ptr<bool> destroyed) -> QCoro::Task<bool> {
        const FrameFlag flag{destroyed};
        Notifier notifier;
        QObject::connect(sender, &QTimer::timeout, &notifier, &Notifier::notify);
        // Wakes the wait when the timer is deleted. The timeout is an hour away, so without this
        // connection the frame would stay suspended.
        QObject::connect(sender, &QObject::destroyed, &notifier, &Notifier::notify);
        while (sender && sender->isActive()) co_await notifier.next();
        co_return sender.isNull();
    };
    auto destroyed = std::make_shared<bool>(false);
    sender->start(1h);
    auto task = awaitSender(sender.get(), destroyed);
    sender.reset();
    // True means that the loop ended because the sender was gone, not because the timer had
    // stopped.
    EXPECT_TRUE(QuorvelTest::waitFor(std::move(task)));
    EXPECT_TRUE(*destroyed);
}

TEST(Notifier, ANeverNotifiedWaitTripsTheWatchdogAndEndsLater)
{
    Waiting w;
    // Giving up after 20 ms must leave the frame suspended, not destroy it, so that a later
    // notification can still finish it.
    EXPECT_THROW(QuorvelTest::waitFor(w.start(), 20ms), QuorvelTest::Timeout);
    EXPECT_FALSE(*w.destroyed);
    *w.done = true;
    w.notifier->notify();
    EXPECT_TRUE(QTest::qWaitFor([&] { return *w.destroyed; }, 10000));
    EXPECT_EQ(*w.resumptions, 1);
}

TEST(CancelToken, WakesEachSubscriberOnceAndNoneThatLeft)
{
    CancelToken token;
    int kept = 0;
    int left = 0;
    // The returned object keeps the callback subscribed and has to be held until after cancel().
    const auto subscription = token.onCancel([&] { ++kept; });
    {
        // Leaving this block destroys the subscription, which removes the callback before the
        // token is cancelled.
        const auto gone = token.onCancel([&] { ++left; });
    }
    token.cancel();
    // The second call must not run the callback again, so kept stays at 1.
    token.cancel();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(left, 0);
    int late = 0;
    const auto after = token.onCancel([&] { ++late; });
    EXPECT_EQ(late, 1); // already cancelled: at once
}

TEST(Sleep, EndsByTimeOrAtOnceWhenCancelled)
{
    enum class Cancel { never, before, fromAnotherThread };
    struct Case {
        Cancel cancel;
        std::chrono::milliseconds duration;
        bool throws;
    };
    const Case cases[] = {
        {Cancel::never, 1ms, false},
        {Cancel::before, 1h, true},
        {Cancel::fromAnotherThread, 1h, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cancel));
        CancelToken token;
        if (c.cancel == Cancel::before) token.cancel();
        std::thread canceller;
        // In the last case the sleep begins before the cancelling thread is started, so that
        // thread has to end a sleep that is already under way.
        auto task = QuorvelKit::sleep(c.duration, token);
        // The thread works on its own copy of the token, so copies must share one cancelled state.
        if (c.cancel == Cancel::fromAnotherThread) canceller = std::thread([token] { token.cancel(); });
        // An hour-long sleep must end within the watchdog's bound.
        if (c.throws) EXPECT_THROW(QuorvelTest::waitFor(std::move(task), 10s), CancellationError);
        else EXPECT_NO_THROW(QuorvelTest::waitFor(std::move(task), 10s));
        // Destroying a std::thread that is still joinable terminates the program, so it is joined
        // before the iteration ends. Cases without a thread skip this.
        if (canceller.joinable()) canceller.join();
    }
}
