// Leaving: the question while changes wait, the sign-out that leaves no trace
// of the account on this computer, and the changes that an ended session or
// another user's sign-in must never lose.

#include "integration/Services/AppModel/AppModelHarness.h"

#include "Entries/EntryDetails.h"

namespace {

using namespace AppModelTesting;

const QByteArray logoutPath = "/api/auth/logout";
const QString bob = QStringLiteral("bob@example.com");
const QString bobsPassword = QStringLiteral("battery staple");

class AppModelSignOutTest : public AppModelHarness {
protected:
    // Signed in through the model, with the workspace loaded.
    void signInOnline(const QString& who = email, const QString& secret = password)
    {
        // A model is made only when there is none, so a second call in a test signs in through the
        // same model that was just signed out. The token store must be empty for a new model, or
        // its start would not end signed out.
        if (!model) {
            model = makeModel();
            QuorvelTest::waitFor(model->start());
        }
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);
        QuorvelTest::waitFor(model->signIn(who, secret));
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);
        // The signed-in phase alone does not mean the workspace has loaded, so the tracker is
        // waited for separately.
        ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
    }

    // The key comes from the server's address alone, so users of the same server share one token
    // slot.
    QString tokenKey() const { return QuorvelKit::absoluteText(serverURL()); }

    static QStringList storeFiles(const QString& path)
    {
        // SQLite may keep a write-ahead log and a shared-memory file beside the database, and
        // either could still hold account data. The database itself comes first; a test relies on
        // files[0].
        return {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
    }
    static bool anyExists(const QStringList& files)
    {
        return std::any_of(files.begin(), files.end(), [](const QString& f) { return QFile::exists(f); });
    }

    // The changes kept in a user's store file, read through a store of its own.
    int storedRows(const QString& user)
    {
        QuorvelKit::LocalStore store(QUrl::fromLocalFile(storePath(user)));
        const auto rows = QuorvelTest::waitFor(store.loadOutbox());
        // A failed read gives -1, so it can't pass for an empty queue.
        return rows ? int(rows->size()) : -1;
    }

    bool hasEntry(const QString& workspaceId, const QString& description)
    {
        const auto entries = server.timeEntries().entries(workspaceId);
        return std::any_of(entries.begin(), entries.end(), [&](const QJsonObject& e) {
            return e.value(QStringLiteral("description")).toString() == description;
        });
    }

    // Without an account this is -1, so waiting for 0 also demands an open account.
    int pending() const { return model->account() ? model->account()->outbox().pendingCount() : -1; }
};

TEST_F(AppModelSignOutTest, WithAChangeWaitingItOnlyAsksAndKeepsEverythingUntilConfirmed)
{
    signInOnline();
    const QString user = model->me()->id;
    // Holding the POST keeps the change unconfirmed, which is what makes the sign-out ask first.
    server.faults().hold("POST", entriesPath);
    auto started = model->startTimer(QuorvelKit::EntryDetails{.description = QStringLiteral("Draft")});
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    ASSERT_EQ(pending(), 1);

    // The spies are made after the sign-in, so they count only what the request to sign out
    // causes.
    QSignalSpy phases(model.get(), &AppModel::phaseChanged);
    QSignalSpy accounts(model.get(), &AppModel::accountChanged);
    model->requestSignOut();
    EXPECT_TRUE(model->confirmingSignOut());
    server.settle(100);
    EXPECT_EQ(phases.count(), 0);
    EXPECT_EQ(accounts.count(), 0);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_EQ(pending(), 1);
    EXPECT_TRUE(QFile::exists(storePath(user)));
    EXPECT_EQ(defaults->value(accountKey()), QVariant(user));
    EXPECT_TRUE(tokens->get(tokenKey()).has_value());
    EXPECT_EQ(server.requestCount("POST", logoutPath), 0);

    // "Sign Out Anyway": the waiting change goes with the store, and the
    // same user signing in again finds nothing to send.
    model->setConfirmingSignOut(false);
    // Calling signOut directly skips the question that requestSignOut puts while a change waits.
    QuorvelTest::waitFor(model->signOut());
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    ASSERT_TRUE(runUntil([&] { return !anyExists(storeFiles(storePath(user))); }));
    signInOnline();
    EXPECT_EQ(pending(), 0);
    server.settle(200);
    EXPECT_EQ(server.requestCount("POST", entriesPath), 1); // the one still held
    EXPECT_FALSE(hasEntry(workspace, QStringLiteral("Draft")));
}

