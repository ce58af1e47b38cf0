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
#include "Connection/AuthSession.h"
#include "Connection/MemoryTokenStore.h"
#include "Connection/QuorvelClient.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTimer>

#include <cstdio>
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

QCoro::Task<void> run(QStringList args, QNetworkAccessManager* urlSession)
{
    auto* session = new AuthSession(QUrl(args[0]), std::make_shared<MemoryTokenStore>(),
                                    QStringLiteral("crash child"), urlSession);
    co_await session->signIn(args[1], args[2]);
    auto client = std::make_shared<QuorvelClient>(session, urlSession);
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
    if (args.size() != 5 && args.size() != 9) {
        std::fputs("usage: outbox_crash_child <server> <email> <password> <database> <workspace>"
                   " [changes <update version> <stop version> <delete version>]\n",
                   stderr);
        return 1;
    }
    QNetworkAccessManager urlSession;
    // Never outlive a parent that failed to kill us.
    QTimer::singleShot(60'000, &app, [] { QCoreApplication::exit(3); });
    guarded(args, &urlSession);
    return app.exec();
}
