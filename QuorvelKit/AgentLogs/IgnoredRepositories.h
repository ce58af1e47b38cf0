#pragma once

#include "Support/TextSet.h"

#include <QString>

namespace QuorvelKit {

// The repositories one account chose to ignore, as hashed identities.
struct IgnoredRepositories {
    QString account;
    TextSet hashes;

    // The hashed form of a repository identity for `account`, as held in
    // `hashes` (HMAC-SHA256 keyed with the lower-cased account, in hex).
    static QString hash(const QString& identity, const QString& account);

    bool contains(const QString& identity) const { return hashes.contains(hash(identity, account)); }

    friend bool operator==(const IgnoredRepositories& a, const IgnoredRepositories& b);
};

size_t qHash(const IgnoredRepositories& ignored, size_t seed = 0);

} // namespace QuorvelKit
