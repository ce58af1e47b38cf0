#pragma once

#include <QMutex>
#include <QString>

#include <optional>

namespace QuorvelKit {

// The live-sync connection id that requests name in "X-Sync-Connection".
// Written by live sync, read by SyncConnectionMiddleware on any thread.
class SyncConnection {
public:
    std::optional<QString> connectionId() const
    {
        QMutexLocker locker(&m_lock);
        return m_value;
    }
    void setConnectionId(std::optional<QString> id)
    {
        QMutexLocker locker(&m_lock);
        m_value = std::move(id);
    }

private:
    mutable QMutex m_lock;
    std::optional<QString> m_value;
};

} // namespace QuorvelKit
