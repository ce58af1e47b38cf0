// The keychain with no secure store. ctest runs this file with no session
// bus (support/without-session-bus), so it always runs there.
#include "Connection/Keychain.h"
#include "SecretService.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace KeychainWithoutSecretServiceTests {

using namespace QuorvelKit;

namespace {

// With no secure store, nothing is kept: no fallback to a file in the clear.
TEST(KeychainWithoutSecretService, KeepsNothing)
{
    if (QuorvelTest::secretServiceRuns()) {
        if (qEnvironmentVariableIsSet("QUORVEL_NO_SESSION_BUS")) FAIL() << "a Secret Service answers with no session bus";
        GTEST_SKIP() << "a Secret Service runs on the session bus";
    }
    Keychain keychain(QStringLiteral("com.quorvelhq.test.") + QUuid::createUuid().toString(QUuid::Id128));
    // The write fails, and says so, rather than keep the value elsewhere.
    EXPECT_THROW(keychain.write(QStringLiteral("rt-1"), QStringLiteral("https://a")), TokenStoreError);
    EXPECT_EQ(keychain.read(QStringLiteral("https://a")), std::nullopt);
}

} // namespace

} // namespace KeychainWithoutSecretServiceTests
