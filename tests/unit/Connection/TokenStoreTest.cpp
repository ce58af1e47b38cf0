// The in-memory token store, and the Secret Service keychain where a
// Secret Service runs on the session bus.
#include "Connection/Keychain.h"
#include "Connection/MemoryTokenStore.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QUuid>

#include <thread>
#include <vector>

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
            const QString own = QStringLiteral("key-%1").arg(t);
            for (int i = 0; i < rounds; ++i) {
                store.set(QString::number(i), own);
                store.set(QString::number(t), QStringLiteral("shared"));
                if (store.get(own) != QString::number(i)) ADD_FAILURE() << "lost own write";
                (void)store.get(QStringLiteral("shared"));
                if (i % 2 == 0) store.remove(own);
            }
        });
    }
    for (auto& w : workers) w.join();
    for (int t = 0; t < threads; ++t) EXPECT_EQ(store.get(QStringLiteral("key-%1").arg(t)), QString::number(rounds - 1));
    const auto shared = store.get(QStringLiteral("shared"));
    ASSERT_TRUE(shared);
    EXPECT_GE(shared->toInt(), 0);
    EXPECT_LT(shared->toInt(), threads);
}

// A Secret Service answers only when one owns its name on the session bus.
class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) GTEST_SKIP() << "no D-Bus session bus: the keychain needs a Secret Service";
        if (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
            GTEST_SKIP() << "no Secret Service owns org.freedesktop.secrets on the session bus";
    }

    // A service of its own per test, so runs never see each other's items.
    const QString service = QStringLiteral("com.quorvelhq.test.") + QUuid::createUuid().toString(QUuid::Id128);
};

TEST_F(KeychainTest, WriteReadReplaceDelete)
{
    Keychain keychain(service);
    const QString key = QStringLiteral("https://a");
    EXPECT_EQ(keychain.read(key), std::nullopt);
    keychain.write(QStringLiteral("rt-1 ü"), key);
    EXPECT_EQ(keychain.read(key), QStringLiteral("rt-1 ü"));
    keychain.write(QStringLiteral("rt-2"), key);
    EXPECT_EQ(keychain.read(key), QStringLiteral("rt-2"));
    keychain.delete_(key);
    EXPECT_EQ(keychain.read(key), std::nullopt);
    keychain.delete_(key);
    EXPECT_EQ(keychain.read(key), std::nullopt);
}

TEST_F(KeychainTest, KeysAndServicesAreSeparate)
{
    Keychain first(service);
    Keychain second(service + QStringLiteral(".other"));
    first.write(QStringLiteral("root"), QStringLiteral("https://a"));
    first.write(QStringLiteral("slash"), QStringLiteral("https://a/"));
    EXPECT_EQ(first.read(QStringLiteral("https://a")), QStringLiteral("root"));
    EXPECT_EQ(first.read(QStringLiteral("https://a/")), QStringLiteral("slash"));
    EXPECT_EQ(second.read(QStringLiteral("https://a")), std::nullopt);

    TokenStore& store = second;
    store.set(QStringLiteral("other"), QStringLiteral("https://a"));
    EXPECT_EQ(first.read(QStringLiteral("https://a")), QStringLiteral("root"));
    EXPECT_EQ(store.get(QStringLiteral("https://a")), QStringLiteral("other"));

    first.delete_(QStringLiteral("https://a"));
    first.delete_(QStringLiteral("https://a/"));
    store.remove(QStringLiteral("https://a"));
    EXPECT_EQ(store.get(QStringLiteral("https://a")), std::nullopt);
}

} // namespace
