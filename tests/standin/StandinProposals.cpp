/*
 * Keeps agents' proposals in memory, listed per workspace, and moves each between waiting and
 * answered. Raw entries go through planned(), which checks them and builds the proposed fields;
 * propose() stores those as a JSON record, and apply() later lays them over an entry and saves it
 * through m_entries. A missing outcome is the one mark of a waiting proposal, and the listing, the
 * answers and the lookups go by it. The catalog getter must be set before entries that name
 * projects are planned, or those are refused. Changes are published after the state has been
 * updated.
 */
#include "standin/StandinProposals.h"

#include "standin/StandinAuth.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinProblems.h"
#include "standin/StandinText.h"
#include "standin/StandinTimeEntries.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace QuorvelStandin {

namespace {

// Copies the key when `from` has it, else removes it from `to`.
void carry(QJsonObject& to, const QJsonObject& from, const QString& key)
{
    // Null counts as missing, so a null projectId clears the key in `to` rather than storing a
    // null.
    if (from.contains(key) && !from.value(key).isNull())
        to.insert(key, from.value(key));
    else
        to.remove(key);
}

// The entry as it stands, in the list's snapshot form.
QJsonObject snapshot(const QJsonObject& entry)
{
    // The conversions turn missing values into an empty text, false and an empty array, so a
    // snapshot holds these three keys even when the entry lacks them.
    QJsonObject s{{QStringLiteral("start"), entry.value(QStringLiteral("start"))},
                  {QStringLiteral("description"), entry.value(QStringLiteral("description")).toString()},
                  {QStringLiteral("isBillable"), entry.value(QStringLiteral("isBillable")).toBool()},
                  {QStringLiteral("shares"), entry.value(QStringLiteral("shares")).toArray()}};
    // These are left out when unset: an entry with no stop gets a snapshot with no "stop" key.
    for (const char* key : {"stop", "projectId", "taskId"}) carry(s, entry, QLatin1String(key));
    return s;
}

// The entry with the proposed fields laid over it.
QJsonObject applied(QJsonObject entry, const QJsonObject& fields)
{
    // Presence decides, not the value: a null stop among the fields is written over the entry's
    // stop, while an absent one leaves it alone.
    for (const char* key : {"start", "stop"})
        if (fields.contains(QLatin1String(key))) entry.insert(QLatin1String(key), fields.value(QLatin1String(key)));
    // A new description also strips the shares' own descriptions, so no old text outlives it. This
    // must run before the work step: there the shares are replaced, and descriptions that come
    // with a proposed split have to survive.
    if (fields.contains(QStringLiteral("description"))) {
        entry.insert(QStringLiteral("description"), fields.value(QStringLiteral("description")));
        QJsonArray shares;
        for (const QJsonValue& share : entry.value(QStringLiteral("shares")).toArray()) {
            QJsonObject s = share.toObject();
            s.remove(QStringLiteral("description"));
            shares.append(s);
        }
        entry.insert(QStringLiteral("shares"), shares);
    }
    // Work is replaced as a whole. A projectId or taskId that the proposed work lacks is removed
    // from the entry, so an old task cannot stay behind under a new project.
    if (fields.contains(QStringLiteral("work"))) {
        const QJsonObject work = fields.value(QStringLiteral("work")).toObject();
        carry(entry, work, QStringLiteral("projectId"));
        carry(entry, work, QStringLiteral("taskId"));
        entry.insert(QStringLiteral("isBillable"), work.value(QStringLiteral("isBillable")).toBool());
        const QJsonArray shares = work.value(QStringLiteral("shares")).toArray();
        // A split has at least two shares; a shorter list is stored as no split at all.
        entry.insert(QStringLiteral("shares"), shares.size() >= 2 ? shares : QJsonArray());
    }
    return entry;
}

// An instant an agent wrote: ISO 8601 with "Z" or an offset; a time without
// a zone names no instant.
std::optional<QDateTime> proposedInstant(const QJsonValue& value)
{
    if (!value.isString()) return std::nullopt;
    const QDateTime t = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    // Qt reads a text without a zone as local time, so the time spec tells the two apart.
    // 2026-12-28T10:00:00+01:00 carries an offset and becomes 09:00 UTC, while 2026-12-28T10:00:00
    // is rejected.
    if (!t.isValid() || t.timeSpec() == Qt::LocalTime) return std::nullopt;
    return t.toUTC();
}

} // namespace

