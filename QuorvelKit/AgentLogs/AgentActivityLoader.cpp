/*
 * Builds the loader with its state and optional ledger, clears that state on `reset`, and queues
 * background jobs on one low-priority pool shared by all loaders.
 */
#include "AgentLogs/AgentActivityLoader.h"

#include <QThread>
#include <QThreadPool>

namespace QuorvelKit {

AgentActivityLoader::AgentActivityLoader() : AgentActivityLoader(std::nullopt) {}

AgentActivityLoader::AgentActivityLoader(std::optional<QString> ledgerDirectory, BackgroundHook hook)
    : m_beforeBackgroundFile(hook ? std::move(hook) : BackgroundHook([](const CancelToken&) {})),
      m_state(std::make_unique<State>(std::move(ledgerDirectory)))
{
}

AgentActivityLoader& AgentActivityLoader::shared()
{
    // Never destroyed: its worker may still run while the process ends.
    static AgentActivityLoader* const loader = new AgentActivityLoader(ActivityLedger::defaultDirectory());
    return *loader;
}

AgentActivityLoader::State::State(std::optional<QString> ledgerDirectory)
    : inventory(ActivityFileInventory::defaultByteLimit, ActivityFileInventory::defaultCountLimit)
{
    if (ledgerDirectory) ledger.emplace(*ledgerDirectory);
}

void AgentActivityLoader::State::reset()
{
    // Work begun under the old number notices the change in `Steps::check` and ends with
    // `CancellationError`.
    ++generation;
    // Cancelled before it is dropped, because letting go of the record alone would not signal the
    // running scan.
    if (upload) upload->cancel.cancel();
    upload.reset();
    cache.removeAll();
    metadata.removeAll();
    indices.removeAll();
    repositories.removeAll();
    completed.removeAll();
    inventory.directories.removeAll();
    if (ledger) ledger->reset();
}

void AgentActivityLoader::startInBackground(std::function<void()> job)
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool; // lives for the process
        p->setThreadPriority(QThread::LowPriority);
        return p;
    }();
    pool->start(std::move(job));
}

} // namespace QuorvelKit
