/*
 * Runs a signed-in client, a local store and an outbox against a server inside the test, and gives
 * tests the means to drive and observe them. A test builds a change, hands it to submit and turns
 * the event loop with runUntil until the returned Submission is done. What the outbox signals on
 * the way is appended to the fixture's logs; the server's request log and entries show the other
 * end. Network answers and resumed coroutines need the loop, so a check made straight after submit
 * may see an unfinished state.
 */
#pragma once

// An outbox over a real SQLite file and the signed-in facade, against the
// stateful stand-in with its fault injection.

#include "Connection/APIError.h"
#include "Connection/AuthSession.h"
#include "Connection/MemoryTokenStore.h"
#include "Connection/QuorvelClient.h"
#include "Connection/normalizeError.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "standin/StandinAuth.h"
#include "standin/StandinFaults.h"
#include "standin/StandinServer.h"
#include "standin/StandinTimeEntries.h"
#include "support/Async.h"
#include "support/Failures.h"
#include "support/StoreFaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace OutboxTesting {

using namespace std::chrono_literals;
using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::EntryChange;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::LocalStore;
using QuorvelKit::Outbox;
using QuorvelStandin::Answer;
using QuorvelStandin::RecordedRequest;
using QuorvelTest::StoreFaults;

// One submission followed from outside.
struct Submission {
    // Set last, so once it is true entry and error have their final values.
    bool done = false;
    // Can stay empty without an error too: a submission released before the server has answered
    // ends with neither.
    std::optional<TimeEntryResponse> entry;
    std::exception_ptr error;
};

// Both arguments are taken by value because the coroutine outlives the call: its frame then owns
// the task and a share of the Submission, which stays valid even if the test drops its own. An
// exception is stored rather than thrown, since submit does not await the returned task.
inline QCoro::Task<void> follow(QCoro::Task<std::optional<TimeEntryResponse>> task, std::shared_ptr<Submission> s)
{
    try {
        s->entry = co_await std::move(task);
    } catch (...) {
        s->error = std::current_exception();
    }
    s->done = true;
}

