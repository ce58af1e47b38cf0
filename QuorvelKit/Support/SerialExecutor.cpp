/*
 * Runs posted jobs in order through a mutex-guarded queue that posting threads fill and one worker
 * empties, or at once in the inline mode.
 */
#include "Support/SerialExecutor.h"

namespace QuorvelKit {

SerialExecutor::SerialExecutor(Mode mode) : m_mode(mode)
{
    if (mode == Mode::worker) m_thread = std::thread([this] { loop(); });
}

SerialExecutor::~SerialExecutor()
{
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_ready.notify_one();
    m_thread.join();
}

void SerialExecutor::post(std::function<void()> job)
{
    if (m_mode == Mode::inlined) {
        job();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_ready.notify_one();
}

void SerialExecutor::loop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Empty here means stopping, so jobs still queued at shutdown run before the loop
            // ends.
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The lock is released by now, so a job can post another without deadlock.
        job();
    }
}

} // namespace QuorvelKit
