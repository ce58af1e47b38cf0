// The Secret Service keychain. ctest runs this file on a private session bus
// with gnome-keyring where it is installed (support/with-secret-service).
#include "Connection/Keychain.h"
#include "SecretService.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QUuid>

#include <chrono>
#include <signal.h>

namespace KeychainTests {

using namespace QuorvelKit;

namespace {

// A service of its own per test, so runs never see each other's items.
QString freshService() { return QStringLiteral("com.quorvelhq.test.") + QUuid::createUuid().toString(QUuid::Id128); }

// A Secret Service answers only when one owns its name on the session bus.
class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QuorvelTest::secretServiceRuns())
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

// A Secret Service that does not answer (here: stopped, as while an unlock
// prompt waits) holds no caller past the keychain's bound: a write fails with
// a time-out the sign-in can show, a read gives absent.
TEST_F(KeychainTest, AServiceThatDoesNotAnswerHoldsNoCallerPastTheBound)
{
    const uint pid = QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.freedesktop.secrets"));
    ASSERT_GT(pid, 0u);
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid_t(pid)};

    using namespace std::chrono_literals;
    const Keychain keychain(service, 300ms);
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        keychain.write(QStringLiteral("rt-1"), QStringLiteral("https://a"));
        ADD_FAILURE() << "written";
    } catch (const TokenStoreError& error) {
        EXPECT_EQ(error.kind(), TokenStoreError::Kind::timedOut);
        EXPECT_FALSE(error.description().isEmpty());
    }
    EXPECT_EQ(keychain.read(QStringLiteral("https://a")), std::nullopt);
    EXPECT_THROW(keychain.delete_(QStringLiteral("https://a")), TokenStoreError);
    // Three calls of 300 ms each; far below what an unbounded wait would take.
    EXPECT_LT(elapsed.elapsed(), 5000);
}

} // namespace

} // namespace KeychainTests
