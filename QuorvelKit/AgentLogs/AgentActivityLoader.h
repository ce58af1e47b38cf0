#pragma once

#include "Activity/ActivityDay.h"
#include "AgentLogs/ActivityCache.h"
#include "AgentLogs/ActivityFileInventory.h"
#include "AgentLogs/ActivityLedger.h"
#include "AgentLogs/AgentActivityLoaderRecords.h"
#include "Support/CancelToken.h"
#include "Support/SerialExecutor.h"
#include "Time/UserTime.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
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
// An actor: its state (`State`) is private to its serial executor, reached
// only by the jobs that `run` posts there; `parseFile` and the background
// bodies take copies and touch none.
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

    // Awaited before each file the parse handles in the background; a throw
    // is that file's failure.
    using BackgroundHook = std::function<void(const CancelToken&)>;

    // A session with activity since the upload's start, and the repository
    // of its own (or its top-most parent's) working folder.
    struct UploadSession {
        AgentSession session;
        ActivityRepository repository;

        friend bool operator==(const UploadSession&, const UploadSession&) = default;
    };
    using UploadList = std::vector<UploadSession>;

    // The one shared upload scan: owners and joiners wait for `result`; only
    // a newer key or `reset` cancels `cancel`.
    struct Upload {
        QUuid id;
        UploadKey key;
        QFuture<UploadList> result;
        CancelToken cancel;
    };

    // What a parse found.
    struct ParseResult {
        std::vector<AgentSession> sessions;              // finished, by id
        QHash<QString, ActivityRepository> repositories; // by working folder
        ActivityLoaderRecords::Dependencies dependencies;
        ActivityLoaderRecords::Missing missing;
        // False when a file, a title index or a parent's first line could not
        // be read: the answer is usable but must not be kept.
        bool isComplete = true;
    };

    struct State;

    // How a parse reaches the actor's state. Inline (a days request, already
    // on the executor): every step runs at once. In the background (the
    // upload scan, on a pool thread): every step is a job of its own, so
    // days requests and `reset` run between steps, and each step reads the
    // state anew.
    class Steps {
    public:
        // Inline, on the executor, over its state.
        explicit Steps(State& state, CancelToken cancel = {}) : m_state(&state), m_cancel(std::move(cancel)) {}
        // In the background, posting each step to the loader's executor.
        Steps(AgentActivityLoader& loader, CancelToken cancel) : m_loader(&loader), m_cancel(std::move(cancel)) {}

        bool background() const { return m_loader != nullptr; }
        const CancelToken& cancel() const { return m_cancel; }
        // Only in the background.
        const BackgroundHook& beforeBackgroundFile() const { return m_loader->m_beforeBackgroundFile; }

        template <typename F>
        auto onActor(F step) -> std::invoke_result_t<F, State&>
        {
            if (!m_loader) return step(*m_state);
            return m_loader->run([&step](State& s) { return step(s); }).result();
        }
        // Cancellation, then the generation; throws `CancellationError`.
        void check(const State& state, qint64 generation) const;

    private:
        State* m_state = nullptr;
        AgentActivityLoader* m_loader = nullptr;
        CancelToken m_cancel;
    };

    AgentActivityLoader();
    // With a ledger in `ledgerDirectory` when given; nothing is read yet.
    explicit AgentActivityLoader(std::optional<QString> ledgerDirectory, BackgroundHook beforeBackgroundFile = {});
    // Cancels and waits for the upload scans still running.
    ~AgentActivityLoader();
    AgentActivityLoader(const AgentActivityLoader&) = delete;

    // The app's one loader, with its ledger in the default folder; made on
    // first use and kept until the process ends.
    static AgentActivityLoader& shared();
    AgentActivityLoader& operator=(const AgentActivityLoader&) = delete;

    // Runs `job(state)` on the loader's executor, the one place its state is
    // reached.
    template <typename F>
    auto run(F job) -> QFuture<std::invoke_result_t<F, State&>>
    {
        return m_executor.run([state = m_state.get(), job = std::move(job)]() mutable { return job(*state); });
    }

    // ---- Anywhere ----

    // Parses the new lines of a listed log, resuming from `previous` when the
    // file is provably the one it was read from. Reads stop at the listed
    // size. Throws `std::system_error` (the file is skipped) or
    // `CancellationError`.
    static Parsed parseFile(const QString& path, const ActivityFileStamp& listed, AgentSource source,
                            const std::optional<Cached>& previous, const CancelToken& cancel = {});

    // The titles of a planned title index, read through `ListedFile` up to
    // the planned size; none when the plan did not find a regular file there
    // or the path no longer names it; `failed` (when given) is then set when
    // an open or a read failed, as opposed to a plan that found no regular
    // file. Throws `CancellationError`.
    static std::optional<Index> readIndex(const IndexEntry& entry, const CancelToken& cancel = {},
                                          bool* failed = nullptr);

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

    // The activity days of `days`, in their order. Answered from `completed`
    // while the logs, the title indexes and every dependency are unchanged.
    // Throws `CancellationError` when `cancel` is cancelled or a reset moved
    // the generation on.
    QCoro::Task<std::vector<ActivityDay>> days(std::vector<DayKey> days, UserTime time, QSet<AgentSource> sources,
                                               IgnoredRepositories ignoring, QString home,
                                               std::optional<QString> fixtureRoot, CancelToken cancel = {});

    // Every session with an event at or after `start`, with its repository,
    // from one scan shared by equal keys. Throws `CancellationError`.
    QCoro::Task<UploadList> sessionsForUpload(QuorvelAPI::Instant start, QSet<AgentSource> sources, QString home,
                                              std::optional<QString> fixtureRoot, CancelToken cancel = {});

    // The four phases over a plan: the listed logs, the logs only the
    // ledger knows, missing parents, titles, and repositories. Reaches the
    // state only through `steps`. Throws only `CancellationError`.
    static ParseResult parse(Steps& steps, const Plan& plan, QuorvelAPI::Instant since,
                             const QSet<AgentSource>& sources, const QString& home, qint64 generation,
                             bool wholeSessions);

    // The sessions with an event at or after `start` whose top-most ancestor's
    // working folder has a repository, in list order.
    static UploadList selectForUpload(const std::vector<AgentSession>& sessions,
                                      const QHash<QString, ActivityRepository>& repositories,
                                      QuorvelAPI::Instant start, const CancelToken& cancel = {});

    // The parent ids of the sessions that have one, in the map's order.
    static QStringList parentIDs(const AgentLogParser::TextMap<AgentSession>& sessions);

