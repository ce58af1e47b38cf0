// The sending half of Outbox: the flush loop, one request per change, the
// fate of each answer and the retry schedule.
#include "Store/Outbox.h"

#include "Connection/APIError.h"
#include "Connection/QuorvelClient.h"
#include "Connection/normalizeError.h"
#include "Store/LocalStore.h"
#include "Store/OutboxWaiter.h"
#include "Support/Overloaded.h"

#include <QTimer>

#include <algorithm>

namespace QuorvelKit {

using QuorvelAPI::TimeEntryResponse;

namespace {

// A failure after normalizeError, by what the outbox makes of it.
using NormalizedError = std::variant<APIError, ConnectionError, std::exception_ptr>;

NormalizedError classify(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e;
    } catch (const ConnectionError& e) {
        return e;
    } catch (...) {
        return error;
    }
}

} // namespace

bool Outbox::isTransient(std::exception_ptr error)
{
    return std::visit(Overloaded{
                          [](const APIError& e) {
                              return e.status >= 500 || e.status == 401 || e.status == 408 || e.status == 429;
                          },
                          [](const ConnectionError&) { return true; },
                          [](const std::exception_ptr&) { return true; },
                      },
                      classify(std::move(error)));
}

QCoro::Task<void> Outbox::flush()
{
    if (m_isFlushing) co_return;
    QPointer<Outbox> self(this);
    m_isFlushing = true;
    // A retry that still waits is not needed any more; a retry's own flush
    // has left its timer already.
    m_retry->stop();
    try {
        co_await flushSteps();
    } catch (...) {
        // A detached flush has no one to hear a failure (a listener threw).
    }
    if (self) m_isFlushing = false;
}

QCoro::Task<void> Outbox::flushSteps()
{
    QPointer<Outbox> self(this);
    if (m_loadFailed) {
        const bool loaded = co_await load();
        if (!self) co_return;
        if (!loaded) {
            ++m_failures;
            scheduleRetry();
            co_return;
        }
    }
    for (;;) {
        if (hasUnsaved()) {
            // What the table lacks goes in before anything more is sent: a
            // row sent against memory alone could be sent again, against an
            // older version, after a restart.
            const bool saved = co_await saveBehind();
            if (!self) co_return;
            if (!saved) {
                ++m_failures;
                resumeAll(Outcome{Outcome::Queued{}});
                scheduleRetry();
                co_return;
            }
        }
        const Pending* row = nextRow();
        if (!row) break;
        const qint64 seq = row->seq;
        const EntryChange change = row->change;
        m_sending = seq;
        // From here until a refusal, the server may hold the change.
        find(seq)->mayBeApplied = true;
        std::optional<TimeEntryResponse> entry;
        std::exception_ptr failure;
        try {
            entry = co_await send(m_api, change);
        } catch (...) {
            failure = normalizeError(std::current_exception());
        }
        if (!self) co_return;
        m_sending.reset();
        if (!failure) {
            co_await markSent(seq, change, std::move(entry));
            if (!self) co_return;
            continue;
        }
        const bool goOn = co_await handleFailure(seq, change, failure);
        if (!self || !goOn) co_return;
    }
}

const Outbox::Pending* Outbox::nextRow() const
{
    for (const Pending& p : m_pending)
        if (!isHeld(p.change.entryId())) return &p;
    return nullptr;
}

QCoro::Task<std::optional<TimeEntryResponse>> Outbox::send(std::shared_ptr<const QuorvelClient> api, EntryChange change)
{
    using Result = std::optional<TimeEntryResponse>;
    if (const auto* create = std::get_if<EntryChange::CreateChange>(&change.value))
        co_return Result(co_await api->createTimeEntry(create->id, create->request, create->workspaceId));
    if (const auto* update = std::get_if<EntryChange::UpdateChange>(&change.value))
        co_return Result(
            co_await api->updateTimeEntry(update->id, update->workspaceId, update->request, update->version));
    if (const auto* stop = std::get_if<EntryChange::StopChange>(&change.value))
        co_return Result(co_await api->stopTimeEntry(stop->id, stop->workspaceId, stop->at, stop->version));
    const auto& remove = std::get<EntryChange::DeleteChange>(change.value);
    std::exception_ptr failure;
    try {
        co_await api->deleteTimeEntry(remove.id, remove.workspaceId, remove.version);
    } catch (...) {
        failure = normalizeError(std::current_exception());
    }
    if (failure) {
        // Already gone counts as deleted.
        const NormalizedError error = classify(failure);
        const auto* refused = std::get_if<APIError>(&error);
        if (!refused || refused->status != 404) std::rethrow_exception(failure);
    }
    co_return std::nullopt;
}