// Gives none for an unset catalog, an unknown id and an archived project alike, so planned()
// refuses all three with the same text. The getter is called on each lookup, so a catalog that
// appears later is picked up.
std::optional<QJsonObject> StandinProposals::project(const QString& workspaceId, const QString& projectId) const
{
    const StandinCatalog* catalog = m_catalog ? m_catalog() : nullptr;
    if (!catalog) return std::nullopt;
    for (const QJsonValue& p : catalog->projects(workspaceId)) {
        const QJsonObject project = p.toObject();
        if (project.value(QStringLiteral("id")).toString() != projectId) continue;
        // A missing key reads as undefined, for which isNull() is false. Without the contains()
        // test, a project with no "archivedAt" key would count as archived.
        if (!project.value(QStringLiteral("archivedAt")).isNull() && project.contains(QStringLiteral("archivedAt")))
            return std::nullopt;
        return project;
    }
    return std::nullopt;
}

// Checks the times, then the text types, then the work, and returns at the first problem, so a
// refused entry has one reason. It stores nothing; the keys it puts into the fields are the ones
// applied() reads.
std::variant<QString, StandinProposals::Proposal> StandinProposals::planned(const QString& workspaceId,
                                                                           const QJsonObject& entry) const
{
    const auto start = proposedInstant(entry.value(QStringLiteral("start")));
    const auto stop = proposedInstant(entry.value(QStringLiteral("stop")));
    if (!start || !stop)
        return QStringLiteral("Give the start and the stop as instants with a zone, such as 2026-12-28T09:00:00Z.");
    // Equal times are refused too, so an entry of zero length cannot be proposed.
    if (*stop <= *start) return QStringLiteral("The stop is not after the start.");
    // The steps below test with isString() and would take a wrong type for a missing value: a
    // projectId of 12 would silently become an entry without a project. Null is let through as
    // "not given".
    for (const char* key : {"description", "projectId", "taskId", "reason"})
        if (entry.contains(QLatin1String(key)) && !entry.value(QLatin1String(key)).isString()
            && !entry.value(QLatin1String(key)).isNull())
            return QStringLiteral("%1 is not a text.").arg(QLatin1String(key));

    Proposal proposal;
    proposal.fields.insert(QStringLiteral("start"), isoText(*start));
    proposal.fields.insert(QStringLiteral("stop"), isoText(*stop));
    // Without a text the key stays out of the fields, and applied() then keeps the description the
    // entry already has.
    if (entry.value(QStringLiteral("description")).isString())
        proposal.fields.insert(QStringLiteral("description"), entry.value(QStringLiteral("description")));
    // A missing reason becomes an empty text here, replacing the default that Proposal starts
    // with.
    proposal.reason = entry.value(QStringLiteral("reason")).toString();

    // A project (and task) of the workspace, named by its id.
    const auto place = [&](const QJsonValue& projectId, const QJsonValue& taskId,
                           QJsonObject& to) -> std::optional<QString> {
        // Returns a problem text, or none after filling `to`. Having no project is valid and means
        // not billable, but a task alone is refused because tasks are looked up inside their
        // project.
        if (!projectId.isString()) {
            if (taskId.isString()) return QStringLiteral("A task needs its project.");
            to.insert(QStringLiteral("isBillable"), false);
            return std::nullopt;
        }
        const auto found = project(workspaceId, projectId.toString());
        if (!found) return QStringLiteral("The workspace has no project %1.").arg(projectId.toString());
        to.insert(QStringLiteral("projectId"), projectId);
        // Billability comes from the catalog's project; the agent has no say in it.
        to.insert(QStringLiteral("isBillable"), found->value(QStringLiteral("isBillable")).toBool());
        if (!taskId.isString()) return std::nullopt;
        // Leaving this loop without a return means that no task of this project matched, even if
        // another project has a task with that id.
        for (const QJsonValue& task : found->value(QStringLiteral("tasks")).toArray())
            if (task.toObject().value(QStringLiteral("id")) == taskId) {
                to.insert(QStringLiteral("taskId"), taskId);
                return std::nullopt;
            }
        return QStringLiteral("The project has no task %1.").arg(taskId.toString());
    };

    const QJsonValue split = entry.value(QStringLiteral("split"));
    const QJsonValue projectId = entry.value(QStringLiteral("projectId"));
    if (split.isUndefined() || split.isNull()) {
        // With neither a project nor a task, "work" stays out of the fields, so applying keeps the
        // entry's own project, billable flag and shares.
        if (!projectId.isString() && !entry.value(QStringLiteral("taskId")).isString()) return proposal;
        QJsonObject work;
        if (auto problem = place(projectId, entry.value(QStringLiteral("taskId")), work)) return *problem;
        // The empty list makes applied() clear any earlier split when the work is a single
        // project.
        work.insert(QStringLiteral("shares"), QJsonArray());
        proposal.fields.insert(QStringLiteral("work"), work);
        return proposal;
    }
    const QString splitProblem = QStringLiteral("A split needs two or more parts whose whole percents make 100.");
    if (!split.isArray() || split.toArray().size() < 2) return splitProblem;
    QJsonArray shares;
    int total = 0;
    for (const QJsonValue& value : split.toArray()) {
        const QJsonObject part = value.toObject();
        const QJsonValue percent = part.value(QStringLiteral("percent"));
        // toInt() gives 0 for a number that is not whole, so 33.5 fails the comparison (33.5
        // against 0). The limit of 99 follows from the other rules: with two or more parts of at
        // least 1, none can reach 100.
        if (!value.isObject() || !percent.isDouble() || percent.toDouble() != double(percent.toInt())
            || percent.toInt() < 1 || percent.toInt() > 99)
            return splitProblem;
        QJsonObject share;
        // Each share goes through the same lookup as a single project, so it carries its own
        // project, task and billable flag.
        if (auto problem = place(part.value(QStringLiteral("projectId")), part.value(QStringLiteral("taskId")), share))
            return *problem;
        share.insert(QStringLiteral("percent"), percent.toInt());
        if (part.value(QStringLiteral("description")).isString())
            share.insert(QStringLiteral("description"), part.value(QStringLiteral("description")));
        total += percent.toInt();
        shares.append(share);
    }
    // The sum can be judged only after the last part: 50, 30 and 20 pass, while 50 and 49 make 99
    // and are refused.
    if (total != 100) return splitProblem;
    QJsonObject work;
    const QJsonObject first = shares.first().toObject();
    // The split entry still needs a project of its own. The one named beside the split wins, along
    // with its task; otherwise the first share's project stands in, without a task. If that share
    // has no project either, the entry gets none and is not billable.
    if (auto problem = place(projectId.isString() ? projectId : first.value(QStringLiteral("projectId")),
                             projectId.isString() ? entry.value(QStringLiteral("taskId")) : QJsonValue(), work))
        return *problem;
    work.insert(QStringLiteral("shares"), shares);
    proposal.fields.insert(QStringLiteral("work"), work);
    return proposal;
}