private:
    static void startInBackground(std::function<void()> job);

    // The upload scan: plan, background parse and selection, on a pool thread.
    UploadList scanForUpload(const UploadKey& key, qint64 generation, const CancelToken& cancel);

    const BackgroundHook m_beforeBackgroundFile;
    // Declared before the executor: made before its first job, gone after its last.
    std::unique_ptr<State> m_state;
    // Expires with the loader: a coroutine of the loader checks it after each
    // `co_await` and ends with `CancellationError` once the loader is gone.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    SerialExecutor m_executor;
};

// The loader's state, reached only by jobs on its executor (`run`).
struct AgentActivityLoader::State {
    explicit State(std::optional<QString> ledgerDirectory);

    // Adds 1 to `generation`, cancels the upload scan, empties every cache
    // and deletes the ledger's folder. `parsedBytes` stays.
    void reset();

    Plan plan(QuorvelAPI::Instant since, const QSet<AgentSource>& sources, const QString& home,
              const std::optional<QString>& fixtureRoot);

    // Keeps a log's parse state; with `walkStart` (the cache's clock when a
    // request began) never at the cost of a state that request used.
    void storeCached(Cached value, const QString& path, std::optional<quint64> walkStart = std::nullopt);
    std::optional<Cached> restoreFromLedger(const QString& path, bool anyVersion);

    // The days request once it runs on the actor.
    std::vector<ActivityDay> loadDays(const std::vector<DayKey>& days, const UserTime& time,
                                      const QSet<AgentSource>& sources, const IgnoredRepositories& ignoring,
                                      const QString& home, const std::optional<QString>& fixtureRoot,
                                      const CancelToken& cancel);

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
    std::vector<Upload> scans; // started and maybe still running

    // Test seams. `openedFiles` counts the logs, title indexes and parent
    // logs the parse set out to open; `failOpen` makes the open of a path it
    // answers true for fail as an I/O error would. Set them in a job (`run`)
    // before the first request.
    quint64 openedFiles = 0;
    std::function<bool(const QString&)> failOpen;
};

inline void AgentActivityLoader::Steps::check(const State& state, qint64 generation) const
{
    m_cancel.check();
    if (state.generation != generation) throw CancellationError();
}

} // namespace QuorvelKit