QCoro::Task<void> Outbox::markSent(qint64 seq, EntryChange change, std::optional<TimeEntryResponse> entry)
{
    QPointer<Outbox> self(this);
    if (entry) {
        // A later change of the entry still on its way to the table (an
        // append, or a merge being written) would miss the new version, or
        // be decided by this write instead of its own: it lands first.
        // Nothing is written meanwhile, so an end here leaves the table as
        // before the answer.
        const std::shared_ptr<Notifier> landed = m_landed;
        while (isWriting(change.entryId())) {
            co_await landed->next();
            if (!self) co_return;
        }
    }
    // The row's delete and the new base version of the entry's later rows
    // are one write, posted before anything else can run: a kill or a
    // closing account leaves the table before the answer or after it, never
    // with the later rows against a version the server has moved past.
    const std::vector<qint64> restamped =
        entry ? restamp(change.entryId(), seq + 1, entry->version) : std::vector<qint64>();
    auto written = commit(std::vector<qint64>(1, seq), restamped);
    // Listeners take the answer in while the row still shows it queued.
    emit sent(change, entry);
    if (!self) co_return;
    drop(seq);
    setOffline(false);
    m_failures = 0;
    resume(seq, Outcome{Outcome::Sent{entry}});
    // A failed write is done again before the next send.
    co_await std::move(written);
}

std::vector<qint64> Outbox::restamp(const QString& entryId, qint64 fromSeq, const std::optional<QString>& version)
{
    std::vector<qint64> changed;
    for (Pending& row : m_pending) {
        if (row.seq < fromSeq || row.change.entryId() != entryId) continue;
        EntryChange restamped = row.change.withVersion(version);
        if (restamped == row.change) continue;
        row.change = std::move(restamped);
        changed.push_back(row.seq);
    }
    if (!changed.empty()) emit pendingChanged();
    return changed;
}

QCoro::Task<bool> Outbox::handleFailure(qint64 seq, EntryChange change, std::exception_ptr error)
{
    QPointer<Outbox> self(this);
    const NormalizedError normalized = classify(error);

    if (const auto* refused = std::get_if<APIError>(&normalized); refused && refused->isEntryChanged()) {
        const TimeEntryResponse server = *refused->current;
        setOffline(false);
        m_failures = 0;
        if (change.matches(server)) {
            co_await markSent(seq, change, server);
            co_return true;
        }
        if (const auto* stop = std::get_if<EntryChange::StopChange>(&change.value);
            stop && !server.stop && stop->version != std::optional<QString>(server.version)) {
            // The entry still runs: stop it at the version the server holds,
            // stored before it is sent again.
            co_await commit(std::vector<qint64>(), restamp(change.entryId(), seq, server.version));
            co_return true;
        }
        if (Pending* row = find(seq)) {
            row->conflict = server;
            row->mayBeApplied = false; // refused: the server does not hold it
            emit pendingChanged();
            emit conflicted(change, server);
            if (!self) co_return false;
            resume(seq, Outcome{Outcome::Queued{}});
        }
        co_return true;
    }

    if (!isTransient(error)) {
        drop(seq);
        setOffline(false);
        auto written = commit(std::vector<qint64>(1, seq), std::vector<qint64>());
        const auto waiting = m_waiters.find(seq);
        const bool waits = waiting != m_waiters.end() && !waiting->second.empty();
        emit rejected(change, error, waits);
        if (!self) co_return false;
        resume(seq, Outcome{Outcome::Rejected{error}});
        co_await std::move(written);
        co_return true;
    }

    setOffline(std::holds_alternative<ConnectionError>(normalized));
    ++m_failures;
    resumeAll(Outcome{Outcome::Queued{}});
    scheduleRetry();
    co_return false;
}

void Outbox::scheduleRetry()
{
    m_retry->stop();
    const auto index = std::clamp<std::size_t>(std::size_t(std::max(m_failures, 1)) - 1, 0, m_pauses.size() - 1);
    const std::chrono::milliseconds pause = m_pauses[index];
    m_retry->start(pause);
    emit backoffScheduled(pause);
}

} // namespace QuorvelKit
