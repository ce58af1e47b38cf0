#pragma once

#include "standin/StandinServer.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace QuorvelStandin {

class StandinAuth;
class StandinCatalog;
class StandinTimeEntries;

// The stand-in's agent proposals, per workspace, behind the bearer tokens of
// StandinAuth. Tests add waiting proposals as an agent's MCP call would
// (`propose`); the app lists and answers them:
// - GET …/agent-proposals: the waiting ones in the order proposed, with their
//   blocking and warning messages, and the outcomes of the answered ones;
// - POST …/agent-proposals/{id}/apply: saves the entry as proposed through
//   StandinTimeEntries (a new one, or the proposal's entry changed) and
//   answers 200 with it; 409 once the proposal is answered;
// - POST …/{id}/resolve with {"outcome": "saved" (with an optional
//   "entryId") or "discarded"}: 204; 409 once answered;
// - POST …/{id}/reopen: the answered proposal waits again, 204; 409 when it
//   was never answered.
// - POST …/agent-proposals/entries with a ProposeEntriesRequest: the plan of
//   proposeEntries, 200.
// An unknown proposal is a 404. Every change sends the hub's "Changed" with
// the topic "agentProposals" (and "entries" when apply saved an entry).
class StandinProposals {
public:
    using Publish = std::function<void(const QString& topic, const QString& workspaceId,
                                       const std::optional<QString>& userId)>;

    // What an agent proposes.
    struct Proposal {
        std::optional<QString> entryId; // a change of this stored entry; none: a new entry
        // "start", "stop", "description" and "work" ({"projectId", "taskId",
        // "isBillable", "shares"}) as the list sends them; absent: not proposed.
        QJsonObject fields;
        QString reason = QStringLiteral("Tracked from the session.");
        std::optional<QString> client;
        QStringList blocking;
        QStringList warnings;
    };

    StandinProposals(const StandinAuth& auth, StandinTimeEntries& entries, Publish publish)
        : m_auth(auth), m_entries(entries), m_publish(std::move(publish))
    {
    }

    std::optional<Answer> handle(const RecordedRequest& request);

    // The projects and tasks that proposed entries may name.
    void setCatalog(std::function<const StandinCatalog*()> catalog) { m_catalog = std::move(catalog); }

    // What an agent's proposal of new entries does (the agents' tool and the
    // REST operation alike), for a ProposeEntriesRequest ({"entries": [{start,
    // stop, description, projectId, taskId, split, reason}]}): each entry
    // whose start and stop are instants with a zone, the stop after the
    // start, naming only projects and tasks of the workspace and a split of
    // two or more parts that make 100 percent, waits as a proposal of
    // `client`; each other one is refused with the reason, by its index from
    // 0. Answers the ProposalPlanResponse {"proposals", "refused"}.
    QJsonObject proposeEntries(const QString& workspaceId, const QJsonObject& request,
                               const std::optional<QString>& client);

    // Adds a waiting proposal under `id` (a new one when empty) and returns
    // the id. A change carries the stored entry as its "original".
    QString propose(const QString& workspaceId, Proposal proposal, QString id = {});

    // The list's body as it stands: {"pending": […], "outcomes": […]}.
    QJsonObject listing(const QString& workspaceId) const;
    // The ids of the waiting proposals, in order.
    QStringList pending(const QString& workspaceId) const;
    // "applied", "saved" or "discarded" for an answered proposal.
    std::optional<QString> outcome(const QString& workspaceId, const QString& proposalId) const;
    // The entry id the answer named, when it named one.
    std::optional<QString> outcomeEntryId(const QString& workspaceId, const QString& proposalId) const;

private:
    struct Stored {
        QJsonObject record; // as listed
        std::optional<QString> outcome;
        std::optional<QString> entryId;
        QString answeredAt;
    };

    Stored* find(const QString& workspaceId, const QString& proposalId);
    const Stored* find(const QString& workspaceId, const QString& proposalId) const;
    Answer apply(const QString& workspaceId, Stored& proposal, const std::optional<QString>& user);
    Answer resolve(const QString& workspaceId, Stored& proposal, const RecordedRequest& request,
                   const std::optional<QString>& user);
    Answer reopen(const QString& workspaceId, Stored& proposal, const std::optional<QString>& user);

    // Why the entry cannot be proposed, or its proposal.
    std::variant<QString, Proposal> planned(const QString& workspaceId, const QJsonObject& entry) const;
    std::optional<QJsonObject> project(const QString& workspaceId, const QString& projectId) const;

    const StandinAuth& m_auth;
    StandinTimeEntries& m_entries;
    std::function<const StandinCatalog*()> m_catalog;
    Publish m_publish;
    QHash<QString, QList<Stored>> m_proposals; // workspace -> in order proposed
};

} // namespace QuorvelStandin