// Entries are judged one by one, so a refused entry does not hold back the others. With no
// "entries" array both result lists come back empty.
QJsonObject StandinProposals::proposeEntries(const QString& workspaceId, const QJsonObject& request,
                                             const std::optional<QString>& client)
{
    QJsonArray proposals;
    QJsonArray refused;
    const QJsonArray entries = request.value(QStringLiteral("entries")).toArray();
    for (qsizetype index = 0; index < entries.size(); ++index) {
        auto plan = entries[index].isObject() ? planned(workspaceId, entries[index].toObject())
                                              : std::variant<QString, Proposal>(QStringLiteral("An entry is an object."));
        if (const QString* reason = std::get_if<QString>(&plan)) {
            // The index is the position in the request, counting refused and accepted entries
            // alike: if only the second of three fails, it is reported as 1.
            refused.append(QJsonObject{{QStringLiteral("index"), int(index)}, {QStringLiteral("reason"), *reason}});
            continue;
        }
        Proposal proposal = std::get<Proposal>(std::move(plan));
        proposal.client = client;
        const QString id = propose(workspaceId, std::move(proposal));
        // Read back from the store, so the agent gets the same record as the listing shows, with
        // its id and times.
        if (const Stored* stored = find(workspaceId, id)) proposals.append(stored->record);
    }
    return {{QStringLiteral("proposals"), proposals}, {QStringLiteral("refused"), refused}};
}

