// A keyring that cannot give the sign-in (locked, refused, no Secret
// Service) is no sign-out: a remembered account opens from its store and
// signs in once the keyring answers; without one the screen says so and
// "Try Again" goes on; a renewal that cannot read the keyring ends nothing;
// a sign-in whose token the keyring refuses ends on the server.

#include "integration/Services/AppModel/AppModelHarness.h"

#include "Connection/TokenStore.h"
#include "Workspace/ErrorDescription.h"

namespace {

using namespace AppModelTesting;
using QuorvelKit::TokenStoreError;

const QString locked = QStringLiteral("The keyring is locked.");

class AppModelKeyringTest : public AppModelHarness {
protected:
    // Signs in online once, so the account is remembered and its store holds the user.
    void rememberAccount()
    {
        storeSignIn();
        model = makeModel();
        startOnline();
        // Gone before a test makes the next model, which then opens the same store files; the
        // token and the remembered account stay behind in the fixture.
        model.reset();
        settle(50);
    }

    AppModel::Seams shortSeams()
    {
        AppModel::Seams s = seams();
        s.timings.poll = 50ms;
        s.timings.keyringGrace = 20ms;
        return s;
    }
};

} // namespace

TEST_F(AppModelKeyringTest, ALockedKeyringAtStartOpensTheRememberedAccountAndSignsInOnceUnlocked)
{
    seed(QStringLiteral("e1"), QStringLiteral("Known"), 0, 30);
    rememberAccount();
    server.clearRequests();

    // Set before the model exists, so its very first read already meets the locked keyring.
    tokens->failReads(locked);
    model = makeModel(shortSeams());
    std::vector<PhaseKind> seen;
    // Connected before start(), so that a passing signed-out phase could not go unseen.
    QObject::connect(model.get(), &AppModel::phaseChanged, [&] { seen.push_back(model->phaseKind()); });
    QuorvelTest::waitFor(model->start());

    // From the store, as offline; nobody was signed out.
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    ASSERT_TRUE(model->me());
    EXPECT_EQ(model->me()->email, email);
    ASSERT_TRUE(model->tracker());
    ASSERT_TRUE(runUntil([&] { return !model->tracker()->entries().empty(); }));
    settle(200);
    // The 200 ms leave room for about four polls at 50 ms; without a readable token none of them
    // may turn into a refresh request.
    EXPECT_EQ(server.requestCount("POST", "/api/auth/refresh"), 0);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_TRUE(model->signInNoticeText().isEmpty());

    // Unlocked: the next call renews the session and the account goes online.
    tokens->failReads(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return model->account()->liveSync().state() == LiveSync::State::connected; }, 5000));
    EXPECT_GE(server.requestCount("POST", "/api/auth/refresh"), 1);
    // One change in all: neither the locked start nor going online passes through another phase.
    EXPECT_EQ(seen, std::vector<PhaseKind>{PhaseKind::signedIn});
    EXPECT_TRUE(model->signInNoticeText().isEmpty());
}

TEST_F(AppModelKeyringTest, WithoutARememberedAccountTheScreenSaysTheKeyringIsLockedAndTryAgainGoesOn)
{
    storeSignIn();
    // Forgets the user but leaves the refresh token, so there is no account to open and only the
    // keyring can help.
    defaults->remove(accountKey());
    server.clearRequests();
    tokens->failReads(locked);
    model = makeModel(shortSeams());
    QuorvelTest::waitFor(model->start());
    EXPECT_EQ(model->phaseKind(), PhaseKind::unavailable);
    EXPECT_EQ(model->unavailableMessage(), AppModel::keyringUnavailableMessage(locked));
    EXPECT_TRUE(model->unavailableMessage().contains(QStringLiteral("keyring is locked")));
    EXPECT_EQ(server.requestCount(), 0);

    tokens->failReads(std::nullopt);
    // The same model goes on without a restart; the failed read has removed nothing, so the stored
    // token still signs in.
    QuorvelTest::waitFor(model->loadAccount()); // "Try Again"
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_EQ(model->me()->email, email);
}

TEST_F(AppModelKeyringTest, ARenewalThatCannotReadTheKeyringEndsNothing)
{
    rememberAccount();
    model = makeModel(shortSeams());
    startOnline();
    QSignalSpy ended(model->client()->session(), &QuorvelKit::AuthSession::sessionEnded);

    tokens->failReads(locked);
    // Catches the failure as a pointer, so that a missing exception fails the assertion below and
    // the type can be examined after it.
    const std::exception_ptr failure = [&]() -> std::exception_ptr {
        try {
            (void)QuorvelTest::waitFor(model->client()->session()->renewAccessToken());
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }();
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const TokenStoreError& error) {
        EXPECT_EQ(error.kind(), TokenStoreError::Kind::unavailable);
        EXPECT_EQ(error.description(), locked);
    } catch (...) {
        ADD_FAILURE() << "another error";
    }
    // Gives a late sessionEnded signal time to arrive before the count.
    settle(200);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_TRUE(model->hasAccount());
    // Reads must work again before the next line, which looks into the store itself: the token is
    // still there, and the renewal that failed now succeeds.
    tokens->failReads(std::nullopt);
    EXPECT_TRUE(tokens->get(QuorvelKit::absoluteText(serverURL())).has_value());
    EXPECT_FALSE(QuorvelTest::waitFor(model->client()->session()->renewAccessToken()).isEmpty());
}

TEST_F(AppModelKeyringTest, ARefusedTokenEndsTheNewSessionOnTheServerAndSaysWhy)
{
    model = makeModel(shortSeams());
    QuorvelTest::waitFor(model->start());
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);
    // Only writes fail, so the server accepts the password and opens a session before the token
    // turns out to be impossible to keep.
    tokens->failWrites(TokenStoreError(TokenStoreError::Kind::refused, locked));
    const std::exception_ptr failure = [&]() -> std::exception_ptr {
        try {
            QuorvelTest::waitFor(model->signIn(email, password));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }();
    ASSERT_TRUE(failure);
    const QString shown = QuorvelKit::errorDescription(failure);
    EXPECT_TRUE(shown.contains(QStringLiteral("ended on the server"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(locked)) << shown.toStdString();
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    ASSERT_EQ(server.requestCount("POST", "/api/auth/logout"), 1);
    QJsonObject logout;
    for (const auto& request : server.requests())
        if (request.path == "/api/auth/logout") logout = QJsonDocument::fromJson(request.body).object();
    // A missing field would read as an empty string too, and the check after this one would then
    // say nothing about the new session.
    EXPECT_FALSE(logout.value(QStringLiteral("refreshToken")).toString().isEmpty());
    EXPECT_FALSE(server.auth().isRefreshTokenLive(logout.value(QStringLiteral("refreshToken")).toString().toUtf8()));
}
