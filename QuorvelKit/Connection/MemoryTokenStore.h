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

private:
    mutable std::mutex lock;
    std::map<QString, QString> values;
};

} // namespace QuorvelKit
