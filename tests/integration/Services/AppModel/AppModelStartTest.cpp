// The start-up decision, the account's store, the section, and an offline
// start that edits and catches up when the server comes back.

#include "integration/Services/AppModel/AppModelHarness.h"

#include "Entries/EntryRequest.h"
#include "Support/Overloaded.h"

#include <QDir>
#include <QThreadPool>
#include <QFileInfo>

#include <mutex>

namespace {

using namespace AppModelTesting;

class AppModelStartTest : public AppModelHarness {};

// What the overlay shows of each visible entry.
QStringList overlayRows(const Tracker& tracker)
{
    QStringList rows;
    for (const auto& e : tracker.entries())
        rows.append(e.id + u'|' + e.description + u'|' + isoText(e.start) + u'|' + (e.stop ? isoText(*e.stop) : QString()));
    return rows;
}

// The request a queued change goes out as.
QString requestOf(const QuorvelKit::EntryChange& change)
{
    return std::visit(QuorvelKit::Overloaded{
                          [](const QuorvelKit::EntryChange::CreateChange&) { return QStringLiteral("POST /api/workspaces/w1/time-entries"); },
                          [](const QuorvelKit::EntryChange::UpdateChange& c) { return QStringLiteral("PUT /api/workspaces/w1/time-entries/") + c.id; },
                          [](const QuorvelKit::EntryChange::StopChange& c) {
                              return QStringLiteral("POST /api/workspaces/w1/time-entries/") + c.id + QStringLiteral("/stop");
                          },
                          [](const QuorvelKit::EntryChange::DeleteChange& c) { return QStringLiteral("DELETE /api/workspaces/w1/time-entries/") + c.id; },
                      },
                      change.value);
}

QStringList entryRequests(const QuorvelStandin::StandinServer& server)
{
    QStringList sent;
    for (const auto& r : server.requests())
        if (r.path.startsWith("/api/workspaces/w1/time-entries") && r.method != "GET")
            sent.append(QString::fromUtf8(r.method + ' ' + r.path));
    return sent;
}

TEST_F(AppModelStartTest, WithoutATokenItSignsOutWithoutARequest)
{
    model = makeModel();
    QuorvelTest::waitFor(model->start());
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    EXPECT_FALSE(model->hasAccount());

    // Outside `starting` a start changes nothing.
    QSignalSpy phases(model.get(), &AppModel::phaseChanged);
    storeSignIn();
    server.clearRequests();
    QuorvelTest::waitFor(model->start());
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    EXPECT_EQ(phases.count(), 0);
    server.settle(100);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(AppModelStartTest, ARememberedAccountOpensAtOnceOfflineAndStaysSignedIn)
{
    seed(QStringLiteral("e1"), QStringLiteral("Known"), 0, 30);
    storeSignIn();
    model = makeModel();
    startOnline();
    EXPECT_EQ(defaults->value(accountKey()), QVariant(userId()));
    ASSERT_TRUE(runUntil([&] { return QFile::exists(storePath(userId())); }));
    model.reset();
    settle(50);

    server.setRefusingConnections(true);
    AppModel::Seams seams = this->seams();
    seams.timings.poll = 50ms;
    seams.liveSync.delays = {60s, 60s, 60s, 60s, 60s}; // no hub while the poll is watched
    model = makeModel(std::move(seams));
    QSignalSpy phases(model.get(), &AppModel::phaseChanged);
    QuorvelTest::waitFor(model->start());

    // Signed in from the stored user alone; the failed confirmation changes nothing.
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_EQ(phases.count(), 1);
    ASSERT_TRUE(model->me());
    EXPECT_EQ(model->me()->email, email);
    ASSERT_TRUE(model->tracker());
    ASSERT_TRUE(runUntil([&] { return !model->tracker()->entries().empty(); }));
    EXPECT_EQ(model->tracker()->entries().front().description, QStringLiteral("Known"));

    // The poll runs: once the server is back, it asks for the running entry.
    server.setRefusingConnections(false);
    server.clearRequests();
    EXPECT_TRUE(runUntil([&] { return server.requestCount("GET", currentPath) >= 2; }, 3000));
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
}

TEST_F(AppModelStartTest, WithoutARememberedAccountItWaitsForTheServer)
{
    storeSignIn();
    server.faults().hold("GET", mePath);
    model = makeModel();
    const auto started = std::make_shared<bool>(false);
    [](AppModel* m, std::shared_ptr<bool> done) -> QCoro::Task<void> {
        co_await m->start();
        *done = true;
    }(model.get(), started);
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    server.settle(50);
    EXPECT_EQ(model->phaseKind(), PhaseKind::starting);

    server.script("GET", mePath, Answer::problem(500, R"({"title":"The server is down for maintenance.","status":500})"));
    server.release("GET", mePath);
    ASSERT_TRUE(runUntil([&] { return *started; }));
    EXPECT_EQ(model->phase(), AppModel::Phase::unavailable(QStringLiteral("The server is down for maintenance.")));
    EXPECT_FALSE(model->hasAccount());
}

TEST_F(AppModelStartTest, ARefusedSessionSignsOutAndClosesTheAccountButKeepsItsStore)
{
    storeSignIn();
    model = makeModel();
    startOnline();
    const QString user = userId();
    model.reset();
    settle(50);

    // The account's services would go on sending: the outbox retries its
    // change, live sync reconnects.
    {
        QuorvelKit::LocalStore store(QUrl::fromLocalFile(storePath(user)));
        QuorvelTest::waitFor(store.appendOutbox(
            QuorvelKit::EntryChange::create(entryRequest(QStringLiteral("Queued"), 0, 30), QStringLiteral("q1"), workspace)));
    }
    server.faults().drop("POST", entriesPath);
    server.faults().failWith("GET", mePath, Answer::problem(401, R"({"title":"Unauthorized","status":401})"));
    model = makeModel();
    QuorvelTest::waitFor(model->start());

    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    EXPECT_EQ(model->signInNotice(), QStringLiteral("Your session has ended. Please sign in again."));
    EXPECT_FALSE(model->hasAccount());
    EXPECT_FALSE(model->tracker());
    EXPECT_FALSE(model->me());
    EXPECT_TRUE(QFile::exists(storePath(user)));
    EXPECT_EQ(defaults->value(accountKey()), QVariant(user));

    server.settle(50);
    server.clearRequests();
    server.settle(800);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(server.hub().openCount(), 0);
    QuorvelKit::LocalStore store(QUrl::fromLocalFile(storePath(user)));
    EXPECT_EQ(QuorvelTest::waitFor(store.loadOutbox())->size(), 1u); // kept for the next sign-in
}

TEST_F(AppModelStartTest, AnUnopenableStoreWorksInMemoryTellsTheUserAndIsLeftAsItIs)
{
    storeSignIn();
    const QString path = storePath(userId());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    const QByteArray bytes = QByteArray("not a database, whatever it once was\n").repeated(200);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    model = makeModel();
    startOnline();
    ASSERT_TRUE(model->hasAccount());
    ASSERT_TRUE(model->notices()->current());
    EXPECT_EQ(model->notices()->current()->text(), AppModel::unopenedStoreNotice());
    EXPECT_EQ(model->notices()->current()->kind(), Quorvel::Notice::Kind::error);

    // The account works: a timer starts and reaches the server.
    const QString id = QuorvelTest::waitFor(
        model->tracker()->startTimer(EntryDetails{.description = QStringLiteral("Offline-proof")}, minute(55)));
    EXPECT_TRUE(server.timeEntries().entry(workspace, id).has_value());

    model.reset();
    settle(50);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    for (const char* suffix : {"-wal", "-shm"}) EXPECT_FALSE(QFile::exists(path + QLatin1String(suffix))) << suffix;
}

TEST_F(AppModelStartTest, TheSectionIsReadOnceAndWrittenOnEveryAssignment)
{
    const struct {
        QVariant stored;
        Quorvel::AppSection::Case section;
    } cases[] = {
        {QVariant(), Quorvel::AppSection::timer},
        {QVariant(QStringLiteral("calendar")), Quorvel::AppSection::calendar},
        {QVariant(QStringLiteral("Reports")), Quorvel::AppSection::timer},
        {QVariant(3), Quorvel::AppSection::timer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        if (c.stored.isValid())
            defaults->setValue(QStringLiteral("section"), c.stored);
        else
            defaults->remove(QStringLiteral("section"));
        EXPECT_EQ(makeModel()->section().value(), c.section);
    }

    model = makeModel();
    QSignalSpy changes(model.get(), &AppModel::sectionChanged);
    defaults->remove(QStringLiteral("section"));
    model->setSection(Quorvel::AppSection::timer); // the section it holds
    EXPECT_EQ(defaults->value(QStringLiteral("section")), QVariant(QStringLiteral("timer")));
    EXPECT_EQ(changes.count(), 0);
    model->setSection(Quorvel::AppSection::projects);
    EXPECT_EQ(defaults->value(QStringLiteral("section")), QVariant(QStringLiteral("projects")));
    EXPECT_EQ(changes.count(), 1);
}

// Edits made offline survive a restart as the same overlay and reach the
// server once each, in order, when it comes back.
// The app reads the remembered account's store ahead while it makes its
// windows: a start after those reads ended has the account, its queue, the
// stored user and the stored week before it first waits (the window's first
// frame shows them), and the queue is sent once when the server is back.
TEST_F(AppModelStartTest, AStartAfterReadingAheadShowsTheStoredWeekAndQueueBeforeItWaits)
{
    seed(QStringLiteral("s1"), QStringLiteral("From the server"), 0, 20);
    storeSignIn();
    model = makeModel();
    // Without a remembered user there is nothing to read ahead.
    EXPECT_FALSE(model->readAhead());
    startOnline();
    model.reset();
    settle(50);

    // An entry added offline waits in the store's queue.
    server.setRefusingConnections(true);
    model = makeModel();
    QuorvelTest::waitFor(model->start());
    ASSERT_TRUE(model->tracker());
    ASSERT_TRUE(runUntil([&] { return model->tracker()->entries().size() == 1; }));
    const QString added = QuorvelTest::waitFor(model->tracker()->createEntry(entryRequest(QStringLiteral("Added"), 50, 55)));
    const QStringList edited = overlayRows(*model->tracker());
    ASSERT_EQ(edited.size(), 2);
    ASSERT_EQ(model->account()->outbox().pendingCount(), 1);
    model.reset();
    settle(50);

    // The store opens on a worker: the list is the test's, behind a lock.
    std::mutex openedLock;
    std::vector<std::shared_ptr<QuorvelKit::LocalStore>> opened;
    const auto openedStores = [&] {
        std::lock_guard guard(openedLock);
        return opened;
    };
    model = makeModel(std::nullopt, [&](const QUrl& server, const QString& user) {
        std::shared_ptr<QuorvelKit::LocalStore> store = AppModel::defaultOpenStore(server, user);
        std::lock_guard guard(openedLock);
        opened.push_back(store);
        return store;
    });
    ASSERT_TRUE(model->readAhead());
    // Opened, and its reads posted as it opened.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_EQ(openedStores().size(), 1u);
    // The store's jobs run in order, and the snapshot's read is posted when
    // the user's ends: the second of these ends after it.
    for (int i = 0; i < 2; ++i) QuorvelTest::waitFor(opened.front()->execute(QStringLiteral("SELECT 1")));
    QSignalSpy phases(model.get(), &AppModel::phaseChanged);

    QCoro::Task<void> start = model->start();
    // No turn of the event loop yet.
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_EQ(phases.count(), 1);
    ASSERT_TRUE(model->hasAccount());
    EXPECT_EQ(model->account()->store(), opened.front());
    EXPECT_EQ(model->account()->outbox().pendingCount(), 1);
    ASSERT_TRUE(model->me());
    EXPECT_EQ(model->me()->email, email);
    ASSERT_TRUE(model->tracker());
    EXPECT_TRUE(model->tracker()->state().is<Tracker::LoadState::Loaded>());
    EXPECT_EQ(overlayRows(*model->tracker()), edited);
    QuorvelTest::waitFor(std::move(start));
    EXPECT_EQ(openedStores().size(), 1u);

    // The network returns: the queued entry reaches the server once.
    server.setRefusingConnections(false);
    server.clearRequests();
    reachability->report(false);
    reachability->report(true);
    ASSERT_TRUE(runUntil([&] { return model->account()->outbox().pendingCount() == 0; }));
    server.settle(200);
    EXPECT_EQ(entryRequests(server), QStringList{QStringLiteral("POST /api/workspaces/w1/time-entries")});
    EXPECT_TRUE(server.timeEntries().entry(workspace, added).has_value());
}

// What was read ahead goes when the start decides otherwise: with the sign-in
// gone from the token store, the start signs out and the store read ahead
// is released (its file can be deleted and made afresh).
TEST_F(AppModelStartTest, AStoreReadAheadIsReleasedWhenTheStartSignsOut)
{
    storeSignIn();
    model = makeModel();
    startOnline();
    model.reset();
    settle(50);
    tokens = std::make_shared<QuorvelKit::MemoryTokenStore>();

    std::weak_ptr<QuorvelKit::LocalStore> opened;
    model = makeModel(std::nullopt, [&opened](const QUrl& server, const QString& user) {
        std::shared_ptr<QuorvelKit::LocalStore> store = AppModel::defaultOpenStore(server, user);
        opened = store;
        return store;
    });
    ASSERT_TRUE(model->readAhead());
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_FALSE(opened.expired());
    QuorvelTest::waitFor(model->start());
    EXPECT_EQ(model->phaseKind(), PhaseKind::signedOut);
    EXPECT_FALSE(model->hasAccount());
    EXPECT_TRUE(opened.expired());
}

TEST_F(AppModelStartTest, OfflineEditsSurviveARestartAndAreSentOnceInOrderOnResume)
{
    seed(QStringLiteral("s1"), QStringLiteral("From the server"), 0, 20);
    storeSignIn();
    model = makeModel();
    startOnline();
    ASSERT_EQ(overlayRows(*model->tracker()).size(), 1);
    model.reset();
    settle(50);

    server.setRefusingConnections(true);
    server.clearRequests();
    model = makeModel();
    QuorvelTest::waitFor(model->start());
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);
    Tracker* tracker = model->tracker();
    ASSERT_TRUE(tracker);
    ASSERT_TRUE(runUntil([&] { return tracker->entries().size() == 1; }));

    now = minute(40);
    const QString running =
        QuorvelTest::waitFor(tracker->startTimer(EntryDetails{.description = QStringLiteral("Draft")}, minute(30)));
    QuorvelTest::waitFor(tracker->updateRunning(
        [](QuorvelKit::EntryRequest& request) { request.details.description = QStringLiteral("Review"); }));
    EXPECT_TRUE(QuorvelTest::waitFor(tracker->stopTimer(minute(45))).is<Tracker::StopOutcome::Stopped>());
    const QString added = QuorvelTest::waitFor(tracker->createEntry(entryRequest(QStringLiteral("Added"), 50, 55)));
    QuorvelTest::waitFor(tracker->delete_(*tracker->entry(QStringLiteral("s1"))));
    const QStringList edited = overlayRows(*tracker);
    ASSERT_EQ(edited.size(), 2);
    EXPECT_EQ(server.requestCount(), 0);
    model.reset();
    settle(50);

    // A new start on the same folder, the server still down: the same overlay at once.
    model = makeModel();
    QuorvelTest::waitFor(model->start());
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);
    tracker = model->tracker();
    ASSERT_TRUE(tracker);
    EXPECT_TRUE(runUntil([&] { return overlayRows(*tracker) == edited; })) << overlayRows(*tracker).join(u'\n').toStdString();
    const std::shared_ptr<QuorvelKit::LocalStore> store = model->account()->store();
    const auto rows = QuorvelTest::waitFor(store->loadOutbox());
    ASSERT_TRUE(rows);
    QStringList expected;
    for (const auto& row : *rows) expected.append(requestOf(row.change));
    ASSERT_FALSE(expected.isEmpty());

    // The network returns.
    server.setRefusingConnections(false);
    reachability->report(false);
    reachability->report(true);
    ASSERT_TRUE(runUntil([&] { return model->account()->outbox().pendingCount() == 0; }));
    server.settle(200);
    EXPECT_EQ(entryRequests(server), expected);
    EXPECT_EQ(QuorvelTest::waitFor(store->loadOutbox()), std::vector<QuorvelKit::LocalStore::OutboxRow>{});

    const auto sent = server.timeEntries().entry(workspace, running);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->value(QStringLiteral("description")).toString(), QStringLiteral("Review"));
    EXPECT_EQ(sent->value(QStringLiteral("stop")).toString(), isoText(minute(45)));
    EXPECT_TRUE(server.timeEntries().entry(workspace, added).has_value());
    EXPECT_FALSE(server.timeEntries().entry(workspace, QStringLiteral("s1")).has_value());
}

} // namespace