// The id is not checked against those in the list, and find() returns the first match, so a caller
// that passes its own id must keep it unique within the workspace.
QString StandinProposals::propose(const QString& workspaceId, Proposal proposal, QString id)
{
    if (id.isEmpty()) id = newId();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both times come from one `now`, so expiresAt is exactly seven days after proposedAt.
    QJsonObject record{{QStringLiteral("id"), id},
                       {QStringLiteral("workspaceId"), workspaceId},
                       {QStringLiteral("fields"), proposal.fields},
                       {QStringLiteral("reason"), proposal.reason},
                       {QStringLiteral("proposedAt"), now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))},
                       {QStringLiteral("expiresAt"),
                        now.addDays(7).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))},
                       {QStringLiteral("blocking"), QJsonArray::fromStringList(proposal.blocking)},
                       {QStringLiteral("warnings"), QJsonArray::fromStringList(proposal.warnings)}};
    // The original is a copy from the moment of proposing and does not follow later edits; apply()
    // reads the stored entry afresh instead. If the entry is not found, the record has an entryId
    // but no "original".
    if (proposal.entryId) {
        record.insert(QStringLiteral("entryId"), *proposal.entryId);
        if (const auto entry = m_entries.entry(workspaceId, *proposal.entryId))
            record.insert(QStringLiteral("original"), snapshot(*entry));
    }
    if (proposal.client) record.insert(QStringLiteral("client"), *proposal.client);
    // Appending can move the list's elements, so a pointer from find() must not be kept across a
    // call of propose().
    m_proposals[workspaceId].append(Stored{.record = record, .outcome = {}, .entryId = {}, .answeredAt = {}});
    // Sent after the append, so a listing fetched in response already holds the proposal. No user
    // is named, since none is known here.
    if (m_publish) m_publish(QStringLiteral("agentProposals"), workspaceId, std::nullopt);
    return id;
}

QStringList StandinProposals::pending(const QString& workspaceId) const
{
    QStringList ids;
    // For an unknown workspace value() gives an empty list and adds no key to the hash.
    for (const Stored& p : m_proposals.value(workspaceId))
        if (!p.outcome) ids.append(p.record.value(QStringLiteral("id")).toString());
    return ids;
}

// None means either that the proposal waits or that no such proposal exists; the two cannot be
// told apart here.
std::optional<QString> StandinProposals::outcome(const QString& workspaceId, const QString& proposalId) const
{
    const Stored* p = find(workspaceId, proposalId);
    return p ? p->outcome : std::nullopt;
}

// Set by apply() from the saved entry, and by resolve() only when the request named an entry.
std::optional<QString> StandinProposals::outcomeEntryId(const QString& workspaceId, const QString& proposalId) const
{
    const Stored* p = find(workspaceId, proposalId);
    return p ? p->entryId : std::nullopt;
}

const StandinProposals::Stored* StandinProposals::find(const QString& workspaceId, const QString& proposalId) const
{
    // Uses an iterator because value() would return a copy of the list, and the returned pointer
    // would dangle once that copy was gone.
    const auto workspace = m_proposals.constFind(workspaceId);
    if (workspace == m_proposals.constEnd()) return nullptr;
    for (const Stored& p : *workspace)
        if (p.record.value(QStringLiteral("id")).toString() == proposalId) return &p;
    return nullptr;
}

StandinProposals::Stored* StandinProposals::find(const QString& workspaceId, const QString& proposalId)
{
    // The cast drops a const that only the shared search adds. That search does not detach Qt's
    // implicitly shared list, so no copy of the list should be held while writing through the
    // pointer.
    return const_cast<Stored*>(std::as_const(*this).find(workspaceId, proposalId));
}

