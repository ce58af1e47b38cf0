#pragma once

#include "Connection/TokenStore.h"

#include <chrono>

namespace QuorvelKit {

// Values kept as Secret Service items (QtKeychain), addressed by `service`
// and the key. Never falls back to storing a value in the clear: with no
// secure store a read gives absent and a write fails.
//
// Every QtKeychain job runs on one worker thread with its own event loop;
// the caller waits for its job at most `timeout` (a locked store's unlock
// prompt may take longer: the call then fails or reads absent, and the job
// goes on without a waiter). The caller's event loop is never re-entered.
// Callable from any thread but that worker.
class Keychain final : public TokenStore {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{5000};

    explicit Keychain(QString service, std::chrono::milliseconds timeout = defaultTimeout)
        : service(std::move(service)), timeout(timeout)
    {
    }

    QString service;
    std::chrono::milliseconds timeout;

    // A read error, no answer in time or a value that is not valid UTF-8
    // gives absent.
    std::optional<QString> read(const QString& key) const;
    // Replaces the value; throws TokenStoreError when it is not kept.
    void write(const QString& value, const QString& key) const;
    // A missing item is not an error; throws TokenStoreError otherwise.
    void delete_(const QString& key) const;

    std::optional<QString> get(const QString& key) const override { return read(key); }
    void set(const QString& value, const QString& key) override { write(value, key); }
    void remove(const QString& key) override { delete_(key); }
};

} // namespace QuorvelKit