TEST_F(AppModelSignOutTest, SignInStartStopSignOutLeavesNoTraceAndIsSignedOutBeforeTheServerHears)
{
    signInOnline();
    const QString user = model->me()->id;
    // Read now because the sign-out removes it from the token store; the end of the test asks the
    // server whether it still works.
    const std::optional<QString> refreshToken = tokens->get(tokenKey());
    ASSERT_TRUE(refreshToken);

    ASSERT_TRUE(QuorvelTest::waitFor(model->startTimer(QuorvelKit::EntryDetails{.description = QStringLiteral("Review")})));
    // The queue must be empty before the sign-out, or the model would ask for confirmation instead
    // of leaving.
    ASSERT_TRUE(runUntil([&] { return pending() == 0 && hasEntry(workspace, QStringLiteral("Review")); }));
    ASSERT_TRUE(QuorvelTest::waitFor(model->stopTimer(now)));
    ASSERT_TRUE(runUntil([&] { return pending() == 0 && !model->tracker()->running(); }));
    // The paths are worked out here because the user's id is no longer available from the model
    // after the sign-out.
    const QStringList files = storeFiles(storePath(user));
    ASSERT_TRUE(QFile::exists(files[0]));

    // Stays empty if the signed-out phase is never announced, so comparing with 0 proves both that
    // it was announced and that no logout had reached the server by then.
    std::optional<int> logoutsWhenSignedOut;
    QObject::connect(model.get(), &AppModel::phaseChanged, model.get(), [&] {
        if (model->phaseKind() == PhaseKind::signedOut) logoutsWhenSignedOut = server.requestCount("POST", logoutPath);
    });
    model->requestSignOut();
    EXPECT_FALSE(model->confirmingSignOut());
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn); // from the event loop, not inside the caller
    ASSERT_TRUE(runUntil([&] { return server.requestCount("POST", logoutPath) == 1; }));
    EXPECT_EQ(logoutsWhenSignedOut, 0);

    ASSERT_TRUE(runUntil([&] { return !anyExists(files); }));
    EXPECT_FALSE(defaults->value(accountKey()).isValid());
    EXPECT_TRUE(runUntil([&] { return !tokens->get(tokenKey()).has_value(); })); // once the server answered
    EXPECT_FALSE(server.auth().isRefreshTokenLive(refreshToken->toUtf8()));
    EXPECT_FALSE(model->hasAccount());
    EXPECT_FALSE(model->tracker());
    EXPECT_FALSE(model->me());
    EXPECT_EQ(model->signInNotice(), std::nullopt);
    EXPECT_FALSE(model->notices()->current());
}

TEST_F(AppModelSignOutTest, SigningOutWithTheStoreFilesAlreadyGoneSaysNothing)
{
    signInOnline();
    const QStringList files = storeFiles(storePath(model->me()->id));
    for (const QString& file : files) QFile::remove(file);
    ASSERT_FALSE(anyExists(files));

    model->requestSignOut();
    ASSERT_TRUE(runUntil([&] { return server.requestCount("POST", logoutPath) == 1; }));
    // Leaves time for a late notice to appear before the checks that there is none.
    server.settle(100);
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    EXPECT_EQ(model->signInNotice(), std::nullopt);
    EXPECT_FALSE(model->notices()->current());
    EXPECT_FALSE(defaults->value(accountKey()).isValid());
    EXPECT_FALSE(anyExists(files));
}