// None means that the request is not for these routes and another handler may take it. The route
// is matched before the token is looked at, so a foreign path or an unsupported method gives none
// instead of a 401.
std::optional<Answer> StandinProposals::handle(const RecordedRequest& request)
{
    static const QByteArray prefix = "/api/workspaces/";
    if (!request.path.startsWith(prefix)) return std::nullopt;
    QList<QString> segments;
    // Splitting comes before percent-decoding, so an encoded slash stays inside its segment:
    // "a%2Fb" is one id, "a/b", not two segments.
    for (const QByteArray& s : request.path.mid(prefix.size()).split('/'))
        segments.append(QString::fromUtf8(QByteArray::fromPercentEncoding(s)));
    if (segments.size() < 2 || segments[1] != QLatin1String("agent-proposals")) return std::nullopt;
    const bool lists = segments.size() == 2 && request.method == "GET";
    static const QList<QString> answers{QStringLiteral("apply"), QStringLiteral("resolve"), QStringLiteral("reopen")};
    // The segment count keeps the two POST forms apart: three segments end in "entries", while
    // four hold a proposal id and then the verb.
    const bool answersOne = segments.size() == 4 && request.method == "POST" && answers.contains(segments[3]);
    const bool proposes = segments.size() == 3 && request.method == "POST" && segments[2] == QLatin1String("entries");
    if (!lists && !answersOne && !proposes) return std::nullopt;

    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    const auto user = authorization.startsWith("Bearer ") ? m_auth.userForAccessToken(authorization.mid(7))
                                                          : std::nullopt;
    if (!user) return titledProblem(401, QStringLiteral("Unauthorized"));

    const QString& workspaceId = segments[0];
    if (lists) return Answer::json(200, compactJson(listing(workspaceId)));
    if (proposes) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // Checked here because proposeEntries() takes anything but an array as an empty one and
        // would answer 200 with two empty lists.
        if (!body.value(QStringLiteral("entries")).isArray())
            return fieldProblem(QStringLiteral("entries"), QStringLiteral("Give the entries to propose."));
        const QJsonValue client = body.value(QStringLiteral("client"));
        return Answer::json(200, compactJson(proposeEntries(
                                     workspaceId, body, client.isString() ? std::optional(client.toString()) : std::nullopt)));
    }
    Stored* proposal = find(workspaceId, segments[2]);
    if (!proposal) return titledProblem(404, QStringLiteral("Not Found"));
    if (segments[3] == QLatin1String("apply")) return apply(workspaceId, *proposal, user);
    if (segments[3] == QLatin1String("resolve")) return resolve(workspaceId, *proposal, request, user);
    // Only "reopen" is left, because the route match admits just the three verbs. A verb added to
    // `answers` needs its own branch above, or it would land here.
    return reopen(workspaceId, *proposal, user);
}

QJsonObject StandinProposals::listing(const QString& workspaceId) const
{
    QJsonArray pending;
    QJsonArray outcomes;
    // Both lists follow the order of proposing, so outcomes are not sorted by when they were
    // answered.
    for (const Stored& p : m_proposals.value(workspaceId)) {
        if (!p.outcome) {
            pending.append(p.record);
            continue;
        }
        QJsonObject outcome{{QStringLiteral("proposalId"), p.record.value(QStringLiteral("id"))},
                            {QStringLiteral("outcome"), *p.outcome},
                            {QStringLiteral("at"), p.answeredAt}};
        if (p.entryId) outcome.insert(QStringLiteral("entryId"), *p.entryId);
        outcomes.append(outcome);
    }
    return {{QStringLiteral("pending"), pending}, {QStringLiteral("outcomes"), outcomes}};
}

