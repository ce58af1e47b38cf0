#include "Connection/MemoryTokenStore.h"

namespace QuorvelKit {

std::optional<QString> MemoryTokenStore::get(const QString& key) const
{
    std::lock_guard guard(lock);
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

void MemoryTokenStore::set(const QString& value, const QString& key)
{
    std::lock_guard guard(lock);
    if (writeFailure) throw *writeFailure;
    values.insert_or_assign(key, value);
}

void MemoryTokenStore::remove(const QString& key)
{
    std::lock_guard guard(lock);
    if (writeFailure) throw *writeFailure;
    values.erase(key);
}

void MemoryTokenStore::failWrites(std::optional<TokenStoreError> error)
{
    std::lock_guard guard(lock);
    writeFailure = std::move(error);
}

} // namespace QuorvelKit
