#pragma once

#include "Connection/TokenStore.h"

#include <map>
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
    // absent (a locked store, for tests).
    void failReads(std::optional<QString> reason);

    QCoro::Task<TokenAnswer> lookUp(QString key, CancelToken cancel = {}) const override;

private:
    mutable std::mutex lock;
    std::map<QString, QString> values;
    std::optional<TokenStoreError> writeFailure;
    std::optional<QString> readFailure;
};

} // namespace QuorvelKit