Answer StandinProposals::apply(const QString& workspaceId, Stored& proposal, const std::optional<QString>& user)
{
    // Checked before anything is saved, so applying the same proposal twice cannot put a second
    // entry.
    if (proposal.outcome) return titledProblem(409, QStringLiteral("The proposal was already answered."));
    const QJsonObject fields = proposal.record.value(QStringLiteral("fields")).toObject();
    QJsonObject entry;
    // An entryId in the record makes this a change of that entry as it stands now; edits made
    // since the proposal survive wherever no field overrides them.
    if (const QJsonValue entryId = proposal.record.value(QStringLiteral("entryId")); entryId.isString()) {
        const auto stored = m_entries.entry(workspaceId, entryId.toString());
        if (!stored) return titledProblem(409, QStringLiteral("The entry no longer exists."));
        entry = applied(*stored, fields);
    } else {
        // Defaults for a new entry. The current time as start matters only when the fields have
        // none, since a proposed start replaces it; entries from planned() bring their own.
        entry = applied(QJsonObject{{QStringLiteral("id"), newId()},
                                    {QStringLiteral("description"), QString()},
                                    {QStringLiteral("tagIds"), QJsonArray()},
                                    {QStringLiteral("isBillable"), false},
                                    {QStringLiteral("shares"), QJsonArray()},
                                    {QStringLiteral("start"), isoText(QDateTime::currentDateTimeUtc())}},
                        fields);
    }
    // The entry that put() returns is used from here on, so the recorded id and the answer match
    // it. The proposal is marked only afterwards, and the early return above leaves it waiting.
    entry = m_entries.put(workspaceId, entry);
    const QString id = proposal.record.value(QStringLiteral("id")).toString();
    proposal.outcome = QStringLiteral("applied");
    proposal.entryId = entry.value(QStringLiteral("id")).toString();
    proposal.answeredAt = isoText(QDateTime::currentDateTimeUtc());
    if (m_publish) {
        m_publish(QStringLiteral("entries"), workspaceId, user);
        m_publish(QStringLiteral("agentProposals"), workspaceId, user);
    }
    return Answer::json(200, compactJson({{QStringLiteral("proposalId"), id}, {QStringLiteral("entry"), entry}}));
}

Answer StandinProposals::resolve(const QString& workspaceId, Stored& proposal, const RecordedRequest& request,
                                 const std::optional<QString>& user)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString outcome = body.value(QStringLiteral("outcome")).toString();
    // A body that is not a JSON object gives an empty outcome and ends here too. This comes before
    // the 409 test, so a malformed request gets 400 even for an answered proposal.
    if (outcome != QLatin1String("saved") && outcome != QLatin1String("discarded"))
        return Answer::problem(400, compactJson({{QStringLiteral("status"), 400},
                                             {QStringLiteral("title"), QStringLiteral("One or more validation errors occurred.")},
                                             {QStringLiteral("errors"),
                                              QJsonObject{{QStringLiteral("outcome"),
                                                           QJsonArray{QStringLiteral("Say saved or discarded.")}}}}}));
    if (proposal.outcome) return titledProblem(409, QStringLiteral("The proposal was already answered."));
    // Only the answer is recorded; no entry is saved here, which is why "entries" is not
    // published.
    proposal.outcome = outcome;
    const QJsonValue entryId = body.value(QStringLiteral("entryId"));
    proposal.entryId = entryId.isString() ? std::optional(entryId.toString()) : std::nullopt;
    proposal.answeredAt = isoText(QDateTime::currentDateTimeUtc());
    if (m_publish) m_publish(QStringLiteral("agentProposals"), workspaceId, user);
    return Answer::empty(204);
}

Answer StandinProposals::reopen(const QString& workspaceId, Stored& proposal, const std::optional<QString>& user)
{
    if (!proposal.outcome) return titledProblem(409, QStringLiteral("The proposal was never answered."));
    // All three parts of the answer are cleared together, so outcomeEntryId() gives none again. An
    // entry saved by apply() stays in the store, and applying a proposal without an entryId again
    // puts a further entry under another newId().
    proposal.outcome.reset();
    proposal.entryId.reset();
    proposal.answeredAt.clear();
    if (m_publish) m_publish(QStringLiteral("agentProposals"), workspaceId, user);
    return Answer::empty(204);
}

} // namespace QuorvelStandin
