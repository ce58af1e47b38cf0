// A child process for the crash test: signs in to the stand-in, stores three
// changes in a file store's outbox table, opens an outbox on it and sends,
// and prints "durable" once the first is on the wire or came back without an
// answer. The parent then kills it.
//
// The rows are all in the table before the first goes out, and a failed send
// waits a minute before its retry: the parent sees the same three rows
// whatever the timing of the sends.
//
// Arguments: server address, e-mail, password, database file, workspace id,
// then optionally "changes" and three versions: instead of three creates
// (e-1, e-2, e-3), an update of "e-u" (renamed "Renamed", 0 to 30 minutes),
// a stop of "e-s" at 45 minutes and a delete of "e-d", against those versions.
//
// Or "restamp" or "merge" and the version of "e-u": two renames of it
// ("First", then "Second", 0 to 30 minutes), submitted as the app does, with
// the store's worker stopped for good at its first rewrite of a row (it
// prints "paused" there):
// - restamp: "Second" is submitted once "First" is on the wire, and goes
//   behind it as a row of its own; "queued" once both are in the table. The
//   rewrite is the new version of "Second" after "First" was answered.
// - merge: "Second" is submitted the moment "First" is queued, before
//   anything is sent, and merges into it; the rewrite is the merge. "idle"
//   once the flush that "First" started has ended without sending anything.
//
// Or "random", the version of "e-u", a seed and a write to die at, or
// "resume" and a write to die at (see randomRun).
//
// Or "cancel", a statement to fail once ("-" for none) and how the run ends
// ("kill" or "quit"), see cancelRun.
#include "Connection/AuthSession.h"
#include "Connection/MemoryTokenStore.h"
#include "Connection/QuorvelClient.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"
#include "Support/Async.h"
#include "support/StoreFaults.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace QuorvelKit;

