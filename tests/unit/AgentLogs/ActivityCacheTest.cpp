/*
 * Checks which entries a cache bounded by bytes and by count keeps, and how the costs charged to
 * it are worked out. The tables run a scenario on a fresh cache and then compare the surviving
 * keys and the totals. The cache's clock links the tests: insertions and hits advance it and stamp
 * the entry, the oldest stamp is evicted first, and a clock value taken before a walk marks which
 * entries the walk may not push out. The last test fixes the cost formulas of the session and
 * repository types.
 */
#include "Activity/ActivityRepository.h"
#include "Activity/AgentSession.h"
#include "AgentLogs/ActivityCache.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using QuorvelKit::ActivityCache;
using QuorvelKit::ActivityRepository;
using QuorvelKit::AgentSession;

namespace {

using Cache = ActivityCache<QString, int>;

// Sorting lets the tables list the expected keys alphabetically, without relying on the order in
// which the cache returns them.
QStringList sortedKeys(const Cache& cache)
{
    QStringList keys = cache.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

TEST(ActivityCache, EvictsTheLeastRecentlyUsedEntry)
{
    struct Case {
        const char* name;
        qint64 byteLimit, countLimit;
        // A lambda without captures converts to this plain function pointer, so a scenario can
        // work only through the cache it is handed.
        void (*run)(Cache&);
        QStringList kept;
        qint64 bytes;
    };
    const Case cases[] = {
        {"count limit: a lookup keeps a", 1000, 2,
         [](Cache& c) {
             c.insert(1, "a", 10);
             c.insert(2, "b", 10);
             // The hit makes "a" newer than "b", so the third insertion evicts "b". Without it "a"
             // would go.
             EXPECT_EQ(c.value("a"), 1);
             c.insert(3, "c", 10);
         },
         {"a", "c"}, 20},
        {"byte limit: a goes first", 100, 10,
         [](Cache& c) {
             c.insert(1, "a", 60);
             c.insert(2, "b", 30);
             // 60 + 30 + 50 is 140, over the limit of 100; dropping "a" alone brings it to 80.
             c.insert(3, "c", 50);
         },
         {"b", "c"}, 80},
        {"byte limit: evicts until the cost fits", 100, 10,
         [](Cache& c) {
             c.insert(1, "a", 40);
             c.insert(2, "b", 40);
             c.insert(3, "c", 20);
             // The three entries fill the limit exactly. A cost of 90 leaves room for 10, and even
             // "c" alone takes 20, so all three have to go.
             c.insert(4, "d", 90);
         },
         {"d"}, 90},
        {"costs of 0 and below count as 1", 2, 10,
         [](Cache& c) {
             c.insert(1, "a", 0);
             c.insert(2, "b", -5);
             EXPECT_EQ(c.bytes(), 2);
             // Counted as 1 each, the third entry would make 3 against a limit of 2, so "a" goes.
             // If 0 or negative costs were taken as given, entries could pile up without ever
             // reaching the byte limit.
             c.insert(3, "c", -1);
         },
         {"b", "c"}, 2},
        {"an oversize value drops the key's old value", 100, 10,
         [](Cache& c) {
             c.insert(1, "a", 10);
             c.insert(2, "b", 10);
             // A cost of 101 can never fit, so nothing is stored and "b" is left alone. The old
             // "a" still has to go, or a later lookup would return a value that has been
             // superseded.
             c.insert(3, "a", 101);
         },
         {"b"}, 10},
        {"a count limit of 0 holds nothing", 100, 0, [](Cache& c) { c.insert(1, "a", 1); }, {}, 0},
        {"a present key is replaced with its new cost", 100, 10,
         [](Cache& c) {
             c.insert(1, "a", 70);
             c.insert(2, "a", 30);
             // The old cost of 70 is given back on replacement, so 30 + 70 is exactly 100 and both
             // fit; a total equal to the limit is allowed.
             c.insert(3, "b", 70);
             EXPECT_EQ(c.value("a"), 2);
         },
         {"a", "b"}, 100},
        {"remove gives back the cost", 100, 10,
         [](Cache& c) {
             c.insert(1, "a", 70);
             c.remove("a");
             c.remove("missing");
             c.insert(2, "b", 90);
         },
         {"b"}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cache cache(c.byteLimit, c.countLimit);
        c.run(cache);
        EXPECT_EQ(sortedKeys(cache), c.kept);
        EXPECT_EQ(cache.bytes(), c.bytes);
    }
}

// A walk over more keys than fit keeps what it met first: the entries it
// used itself (after `walkStart`) are never evicted for it; older ones are.
TEST(ActivityCache, AWalkLargerThanTheCacheKeepsWhatItMetFirst)
{
    struct Case {
        const char* name;
        qint64 byteLimit, countLimit;
        void (*run)(Cache&);
        QStringList kept;
    };
    const Case cases[] = {
        {"an earlier request's entries make room", 1000, 3,
         [](Cache& c) {
             c.insert(1, "old1", 10);
             c.insert(2, "old2", 10);
             // The clock stands at 2 here, so both old entries have stamps not above walkStart and
             // may be evicted. Entries the walk adds get higher stamps, and once only those are
             // left an insertion that needs room returns false.
             const quint64 walkStart = c.clock();
             EXPECT_TRUE(c.insert(3, "a", 10, walkStart));
             EXPECT_TRUE(c.insert(4, "b", 10, walkStart)); // evicts old1
             EXPECT_TRUE(c.insert(5, "c", 10, walkStart)); // evicts old2
             EXPECT_FALSE(c.insert(6, "d", 10, walkStart)); // passes through
             EXPECT_FALSE(c.insert(7, "e", 10, walkStart));
         },
         {"a", "b", "c"}},
        {"the walk's hits count as its own", 1000, 2,
         [](Cache& c) {
             c.insert(1, "a", 10);
             c.insert(2, "b", 10);
             const quint64 walkStart = c.clock();
             // The hit restamps "a" above walkStart and so protects it, while "b" keeps its stamp
             // from before. The assertion would leave only this lambda, not the test.
             ASSERT_NE(c.lookup("a"), nullptr);
             EXPECT_TRUE(c.insert(3, "c", 10, walkStart)); // b was not used in this walk
             EXPECT_FALSE(c.insert(4, "d", 10, walkStart));
         },
         {"a", "c"}},
        {"the byte limit holds the same way", 100, 10,
         [](Cache& c) {
             const quint64 walkStart = c.clock();
             EXPECT_TRUE(c.insert(1, "a", 60, walkStart));
             // 60 + 50 would exceed 100 and "a" belongs to the walk, so "b" is refused. A refusal
             // does not end the walk: "c" with 40 still fits exactly.
             EXPECT_FALSE(c.insert(2, "b", 50, walkStart));
             EXPECT_TRUE(c.insert(3, "c", 40, walkStart));
         },
         {"a", "c"}},
        {"a key's own value is replaced in place", 1000, 2,
         [](Cache& c) {
             const quint64 walkStart = c.clock();
             c.insert(1, "a", 10, walkStart);
             c.insert(2, "b", 10, walkStart);
             // The cache is full and both entries belong to the walk, yet this succeeds, because
             // replacing a key takes no additional place.
             EXPECT_TRUE(c.insert(3, "a", 10, walkStart));
             EXPECT_EQ(c.value("a"), 3);
         },
         {"a", "b"}},
        {"without a walk start the least recently used goes", 1000, 2,
         [](Cache& c) {
             c.insert(1, "a", 10);
             c.insert(2, "b", 10);
             c.insert(3, "c", 10);
         },
         {"b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cache cache(c.byteLimit, c.countLimit);
        c.run(cache);
        EXPECT_EQ(sortedKeys(cache), c.kept);
        EXPECT_LE(cache.count(), c.countLimit);
        EXPECT_LE(cache.bytes(), c.byteLimit);
    }
}

TEST(ActivityCache, ClockCountsInsertionsAndHitsOnly)
{
    Cache cache(100, 10);
    cache.insert(1, "a", 1);
    cache.insert(2, "b", 1);
    EXPECT_EQ(cache.clock(), 2u);
    // A miss must leave the clock alone, since no entry was used that could take a new stamp.
    EXPECT_FALSE(cache.value("missing"));
    EXPECT_EQ(cache.clock(), 2u);
    ASSERT_NE(cache.lookup("a"), nullptr);
    EXPECT_EQ(cache.clock(), 3u);
    EXPECT_EQ(cache.entries().value("a").used, 3u);
    cache.remove("b");
    EXPECT_EQ(cache.clock(), 3u);
    cache.removeAll();
    // Clearing starts the clock again from 0 but keeps both limits, so a walk start taken earlier
    // no longer fits the new stamps.
    EXPECT_EQ(cache.clock(), 0u);
    EXPECT_EQ(cache.bytes(), 0);
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.byteLimit(), 100);
    EXPECT_EQ(cache.countLimit(), 10);
}

TEST(ActivityCache, PathKeysCompareExactly)
{
    // Two names that differ only in normalization are two files.
    Cache cache(100, 10);
    // This name holds "é" as one code point and the next as "e" with a combining accent. They look
    // alike but differ in bytes, so the second must not replace the first.
    cache.insert(1, QString::fromUtf8("/logs/caf\xC3\xA9.jsonl"), 1);
    cache.insert(2, QString::fromUtf8("/logs/cafe\xCC\x81.jsonl"), 1);
    EXPECT_EQ(cache.count(), 2);
}

// A session starts at 512 and a repository at 128, and their text fields add two for each UTF-8
// byte.
TEST(CacheCost, SessionsAndRepositories)
{
    AgentSession empty;
    EXPECT_EQ(empty.cacheCost(), 512);

    AgentSession withBranch;
    withBranch.branches.insert("main");
    EXPECT_EQ(withBranch.cacheCost(), 512 + 72);

    AgentSession full;
    full.id = "codex:1";                       // 7 bytes
    full.parentID = "codex:0";                 // 7 bytes
    full.cwd = QString::fromUtf8("/r\xC3\xA9"); // 4 bytes
    full.title = "T";                          // 1 byte
    full.events = {{QuorvelAPI::Instant::fromMicros(0), true}, {QuorvelAPI::Instant::fromMicros(1), false}};
    // Two events at 32 and 19 bytes of text counted twice give 512 + 64 + 38 = 614. The cwd has
    // three characters but counts as 4 bytes.
    EXPECT_EQ(full.cacheCost(), 512 + 2 * 32 + 2 * (7 + 7 + 4 + 1));

    // The 7 bytes of "scratch" count twice, so 128 + 14 is 142; the empty and absent texts add
    // nothing.
    EXPECT_EQ(ActivityRepository("scratch", "", std::nullopt, false, std::nullopt).cacheCost(), 142);
    EXPECT_EQ(ActivityRepository("k", "n", "o", true, "i").cacheCost(), 128 + 8);
    EXPECT_EQ(ActivityRepository("k", "n", "", true, std::nullopt).cacheCost(), 128 + 4);
}
