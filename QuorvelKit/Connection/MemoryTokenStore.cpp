/*
 * Keeps tokens in memory behind one lock and can be told to fail, with reads and writes switched
 * separately. A failure that is set stays in force until failReads or failWrites is called with no
 * value.
 */
#include "Connection/MemoryTokenStore.h"

namespace QuorvelKit {

std::optional<QString> MemoryTokenStore::get(const QString& key) const
{
    std::lock_guard guard(lock);
    if (readFailure) return std::nullopt;
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

void MemoryTokenStore::set(const QString& value, const QString& key)
{
    std::lock_guard guard(lock);
    // Thrown before the map is touched, so a failed write leaves the old value.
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

void MemoryTokenStore::failReads(std::optional<QString> reason, bool refused)
{
    bool ended = false;
    {
        std::lock_guard guard(lock);
        // Worked out before readFailure is overwritten: only going from failing to working signals
        // a change, not swapping one reason for another.
        ended = readFailure && !reason;
        readFailure = std::move(reason);
        readsRefused = refused;
    }
    // Emitted after the lock is released, so that a handler can read the store again.
    if (ended) emit changes->changed();
}

int MemoryTokenStore::lookUps() const
{
    std::lock_guard guard(lock);
    return asked;
}

QMetaObject::Connection MemoryTokenStore::watchChanges(QObject* context, std::function<void()> changed) const
{
    return QObject::connect(changes.get(), &TokenStoreChanges::changed, context, std::move(changed));
}

QCoro::Task<TokenAnswer> MemoryTokenStore::lookUp(QString key, CancelToken) const
{
    std::lock_guard guard(lock);
    // Counts failed look-ups too; get is not counted.
    ++asked;
    if (readFailure) co_return readsRefused ? TokenAnswer::refusedUnlock(*readFailure) : TokenAnswer::unavailable(*readFailure);
    const auto found = values.find(key);
    if (found == values.end()) co_return TokenAnswer::none();
    co_return TokenAnswer::found(QString(found->second));
}

} // namespace QuorvelKit
