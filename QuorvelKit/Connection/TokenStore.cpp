/*
 * Default bodies for the store's optional members: each task calls the blocking override directly
 * and ignores its token, so the work is done before the task ends, and an exception from `set` or
 * `remove` reaches the awaiter.
 */
#include "Connection/TokenStore.h"

namespace QuorvelKit {

QCoro::Task<TokenAnswer> TokenStore::lookUp(QString key, CancelToken) const
{
    std::optional<QString> value = get(key);
    co_return value ? TokenAnswer::found(std::move(*value)) : TokenAnswer::none();
}

QCoro::Task<void> TokenStore::keep(QString value, QString key, CancelToken)
{
    set(value, key);
    co_return;
}

QCoro::Task<void> TokenStore::forget(QString key, CancelToken)
{
    remove(key);
    co_return;
}

void TokenStore::lookUpAhead(QString) const {}

QMetaObject::Connection TokenStore::watchChanges(QObject*, std::function<void()>) const { return {}; }

} // namespace QuorvelKit

#include "moc_TokenStore.cpp"
