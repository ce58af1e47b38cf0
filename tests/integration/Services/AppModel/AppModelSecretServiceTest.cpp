// The app model over the app's own keychain (QtKeychain and the Secret
// Service layer) against the stand-in Secret Service, which each test starts
// on the wrapper's private session bus in the keyring's state it needs
// (support/with-secret-service --standin): a locked keyring whose unlock
// prompt is cancelled, held or answered later, a fresh keyring without a
// login collection, and a keyring daemon started anew.

#include "integration/Services/AppModel/AppModelHarness.h"

#include "Connection/Keychain.h"
#include "SecretServiceKeyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

namespace {

using namespace AppModelTesting;
using QuorvelKit::TokenAnswer;

// The stand-in Secret Service, as a process of its own on the session bus.
class StandinKeyring {
public:
    explicit StandinKeyring(QStringList arguments)
    {
        m_process.setProgram(QStringLiteral(QUORVEL_SECRET_SERVICE));
        m_process.setArguments(std::move(arguments));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_ready = m_process.waitForStarted(5000) && m_process.waitForReadyRead(10000)
            && m_process.readAll().contains("ready");
    }
    ~StandinKeyring()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(5000);
    }
    StandinKeyring(const StandinKeyring&) = delete;
    StandinKeyring& operator=(const StandinKeyring&) = delete;

    bool ready() const { return m_ready; }

    // A call on the stand-in's own interface.
    QVariant control(const QString& method, const QVariantList& arguments = {}) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                           QStringLiteral("/org/quorvel/test"),
                                                           QStringLiteral("org.quorvel.test.SecretService"), method);
        call.setArguments(arguments);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method.toStdString() << ": " << reply.errorMessage().toStdString();
        return reply.arguments().value(0);
    }
    int prompts() const { return control(QStringLiteral("Prompts")).toInt(); }
    int items() const { return control(QStringLiteral("ItemCount")).toInt(); }

private:
    QProcess m_process;
    bool m_ready = false;
};

class AppModelSecretServiceTest : public AppModelHarness {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no D-Bus session bus (dbus-run-session missing)";
        ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
            << "a Secret Service runs already; this test starts its own";
        AppModelHarness::SetUp();
    }

    std::unique_ptr<StandinKeyring> startKeyring(QStringList arguments = {})
    {
        auto keyring = std::make_unique<StandinKeyring>(std::move(arguments));
        EXPECT_TRUE(keyring->ready());
        return keyring;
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

    // Signs in once online, so the account is remembered with its user.
    void rememberAccount()
    {
        model = makeKeychainModel();
        QuorvelTest::waitFor(model->start());
        QuorvelTest::waitFor(model->signIn(email, password));
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);
        ASSERT_TRUE(runUntil([&] { return storedDocument(QStringLiteral("workspace:") + workspace); }));
        ASSERT_TRUE(runUntil([&] { return model->account()->liveSync().state() == LiveSync::State::connected; }));
        model.reset();
        settle(50);
    }

    bool online() const { return model->account() && model->account()->liveSync().state() == LiveSync::State::connected; }

    // The app's keychain, as QuorvelApp makes it.
    std::shared_ptr<QuorvelKit::Keychain> keychain =
        QuorvelPlatform::secretServiceKeychain(QStringLiteral("com.quorvelhq.refresh-token"));
};

} // namespace

TEST_F(AppModelSecretServiceTest, ACancelledUnlockKeepsTheAccountOpenOfflineAndItSignsInOnceTheKeyringUnlocks)
{
    const auto keyring = startKeyring();
    rememberAccount();
    ASSERT_FALSE(HasFatalFailure());
    keyring->control(QStringLiteral("Lock"));
    keyring->control(QStringLiteral("SetPromptAnswer"), {QStringLiteral("dismiss")});

    model = makeKeychainModel();
    std::vector<PhaseKind> seen;
    QObject::connect(model.get(), &AppModel::phaseChanged, [&] { seen.push_back(model->phaseKind()); });
    QuorvelTest::waitFor(model->start());
    // Open from its store, as offline; nobody signed out.
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    ASSERT_TRUE(model->me());
    EXPECT_EQ(model->me()->email, email);
    ASSERT_TRUE(model->tracker());
    server.clearRequests();
    settle(400);
    // One prompt for the start; the loading, the polls and live sync wait
    // for the keyring instead of asking again.
    EXPECT_EQ(keyring->prompts(), 1);
    EXPECT_TRUE(model->client()->session()->isTokenStoreRefused());
    EXPECT_EQ(server.requestCount("POST", "/api/auth/refresh"), 0);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_TRUE(model->signInNoticeText().isEmpty());
    EXPECT_FALSE(online());

    // The user's next action asks once more, and is refused once more.
    QuorvelTest::waitFor(model->startTimer(QuorvelKit::EntryDetails{}));
    ASSERT_TRUE(runUntil([&] { return keyring->prompts() == 2; }));
    settle(300);
    EXPECT_EQ(keyring->prompts(), 2);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    ASSERT_TRUE(model->tracker()->running());

    // Unlocked by its user elsewhere: the account goes online with no prompt,
    // and the timer reaches the server.
    keyring->control(QStringLiteral("Unlock"));
    ASSERT_TRUE(runUntil([&] { return online(); }, 10000));
    EXPECT_GE(server.requestCount("POST", "/api/auth/refresh"), 1);
    ASSERT_TRUE(runUntil([&] { return model->account()->outbox().pendingCount() == 0; }, 10000));
    EXPECT_EQ(server.timeEntries().entries(workspace).size(), 1);
    EXPECT_EQ(keyring->prompts(), 2);
    EXPECT_EQ(seen, std::vector<PhaseKind>{PhaseKind::signedIn});
    EXPECT_TRUE(model->signInNoticeText().isEmpty());
    EXPECT_TRUE(keychain->get(QuorvelKit::absoluteText(serverURL())).has_value());
}

