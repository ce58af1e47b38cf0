#pragma once

#include "Activity/AgentActivityLoaderRecords.h"
#include "AgentLogs/ActivityCache.h"
#include "AgentLogs/ActivityFileInventory.h"
#include "AgentLogs/ActivityLedger.h"
#include "Support/CancelToken.h"
#include "Support/SerialExecutor.h"

#include <QFuture>
#include <QPromise>
#include <QRunnable>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace QuorvelKit {

// Turns the agents' log folders into activity days and upload sessions.
// An actor: its state is touched only by jobs on its serial executor
// (`run`); `parseFile` and the background bodies take copies and touch none.
class AgentActivityLoader {
public:
    using Request = ActivityLoaderRecords::Request;
    using Completed = ActivityLoaderRecords::Completed;
    using UploadKey = ActivityLoaderRecords::UploadKey;
    using Cached = ActivityLoaderRecords::Cached;
    using Fingerprint = ActivityLoaderRecords::Fingerprint;
    using Metadata = ActivityLoaderRecords::Metadata;
    using Index = ActivityLoaderRecords::Index;
    using Repository = ActivityLoaderRecords::Repository;
    using EventKey = ActivityLoaderRecords::EventKey;
    using FilesBySource = ActivityLoaderRecords::FilesBySource;

    static constexpr qint64 lineLimit = 33554432;

    struct IndexEntry {
        AgentSource source = AgentSource::codex;
        QString path;
        std::optional<ActivityFileStamp> stamp; // none when the file cannot be examined
    };

    // The work of one scan.
    struct Plan {
        std::map<AgentSource, QString> folders; // all three logs folders
        FilesBySource files;                    // per requested agent, in listing order
        std::vector<IndexEntry> indexes;
        std::vector<std::pair<QString, AgentSource>> stored; // ledger logs gone from disk
    };

    struct Parsed {
        Cached cached;
        quint64 bytes = 0;
    };

    // The one shared upload scan.
    struct Upload {
        QUuid id;
        UploadKey key;
        CancelToken cancel;
    };

    // Awaited before each file the parse handles in the background; a throw
    // is that file's failure.
    using BackgroundHook = std::function<void(const CancelToken&)>;

    AgentActivityLoader();
    // With a ledger in `ledgerDirectory` when given; nothing is read yet.
    explicit AgentActivityLoader(std::optional<QString> ledgerDirectory, BackgroundHook beforeBackgroundFile = {});
    AgentActivityLoader(const AgentActivityLoader&) = delete;
    AgentActivityLoader& operator=(const AgentActivityLoader&) = delete;

    // The process-wide loader, with the default ledger folder.
    static AgentActivityLoader& shared();

    // Runs `job(*this)` on the loader's executor.
    template <typename F>
    auto run(F job) -> QFuture<std::invoke_result_t<F, AgentActivityLoader&>>
    {
        return m_executor.run([this, job = std::move(job)]() mutable { return job(*this); });
    }

    // --- On the executor only ---

    // Adds 1 to `generation`, cancels the upload scan, empties every cache
    // and deletes the ledger's folder. `parsedBytes` stays.
    void reset();

    Plan plan(QuorvelAPI::Instant since, const QSet<AgentSource>& sources, const QString& home,
              const std::optional<QString>& fixtureRoot);

    void storeCached(Cached value, const QString& path);
    std::optional<Cached> restoreFromLedger(const QString& path, bool anyVersion);

    // --- Anywhere ---

    // Parses the new lines of a listed log, resuming from `previous` when the
    // file is provably the one it was read from. Reads stop at the listed
    // size. Throws `std::system_error` (the file is skipped) or
    // `CancellationError`.
    static Parsed parseFile(const QString& path, const ActivityFileStamp& listed, AgentSource source,
                            const std::optional<Cached>& previous, const CancelToken& cancel = {});

    // The titles of a planned title index, read through `ListedFile` up to
    // the planned size; none when the plan did not find a regular file there
    // or the path no longer names it. Throws `CancellationError`.
    static std::optional<Index> readIndex(const IndexEntry& entry, const CancelToken& cancel = {});

    // `parseFile` on the background pool, after `beforeBackgroundFile`.
    QFuture<Parsed> parseInBackground(const QString& path, const ActivityFileStamp& listed, AgentSource source,
                                      std::optional<Cached> previous, const CancelToken& cancel) const;

    // Runs `body(cancel)` on the low-priority background pool. The waiter
    // cancels through `cancel`, which the body shares; the future carries
    // the body's value or failure.
    template <typename F>
    static auto runInBackground(F body, CancelToken cancel) -> QFuture<std::invoke_result_t<F, const CancelToken&>>
    {
        using R = std::invoke_result_t<F, const CancelToken&>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        startInBackground([promise, body = std::move(body), cancel]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    body(std::as_const(cancel));
                } else {
                    promise->addResult(body(std::as_const(cancel)));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // The parent ids of the sessions that have one, in the map's order.
    static QStringList parentIDs(const AgentLogParser::TextMap<AgentSession>& sessions);

    ActivityFileInventory inventory;
    std::optional<ActivityLedger> ledger;
    quint64 parsedBytes = 0;
    ActivityCache<QString, Cached> cache{33554432, 2048};
    ActivityCache<QString, Metadata> metadata{1048576, 4096};
    ActivityCache<QString, Index> indices{1048576, 4};
    ActivityCache<QString, Repository> repositories{2097152, 2048};
    ActivityCache<Request, Completed> completed{16777216, 8};
    qint64 generation = 0;
    std::optional<Upload> upload;
    const BackgroundHook beforeBackgroundFile;

private:
    static void startInBackground(std::function<void()> job);

    SerialExecutor m_executor;
};

} // namespace QuorvelKit
