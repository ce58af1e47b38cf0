#include "Store/Outbox.h"

#include "Connection/QuorvelClient.h"
#include "Store/LocalStore.h"
#include "Store/OutboxWaiter.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace QuorvelKit {

using QuorvelAPI::TimeEntryResponse;

Outbox::Outbox(std::shared_ptr<const QuorvelClient> api, std::shared_ptr<LocalStore> store, Pauses pauses)
    : m_api(std::move(api))
    , m_store(std::move(store))
    , m_landed(std::make_shared<Notifier>())
    , m_retry(new QTimer(this))
    , m_pauses(pauses)
{
    m_retry->setSingleShot(true);
    // A timer's slot runs outside any step of the outbox, so the flush may
    // start directly.
    connect(m_retry, &QTimer::timeout, this, [this] { flush(); });
}

Outbox::~Outbox()
{
    // Submitters resume on the application's queue, after this object is
    // gone; their frames read only the outcome.
    auto waiters = std::exchange(m_waiters, {});
    for (auto& [seq, list] : waiters)
        for (const auto& waiter : list) waiter->deliver(Outcome{Outcome::Queued{}});
    m_landed->notify();
}

QCoro::Task<std::unique_ptr<Outbox>> Outbox::init(std::shared_ptr<const QuorvelClient> api,
                                                  std::shared_ptr<LocalStore> store, Pauses pauses)
{
    std::unique_ptr<Outbox> outbox(new Outbox(std::move(api), std::move(store), pauses));
    co_await outbox->load();
    co_return outbox;
}

QCoro::Task<std::unique_ptr<Outbox>> Outbox::init(std::shared_ptr<const QuorvelClient> api,
                                                  std::shared_ptr<LocalStore> store, Pauses pauses,
                                                  QFuture<std::optional<std::vector<LocalStore::OutboxRow>>> rows)
{
    std::unique_ptr<Outbox> outbox(new Outbox(std::move(api), std::move(store), pauses));
    co_await outbox->load(std::move(rows));
    co_return outbox;
}

QCoro::Task<bool> Outbox::load() { return load(m_store->outboxRead()); }

QCoro::Task<bool> Outbox::load(QFuture<std::optional<std::vector<LocalStore::OutboxRow>>> read)
{
    QPointer<Outbox> self(this);
    const std::shared_ptr<LocalStore> store = m_store;
    std::optional<std::vector<LocalStore::OutboxRow>> rows;
    try {
        rows = co_await read;
    } catch (...) {
        rows.reset();
    }
    if (!self) co_return false;
    if (!rows) {
        setLoadFailed(true);
        co_return false;
    }
    // Rows appended while the table could not be read are already here; for
    // a seq known to both, memory is newer.
    std::vector<Pending> merged;
    merged.reserve(rows->size() + m_pending.size());
    for (auto& row : *rows)
        // A stored row may have been sent before the app last closed. A row
        // whose delete failed is gone already.
        if (!find(row.seq) && std::find(m_unsavedDeletes.begin(), m_unsavedDeletes.end(), row.seq) == m_unsavedDeletes.end())
            merged.push_back(Pending{row.seq, std::move(row.change), std::nullopt, true});
    for (auto& row : m_pending) merged.push_back(std::move(row));
    std::stable_sort(merged.begin(), merged.end(), [](const Pending& a, const Pending& b) { return a.seq < b.seq; });
    const bool changed = !rows->empty() || m_loadFailed;
    m_pending = std::move(merged);
    setLoadFailed(false);
    if (changed) emit pendingChanged();
    co_return true;
}

