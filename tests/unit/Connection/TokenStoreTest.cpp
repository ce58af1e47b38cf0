// The in-memory token store.
#include "Connection/MemoryTokenStore.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace TokenStoreTests {

using namespace QuorvelKit;

namespace {

TEST(MemoryTokenStore, GetSetRemove)
{
    MemoryTokenStore store;
    EXPECT_EQ(store.get(QStringLiteral("https://a")), std::nullopt);
    store.set(QStringLiteral("one"), QStringLiteral("https://a"));
    store.set(QStringLiteral("two"), QStringLiteral("https://a/"));
    store.set(QStringLiteral("three"), QStringLiteral("https://a"));
    EXPECT_EQ(store.get(QStringLiteral("https://a")), QStringLiteral("three"));
    EXPECT_EQ(store.get(QStringLiteral("https://a/")), QStringLiteral("two"));
    store.remove(QStringLiteral("https://a"));
    store.remove(QStringLiteral("never written"));
    EXPECT_EQ(store.get(QStringLiteral("https://a")), std::nullopt);
    EXPECT_EQ(store.get(QStringLiteral("https://a/")), QStringLiteral("two"));
}

TEST(MemoryTokenStore, EightThreadsAtOnce)
{
    MemoryTokenStore store;
    constexpr int threads = 8;
    constexpr int rounds = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&store, t] {
            // Only this thread touches its own key, so a read right after the write must give the
            // same round. The shared key is written by all the threads at once and may hold the
            // number of any of them.
            const QString own = QStringLiteral("key-%1").arg(t);
            for (int i = 0; i < rounds; ++i) {
                store.set(QString::number(i), own);
                store.set(QString::number(t), QStringLiteral("shared"));
                if (store.get(own) != QString::number(i)) ADD_FAILURE() << "lost own write";
                (void)store.get(QStringLiteral("shared"));
                // Even rounds remove the key and odd ones leave it. The last round is 499, so each
                // key ends with "499"; an odd number of rounds would break the check after the
                // join.
                if (i % 2 == 0) store.remove(own);
            }
        });
    }
    // The workers hold a reference to the store, so they must end before the final reads and
    // before it goes out of scope.
    for (auto& w : workers) w.join();
    for (int t = 0; t < threads; ++t) EXPECT_EQ(store.get(QStringLiteral("key-%1").arg(t)), QString::number(rounds - 1));
    const auto shared = store.get(QStringLiteral("shared"));
    ASSERT_TRUE(shared);
    EXPECT_GE(shared->toInt(), 0);
    EXPECT_LT(shared->toInt(), threads);
}

} // namespace

} // namespace TokenStoreTests
