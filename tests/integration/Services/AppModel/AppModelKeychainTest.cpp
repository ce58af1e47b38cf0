// The app model over the real keychain: gnome-keyring on a private session
// bus (support/with-secret-service), held still (SIGSTOP) as an unlock
// prompt waiting for the user holds it. A sign-in completes once it answers,
// 8 s later, with the event loop turning all along; a start opens the
// remembered account from its store at once and signs in once it answers,
// never passing through "signed out".

#include "integration/Services/AppModel/AppModelHarness.h"
#include "unit/Connection/SecretService.h"

#include "Connection/Keychain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>
#include <QUuid>

#include <signal.h>

namespace {

using namespace AppModelTesting;

// Holds the Secret Service still while it lives (or until resumed).
class HeldKeyring {
public:
    HeldKeyring()
        : m_pid(pid_t(QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.freedesktop.secrets"))))
    {
        if (m_pid > 0) m_held = ::kill(m_pid, SIGSTOP) == 0;
    }
    ~HeldKeyring() { resume(); }
    HeldKeyring(const HeldKeyring&) = delete;
    HeldKeyring& operator=(const HeldKeyring&) = delete;

    bool held() const { return m_held; }
    void resume()
    {
        if (std::exchange(m_held, false)) ::kill(m_pid, SIGCONT);
    }

private:
    pid_t m_pid = 0;
    bool m_held = false;
};

class AppModelKeychainTest : public AppModelHarness {
protected:
    void SetUp() override
    {
        if (!QuorvelTest::secretServiceRuns())
            GTEST_SKIP() << "no Secret Service owns org.freedesktop.secrets on a D-Bus session bus";
        AppModelHarness::SetUp();
    }

    std::unique_ptr<AppModel> makeKeychainModel()
    {
        AppModel::Seams s = seams();
        s.timings.poll = 100ms;
        s.timings.keyringGrace = 200ms;
        QuorvelTest::AppModelParts parts = modelParts();
        parts.tokens = keychain;
        parts.seams = std::move(s);
        return QuorvelTest::makeAppModel(std::move(parts));
    }

    std::shared_ptr<QuorvelKit::Keychain> keychain = std::make_shared<QuorvelKit::Keychain>(
        QStringLiteral("com.quorvelhq.test.") + QUuid::createUuid().toString(QUuid::Id128));
};

} // namespace

TEST_F(AppModelKeychainTest, ASignInCompletesWhenTheKeyringAnswersLateAndTheWindowKeepsTurning)
{
    model = makeKeychainModel();
    QuorvelTest::waitFor(model->start());
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);

    HeldKeyring hold;
    ASSERT_TRUE(hold.held());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QTimer::singleShot(8000, &ticker, [&] { hold.resume(); }); // the ticker goes before the hold

    QCoro::Task<void> signingIn = model->signIn(email, password);
    ASSERT_TRUE(runUntil([&] { return model->waitingForKeyring(); }, 5000));
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    const int ticksWhileWaiting = ticks;
    ASSERT_TRUE(runUntil([&] { return !model->waitingForKeyring(); }, 30000));
    // The event loop turned through the wait: about 800 ticks in 8 s.
    EXPECT_GT(ticks - ticksWhileWaiting, 200);
    QuorvelTest::waitFor(std::move(signingIn));
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_TRUE(keychain->get(QuorvelKit::absoluteText(serverURL())).has_value());
}

TEST_F(AppModelKeychainTest, AKeyringThatDoesNotAnswerAtStartOpensTheRememberedAccountThenSignsIn)
{
    model = makeKeychainModel();
    QuorvelTest::waitFor(model->start());
    QuorvelTest::waitFor(model->signIn(email, password));
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);
    ASSERT_TRUE(runUntil([&] { return storedDocument(QStringLiteral("workspace:") + workspace); }));
    ASSERT_TRUE(runUntil([&] { return model->account()->liveSync().state() == LiveSync::State::connected; }));
    model.reset();
    settle(50);

    HeldKeyring hold;
    ASSERT_TRUE(hold.held());
    model = makeKeychainModel();
    std::vector<PhaseKind> seen;
    QObject::connect(model.get(), &AppModel::phaseChanged, [&] { seen.push_back(model->phaseKind()); });
    QCoro::Task<void> starting = model->start();
    // The window shows the account at once, from its store.
    ASSERT_TRUE(runUntil([&] { return model->phaseKind() == PhaseKind::signedIn; }, 5000));
    ASSERT_TRUE(model->me());
    EXPECT_EQ(model->me()->email, email);
    EXPECT_TRUE(model->waitingForKeyring());
    EXPECT_NE(model->account()->liveSync().state(), LiveSync::State::connected);

    hold.resume();
    QuorvelTest::waitFor(std::move(starting));
    ASSERT_TRUE(runUntil([&] { return model->account()->liveSync().state() == LiveSync::State::connected; }, 10000));
    EXPECT_EQ(seen, std::vector<PhaseKind>{PhaseKind::signedIn});
    EXPECT_TRUE(model->signInNoticeText().isEmpty());
}