TEST_F(AppModelSignOutTest, AChangeLeftByAnEndedSessionWaitsThroughAnotherUserAndReachesTheServer)
{
    server.auth().addUser(bob, bobsPassword);
    server.account().setWorkspaces(bob, {{QStringLiteral("w3"), QStringLiteral("Bob's")}});
    signInOnline();
    const QString ann = model->me()->id;

    // The server refuses the change's access token, and then the refresh token.
    tokens->set(QStringLiteral("rt-refused"), tokenKey());
    // Both refusals are needed: with a live refresh token, a single 401 could be mended by
    // renewing the access token. The fault is used up by this request, so the same change can get
    // through later.
    server.faults().failWith("POST", entriesPath, Answer::problem(401, R"({"title":"Unauthorized","status":401})"), 1);
    auto started = model->startTimer(QuorvelKit::EntryDetails{.description = QStringLiteral("Kept")});
    ASSERT_TRUE(runUntil([&] { return model->phaseKind() == PhaseKind::signedOut; }));
    EXPECT_EQ(model->signInNotice(), AppModel::sessionEndedNotice());
    EXPECT_FALSE(model->hasAccount());
    EXPECT_EQ(storedRows(ann), 1);

    // Another user on the same server: Ann's store is left as it is.
    signInOnline(bob, bobsPassword);
    const QString bobsId = model->me()->id;
    ASSERT_NE(bobsId, ann);
    EXPECT_EQ(model->tracker()->workspace().id, QStringLiteral("w3"));
    EXPECT_EQ(storedRows(ann), 1);
    model->requestSignOut();
    ASSERT_TRUE(runUntil([&] { return !QFile::exists(storePath(bobsId)); }));
    EXPECT_EQ(storedRows(ann), 1);
    // Checked before Ann returns: her change must not go out under Bob's sign-in.
    EXPECT_FALSE(hasEntry(workspace, QStringLiteral("Kept")));

    // Ann again: her change goes out.
    signInOnline();
    ASSERT_TRUE(runUntil([&] { return hasEntry(workspace, QStringLiteral("Kept")) && pending() == 0; }));
    // The row in the file is waited for on its own, as the count in memory may reach 0 first.
    EXPECT_TRUE(runUntil([&] { return storedRows(ann) == 0; }));
}

// A remembered account opens from its store while the server is still asked
// who is signed in; the user signs out before it answers. Whatever the late
// answer says, the sign-out stands.
TEST_F(AppModelSignOutTest, ASignOutWhileTheUserIsStillAskedForStaysSignedOut)
{
    struct Case {
        const char* name;
        bool fails;
    };
    for (const Case& c : {Case{"the server answers with the user", false}, Case{"the server fails", true}}) {
        SCOPED_TRACE(c.name);
        signInOnline();
        const QStringList files = storeFiles(storePath(model->me()->id));
        // Only the model goes; the tokens, the remembered account and the store stay for the next
        // one to open.
        model.reset();
        // The failing case holds the request itself, so that the 500 scripted later can still
        // become its answer.
        if (c.fails)
            server.faults().hold("GET", mePath);
        else
            server.faults().holdAnswer("GET", mePath);

        model = makeModel();
        bool started = false;
        // The pointers are passed as parameters because a coroutine keeps copies of those, while
        // captures would die with the temporary lambda at the end of the statement.
        [](AppModel* m, bool* done) -> QCoro::Task<void> {
            co_await m->start();
            *done = true;
        }(model.get(), &started);
        ASSERT_TRUE(runUntil([&] { return model->phaseKind() == PhaseKind::signedIn && server.heldCount() == 1; }));

        // The server's count runs on across both passes, so the logout is measured from here: 0 to
        // 1 in the first, 1 to 2 in the second.
        const int logouts = server.requestCount("POST", logoutPath);
        model->requestSignOut();
        ASSERT_TRUE(runUntil([&] { return server.requestCount("POST", logoutPath) == logouts + 1; }));
        // The files must be gone before the answer is released, so that any found afterwards were
        // made by the late answer.
        ASSERT_TRUE(runUntil([&] { return !anyExists(files); }));
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);

        if (c.fails) server.script("GET", mePath, Answer::problem(500, R"({"title":"Server error","status":500})"));
        server.release("GET", mePath);
        // Once start has returned, the late answer has been dealt with, and the checks below see
        // its effect.
        ASSERT_TRUE(runUntil([&] { return started; }));
        server.settle(100);
        EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
        EXPECT_EQ(model->signInNotice(), std::nullopt);
        EXPECT_FALSE(model->hasAccount());
        EXPECT_FALSE(model->me());
        EXPECT_FALSE(anyExists(files));
        EXPECT_FALSE(defaults->value(accountKey()).isValid());
    }
}

} // namespace
