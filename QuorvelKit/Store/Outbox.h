#pragma once

#include "Entries/EntryChange.h"
#include "Records/TimeEntryResponse.h"
#include "Store/LocalStore.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <array>
#include <chrono>
#include <coroutine>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QTimer;

namespace QuorvelKit {

class Notifier;
class QuorvelClient;

// The account's queue of entry changes that the server has not yet accepted.
// Every change is written to the store's outbox table before anything is
// sent; changes go out one at a time in `seq` order, a change refused because
// the entry changed elsewhere is held as a conflict until the user keeps one
// side, and transient failures are retried after a growing pause.
//
// The table never holds less than the server needs to go on: an answered
// row's delete and the new base version of the entry's later rows are one
// transaction, and every store write is posted before the outbox awaits
// anything, so a kill or a closing account at any point leaves the table
// either before or after the whole step. A write that fails is written again
// before the next send. A submission answers only once the table holds its
// outcome: a change the submitter hears failed is not in the table, and one
// it hears is done (a cancelled create) is gone from it.
//
// A main-thread object. Its coroutines hold a QPointer to it and return once
// it is gone; it may be destroyed at any time, and every submitter still
// waiting then resumes with `queued`.
class Outbox : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingChanged)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY isOfflineChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
public:
    struct Pending {
        qint64 seq = 0;
        EntryChange change;
        // The server's entry after an entry-changed refusal; memory only.
        std::optional<QuorvelAPI::TimeEntryResponse> conflict;
        // The server may hold the change already: it went on the wire without
        // an answer, or it was read back from the table. Never merged into;
        // memory only.
        bool mayBeApplied = false;
        // Writes of this row's change still under way (a merge, the delete
        // of a cancelled create): the row and every other row of its entry
        // wait until the table holds the outcome, and no other write of the
        // row runs meanwhile. Memory only.
        int writes = 0;
        // The change is not known to be in the table (its write failed): it
        // is written before anything more is sent. Memory only.
        bool unsaved = false;
    };

    // What a waiting submitter learns about its change.
    struct Outcome {
        // Accepted; no entry for a delete, or when a newer change cancelled it.
        struct Sent {
            std::optional<QuorvelAPI::TimeEntryResponse> entry;
        };
        // Refused for good, with the normalized error.
        struct Rejected {
            std::exception_ptr error;
        };
        // No result now: it stays queued (retry, conflict) or was discarded.
        struct Queued {};
        std::variant<Sent, Rejected, Queued> value;
    };

    // Pauses after the 1st, 2nd, … 5th and every later consecutive failure.
    using Pauses = std::array<std::chrono::milliseconds, 5>;
    static constexpr Pauses defaultPauses{std::chrono::seconds(2), std::chrono::seconds(5),
                                          std::chrono::seconds(15), std::chrono::seconds(30),
                                          std::chrono::seconds(60)};

    // An outbox over the store's rows; starts no flush. When the rows cannot
    // be read, `loadFailed` holds and every flush tries again first.
    static QCoro::Task<std::unique_ptr<Outbox>> init(std::shared_ptr<const QuorvelClient> api,
                                                     std::shared_ptr<LocalStore> store,
                                                     Pauses pauses = defaultPauses);
    // The same over rows read ahead (`store->outboxRead()`, asked for before
    // anything else wrote the store's outbox): when they are read already,
    // the outbox is ready without a wait.
    static QCoro::Task<std::unique_ptr<Outbox>> init(std::shared_ptr<const QuorvelClient> api,
                                                     std::shared_ptr<LocalStore> store, Pauses pauses,
                                                     QFuture<std::optional<std::vector<LocalStore::OutboxRow>>> rows);
    ~Outbox() override;

    const std::vector<Pending>& pending() const { return m_pending; }
    int pendingCount() const { return int(m_pending.size()); }
    bool isOffline() const { return m_isOffline; }
    // The stored rows could not be read: unsent changes may exist that are
    // not in `pending`.
    bool loadFailed() const { return m_loadFailed; }
    int failures() const { return m_failures; }
    std::optional<qint64> sending() const { return m_sending; }
    bool isFlushing() const { return m_isFlushing; }
    bool isRetryScheduled() const;
    void setPauses(Pauses pauses) { m_pauses = pauses; }

    // Queues the change, merged into the entry's last queued row when that
    // one has never been sent (nor read back from the table) and no write of
    // it is under way, and waits for its outcome unless the outbox is
    // offline, could not load its rows, or the entry holds a conflict. A
    // merged row is not sent before the table holds the merged change. A
    // delete of an entry whose create was never sent removes that row and
    // answers once the table no longer holds it. Fails when the store cannot
    // take the change (nothing is queued then: a merged row goes back to
    // what the table holds, a create to be cancelled stays queued) or when
    // the server refuses it for good.
    QCoro::Task<std::optional<QuorvelAPI::TimeEntryResponse>> submit(EntryChange change);
    // Sends until no row can be sent or a send fails transiently. Never fails.
    QCoro::Task<void> flush();
    // Resolves a conflict for the queued change: it is sent again against
    // the server's version.
    QCoro::Task<void> keepMine(qint64 seq);
    // Resolves a conflict for the server's entry: the row and every later
    // row of its entry are dropped. Starts no flush.
    QCoro::Task<void> keepServer(qint64 seq);

    std::vector<EntryChange> pendingChanges() const;
    std::vector<Pending> conflicts() const;

    // Whether a normalized failure is worth a retry.
    static bool isTransient(std::exception_ptr error);

