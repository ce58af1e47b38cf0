#pragma once

#include <QString>

#include <memory>

namespace QuorvelKit {
class LiveSync;
class LocalStore;
class Outbox;
} // namespace QuorvelKit

namespace Quorvel {

// The open local side of one user's account on one server: the user's store,
// the outbox over that store and the live-sync connection. Made by the app
// model when it opens the account, with the services' signals already wired
// to it; fixed once made. Main thread only, its release included.
//
// Releasing it releases the three services and does nothing more: live sync
// is stopped and the store's files deleted by the app model's closing steps.
// The live sync goes first, then the outbox; the store lives on while anyone
// else holds it (a tracker's load still running).
class Account {
public:
    Account(QString userId, std::shared_ptr<QuorvelKit::LocalStore> store,
            std::unique_ptr<QuorvelKit::Outbox> outbox, std::unique_ptr<QuorvelKit::LiveSync> liveSync);
    ~Account();
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    // The server's identifier of the user whose data this account holds.
    const QString& userId() const { return m_userId; }
    const std::shared_ptr<QuorvelKit::LocalStore>& store() const { return m_store; }
    QuorvelKit::Outbox& outbox() const { return *m_outbox; }
    QuorvelKit::LiveSync& liveSync() const { return *m_liveSync; }

private:
    // Released in reverse order: live sync, outbox, store.
    QString m_userId;
    std::shared_ptr<QuorvelKit::LocalStore> m_store;
    std::unique_ptr<QuorvelKit::Outbox> m_outbox;
    std::unique_ptr<QuorvelKit::LiveSync> m_liveSync;
};

} // namespace Quorvel
