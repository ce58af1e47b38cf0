#pragma once

#include "Connection/TokenStore.h"

#include <map>
#include <memory>
#include <mutex>

namespace QuorvelKit {

// Values kept in memory for the life of the process; for tests. Each
// operation is atomic.
class MemoryTokenStore final : public TokenStore {
public:
    std::optional<QString> get(const QString& key) const override;
    void set(const QString& value, const QString& key) override;
    void remove(const QString& key) override;

    // While set, every set and remove throws this error and changes nothing
    // (a store that refuses, for tests).
    void failWrites(std::optional<TokenStoreError> error);
    // While set, `lookUp` answers unavailable with this reason and `get`
    // absent (a locked store, for tests); `refused`: as a store whose unlock
    // its user refused. Ending it tells the store's watchers.
    void failReads(std::optional<QString> reason, bool refused = false);
    // How many times `lookUp` was asked.
    int lookUps() const;

    QCoro::Task<TokenAnswer> lookUp(QString key, CancelToken cancel = {}) const override;
    QMetaObject::Connection watchChanges(QObject* context, std::function<void()> changed) const override;

private:
    std::unique_ptr<TokenStoreChanges> changes = std::make_unique<TokenStoreChanges>();
    mutable int asked = 0;
    bool readsRefused = false;
    mutable std::mutex lock;
    std::map<QString, QString> values;
    std::optional<TokenStoreError> writeFailure;
    std::optional<QString> readFailure;
};

} // namespace QuorvelKit
