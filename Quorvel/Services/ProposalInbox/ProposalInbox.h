#pragma once

#include "Coding/Instant.h"
#include "Entries/EntryRequest.h"
#include "Proposals/AgentProposal.h"
#include "Proposals/AgentProposals.h"
#include "Services/ProposalInbox/ProposalInboxAppModel.h"
#include "Time/DayKey.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelKit {
class Tracker;
struct ServerProposals;
} // namespace QuorvelKit

namespace Quorvel {

// The entries and changes that the user's coding agents proposed and that
// wait on the server for the user's word, for the open account's current
// workspace. The desktop controller calls `refresh` at the end of each tick;
// the inbox then loads the waiting proposals when a load is due (at once for
// a new account or workspace, 30 s after a failed first load, then on a new
// proposals revision or 300 s after the last load began) and tells
// `onArrival` of proposals it had not listed before (never on the first load
// of an account and workspace). The review answers proposals through it.
//
// A main-thread object. `all`, `issuesByID`, `done` and `reviewing` notify
// only on a real change. Answering a proposal takes it out of `all` at once;
// the reload that follows brings back what the server still holds.
//
// Overlapping loads: each load is numbered when it starts, and a result is
// taken only while no load started later has had its result taken, and
// without the proposals answered here after that load started. So a late
// answer never puts back a proposal the user already answered.
class ProposalInbox : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The desktop controller makes the proposals inbox.")
    Q_PROPERTY(bool reviewing READ reviewing WRITE setReviewing NOTIFY reviewingChanged)

public:
    using AccountSerial = ProposalInboxAppModel::AccountSerial;
    using IssueMap = std::map<QString, std::vector<QuorvelKit::AgentProposals::Issue>>;
    // A load listed `count` proposals not listed before; `client` is the
    // agent client of the last of them, none when it names none.
    using Arrival = std::function<void(qint64 count, std::optional<QString> client)>;
    using Clock = std::function<QuorvelAPI::Instant()>;

    // What the lists belong to: an opening of an account (by its serial,
    // never by address) and a workspace.
    struct Key {
        AccountSerial account{};
        QString workspaceId;

        friend bool operator==(const Key&, const Key&) = default;
    };

    // A proposal accepted during the current review, for undo.
    struct Done {
        QuorvelKit::AgentProposal proposal; // as it was listed
        QString entryId;                    // the entry the server saved for it
        // The entry as the tracker held it before: details, start and stop.
        // None for a new entry, and when the tracker did not hold the entry.
        std::optional<QuorvelKit::EntryRequest> before;

        friend bool operator==(const Done&, const Done&) = default;
    };

    // What undo refuses with; its text is the sentence shown.
    class Failure : public std::exception {
    public:
        explicit Failure(QString errorDescription);
        const QString& errorDescription() const { return m_description; }
        const char* what() const noexcept override { return m_utf8.constData(); }

    private:
        QString m_description;
        QByteArray m_utf8;
    };

    // The counts of Add All.
    struct AddAllOutcome {
        qint64 added = 0;
        qint64 failed = 0;

        friend bool operator==(const AddAllOutcome&, const AddAllOutcome&) = default;
    };

    static inline const QString entryGone = QStringLiteral("The entry is gone.");
    static inline const QString earlierStateUnknown = QStringLiteral("The earlier state of this entry isn't known here.");
    static inline const QString answerFailed = QStringLiteral("Couldn't answer the proposal.");

    // `model` outlives the inbox.
    explicit ProposalInbox(ProposalInboxAppModel& model, QObject* parent = nullptr);
    ~ProposalInbox() override;

    // ---- Observed ----
    const std::vector<QuorvelKit::AgentProposal>& all() const { return m_all; }
    bool reviewing() const { return m_reviewing; }
    // Setting it true opens the review.
    void setReviewing(bool reviewing);
    const std::vector<Done>& done() const { return m_done; }
    const IssueMap& issuesByID() const { return m_issuesByID; }

    // ---- Bookkeeping no view reads ----
    const std::optional<Key>& loadedFor() const { return m_loadedFor; }
    bool hasLoaded() const { return m_hasLoaded; }
    bool loading() const { return m_loading; }

    const Arrival& onArrival() const { return m_onArrival; }
    void setOnArrival(Arrival onArrival) { m_onArrival = std::move(onArrival); }
    // The clock a load reads its start from: AppClock::now unless set.
    void setClock(Clock clock);

    // ---- Operations ----

