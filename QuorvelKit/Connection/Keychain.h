#pragma once

#include "Connection/TokenStore.h"

namespace QuorvelKit {

// Values kept as Secret Service items (QtKeychain), addressed by `service`
// and the key. Never falls back to storing a value in the clear: with no
// secure store a read gives absent and a write does nothing.
//
// Every QtKeychain job runs on one worker thread with its own event loop;
// the caller blocks until its job finishes, so the caller's event loop is
// never re-entered. Callable from any thread but that worker.
class Keychain final : public TokenStore {
public:
    explicit Keychain(QString service) : service(std::move(service)) {}

    QString service;

    // A read error or a value that is not valid UTF-8 gives absent.
    std::optional<QString> read(const QString& key) const;
    // Replaces the value; errors are dropped.
    void write(const QString& value, const QString& key) const;
    // Errors, a missing item among them, are dropped.
    void delete_(const QString& key) const;

    std::optional<QString> get(const QString& key) const override { return read(key); }
    void set(const QString& value, const QString& key) override { write(value, key); }
    void remove(const QString& key) override { delete_(key); }
};

} // namespace QuorvelKit
