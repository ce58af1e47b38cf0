#pragma once

#include <QString>

#include <optional>

namespace QuorvelKit {

// A small map from text keys to text values where a session keeps its
// refresh token. Synchronous and callable from any thread. No operation
// fails: a store that cannot do what is asked reads absent or does nothing.
class TokenStore {
public:
    virtual ~TokenStore() = default;

    virtual std::optional<QString> get(const QString& key) const = 0;
    // Replaces any value under the key.
    virtual void set(const QString& value, const QString& key) = 0;
    // Removing a missing key is not an error.
    virtual void remove(const QString& key) = 0;
};

} // namespace QuorvelKit