    // Follows the app model's account and workspace (emptying everything when
    // either changes, even while a load is out) and starts a load in a task
    // of its own when one is due and none is out.
    void refresh(QuorvelAPI::Instant now);
    // Lists the open workspace's proposals and takes the result (see above).
    // Nothing while no account or tracker is open. Never throws.
    QCoro::Task<void> load();
    // The proposals of `all` in the tracker's workspace, in order.
    std::vector<QuorvelKit::AgentProposal> pendingInWorkspace(const QuorvelKit::Tracker& tracker) const;
    // The first proposal of `all` that changes the entry (any workspace).
    std::optional<QuorvelKit::AgentProposal> proposalForEntry(const QString& entryId) const;
    // Has the server apply the proposal in the tracker's workspace, then
    // takes it out of `all` and keeps a Done with the entry as the tracker
    // held it before. Throws the server's failure, changing nothing. Refreshes
    // neither the tracker nor the list. `tracker` is not null.
    QCoro::Task<void> accept(QuorvelKit::AgentProposal proposal, QuorvelKit::Tracker* tracker);
    // Accepts, in order, each proposal of the tracker's workspace that has no
    // blocking issue (taken once at the start), counting failures; then
    // refreshes the tracker and reloads, also when there was none. Never
    // throws.
    QCoro::Task<AddAllOutcome> addAll(QuorvelKit::Tracker* tracker);
    // Records that the user saved the proposal through the entry editor as
    // `entryId` (else the proposal's own entry): takes it out of `all` at
    // once, then tells the server in a task of its own. A failure shows an
    // error notice; a reload follows either way.
    void markSaved(const QuorvelKit::AgentProposal& proposal, std::optional<QString> entryId);
    // The same for discarding it.
    void discard(const QuorvelKit::AgentProposal& proposal);
    // Takes an accepted proposal back: deletes the new entry, or puts the
    // changed one back to `before`, through the tracker; then forgets the
    // Done, reopens the proposal on the server and reloads. Refuses with a
    // Failure, changing nothing, when the entry is gone or when the entry's
    // earlier state is not known (a change accepted while the tracker did
    // not hold its entry). Throws the tracker's or the reopen's failure
    // (after a failed reopen the entry stays restored and the Done
    // forgotten; nothing reloads).
    QCoro::Task<void> undo(Done done, QuorvelKit::Tracker* tracker);
    // Closes the review; what it accepted can no longer be undone.
    void finishReview();

    // The days the proposals' times lie on (each takes its proposed start
    // and stop, else those of `original`), in the tracker's calendar: from
    // the earliest to the latest, every day, while that is at most
    // `maxDaySpan` days; beyond that only the days on which some start or
    // stop lies, ascending. Empty without any time.
    static std::vector<QuorvelKit::DayKey> days(const std::vector<QuorvelKit::AgentProposal>& proposals,
                                                const QuorvelKit::Tracker& tracker);
    static constexpr qint64 maxDaySpan = 62;

signals:
    void allChanged();
    void reviewingChanged();
    void doneChanged();
    void issuesByIDChanged();
    // A load ended: its result taken, dropped or failed. Diagnostics for
    // tests; no view reads it.
    void loadEnded();

private:
    std::optional<Key> currentKey() const;
    void reset(std::optional<Key> key);
    void setAll(std::vector<QuorvelKit::AgentProposal> all);
    void setDone(std::vector<Done> done);
    void setIssuesByID(IssueMap issues);
    // Takes every proposal with the id out of `all`, and notes it answered.
    void takeOut(const QString& proposalId);
    void apply(quint64 load, const QuorvelKit::ServerProposals& listed);
    QCoro::Task<void> answer(QCoro::Task<void> call);
    QuorvelAPI::Instant now() const;

    ProposalInboxAppModel* m_model;
    std::vector<QuorvelKit::AgentProposal> m_all;
    bool m_reviewing = false;
    std::vector<Done> m_done;
    IssueMap m_issuesByID;
    Arrival m_onArrival;
    std::optional<Key> m_loadedFor;
    bool m_hasLoaded = false;
    QSet<QString> m_seen;
    qint64 m_revision = -1;
    QuorvelAPI::Instant m_loadedAt;
    bool m_loading = false;
    Clock m_clock;

    // Loads started so far; a load's number is the count when it started.
    quint64 m_loadsStarted = 0;
    // No result of a load numbered up to this is taken any more.
    quint64 m_takenUpTo = 0;
    // Proposals answered here, with the number of the last load started
    // before the answer: a result of that load or an earlier one leaves them
    // out.
    QHash<QString, quint64> m_answered;
    // Resets so far: an accept that began before one keeps nothing.
    quint64 m_resets = 0;
};

} // namespace Quorvel