namespace {

constexpr qint64 startMillis = 1'893'456'000'000; // 2030-01-01T00:00:00Z

EntryChange creation(const QString& id, const QString& workspaceId, int minutes)
{
    const auto start = QuorvelAPI::Instant::fromMillis(startMillis + qint64(minutes) * 60'000);
    EntryRequest request{.details = EntryDetails{.description = id}, .start = start, .stop = std::nullopt,
                         .describeParts = std::nullopt};
    return EntryChange::create(request, id, workspaceId);
}

QuorvelAPI::Instant minuteAt(int m) { return QuorvelAPI::Instant::fromMillis(startMillis + qint64(m) * 60'000); }

std::vector<EntryChange> changes(const QStringList& args)
{
    const QString& workspaceId = args[4];
    if (args.size() < 9 || args[5] != QLatin1String("changes"))
        return {creation(QStringLiteral("e-1"), workspaceId, 10), creation(QStringLiteral("e-2"), workspaceId, 20),
                creation(QStringLiteral("e-3"), workspaceId, 30)};
    EntryRequest renamed{.details = EntryDetails{.description = QStringLiteral("Renamed")}, .start = minuteAt(0),
                         .stop = minuteAt(30), .describeParts = std::nullopt};
    return {EntryChange::update(renamed, QStringLiteral("e-u"), workspaceId, args[6]),
            EntryChange::stop(minuteAt(45), QStringLiteral("e-s"), workspaceId, args[7]),
            EntryChange::delete_(QStringLiteral("e-d"), workspaceId, args[8])};
}

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// Stops the store's worker for good at the first rewrite of an outbox row.
LocalStore::FaultHook stopAtRewrite()
{
    return [](std::string_view sql) -> std::optional<StoreError> {
        if (sql.starts_with("UPDATE outbox")) {
            say("paused\n");
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }
        return std::nullopt;
    };
}

EntryChange rename(const QString& description, const QString& workspaceId, const QString& version)
{
    EntryRequest request{.details = EntryDetails{.description = description}, .start = minuteAt(0),
                         .stop = minuteAt(30), .describeParts = std::nullopt};
    return EntryChange::update(request, QStringLiteral("e-u"), workspaceId, version);
}

// Kills the process at once, before the `killAt`-th write statement of the
// store (a begin, commit, insert, rewrite or delete) runs; 0 never.
LocalStore::FaultHook killAtWrite(int killAt)
{
    auto seen = std::make_shared<std::atomic<int>>(0);
    return [seen, killAt](std::string_view sql) -> std::optional<StoreError> {
        const bool write = sql.starts_with("BEGIN") || sql.starts_with("COMMIT") || sql.starts_with("INSERT INTO outbox")
                           || sql.starts_with("UPDATE outbox") || sql.starts_with("DELETE FROM outbox");
        if (write && killAt > 0 && ++*seen == killAt) std::raise(SIGKILL);
        return std::nullopt;
    };
}

// Submissions that have not returned yet.
int unfinished = 0;

QCoro::Task<void> submitted(Outbox* box, EntryChange change)
{
    ++unfinished;
    try {
        co_await box->submit(std::move(change));
    } catch (...) {
    }
    --unfinished;
}

// Reports each conflict, and "empty" (then ends the process) once every
// change it was given has been submitted and has left the queue.
void watchToTheEnd(Outbox* box, std::shared_ptr<bool> allSubmitted)
{
    QObject::connect(box, &Outbox::conflicted, box, [](const EntryChange& change, const QuorvelAPI::TimeEntryResponse& server) {
        say("conflict\n");
        std::fprintf(stderr, "conflict: %s against %s, server %s at %s\n",
                     std::get<EntryChange::UpdateChange>(change.value).request.details.description.toUtf8().constData(),
                     change.version().value_or(QString()).toUtf8().constData(), server.description.toUtf8().constData(),
                     server.version.toUtf8().constData());
    });
    auto* poll = new QTimer(box);
    QObject::connect(poll, &QTimer::timeout, box, [box, allSubmitted] {
        if (!*allSubmitted || unfinished != 0 || box->pendingCount() != 0 || box->isFlushing()) return;
        say("empty\n");
        QCoreApplication::exit(0);
    });
    poll->start(5);
}

// The "random" run: 2 to 5 renames of "e-u" ("Rename 1", …), each submitted
// right after the one before (it may merge) or once that one is on the wire
// (it queues behind) or the queue is empty, as the seed says; the process
// dies before its `killAt`-th write. The "resume" run only sends what the
// table holds.
QCoro::Task<void> randomRun(std::shared_ptr<QuorvelClient> client, QStringList args)
{
    const bool resume = args[5] == QLatin1String("resume");
    const int killAt = (resume ? args[6] : args[8]).toInt();
    auto store = std::make_shared<LocalStore>(QUrl::fromLocalFile(args[3]),
                                              LocalStore::Options{.faultHook = killAtWrite(killAt)});
    Outbox::Pauses pauses;
    pauses.fill(std::chrono::milliseconds(20));
    Outbox* box = (co_await Outbox::init(client, store, pauses)).release();
    auto allSubmitted = std::make_shared<bool>(resume);
    watchToTheEnd(box, allSubmitted);
    if (resume) {
        box->flush();
        co_return;
    }
    const QString workspaceId = args[4];
    const quint32 seed = args[7].toUInt();
    const int count = 2 + int(seed % 4);
    // Each rename is made against the last version the app heard of, as the
    // tracker's entry carries it.
    auto version = std::make_shared<QString>(args[6]);
    QObject::connect(box, &Outbox::sent, box,
                     [version](const EntryChange&, const std::optional<QuorvelAPI::TimeEntryResponse>& entry) {
                         if (entry) *version = entry->version;
                     });
    auto next = std::make_shared<int>(1);
    submitted(box, rename(QStringLiteral("Rename 1"), workspaceId, *version));
    auto* poll = new QTimer(box);
    QObject::connect(poll, &QTimer::timeout, box, [=] {
        while (*next < count) {
            const bool atOnce = (seed >> (4 + *next)) & 1u;
            if (!atOnce && !box->sending() && box->pendingCount() != 0) return;
            ++*next;
            submitted(box, rename(QStringLiteral("Rename %1").arg(*next), workspaceId, *version));
            if (!atOnce) return;
        }
        poll->stop();
        *allSubmitted = true;
    });
    poll->start(2);
}

// The "restamp" and "merge" runs.
QCoro::Task<void> renameTwice(std::shared_ptr<QuorvelClient> client, QStringList args)
{
    const bool merge = args[5] == QLatin1String("merge");
    auto store = std::make_shared<LocalStore>(QUrl::fromLocalFile(args[3]),
                                              LocalStore::Options{.faultHook = stopAtRewrite()});
    Outbox::Pauses pauses;
    pauses.fill(std::chrono::minutes(1));
    Outbox* box = (co_await Outbox::init(client, store, pauses)).release(); // lives until killed
    const QString& workspaceId = args[4];
    const QString& version = args[6];
    if (merge) {
        // In the step that queues "First", before its flush can run.
        auto merged = std::make_shared<bool>(false);
        QObject::connect(box, &Outbox::pendingChanged, box, [box, merged, workspaceId, version] {
            if (*merged || box->pendingCount() != 1) return;
            *merged = true;
            box->submit(rename(QStringLiteral("Second"), workspaceId, version));
            // Two hops: "First" queues its flush after this step, and the
            // look comes behind it.
            QMetaObject::invokeMethod(
                box,
                [box] {
                    QMetaObject::invokeMethod(
                        box, [box] { if (!box->isFlushing() && !box->sending()) say("idle\n"); },
                        Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        });
        box->submit(rename(QStringLiteral("First"), workspaceId, version));
        co_return;
    }
    box->submit(rename(QStringLiteral("First"), workspaceId, version));
    auto* poll = new QTimer(box);
    auto submitted = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, box, [box, poll, submitted, store, workspaceId, version]() {
        if (!*submitted && box->sending()) {
            *submitted = true;
            box->submit(rename(QStringLiteral("Second"), workspaceId, version));
            return;
        }
        if (*submitted && box->pendingCount() == 2) {
            poll->stop();
            // Both rows are in the table: the append has landed.
            say("queued\n");
        }
    });
    poll->start(5);
}

// Until `condition` holds, looking every few milliseconds.
QCoro::Task<void> until(std::function<bool()> condition)
{
    while (!condition()) co_await QuorvelKit::sleep(std::chrono::milliseconds(5));
}

// The "cancel" run: a create of "e-1" goes on the wire (the parent holds
// it), a create of "e-2" is queued behind it, and "e-2" is deleted, which
// cancels its queued create. The store fails the next statement that starts
// with the given text once, from just before the delete; a delete that fails
// prints "failed" and is made again, as the user would. "deleted" once a
// delete returned; then "quit" ends the process as a quit does (the outbox
// and the store closed, exit status 0), "kill" waits to be killed.
QCoro::Task<void> cancelRun(std::shared_ptr<QuorvelClient> client, QStringList args)
{
    auto faults = std::make_shared<QuorvelTest::StoreFaults>();
    auto store = std::make_shared<LocalStore>(QUrl::fromLocalFile(args[3]),
                                              LocalStore::Options{.faultHook = QuorvelTest::StoreFaults::hook(faults)});
    Outbox::Pauses pauses;
    pauses.fill(std::chrono::minutes(1));
    std::unique_ptr<Outbox> outbox = co_await Outbox::init(client, store, pauses);
    Outbox* box = outbox.get();
    const QString& workspaceId = args[4];
    box->submit(creation(QStringLiteral("e-1"), workspaceId, 10));
    co_await until([box] { return box->sending().has_value(); });
    box->submit(creation(QStringLiteral("e-2"), workspaceId, 20));
    co_await until([box] { return box->pendingCount() == 2; });
    if (args[6] != QLatin1String("-")) faults->fail(args[6].toStdString(), 1);
    for (;;) {
        try {
            co_await box->submit(EntryChange::delete_(QStringLiteral("e-2"), workspaceId, QString()));
            break;
        } catch (const StoreError&) {
            say("failed\n");
        }
    }
    say("deleted\n");
    if (args[7] == QLatin1String("quit")) {
        outbox.reset();
        store.reset();
        // Behind what the outbox's end resumed.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        co_return;
    }
    outbox.release(); // lives until the process is killed
}

QCoro::Task<void> run(QStringList args, QNetworkAccessManager* urlSession)
{
    // The application's: a run that ends itself leaves nothing behind.
    auto* session = new AuthSession(QUrl(args[0]), std::make_shared<MemoryTokenStore>(),
                                    QStringLiteral("crash child"), urlSession, QCoreApplication::instance());
    co_await session->signIn(args[1], args[2]);
    auto client = std::make_shared<QuorvelClient>(session, urlSession);
    if (args.size() > 5 && (args[5] == QLatin1String("random") || args[5] == QLatin1String("resume"))) {
        co_await randomRun(client, args);
        co_return;
    }
    if (args.size() == 8 && args[5] == QLatin1String("cancel")) {
        co_await cancelRun(client, args);
        co_return;
    }
    if (args.size() == 7) {
        co_await renameTwice(client, args);
        co_return;
    }
    auto store = std::make_shared<LocalStore>(QUrl::fromLocalFile(args[3]));
    for (EntryChange& change : changes(args)) co_await store->appendOutbox(std::move(change));
    Outbox::Pauses pauses;
    pauses.fill(std::chrono::minutes(1));
    std::unique_ptr<Outbox> outbox = co_await Outbox::init(client, store, pauses);
    Outbox* box = outbox.release(); // lives until the process is killed
    // Once the first row is on the wire or came back without an answer.
    auto* poll = new QTimer(box);
    QObject::connect(poll, &QTimer::timeout, box, [box, poll] {
        if (box->pendingCount() != 3 || (!box->sending() && box->failures() == 0)) return;
        poll->stop();
        std::fputs("durable\n", stdout);
        std::fflush(stdout);
    });
    poll->start(5);
    box->flush();
}

QCoro::Task<void> guarded(QStringList args, QNetworkAccessManager* urlSession)
{
    try {
        co_await run(std::move(args), urlSession);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        QCoreApplication::exit(2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool renames = args.size() == 7 && (args[5] == QLatin1String("restamp") || args[5] == QLatin1String("merge"));
    const bool random = (args.size() == 9 && args[5] == QLatin1String("random"))
                        || (args.size() == 7 && args[5] == QLatin1String("resume"));
    const bool cancel = args.size() == 8 && args[5] == QLatin1String("cancel")
                        && (args[7] == QLatin1String("kill") || args[7] == QLatin1String("quit"));
    if (args.size() != 5 && !(args.size() == 9 && args[5] == QLatin1String("changes")) && !renames && !random
        && !cancel) {
        std::fputs("usage: outbox_crash_child <server> <email> <password> <database> <workspace>"
                   " [changes <update version> <stop version> <delete version> | restamp <version>"
                   " | merge <version> | random <version> <seed> <kill at> | resume <kill at>"
                   " | cancel <statement to fail once | -> <kill | quit>]\n",
                   stderr);
        return 1;
    }
    QNetworkAccessManager urlSession;
    // Never outlive a parent that failed to kill us.
    QTimer::singleShot(60'000, &app, [] { QCoreApplication::exit(3); });
    guarded(args, &urlSession);
    return app.exec();
}