// Runs the event loop until the condition holds or the time is up.
inline bool runUntil(const std::function<bool()>& condition, int timeoutMs = 15000)
{
    // The condition is tested before the deadline, so one that is already true returns without
    // running an event and one met in the last turn still counts. Each turn gets 5 ms, so both are
    // looked at again often.
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

inline void settle(int ms = 100)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// 2030-01-07T09:00:00Z plus whole minutes.
inline Instant minute(int m) { return Instant::fromMillis(1'894'006'800'000 + qint64(m) * 60'000); }

// The Z is plain text in the format and holds because the time is built in UTC. Three decimals are
// written even when zero, so minute(30) gives 2030-01-07T09:30:00.000Z and tests can compare times
// as strings.
inline QString isoText(Instant at)
{
    return QDateTime::fromMSecsSinceEpoch(at.flooredMillis(), Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

inline EntryRequest entryRequest(const QString& description, int startMinute, std::optional<int> stopMinute)
{
    return EntryRequest{.details = EntryDetails{.description = description},
                        .start = minute(startMinute),
                        .stop = stopMinute ? std::optional(minute(*stopMinute)) : std::nullopt,
                        .describeParts = std::nullopt};
}

using QuorvelTest::failsWith;

// A body that is not a JSON object, or has no text id, gives an empty string instead of failing.
inline QString bodyId(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("id")).toString();
}

class OutboxHarness : public ::testing::Test {
protected:
    static inline const QString workspace = QStringLiteral("w1");
    static inline const QByteArray entriesPath = "/api/workspaces/w1/time-entries";
    // The usual pauses, at 10 ms per second.
    static constexpr Outbox::Pauses scaled{20ms, 50ms, 150ms, 300ms, 600ms};

    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once and GoogleTest then skips the test body, so tests
        // may take the members below as set.
        ASSERT_TRUE(server.listen());
        server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("correct horse"));
        server.timeEntries();
        session = std::make_unique<QuorvelKit::AuthSession>(server.url(QStringLiteral("/")),
                                                            std::make_shared<QuorvelKit::MemoryTokenStore>(),
                                                            QStringLiteral("Linux app on box"), &urlSession);
        QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("correct horse")));
        client = std::make_shared<QuorvelKit::QuorvelClient>(session.get(), &urlSession);
        ASSERT_TRUE(dir.isValid());
        openStore();
        openOutbox();
        // Drops what the sign-in logged, so tests count their own requests alone.
        server.clearRequests();
    }

    void TearDown() override
    {
        // The outbox goes while the store and the logs it writes to are still there. Its
        // destruction releases waiting submitters, which need a few turns of the loop to end.
        outbox.reset();
        settle(20); // resumed submitters finish
        store.reset();
    }

    QString databasePath() const { return dir.filePath(QStringLiteral("account.sqlite")); }

    void openStore()
    {
        store = std::make_shared<LocalStore>(QUrl::fromLocalFile(databasePath()),
                                             LocalStore::Options{.faultHook = StoreFaults::hook(storeFaults)});
    }

    void openOutbox(Outbox::Pauses pauses = scaled)
    {
        // Without this the assignment below would free the old outbox after the new one had
        // started, and two would work on one store for a while.
        outbox.reset();
        outbox = QuorvelTest::waitFor(Outbox::init(client, store, pauses));
        // The outbox is its own connection context, so the handlers go with it and a reopening
        // does not log a signal twice. They are attached after init, so signals sent during it are
        // not logged; the logs keep their contents across a reopening.
        QObject::connect(outbox.get(), &Outbox::sent, outbox.get(),
                         [this](const EntryChange& change, const std::optional<TimeEntryResponse>& entry) {
                             sent.emplace_back(change, entry);
                         });
        QObject::connect(outbox.get(), &Outbox::rejected, outbox.get(),
                         [this](const EntryChange& change, std::exception_ptr error, bool waits) {
                             rejected.emplace_back(change, error, waits);
                         });
        QObject::connect(outbox.get(), &Outbox::conflicted, outbox.get(),
                         [this](const EntryChange& change, const TimeEntryResponse& entry) {
                             conflicted.emplace_back(change, entry);
                         });
        QObject::connect(outbox.get(), &Outbox::backoffScheduled, outbox.get(),
                         [this](std::chrono::milliseconds pause) { backoffs.push_back(pause); });
    }

    std::shared_ptr<Submission> submit(EntryChange change)
    {
        auto s = std::make_shared<Submission>();
        // follow runs at once up to its first wait and then goes on by itself, so its task can be
        // dropped; s is the link back to the caller.
        follow(outbox->submit(std::move(change)), s);
        return s;
    }

    // The rows as the table holds them now.
    std::vector<LocalStore::OutboxRow> tableRows()
    {
        auto rows = QuorvelTest::waitFor(store->loadOutbox());
        // A failed load fails the test here, because the empty list returned for it would look
        // like an empty table.
        EXPECT_TRUE(rows.has_value());
        return rows.value_or(std::vector<LocalStore::OutboxRow>{});
    }

    std::vector<EntryChange> pendingChanges() const { return outbox->pendingChanges(); }

    // Requests to the workspace's time entries, as logged.
    QList<RecordedRequest> entryRequests() const
    {
        // Matches by prefix, so requests to single entries count as well, while requestsTo below
        // wants the whole path.
        QList<RecordedRequest> found;
        for (const auto& r : server.requests())
            if (r.path.startsWith(entriesPath)) found.append(r);
        return found;
    }
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        QList<RecordedRequest> found;
        for (const auto& r : server.requests())
            if (r.method == method && r.path == path) found.append(r);
        return found;
    }

    static QByteArray entryPath(const QString& id) { return entriesPath + '/' + id.toUtf8(); }

    // Stores an entry on the stand-in and returns its version.
    QString seed(const QString& id, const QString& description, int startMinute, std::optional<int> stopMinute)
    {
        QJsonObject e{{QStringLiteral("id"), id},
                      {QStringLiteral("description"), description},
                      {QStringLiteral("tagIds"), QJsonArray()},
                      {QStringLiteral("isBillable"), false},
                      {QStringLiteral("shares"), QJsonArray()},
                      {QStringLiteral("start"), isoText(minute(startMinute))}};
        if (stopMinute) e.insert(QStringLiteral("stop"), isoText(minute(*stopMinute)));
        return server.timeEntries().put(workspace, e).value(QStringLiteral("version")).toString();
    }
    // Changes the entry on the stand-in as another device would; the new version.
    QString changeElsewhere(const QString& id, const QString& description)
    {
        // The entry must already be on the server. Its other fields are written back unchanged,
        // and a change that still carries the earlier version is then out of date.
        QJsonObject e = *server.timeEntries().entry(workspace, id);
        e.insert(QStringLiteral("description"), description);
        return server.timeEntries().put(workspace, e).value(QStringLiteral("version")).toString();
    }
    std::optional<QJsonObject> serverEntry(const QString& id)
    {
        return server.timeEntries().entry(workspace, id);
    }

    // The defaults make a finished entry from 09:00 to 09:30; pass std::nullopt as stop for a
    // running one.
    EntryChange create(const QString& id, const QString& description = QStringLiteral("New"), int start = 0,
                       std::optional<int> stop = 30)
    {
        return EntryChange::create(entryRequest(description, start, stop), id, workspace);
    }
    EntryChange update(const QString& id, std::optional<QString> version, const QString& description, int start = 0,
                       std::optional<int> stop = 30)
    {
        return EntryChange::update(entryRequest(description, start, stop), id, workspace, std::move(version));
    }
    EntryChange stop(const QString& id, std::optional<QString> version, int at)
    {
        return EntryChange::stop(minute(at), id, workspace, std::move(version));
    }
    EntryChange remove(const QString& id, std::optional<QString> version)
    {
        return EntryChange::delete_(id, workspace, std::move(version));
    }

    // Members are destroyed in reverse, so the order counts: the client is given a raw pointer to
    // the session, the session one to urlSession, and the database file lies in dir, which is
    // removed after the store is let go.
    QuorvelStandin::StandinServer server;
    QNetworkAccessManager urlSession;
    std::unique_ptr<QuorvelKit::AuthSession> session;
    std::shared_ptr<QuorvelKit::QuorvelClient> client;
    QTemporaryDir dir;
    std::shared_ptr<StoreFaults> storeFaults = std::make_shared<StoreFaults>();
    std::shared_ptr<LocalStore> store;
    std::unique_ptr<Outbox> outbox;

    std::vector<std::pair<EntryChange, std::optional<TimeEntryResponse>>> sent;
    std::vector<std::tuple<EntryChange, std::exception_ptr, bool>> rejected;
    std::vector<std::pair<EntryChange, TimeEntryResponse>> conflicted;
    std::vector<std::chrono::milliseconds> backoffs;
};

} // namespace OutboxTesting
