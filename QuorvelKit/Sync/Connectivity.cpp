/*
 * Turns a source's reports into one online flag and signals only when the flag changes.
 */
#include "Sync/Connectivity.h"

namespace QuorvelKit {

ReachabilitySource::~ReachabilitySource() = default;

Connectivity::Connectivity(std::shared_ptr<ReachabilitySource> source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    if (!m_source) return;
    connect(m_source.get(), &ReachabilitySource::reported, this, &Connectivity::update, Qt::QueuedConnection);
    // The connection is made first, so a report emitted during start() is queued and not lost.
    m_source->start();
}

Connectivity::~Connectivity() = default;

void Connectivity::update(bool online)
{
    if (online == m_isOnline) return;
    m_isOnline = online;
    emit isOnlineChanged(online);
}

} // namespace QuorvelKit

#include "moc_Connectivity.cpp"