QCoro::Task<std::optional<TimeEntryResponse>> Outbox::submit(EntryChange change)
{
    QPointer<Outbox> self(this);
    const std::shared_ptr<LocalStore> store = m_store;
    const QString entryId = change.entryId();
    std::shared_ptr<Waiter> waiter;
    qint64 seq = 0;

    const Pending* last = nullptr;
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it)
        if (it->change.entryId() == entryId) {
            last = &*it;
            break;
        }
    // While an earlier change of the entry is still being appended, its row
    // is not in `pending` yet: merging into an older row would put this change
    // ahead of it. Append behind it instead (the store keeps call order).
    // A row the server may already hold is never merged into: merging assumes
    // the server has not seen it. The change goes behind it as its own row and
    // takes the version the server answers for the row ahead.
    // A row whose merge is still being written is not merged into again: a
    // failed earlier write would take the later change back with it.
    std::optional<std::optional<EntryChange>> merged;
    if (last && !last->mayBeApplied && last->writes == 0 && m_sending != last->seq && !m_appending.contains(entryId))
        merged = last->change.merging(change);

    if (merged && !*merged) {
        // Created and deleted before the server heard of it: the row goes,
        // and the delete is done once the table no longer holds it. Until
        // then the create is held back; when the store cannot delete the
        // row, the create stays queued in memory as in the table, and the
        // delete fails.
        seq = last->seq;
        ++find(seq)->writes;
        std::exception_ptr failure;
        try {
            co_await store->writeOutbox(std::vector<qint64>(1, seq), std::vector<LocalStore::OutboxRow>());
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            if (failure) std::rethrow_exception(failure);
            co_return std::nullopt;
        }
        Pending* row = find(seq);
        if (row) --row->writes;
        m_landed->notify();
        if (failure) {
            // The flush may have ended while the row was held.
            if (row) startFlush();
            std::rethrow_exception(failure);
        }
        drop(seq);
        resume(seq, Outcome{Outcome::Sent{}});
        co_return std::nullopt;
    }

    if (merged) {
        seq = last->seq;
        const EntryChange previous = last->change;
        const EntryChange mergedChange = **merged;
        Pending* row = find(seq);
        row->change = mergedChange;
        // Not sent until the table holds it: a kill after the server applied
        // it would otherwise leave the older change to be sent again.
        ++row->writes;
        emit pendingChanged();
        waiter = std::make_shared<Waiter>();
        m_waiters[seq].push_back(waiter);
        std::exception_ptr failure;
        try {
            co_await store->replaceOutboxChange(seq, row->change);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            if (failure) std::rethrow_exception(failure);
            co_return std::nullopt;
        }
        row = find(seq);
        if (row) --row->writes;
        m_landed->notify();
        if (failure) {
            forget(seq, waiter);
            if (row) {
                // No other write of the row ran meanwhile (each waits for
                // this one or leaves the row to saveBehind), so the table
                // still holds the change it held before. Memory goes back to
                // it, with any version given to the row meanwhile; a version
                // the table lacks is written before the next send.
                const EntryChange restored = previous.withVersion(row->change.version());
                if (restored != previous) row->unsaved = true;
                row->change = restored;
                emit pendingChanged();
                startFlush();
            }
            std::rethrow_exception(failure);
        }
        // The table holds the merged change; a version given to the row
        // meanwhile is written before the next send.
        if (row) row->unsaved = row->change != mergedChange;
        // The write held every row of the entry, so a flush meanwhile may
        // have ended without them; a submitter already released (a failure
        // ahead of the row) starts none below.
        if (row && waiter->outcome()) startFlush();
    } else {
        ++m_appending[entryId];
        std::exception_ptr failure;
        try {
            seq = co_await store->appendOutbox(change);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            if (failure) std::rethrow_exception(failure);
            co_return std::nullopt;
        }
        if (--m_appending[entryId] == 0) m_appending.erase(entryId);
        m_landed->notify();
        if (failure) std::rethrow_exception(failure);
        insertSorted(Pending{seq, std::move(change), std::nullopt});
        emit pendingChanged();
    }

    if (!waiter || !waiter->outcome()) {
        if (m_isOffline || m_loadFailed || hasConflict(entryId)) {
            if (waiter) forget(seq, waiter);
            startFlush();
            co_return std::nullopt;
        }
        if (!waiter) {
            waiter = std::make_shared<Waiter>();
            m_waiters[seq].push_back(waiter);
        }
        startFlush();
    }

    while (!waiter->outcome()) co_await waiter->next();
    const Outcome outcome = *waiter->outcome();
    if (const auto* sent = std::get_if<Outcome::Sent>(&outcome.value)) co_return sent->entry;
    if (const auto* rejected = std::get_if<Outcome::Rejected>(&outcome.value))
        std::rethrow_exception(rejected->error);
    co_return std::nullopt;
}

QCoro::Task<void> Outbox::keepMine(qint64 seq)
{
    QPointer<Outbox> self(this);
    Pending* row = find(seq);
    if (!row || !row->conflict) co_return;
    row->change = row->change.withVersion(row->conflict->version);
    row->conflict.reset();
    emit pendingChanged();
    // A failed write is done again before the flush sends the row.
    co_await commit(std::vector<qint64>(), std::vector<qint64>(1, seq));
    if (!self) co_return;
    co_await flush();
}

QCoro::Task<void> Outbox::keepServer(qint64 seq)
{
    const Pending* row = find(seq);
    if (!row || !row->conflict) co_return;
    const QString entryId = row->change.entryId();
    std::vector<qint64> removed;
    std::vector<Pending> kept;
    for (auto& p : m_pending) {
        if (p.seq >= seq && p.change.entryId() == entryId)
            removed.push_back(p.seq);
        else
            kept.push_back(std::move(p));
    }
    m_pending = std::move(kept);
    emit pendingChanged();
    for (qint64 s : removed) resume(s, Outcome{Outcome::Queued{}});
    co_await commit(std::move(removed), std::vector<qint64>());
}

