/*
 * Checks that a set of ignored repositories stores keyed hashes instead of identities, and that
 * membership is tested by hashing the identity with the set's account and looking up the result.
 * The account is both the key and part of equality, so its lower-casing has to be the same
 * wherever it is used.
 */
#include "AgentLogs/IgnoredRepositories.h"

#include <gtest/gtest.h>

using QuorvelKit::IgnoredRepositories;
using QuorvelKit::TextSet;

TEST(IgnoredRepositories, HashIsTheKeyedHmacOfTheIdentity)
{
    const QString identity = QStringLiteral("origin:codehost/owner/repo");
    // The literal fixes the exact output: a change to the key, its lower-casing or the hex form
    // would stop existing hashes from matching. Case matters in the identity but not in the
    // account.
    EXPECT_EQ(IgnoredRepositories::hash(identity, "Ana"), "ae399b286a17c38a1ed832077eade01e09df5d4842c39f98ca1e358df3784231");
    EXPECT_EQ(IgnoredRepositories::hash(identity, "ana"), IgnoredRepositories::hash(identity, "Ana"));
    EXPECT_EQ(IgnoredRepositories::hash(identity, ""), "7bfd54db6a165acde54fd8d3ad59aafb9fdc70d2fe5364d4952c4f23724c0008");
    EXPECT_NE(IgnoredRepositories::hash("origin:codehost/Owner/repo", "ana"), IgnoredRepositories::hash(identity, "ana"));
    // Identities are opaque: any text hashes, untrimmed.
    EXPECT_NE(IgnoredRepositories::hash(identity + " ", "ana"), IgnoredRepositories::hash(identity, "ana"));
    EXPECT_EQ(IgnoredRepositories::hash("not an identity", "ana").size(), 64);
}

TEST(IgnoredRepositories, AccountsAreHeldLowerCased)
{
    const QString identity = QStringLiteral("origin:codehost/owner/repo");
    const IgnoredRepositories upper("Ana", {IgnoredRepositories::hash(identity, "ana")});
    const IgnoredRepositories lower("ana", {IgnoredRepositories::hash(identity, "ana")});
    EXPECT_EQ(upper.account, "ana");
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(qHash(upper), qHash(lower));
    EXPECT_EQ(upper.hash(identity), lower.hash(identity));
    EXPECT_TRUE(upper.contains(identity));
    EXPECT_FALSE(upper.contains("origin:codehost/owner/other"));
    // The one letter becomes two code points, so the held account can be longer than the given
    // one.
    EXPECT_EQ(IgnoredRepositories("\u0130LKER", {}).account, "i\u0307lker"); // root-locale full mapping
    // Same hashes, other account: still unequal.
    EXPECT_NE(upper, IgnoredRepositories("bea", {IgnoredRepositories::hash(identity, "ana")}));
}

TEST(IgnoredRepositories, SetsCompareAsSetsAndKeepReceivedHashesAsTheyAre)
{
    const QString identity = QStringLiteral("path:0f3a");
    const QString real = IgnoredRepositories::hash(identity, "ana");

    const IgnoredRepositories& empty = IgnoredRepositories::empty();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.account.isEmpty());
    EXPECT_FALSE(empty.contains(identity));
    EXPECT_FALSE(empty.contains(QString()));
    EXPECT_EQ(empty, IgnoredRepositories());

    // The same members go in from both ends, so equality and qHash must not depend on insertion
    // order.
    TextSet forward;
    TextSet backward;
    const QStringList members{real, "b", "c", "d"};
    for (const QString& m : members) forward.insert(m);
    for (auto it = members.crbegin(); it != members.crend(); ++it) backward.insert(*it);
    const IgnoredRepositories one("ana", forward);
    const IgnoredRepositories two("ana", backward);
    EXPECT_FALSE(one.isEmpty());
    EXPECT_EQ(one, two);
    EXPECT_EQ(qHash(one), qHash(two));
    EXPECT_NE(one, IgnoredRepositories("ana", {real}));

    // Hashes are kept as received, without case folding. The computed hash is lower-case, so an
    // upper-case copy is stored but does not make the identity count as contained.
    const IgnoredRepositories received("ana", {real.toUpper()});
    EXPECT_TRUE(received.hashes.contains(real.toUpper()));
    EXPECT_FALSE(received.contains(identity));
}
