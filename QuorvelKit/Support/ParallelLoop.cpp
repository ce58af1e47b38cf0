/*
 * Spreads a counted loop over the calling thread and pooled helpers. Each thread claims indexes
 * from an atomic counter, and the caller works too, then waits until the completed calls add up to
 * the count. The loop state is reference-counted because a queued helper may start after the
 * caller has returned.
 */
#include "Support/ParallelLoop.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <sched.h>

namespace QuorvelKit {

namespace {

// Shared with the helpers: a helper that starts after the loop ended finds
// no index left and touches nothing else.
struct Loop {
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    // Borrowed from the caller of `inParallel`; read only after claiming an index below `count`,
    // which that call waits for.
    const std::function<void(std::size_t)>* body = nullptr;
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;

    // Runs indexes until none is left.
    void work()
    {
        // Counted locally so that each thread takes the mutex at most once: with 3 items, one
        // thread may add 2 and another 1, which makes `done` 3 and wakes the caller.
        std::size_t ran = 0;
        for (std::size_t i; (i = next.fetch_add(1)) < count; ++ran) (*body)(i);
        if (ran == 0) return;
        const std::lock_guard lock(mutex);
        done += ran;
        if (done == count) finished.notify_all();
    }
};

QThreadPool& pool()
{
    static QThreadPool* const shared = [] {
        auto* p = new QThreadPool; // lives for the process
        p->setMaxThreadCount(16);
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *shared;
}

} // namespace

int parallelThreads()
{
    // Stays 0 if the affinity call fails, and Qt's count is used instead.
    int cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = QThread::idealThreadCount();
    return std::clamp(cores, 1, 16);
}

void inParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& body)
{
    if (count == 0) return;
    if (threads <= 1 || count == 1) {
        for (std::size_t i = 0; i < count; ++i) body(i);
        return;
    }
    auto loop = std::make_shared<Loop>();
    loop->count = count;
    loop->body = &body;
    // The caller is one of the threads: 3 items with 8 threads start 2 helpers.
    const std::size_t helpers = std::min<std::size_t>(count, static_cast<std::size_t>(threads)) - 1;
    for (std::size_t h = 0; h < helpers; ++h) pool().start([loop] { loop->work(); });
    loop->work();
    std::unique_lock lock(loop->mutex);
    loop->finished.wait(lock, [&] { return loop->done == loop->count; });
}

} // namespace QuorvelKit
