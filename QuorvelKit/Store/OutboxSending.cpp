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
    while (const Pending* row = nextRow()) {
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
        if (!hasConflict(p.change.entryId())) return &p;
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
    const std::shared_ptr<LocalStore> store = m_store;
    // Listeners take the answer in while the row still shows it queued.
    emit sent(change, entry);
    if (!self) co_return;
    drop(seq);
    setOffline(false);
    m_failures = 0;
    resume(seq, Outcome{Outcome::Sent{entry}});
    try {
        co_await store->deleteOutboxRow(seq);
    } catch (...) {
        // The row comes back at the next load; its re-send is absorbed.
    }
    if (!self || !entry) co_return;
    co_await restamp(change.entryId(), seq, entry->version);
}

QCoro::Task<void> Outbox::restamp(QString entryId, qint64 fromSeq, std::optional<QString> version)
{
    QPointer<Outbox> self(this);
    const std::shared_ptr<LocalStore> store = m_store;
    std::vector<qint64> seqs;
    for (const Pending& p : m_pending)
        if (p.seq >= fromSeq && p.change.entryId() == entryId) seqs.push_back(p.seq);
    for (qint64 seq : seqs) {
        // Rows may leave or change while a write is awaited: find each anew.
        Pending* row = find(seq);
        if (!row) continue;
        const EntryChange restamped = row->change.withVersion(version);
        if (restamped == row->change) continue;
        row->change = restamped;
        emit pendingChanged();
        try {
            co_await store->replaceOutboxChange(seq, restamped);
        } catch (...) {
            // Memory goes on with the new version.
        }
        if (!self) co_return;
    }
}

QCoro::Task<bool> Outbox::handleFailure(qint64 seq, EntryChange change, std::exception_ptr error)
{
    QPointer<Outbox> self(this);
    const std::shared_ptr<LocalStore> store = m_store;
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
            // The entry still runs: stop it at the version the server holds.
            co_await restamp(change.entryId(), seq, server.version);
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
        const auto waiting = m_waiters.find(seq);
        const bool waits = waiting != m_waiters.end() && !waiting->second.empty();
        emit rejected(change, error, waits);
        if (!self) co_return false;
        resume(seq, Outcome{Outcome::Rejected{error}});
        try {
            co_await store->deleteOutboxRow(seq);
        } catch (...) {
            // The row comes back at the next load.
        }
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