TEST_F(AppModelSecretServiceTest, APromptLeftOpenHoldsNoCallPastTheGraceTimeAndItsUnlockSignsIn)
{
    const auto keyring = startKeyring();
    rememberAccount();
    ASSERT_FALSE(HasFatalFailure());
    keyring->control(QStringLiteral("Lock"));
    keyring->control(QStringLiteral("SetPromptAnswer"), {QStringLiteral("hold")});

    model = makeKeychainModel();
    QuorvelTest::waitFor(model->start());
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    ASSERT_TRUE(model->tracker());
    // The first load does not wait for the user: it ends as offline does,
    // within the grace time, and shows the stored weeks.
    ASSERT_TRUE(runUntil([&] { return !model->tracker()->state().is<Tracker::LoadState::Loading>(); }, 3000));
    EXPECT_GT(model->tracker()->weeksLoaded(), 0);
    EXPECT_TRUE(model->waitingForKeyring());
    settle(300);
    // One prompt, however many calls asked meanwhile.
    EXPECT_EQ(keyring->prompts(), 1);

    // The user unlocks at the prompt.
    keyring->control(QStringLiteral("AnswerPrompts"), {QStringLiteral("accept")});
    ASSERT_TRUE(runUntil([&] { return online(); }, 10000));
    EXPECT_TRUE(model->tracker()->state().is<Tracker::LoadState::Loaded>());
    EXPECT_FALSE(model->waitingForKeyring());
    EXPECT_EQ(keyring->prompts(), 1);
    EXPECT_TRUE(model->signInNoticeText().isEmpty());
}

TEST_F(AppModelSecretServiceTest, AKeyringWithoutALoginCollectionGetsADefaultOneAtSignIn)
{
    const auto keyring = startKeyring({QStringLiteral("--without-login")});
    model = makeKeychainModel();
    QuorvelTest::waitFor(model->start());
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);

    QuorvelTest::waitFor(model->signIn(email, password));
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    // Made through the keyring's own prompt, under the "default" alias.
    EXPECT_EQ(keyring->prompts(), 1);
    EXPECT_EQ(keyring->items(), 1);
    const TokenAnswer stored = QuorvelTest::waitFor(keychain->lookUp(QuorvelKit::absoluteText(serverURL())));
    EXPECT_EQ(stored.kind, TokenAnswer::Kind::value);
    EXPECT_EQ(server.requestCount("POST", "/api/auth/logout"), 0);
}

