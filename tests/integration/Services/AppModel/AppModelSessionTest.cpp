// The end of the session, and closing the account with and without its store.

#include "integration/Services/AppModel/AppModelHarness.h"

namespace {

using namespace AppModelTesting;

class AppModelSessionTest : public AppModelHarness {
protected:
    // Ends the model's session: its renewal finds the refresh token refused.
    void endSession()
    {
        tokens->set(QStringLiteral("rt-refused"), QuorvelKit::absoluteText(serverURL()));
        try {
            QuorvelTest::waitFor(model->client()->session()->renewAccessToken());
        } catch (const QuorvelKit::APIError&) {
        }
    }
};

TEST_F(AppModelSessionTest, AnEndedSessionSignsOutFromAnyPhaseKeepingTheStore)
{
    storeSignIn();
    model = makeModel();
    startOnline();
    const QString user = model->me()->id;
    model.reset();
    settle(50);
    {
        QuorvelKit::LocalStore store(QUrl::fromLocalFile(storePath(user)));
        QuorvelTest::waitFor(store.deleteDocument(QStringLiteral("me")));
    }

    // The account opens, but without a stored user the app waits for the server, which fails.
    server.faults().failWith("GET", mePath, Answer::problem(500, R"({"title":"Down.","status":500})"));
    model = makeModel();
    QuorvelTest::waitFor(model->start());
    ASSERT_EQ(model->phase(), AppModel::Phase::unavailable(QStringLiteral("Down.")));
    ASSERT_TRUE(model->hasAccount());

    endSession();
    ASSERT_TRUE(runUntil([&] { return model->phaseKind() == PhaseKind::signedOut; }));
    EXPECT_EQ(model->signInNotice(), QStringLiteral("Your session has ended. Please sign in again."));
    EXPECT_FALSE(model->hasAccount());
    EXPECT_TRUE(QFile::exists(storePath(user)));
    EXPECT_EQ(defaults->value(accountKey()), QVariant(user));

    // Once signed out, another end changes nothing.
    QSignalSpy phases(model.get(), &AppModel::phaseChanged);
    QSignalSpy notices(model.get(), &AppModel::signInNoticeChanged);
    QSignalSpy accounts(model.get(), &AppModel::accountChanged);
    endSession();
    settle(100);
    EXPECT_EQ(phases.count(), 0);
    EXPECT_EQ(notices.count(), 0);
    EXPECT_EQ(accounts.count(), 0);
    EXPECT_EQ(model->signInNotice(), QStringLiteral("Your session has ended. Please sign in again."));
}

TEST_F(AppModelSessionTest, ClosingWithTheStoreWhileALoadIsOutLeavesANewStoreOfTheSameUserWhole)
{
    storeSignIn();
    model = makeModel();
    startOnline();
    const QString user = model->me()->id;
    const QString path = storePath(user);

    // A new tracker's load waits at the server, holding the store.
    server.account().setWeekStart(email, 0);
    server.faults().hold("GET", entriesPath);
    QuorvelTest::waitFor(model->reloadMe());
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    const std::weak_ptr<QuorvelKit::LocalStore> closedStore = model->account()->store();
    // Work the old store still has to do when it is closed.
    const auto busy = std::make_shared<bool>(false);
    [](std::shared_ptr<QuorvelKit::LocalStore> store, std::shared_ptr<bool> done) -> QCoro::Task<void> {
        co_await store->execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                               "WHERE x < 1000000) SELECT count(*) FROM c"));
        *done = true;
    }(closedStore.lock(), busy);

    model->closeAccount(true);
    EXPECT_FALSE(model->hasAccount());
    EXPECT_FALSE(model->tracker());
    EXPECT_FALSE(defaults->value(accountKey()).isValid());
    EXPECT_FALSE(closedStore.expired()); // the load still holds it

    // The same user again, at once: a new store at the same file, opened
    // after the old one's files are gone.
    QuorvelTest::waitFor(model->openAccount(user));
    EXPECT_TRUE(*busy);
    ASSERT_TRUE(model->hasAccount());
    EXPECT_EQ(QuorvelTest::waitFor(model->account()->store()->loadDocument<MeResponse>(QStringLiteral("me"))), std::nullopt);
    const std::shared_ptr<QuorvelKit::LocalStore> store = model->account()->store();
    const MeResponse probe = *model->me();
    QuorvelTest::waitFor(store->saveDocument(probe, QStringLiteral("probe")));

    // The old load ends; the old store goes with its tracker.
    server.release("GET", entriesPath);
    ASSERT_TRUE(runUntil([&] { return closedStore.expired(); }));
    settle(50);
    EXPECT_EQ(QuorvelTest::waitFor(store->loadDocument<MeResponse>(QStringLiteral("probe"))), probe);

    model.reset();
    settle(50);
    QuorvelKit::LocalStore reopened(QUrl::fromLocalFile(path));
    EXPECT_EQ(QuorvelTest::waitFor(reopened.loadDocument<MeResponse>(QStringLiteral("probe"))), probe);
}

TEST_F(AppModelSessionTest, ClosingWithoutAnAccountTouchesNothing)
{
    model = makeModel();
    QuorvelTest::waitFor(model->start());
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);
    defaults->setValue(accountKey(), QStringLiteral("u-elsewhere"));
    auto kept = std::make_shared<QObject>();
    model->keptStates().insert(QStringLiteral("timer|u|w1"), kept);
    QSignalSpy accounts(model.get(), &AppModel::accountChanged);
    QSignalSpy trackers(model.get(), &AppModel::trackerChanged);

    model->closeAccount(true);
    EXPECT_EQ(defaults->value(accountKey()), QVariant(QStringLiteral("u-elsewhere")));
    EXPECT_EQ(model->keptStates().value(QStringLiteral("timer|u|w1")), kept);
    EXPECT_EQ(accounts.count(), 0);
    EXPECT_EQ(trackers.count(), 0);
}

} // namespace
