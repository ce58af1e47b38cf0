#pragma once

#include "Support/TextSet.h"

#include <QString>

namespace QuorvelKit {

// The repositories one account chose to ignore, as keyed hashes of their
// identities. The account is held lower-cased; hashes stay as given (those
// made here are 64 lower-case hex digits).
struct IgnoredRepositories {
    QString account;
    TextSet hashes;

    IgnoredRepositories() = default;
    // Lower-cases the account (root locale, full mapping); keeps the hashes.
    IgnoredRepositories(const QString& account, TextSet hashes);

    // No account, no hashes.
    static const IgnoredRepositories& empty();

    bool isEmpty() const { return hashes.isEmpty(); }

    // The hashed form of a repository identity for `account`, as held in
    // `hashes`: HMAC-SHA256 of the identity's UTF-8 keyed with the UTF-8 of
    // the lower-cased account, in lower-case hex. Identities are opaque.
    static QString hash(const QString& identity, const QString& account);
    QString hash(const QString& identity) const { return hash(identity, account); }

    // False at once for an empty set, without computing a hash.
    bool contains(const QString& identity) const { return !hashes.isEmpty() && hashes.contains(hash(identity)); }

    friend bool operator==(const IgnoredRepositories& a, const IgnoredRepositories& b);
};

size_t qHash(const IgnoredRepositories& ignored, size_t seed = 0);

} // namespace QuorvelKit