// A read started ahead is taken by the next look-up of its key, which then
// asks the keyring nothing more; a write or a removal in between is what
// that look-up reads, and a look-up of another key asks for itself.
TEST_F(AppModelSecretServiceTest, ALookUpTakesTheReadStartedAheadUnlessTheKeyChangedSince)
{
    const auto keyring = startKeyring();
    const QString key = QStringLiteral("https://quorvel.example");
    const QString other = QStringLiteral("https://other.example");
    QuorvelTest::waitFor(keychain->keep(QStringLiteral("kept"), key));
    QuorvelTest::waitFor(keychain->keep(QStringLiteral("elsewhere"), other));

    const auto searches = [&] { return keyring->control(QStringLiteral("Searches")).toInt(); };
    struct Case {
        const char* name;
        std::function<void()> between; // after the read ahead, before the look-up
        QString lookedUp;
        TokenAnswer answer;
        bool asksAgain; // the look-up asks the keyring itself
    };
    const Case cases[] = {
        {"nothing", [] {}, key, TokenAnswer::found(QStringLiteral("kept")), false},
        {"a write", [&] { QuorvelTest::waitFor(keychain->keep(QStringLiteral("new"), key)); }, key,
         TokenAnswer::found(QStringLiteral("new")), true},
        {"a removal", [&] { QuorvelTest::waitFor(keychain->forget(key)); }, key, TokenAnswer::none(), true},
        {"another key", [] {}, other, TokenAnswer::found(QStringLiteral("elsewhere")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorvelTest::waitFor(keychain->keep(QStringLiteral("kept"), key));
        const int before = searches();
        keychain->lookUpAhead(key);
        // The read ahead reaches the keyring without the caller's event loop.
        ASSERT_TRUE(runUntil([&] { return searches() > before; }));
        c.between();
        const int atLookUp = searches();
        EXPECT_EQ(QuorvelTest::waitFor(keychain->lookUp(c.lookedUp)), c.answer);
        if (c.asksAgain) {
            EXPECT_GT(searches(), atLookUp);
        } else {
            EXPECT_EQ(searches(), atLookUp);
        }
        // Taken once: the next look-up asks again.
        const int again = searches();
        EXPECT_EQ(QuorvelTest::waitFor(keychain->lookUp(c.lookedUp)), c.answer);
        EXPECT_GT(searches(), again);
    }
}

// The app reads the stored sign-in and the remembered account's store ahead
// while it makes its windows. The start that follows takes that read: the
// same screens as a start without it, one read of the keyring, and a
// cancelled unlock prompt still leaves the user signed in, offline.
TEST_F(AppModelSecretServiceTest, AStartAfterReadingAheadShowsWhatAStartWithoutItShows)
{
    const auto keyring = startKeyring();
    rememberAccount();
    ASSERT_FALSE(HasFatalFailure());

    struct Case {
        const char* name;
        bool locked; // with its unlock prompt cancelled
        bool online;
        int prompts;
    };
    const Case cases[] = {
        {"an open keyring", false, true, 0},
        {"a locked keyring whose prompt is cancelled", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keyring->control(c.locked ? QStringLiteral("Lock") : QStringLiteral("Unlock"));
        keyring->control(QStringLiteral("SetPromptAnswer"), {QStringLiteral("dismiss")});
        const int prompts = keyring->prompts();
        const int searches = keyring->control(QStringLiteral("Searches")).toInt();

        model = makeKeychainModel();
        std::vector<PhaseKind> seen;
        QObject::connect(model.get(), &AppModel::phaseChanged, [&] { seen.push_back(model->phaseKind()); });
        ASSERT_TRUE(model->readAhead());
        // The keyring is asked before the start.
        ASSERT_TRUE(runUntil([&] { return keyring->control(QStringLiteral("Searches")).toInt() > searches; }));
        QuorvelTest::waitFor(model->start());
        EXPECT_EQ(seen, std::vector<PhaseKind>{PhaseKind::signedIn});
        ASSERT_TRUE(model->me());
        EXPECT_EQ(model->me()->email, email);
        ASSERT_TRUE(model->tracker());
        EXPECT_TRUE(runUntil([&] { return model->tracker()->weeksLoaded() > 0; }, 5000));
        if (c.online) {
            EXPECT_TRUE(runUntil([&] { return online(); }, 10000));
        }
        settle(300);
        EXPECT_EQ(online(), c.online);
        EXPECT_EQ(keyring->prompts() - prompts, c.prompts);
        EXPECT_EQ(model->client()->session()->isTokenStoreRefused(), c.locked);
        EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
        EXPECT_TRUE(model->signInNoticeText().isEmpty());
        model.reset();
        settle(50);
    }
    // Nobody was signed out: the sign-in is still kept.
    keyring->control(QStringLiteral("Unlock"));
    EXPECT_TRUE(keychain->get(QuorvelKit::absoluteText(serverURL())).has_value());
}

TEST_F(AppModelSecretServiceTest, AKeyringStartedAnewIsReachedThroughANewSession)
{
    const auto keyring = startKeyring();
    const QString key = QStringLiteral("https://quorvel.example");

    // Every operation, each once before the restart and once after it.
    QuorvelTest::waitFor(keychain->keep(QStringLiteral("before"), key));
    EXPECT_EQ(QuorvelTest::waitFor(keychain->lookUp(key)), TokenAnswer::found(QStringLiteral("before")));
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"a read", [&] { EXPECT_EQ(QuorvelTest::waitFor(keychain->lookUp(key)), TokenAnswer::found(QStringLiteral("before"))); }},
        {"a write", [&] {
             QuorvelTest::waitFor(keychain->keep(QStringLiteral("after"), key));
             EXPECT_EQ(QuorvelTest::waitFor(keychain->lookUp(key)), TokenAnswer::found(QStringLiteral("after")));
         }},
        {"a removal", [&] {
             QuorvelTest::waitFor(keychain->forget(key));
             EXPECT_EQ(QuorvelTest::waitFor(keychain->lookUp(key)), TokenAnswer::none());
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        keyring->control(QStringLiteral("Restart"));
        ASSERT_TRUE(runUntil([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
        }));
        step.run();
    }

    // And the app's own session renews through it.
    rememberAccount();
    ASSERT_FALSE(HasFatalFailure());
    model = makeKeychainModel();
    QuorvelTest::waitFor(model->start());
    ASSERT_TRUE(runUntil([&] { return online(); }));
    keyring->control(QStringLiteral("Restart"));
    ASSERT_TRUE(runUntil([] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
    }));
    EXPECT_FALSE(QuorvelTest::waitFor(model->client()->session()->renewAccessToken()).isEmpty());
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
}