QCoro::Task<bool> Outbox::commit(std::vector<qint64> deleted, std::vector<qint64> rewritten)
{
    QPointer<Outbox> self(this);
    const std::shared_ptr<LocalStore> store = m_store;
    std::vector<LocalStore::OutboxRow> rows;
    for (const qint64 seq : rewritten) {
        Pending* row = find(seq);
        if (!row) continue;
        // A row whose own write is under way (a merge, a cancelled create) is
        // written by that write alone: its outcome is what the submitter
        // hears, and a write behind it would decide the table instead.
        // The row is written once its own write has landed.
        if (row->writes > 0)
            row->unsaved = true;
        else
            rows.push_back(LocalStore::OutboxRow{seq, row->change});
    }
    bool stored = true;
    try {
        co_await store->writeOutbox(deleted, rows);
    } catch (...) {
        stored = false;
    }
    if (!self || stored) co_return stored;
    // The write may have failed before this call returned, while the caller
    // still holds the row it is about to drop: every seq counts.
    for (const qint64 seq : deleted)
        if (std::find(m_unsavedDeletes.begin(), m_unsavedDeletes.end(), seq) == m_unsavedDeletes.end())
            m_unsavedDeletes.push_back(seq);
    for (const LocalStore::OutboxRow& written : rows)
        if (Pending* row = find(written.seq)) row->unsaved = true;
    co_return false;
}

QCoro::Task<bool> Outbox::saveBehind()
{
    std::vector<qint64> deleted = std::exchange(m_unsavedDeletes, {});
    std::vector<qint64> rewritten;
    for (Pending& row : m_pending)
        if (row.writes == 0 && std::exchange(row.unsaved, false)) rewritten.push_back(row.seq);
    co_return co_await commit(std::move(deleted), std::move(rewritten));
}

bool Outbox::hasUnsaved() const
{
    return !m_unsavedDeletes.empty()
           || std::any_of(m_pending.begin(), m_pending.end(),
                          [](const Pending& p) { return p.unsaved && p.writes == 0; });
}

std::vector<EntryChange> Outbox::pendingChanges() const
{
    std::vector<EntryChange> changes;
    changes.reserve(m_pending.size());
    for (const Pending& p : m_pending) changes.push_back(p.change);
    return changes;
}

std::vector<Outbox::Pending> Outbox::conflicts() const
{
    std::vector<Pending> rows;
    for (const Pending& p : m_pending)
        if (p.conflict) rows.push_back(p);
    return rows;
}

bool Outbox::isRetryScheduled() const
{
    return m_retry->isActive();
}

void Outbox::startFlush()
{
    // Queued: a task starts at once, and a flush must never run its first
    // steps inside the caller's.
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

void Outbox::drop(qint64 seq)
{
    const auto before = m_pending.size();
    std::erase_if(m_pending, [seq](const Pending& p) { return p.seq == seq; });
    if (m_pending.size() != before) emit pendingChanged();
}

void Outbox::resume(qint64 seq, const Outcome& outcome)
{
    const auto found = m_waiters.find(seq);
    if (found == m_waiters.end()) return;
    const auto list = std::move(found->second);
    m_waiters.erase(found);
    for (const auto& waiter : list) waiter->deliver(outcome);
}

void Outbox::resumeAll(const Outcome& outcome)
{
    const auto waiters = std::exchange(m_waiters, {});
    for (const auto& [seq, list] : waiters)
        for (const auto& waiter : list) waiter->deliver(outcome);
}

void Outbox::forget(qint64 seq, const std::shared_ptr<Waiter>& waiter)
{
    const auto found = m_waiters.find(seq);
    if (found == m_waiters.end()) return;
    std::erase(found->second, waiter);
    if (found->second.empty()) m_waiters.erase(found);
}

Outbox::Pending* Outbox::find(qint64 seq)
{
    for (Pending& p : m_pending)
        if (p.seq == seq) return &p;
    return nullptr;
}

bool Outbox::hasConflict(const QString& entryId) const
{
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [&](const Pending& p) { return p.conflict && p.change.entryId() == entryId; });
}

bool Outbox::isWriting(const QString& entryId) const
{
    return m_appending.contains(entryId) || std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending& p) {
               return p.writes > 0 && p.change.entryId() == entryId;
           });
}

bool Outbox::isHeld(const QString& entryId) const
{
    return std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending& p) {
        return (p.conflict || p.writes > 0) && p.change.entryId() == entryId;
    });
}

void Outbox::insertSorted(Pending row)
{
    const auto at = std::upper_bound(m_pending.begin(), m_pending.end(), row.seq,
                                     [](qint64 seq, const Pending& p) { return seq < p.seq; });
    m_pending.insert(at, std::move(row));
}

void Outbox::setOffline(bool offline)
{
    if (m_isOffline == offline) return;
    m_isOffline = offline;
    emit isOfflineChanged(offline);
}

void Outbox::setLoadFailed(bool failed)
{
    if (m_loadFailed == failed) return;
    m_loadFailed = failed;
    emit loadFailedChanged(failed);
}

} // namespace QuorvelKit

#include "moc_Outbox.cpp"
