/*
 * Gathers the agent sessions to upload, letting requests with equal keys share one background
 * scan. A request joins or starts a scan in a step given to `run`, waits for its result outside
 * that step, then confirms in a second step that the generation has not moved. The scan plans,
 * parses and selects the sessions that are active since the start and whose topmost ancestor has a
 * resolved repository. Destruction cancels the listed scans and waits for them before the ledger
 * is saved.
 */
#include "AgentLogs/AgentActivityLoader.h"

#include "Support/Performance.h"

#include <QCoroFuture>

#include <exception>

namespace QuorvelKit {

// The arguments are taken by value because the coroutine frame keeps them across its suspensions,
// where references to a caller's objects could dangle.
QCoro::Task<AgentActivityLoader::UploadList> AgentActivityLoader::sessionsForUpload(
    QuorvelAPI::Instant start, QSet<AgentSource> sources, QString home, std::optional<QString> fixtureRoot,
    CancelToken cancel)
{
    cancel.check();
    const UploadKey key{start, sources, home, fixtureRoot};
    // The loader may be destroyed while this frame waits: checked after
    // every co_await, before `this` is touched again.
    const std::weak_ptr<const bool> alive = m_alive;

    struct Wait {
        qint64 generation = 0;
        bool owner = false;
        QUuid id;
        QFuture<UploadList> result;
        CancelToken scan;
    };
    // Temporaries stay out of co_await expressions (GCC 12 destroys some twice).
    QFuture<Wait> joining = run([this, key](State& l) {
        // An equal key joins the scan in the slot without owning it. A different key cancels that
        // scan and takes the slot, so requests still waiting on the old one fail at the final
        // check of `wait.scan`.
        if (l.upload && l.upload->key == key) return Wait{l.generation, false, l.upload->id, l.upload->result, l.upload->cancel};
        if (l.upload) l.upload->cancel.cancel();
        const qint64 generation = l.generation;
        const CancelToken scan;
        const QUuid id = QUuid::createUuid();
        // The loader outlives its scans: its destructor waits for them.
        QFuture<UploadList> result = runInBackground(
            [this, key, generation](const CancelToken& token) { return scanForUpload(key, generation, token); }, scan);
        l.upload = Upload{id, key, result, scan};
        // Finished scans are swept out when a new one starts. Replaced scans that still run stay
        // listed, because the destructor has to wait for them too.
        std::erase_if(l.scans, [](const Upload& u) { return u.result.isFinished(); });
        l.scans.push_back(*l.upload);
        return Wait{generation, true, id, result, scan};
    });
    const Wait wait = co_await joining;
    if (alive.expired()) throw CancellationError();

    // Nobody cancels the shared scan on a caller's behalf: a cancelled caller
    // fails once the scan ends.
    UploadList value;
    // The error is held back because the slot must be released after a failure as well, and a
    // catch handler cannot contain a co_await.
    std::exception_ptr error;
    QFuture<UploadList> shared = wait.result;
    try {
        value = co_await shared;
    } catch (...) {
        error = std::current_exception();
    }
    if (alive.expired()) throw CancellationError();
    // The id is compared because a request with another key may have put its own scan in the slot
    // meanwhile.
    QFuture<qint64> ended = run([owner = wait.owner, id = wait.id](State& l) {
        if (owner && l.upload && l.upload->id == id) l.upload.reset();
        return l.generation;
    });
    const qint64 now = co_await ended;
    if (alive.expired()) throw CancellationError();
    if (error) std::rethrow_exception(error);
    // A value that arrived is still refused when the generation moved: a wait begun at 4 that ends
    // at 5 throws.
    if (cancel.isCancelled() || now != wait.generation || wait.scan.isCancelled()) throw CancellationError();
    co_return value;
}

AgentActivityLoader::UploadList AgentActivityLoader::scanForUpload(const UploadKey& key, qint64 generation,
                                                                   const CancelToken& cancel)
{
    return Performance::measure(PerformanceNames::activitySessionsForUpload, [&] {
        Steps steps(*this, cancel);
        // The generation is checked before planning and again after parsing, since it can move
        // while the parse runs.
        const std::optional<Plan> planned = steps.onActor([&](State& l) -> std::optional<Plan> {
            steps.check(l, generation);
            if (key.sources.isEmpty()) return std::nullopt;
            return l.plan(key.start, key.sources, key.home, key.fixtureRoot);
        });
        if (!planned) return UploadList{};
        const ParseResult parsed = parse(steps, *planned, key.start, key.sources, key.home, generation, true);
        steps.onActor([&](State& l) {
            steps.check(l, generation);
            return 0;
        });
        return selectForUpload(parsed.sessions, parsed.repositories, key.start, cancel);
    });
}

AgentActivityLoader::UploadList AgentActivityLoader::selectForUpload(
    const std::vector<AgentSession>& sessions, const QHash<QString, ActivityRepository>& repositories,
    QuorvelAPI::Instant start, const CancelToken& cancel)
{
    QHash<QString, const AgentSession*> byID;
    for (const AgentSession& session : sessions) {
        // Among sessions with the same id, the first in the list serves as the parent.
        if (!byID.contains(session.id)) byID.insert(session.id, &session);
    }
    UploadList list;
    for (const AgentSession& session : sessions) {
        cancel.check();
        const bool active = std::any_of(session.events.begin(), session.events.end(),
                                        [&](const AgentEvent& e) { return e.date >= start; });
        if (!active) continue;
        // Climbs to the topmost listed ancestor, whose folder decides the repository. A parent not
        // in the list ends the climb, and `visited` ends a cycle: from a, with a → b → a, it stops
        // at b.
        const AgentSession* top = &session;
        QSet<QString> visited{session.id};
        while (top->parentID) {
            if (visited.contains(*top->parentID)) break;
            visited.insert(*top->parentID);
            const AgentSession* parent = byID.value(*top->parentID);
            if (!parent) break;
            top = parent;
        }
        const auto repository = repositories.constFind(top->cwd);
        if (repository == repositories.constEnd()) continue;
        list.push_back(UploadSession{session, *repository});
    }
    return list;
}

AgentActivityLoader::~AgentActivityLoader()
{
    // Scans post their steps to the executor: let them end while it runs.
    std::vector<Upload> scans = run([](State& l) {
        // All scans are cancelled before the first wait, so they wind down together.
        for (const Upload& scan : l.scans) scan.cancel.cancel();
        return l.scans;
    }).result();
    for (Upload& scan : scans) {
        // `waitForFinished` rethrows a scan's stored exception, and one leaving a destructor would
        // terminate the program.
        try {
            scan.result.waitForFinished();
        } catch (...) {
        }
    }
    // Records a cancelled scan stored are listed for the next start.
    run([](State& l) {
        if (l.ledger) l.ledger->saveManifest();
        return 0;
    }).waitForFinished();
}

} // namespace QuorvelKit
