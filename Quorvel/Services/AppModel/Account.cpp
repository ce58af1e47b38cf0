#include "Services/AppModel/Account.h"

#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Sync/LiveSync.h"

namespace Quorvel {

Account::Account(QString userId, std::shared_ptr<QuorvelKit::LocalStore> store,
                 std::unique_ptr<QuorvelKit::Outbox> outbox, std::unique_ptr<QuorvelKit::LiveSync> liveSync)
    : m_userId(std::move(userId))
    , m_store(std::move(store))
    , m_outbox(std::move(outbox))
    , m_liveSync(std::move(liveSync))
{
}

Account::~Account() = default;

} // namespace Quorvel
