#pragma once

#include "Connection/Keyring.h"
#include "Connection/TokenStore.h"

#include <chrono>
#include <memory>

namespace QuorvelKit {

// Values kept as Secret Service items (QtKeychain), addressed by `service`
// and the key. Never falls back to storing a value in the clear: with no
// secure store a read gives absent and a write fails.
//
// Every QtKeychain job runs on one worker thread with its own event loop.
// The asynchronous forms wait on the caller's event loop for as long as the
// job takes; the synchronous ones block the caller at most `timeout` (a
// locked store's unlock prompt may take longer: the call then fails or
// reads absent, and the job goes on without a waiter) and never re-enter
// its event loop. Callable from any thread but that worker.
//
// A job that fails for another reason than a missing or locked item runs
// once more over a new connection to the Secret Service: a keyring that was
// restarted has forgotten the session the old one opened. With a `keyring`
// (the asynchronous forms only): a read that finds nothing while a matching
// item is there but locked answers that its unlock was refused; a write that
// fails while the keyring has no default collection has one made and is
// tried once more; the keyring's changes reach `watchChanges`.
class Keychain final : public TokenStore {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{5000};

    explicit Keychain(QString service, std::chrono::milliseconds timeout = defaultTimeout,
                      std::shared_ptr<Keyring> keyring = nullptr);
    ~Keychain() override;

    QString service;
    std::chrono::milliseconds timeout;
    std::shared_ptr<Keyring> keyring;

    static QString refusedUnlockReason() { return QStringLiteral("The keyring stayed locked."); }

    // A read error, no answer in time or a value that is not valid UTF-8
    // gives absent.
    std::optional<QString> read(const QString& key) const;
    // Replaces the value; throws TokenStoreError when it is not kept.
    void write(const QString& value, const QString& key) const;
    // A missing item is not an error; throws TokenStoreError otherwise.
    void delete_(const QString& key) const;

    // The asynchronous forms wait for the Secret Service without a bound (an
    // unlock prompt may wait for the user), on the caller's event loop:
    // EntryNotFound is absent; any other error, or a cancelled wait, is
    // unavailable with the reason.
    QCoro::Task<TokenAnswer> lookUp(QString key, CancelToken cancel = {}) const override;
    // The read starts on the worker at once; the next `lookUp` of the key
    // waits for that read (answered at once when it has ended) instead of
    // starting one of its own. Any write or removal drops it.
    void lookUpAhead(QString key) const override;
    QCoro::Task<void> keep(QString value, QString key, CancelToken cancel = {}) override;
    QCoro::Task<void> forget(QString key, CancelToken cancel = {}) override;
    QMetaObject::Connection watchChanges(QObject* context, std::function<void()> changed) const override;

    std::optional<QString> get(const QString& key) const override { return read(key); }
    void set(const QString& value, const QString& key) override { write(value, key); }
    void remove(const QString& key) override { delete_(key); }

private:
    struct ReadAhead;
    std::shared_ptr<ReadAhead> m_readAhead;
};

} // namespace QuorvelKit