signals:
    void pendingChanged();
    void isOfflineChanged(bool isOffline);
    void loadFailedChanged(bool loadFailed);

    // The server's answers, each sent on the main thread at the point where
    // the outbox acts on it; a listener connected directly runs before that
    // step, so the queue still holds the row while it runs.
    //
    // Accepted, before the row leaves the queue and its submitters resume.
    // No entry for a delete.
    void sent(const QuorvelKit::EntryChange& change, const std::optional<QuorvelAPI::TimeEntryResponse>& entry);
    // Refused for good, after the row left the queue and before its
    // submitters resume. `waits` is true when a submitter waits for the
    // change and reports the failure itself.
    void rejected(const QuorvelKit::EntryChange& change, std::exception_ptr error, bool waits);
    // Refused because the entry changed elsewhere: the row holds the server's
    // entry as its conflict, and its submitters have not resumed yet.
    void conflicted(const QuorvelKit::EntryChange& change, const QuorvelAPI::TimeEntryResponse& server);
    // Diagnostics (tests): each retry pause as it is scheduled.
    void backoffScheduled(std::chrono::milliseconds pause);

private:
    class Waiter;

    Outbox(std::shared_ptr<const QuorvelClient> api, std::shared_ptr<LocalStore> store, Pauses pauses);

    QCoro::Task<bool> load();
    QCoro::Task<bool> load(QFuture<std::optional<std::vector<LocalStore::OutboxRow>>> read);
    QCoro::Task<void> flushSteps();
    static QCoro::Task<std::optional<QuorvelAPI::TimeEntryResponse>> send(std::shared_ptr<const QuorvelClient> api,
                                                                          EntryChange change);
    QCoro::Task<void> markSent(qint64 seq, EntryChange change, std::optional<QuorvelAPI::TimeEntryResponse> entry);
    // Gives the entry's rows from `fromSeq` on the version in memory; the
    // seqs of the rows it changed, for the caller to store.
    std::vector<qint64> restamp(const QString& entryId, qint64 fromSeq, const std::optional<QString>& version);
    // Deletes the rows `deleted` from the table and writes the changes that
    // memory holds now for `rewritten`, in one transaction posted before the
    // first await; a row whose own write is under way is left to saveBehind,
    // as is a failed write. False when it failed.
    QCoro::Task<bool> commit(std::vector<qint64> deleted, std::vector<qint64> rewritten);
    // Writes what a failed or deferred commit left behind, but for rows
    // whose own write is still under way; false when that fails again.
    QCoro::Task<bool> saveBehind();
    // saveBehind has something to write.
    bool hasUnsaved() const;
    // Returns true when the flush goes on with the next row.
    QCoro::Task<bool> handleFailure(qint64 seq, EntryChange change, std::exception_ptr error);
    void drop(qint64 seq);
    void resume(qint64 seq, const Outcome& outcome);
    void resumeAll(const Outcome& outcome);
    // Removes one waiter that stops listening.
    void forget(qint64 seq, const std::shared_ptr<Waiter>& waiter);
    void scheduleRetry();
    void startFlush();

    Pending* find(qint64 seq);
    const Pending* nextRow() const;
    bool hasConflict(const QString& entryId) const;
    // An append, or a write of a row's change, of the entry is under way.
    bool isWriting(const QString& entryId) const;
    // A conflict or a write under way holds every row of the entry back.
    bool isHeld(const QString& entryId) const;
    void insertSorted(Pending row);
    void setOffline(bool offline);
    void setLoadFailed(bool failed);

    std::vector<Pending> m_pending;
    bool m_isOffline = false;
    bool m_loadFailed = false;
    std::shared_ptr<const QuorvelClient> m_api;
    std::shared_ptr<LocalStore> m_store;
    std::optional<qint64> m_sending;
    bool m_isFlushing = false;
    std::map<qint64, std::vector<std::shared_ptr<Waiter>>> m_waiters;
    // Entries with an append under way, and how many.
    std::map<QString, int> m_appending;
    // Told when an append or a row's own write lands, and when the outbox
    // goes; shared with the one frame that waits on it (markSent, in the
    // flush).
    std::shared_ptr<Notifier> m_landed;
    // Rows gone from memory whose delete from the table failed.
    std::vector<qint64> m_unsavedDeletes;
    QTimer* m_retry = nullptr;
    int m_failures = 0;
    Pauses m_pauses;
};

} // namespace QuorvelKit
