/*
 * Ties a set of repository hashes to one lower-cased account, and compares and hashes the pair as
 * a value.
 */
#include "AgentLogs/IgnoredRepositories.h"

#include "AgentLogs/RepositoryIdentity.h"
#include "Support/UnicodeCharacters.h"
#include "Support/UnicodeText.h"

namespace QuorvelKit {

IgnoredRepositories::IgnoredRepositories(const QString& account, TextSet hashes)
    : account(UnicodeCharacters::lowercased(account)), hashes(std::move(hashes))
{
}

const IgnoredRepositories& IgnoredRepositories::empty()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    static const IgnoredRepositories value;
    return value;
}

QString IgnoredRepositories::hash(const QString& identity, const QString& account)
{
    return RepositoryIdentity::hash(identity, account);
}

bool operator==(const IgnoredRepositories& a, const IgnoredRepositories& b)
{
    return UnicodeText::equal(a.account, b.account) && a.hashes == b.hashes;
}

size_t qHash(const IgnoredRepositories& ignored, size_t seed)
{
    // Must draw on nothing that operator== ignores, or equal values could get different hashes.
    return qHashMulti(seed, UnicodeText::hash(ignored.account), qHash(ignored.hashes));
}

} // namespace QuorvelKit
