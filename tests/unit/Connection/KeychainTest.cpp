// The Secret Service keychain. ctest runs this file on a private session bus
// with gnome-keyring where it is installed (support/with-secret-service).
#include "Connection/Keychain.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QUuid>

using namespace QuorvelKit;

namespace {

bool secretServiceRuns()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
}

// A service of its own per test, so runs never see each other's items.
QString freshService() { return QStringLiteral("com.quorvelhq.test.") + QUuid::createUuid().toString(QUuid::Id128); }

// A Secret Service answers only when one owns its name on the session bus.
class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!secretServiceRuns())
            GTEST_SKIP() << "no Secret Service owns org.freedesktop.secrets on a D-Bus session bus";
    }

    const QString service = freshService();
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

// With no secure store, nothing is kept: no fallback to a file in the clear.
TEST(KeychainWithoutSecretService, KeepsNothing)
{
    if (secretServiceRuns()) GTEST_SKIP() << "a Secret Service runs on the session bus";
    Keychain keychain(freshService());
    keychain.write(QStringLiteral("rt-1"), QStringLiteral("https://a"));
    EXPECT_EQ(keychain.read(QStringLiteral("https://a")), std::nullopt);
    keychain.delete_(QStringLiteral("https://a"));
}

} // namespace
