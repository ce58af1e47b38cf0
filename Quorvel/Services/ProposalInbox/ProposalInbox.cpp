/*
 * Keeps a local list of the proposals waiting on the server and carries the user's answers back.
 * refresh() decides when load() runs, and load() passes its result to apply(), which filters it
 * and announces newcomers. accept(), markSaved() and discard() go through takeOut(), which notes
 * the answer under the current load number so that older results cannot bring the proposal back.
 * After each wait or change signal, code that goes on to use the inbox first checks a guarded
 * pointer, since the inbox may be gone by then.
 */
#include "Services/ProposalInbox/ProposalInbox.h"

#include "Connection/QuorvelClient.h"
#include "Kit/ActionModel.h"
#include "Proposals/ServerProposals.h"
#include "Records/TimeEntryResponse.h"
#include "Support/Assign.h"
#include "Support/Async.h"
#include "Time/AppClock.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"

#include <QPointer>

#include <algorithm>
#include <limits>
#include <set>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelKit::AgentProposal;
using QuorvelKit::Tracker;

namespace {

// The earliest instant: "never loaded".
constexpr Instant distantPast = Instant::fromMicros(std::numeric_limits<qint64>::min());

// Whether more than `seconds` passed from `since` to `now`, without
// subtracting from the distant past.
bool moreThan(qint64 seconds, Instant since, Instant now)
{
    // The comparison is strict: with 30 seconds and a start at 100 s, 130 s gives false and
    // anything later gives true. If the subtraction leaves the range of Instant there is no limit,
    // and the answer is false.
    const auto limit = now.addingMicros(-seconds * 1'000'000);
    return limit && since < *limit;
}

} // namespace

ProposalInbox::Failure::Failure(QString errorDescription)
    : m_description(std::move(errorDescription))
    , m_utf8(m_description.toUtf8())
{
}

ProposalInbox::ProposalInbox(ProposalInboxAppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(&model)
    , m_loadedAt(distantPast)
{
}

ProposalInbox::~ProposalInbox() = default;

void ProposalInbox::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

Instant ProposalInbox::now() const
{
    return m_clock ? m_clock() : QuorvelKit::AppClock::now();
}

void ProposalInbox::setReviewing(bool reviewing)
{
    QuorvelKit::assign(this, m_reviewing, reviewing, &ProposalInbox::reviewingChanged);
}

void ProposalInbox::setAll(std::vector<AgentProposal> all)
{
    // Handlers of the change signal run inside this call, so callers that go on to use members
    // check afterwards that the inbox still exists.
    QuorvelKit::assign(this, m_all, std::move(all), &ProposalInbox::allChanged);
}

void ProposalInbox::setDone(std::vector<Done> done)
{
    QuorvelKit::assign(this, m_done, std::move(done), &ProposalInbox::doneChanged);
}

void ProposalInbox::setIssuesByID(IssueMap issues)
{
    QuorvelKit::assign(this, m_issuesByID, std::move(issues), &ProposalInbox::issuesByIDChanged);
}

std::optional<ProposalInbox::Key> ProposalInbox::currentKey() const
{
    const auto account = m_model->account();
    const Tracker* tracker = m_model->tracker();
    // Both parts are needed: without an open account or a tracker there is nothing to list for.
    if (!account || !tracker) return std::nullopt;
    return Key{*account, tracker->workspace().id};
}

void ProposalInbox::reset(std::optional<Key> key)
{
    // Makes an accept() that is still waiting on the server drop its result instead of adding it
    // to the new lists.
    ++m_resets;
    m_loadedFor = std::move(key);
    m_hasLoaded = false;
    // With the distant past here, the next refresh() finds a load due at once. m_loading is left
    // alone, so that refresh still waits for a load already out.
    m_loadedAt = distantPast;
    m_seen.clear();
    m_answered.clear();
    // Loads out now belong to what was before.
    m_takenUpTo = m_loadsStarted;
    setAll({});
    setIssuesByID({});
    setDone({});
    setReviewing(false);
}

void ProposalInbox::refresh(Instant now)
{
    const auto key = currentKey();
    if (!key) {
        if (m_loadedFor) reset(std::nullopt);
        return;
    }
    if (m_loadedFor != key) reset(key);
    if (m_loading) return;
    // After a first success, a changed revision or more than 300 s makes a load due; before it,
    // more than 30 s since the last attempt. A failure after the first success leaves m_hasLoaded
    // true, so the next attempt waits for a new revision or the 300 s.
    const bool due = m_hasLoaded
        ? m_revision != m_model->agentProposalsRevision() || moreThan(300, m_loadedAt, now)
        : moreThan(30, m_loadedAt, now);
    // A task of its own; it sets `loading` before it first waits, so a second
    // refresh in the same turn starts nothing.
    if (due) QuorvelKit::quietly(load());
}

QCoro::Task<void> ProposalInbox::load()
{
    const auto key = currentKey();
    if (!key) co_return;
    if (m_loadedFor != key) reset(key);
    m_loading = true;
    // Noted before the request goes out: if the revision moves from 7 to 8 during the wait, the
    // next refresh() sees the difference and loads again.
    m_revision = m_model->agentProposalsRevision();
    m_loadedAt = now();
    // Direct calls do not look at m_loading, so loads may overlap; the number tells their results
    // apart.
    const quint64 number = ++m_loadsStarted;
    // The shared pointer keeps the client alive across the wait, even if the model lets go of it.
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = m_model->client();
    QPointer<ProposalInbox> self(this);

    std::optional<QuorvelKit::ServerProposals> listed;
    try {
        if (client) {
            auto call = client->listAgentProposals(key->workspaceId);
            listed = co_await std::move(call);
        }
    } catch (...) {
        // Not shown: the next tick tries again when a load is due.
        logFailure("Loading the agent proposals", std::current_exception());
    }
    if (!self) co_return;
    m_loading = false;
    // The key alone is not enough: after switching from one workspace to another and back it
    // matches again, but each reset raised m_takenUpTo past the loads started before it.
    if (listed && m_loadedFor == key && number > m_takenUpTo) apply(number, *listed);
    // apply() emits signals and calls the listener, so the inbox is checked once more.
    if (self) emit loadEnded();
}

void ProposalInbox::apply(quint64 load, const QuorvelKit::ServerProposals& listed)
{
    m_takenUpTo = load;
    std::vector<AgentProposal> kept;
    IssueMap issues = listed.issues;
    std::vector<const AgentProposal*> fresh;
    for (const AgentProposal& proposal : listed.pending) {
        const auto answered = m_answered.constFind(proposal.id);
        // Suppose load 5 is out when the user answers, so the note says 5. The result of load 5
        // leaves the proposal out, while load 6 shows it again if the server still lists it.
        if (answered != m_answered.constEnd() && *answered >= load) {
            issues.erase(proposal.id);
            continue;
        }
        kept.push_back(proposal);
    }
    for (const AgentProposal& proposal : kept)
        if (!m_seen.contains(proposal.id)) fresh.push_back(&proposal);
    // Read now, because `fresh` points into `kept`, which is moved away below.
    const qint64 freshCount = qint64(fresh.size());
    const std::optional<QString> freshClient = fresh.empty() ? std::nullopt : fresh.back()->client;
    // Includes the proposals filtered out above, so one that returns after a failed answer is not
    // announced as new.
    for (const AgentProposal& proposal : listed.pending) m_seen.insert(proposal.id);
    // An answer noted before this load began can hide nothing from a later one.
    for (auto it = m_answered.begin(); it != m_answered.end();)
        it = it.value() < load ? m_answered.erase(it) : std::next(it);
    // Worked out before m_hasLoaded is set, which keeps the first load of an account and workspace
    // silent.
    const bool announce = m_hasLoaded && freshCount > 0 && m_onArrival;
    m_hasLoaded = true;

    QPointer<ProposalInbox> self(this);
    setAll(std::move(kept));
    if (!self) return;
    setIssuesByID(std::move(issues));
    if (!self || !announce) return;
    // A copy, so the function being run survives if the listener sets another one or destroys the
    // inbox.
    const Arrival arrival = m_onArrival;
    try {
        arrival(freshCount, freshClient);
    } catch (...) {
        // A load never throws; the announcement is the listener's own.
        logFailure("Announcing new agent proposals", std::current_exception());
    }
}

std::vector<AgentProposal> ProposalInbox::pendingInWorkspace(const Tracker& tracker) const
{
    std::vector<AgentProposal> result;
    std::copy_if(m_all.begin(), m_all.end(), std::back_inserter(result),
                 [&](const AgentProposal& p) { return p.workspaceId == tracker.workspace().id; });
    return result;
}

std::optional<AgentProposal> ProposalInbox::proposalForEntry(const QString& entryId) const
{
    // A proposal for a new entry has no entryId and so matches no id.
    const auto found = std::find_if(m_all.begin(), m_all.end(),
                                    [&](const AgentProposal& p) { return p.entryId == entryId; });
    if (found == m_all.end()) return std::nullopt;
    return *found;
}

void ProposalInbox::takeOut(const QString& proposalId)
{
    // Noted before the list changes. A reload started afterwards gets a higher number, so its
    // result overrides this note.
    m_answered.insert(proposalId, m_loadsStarted);
    std::vector<AgentProposal> rest;
    std::copy_if(m_all.begin(), m_all.end(), std::back_inserter(rest),
                 [&](const AgentProposal& p) { return p.id != proposalId; });
    setAll(std::move(rest));
}

QCoro::Task<void> ProposalInbox::accept(AgentProposal proposal, Tracker* tracker)
{
    std::optional<QuorvelAPI::TimeEntryResponse> current;
    // The earlier state must be captured before the server applies the change; undo() restores
    // from it. It stays empty if the tracker does not hold the entry, and undo() then refuses.
    if (proposal.entryId) current = tracker->entry(*proposal.entryId);
    std::optional<QuorvelKit::EntryRequest> before;
    if (current) before = QuorvelKit::EntryRequest::fromEntry(*current);
    const quint64 resets = m_resets;
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = m_model->client();
    QPointer<ProposalInbox> self(this);

    auto call = client->applyAgentProposal(proposal.id, tracker->workspace().id);
    const QuorvelAPI::TimeEntryResponse saved = co_await std::move(call);
    // After a reset the lists belong to another account or workspace.
    if (!self || m_resets != resets) co_return;
    takeOut(proposal.id);
    if (!self) co_return;
    std::vector<Done> done = m_done;
    done.push_back(Done{.proposal = std::move(proposal), .entryId = saved.id, .before = std::move(before)});
    setDone(std::move(done));
}

QCoro::Task<ProposalInbox::AddAllOutcome> ProposalInbox::addAll(Tracker* tracker)
{
    QPointer<ProposalInbox> self(this);
    QPointer<Tracker> guard(tracker);
    std::vector<AgentProposal> candidates;
    // Works on copies, since each accept() replaces m_all. Proposals whose issues are all
    // non-blocking are still taken.
    for (AgentProposal& proposal : pendingInWorkspace(*tracker)) {
        const auto issues = m_issuesByID.find(proposal.id);
        const bool blocked = issues != m_issuesByID.end()
            && std::any_of(issues->second.begin(), issues->second.end(), [](const auto& i) { return i.blocking; });
        if (!blocked) candidates.push_back(std::move(proposal));
    }

    AddAllOutcome outcome;
    for (AgentProposal& candidate : candidates) {
        // If the inbox or the tracker goes away midway, the remaining candidates count as failed:
        // of five, with two accepted before that, added is 2 and failed is 3.
        if (!self || !guard) {
            ++outcome.failed;
            continue;
        }
        try {
            auto accepting = accept(std::move(candidate), guard.data());
            co_await std::move(accepting);
            ++outcome.added;
        } catch (...) {
            ++outcome.failed;
        }
    }
    if (guard) {
        // accept() leaves the tracker as it was, so one refresh here brings in the saved entries
        // together.
        auto refreshing = guard->refresh();
        co_await std::move(refreshing);
    }
    if (!self) co_return outcome;
    auto reload = load();
    co_await std::move(reload);
    co_return outcome;
}

void ProposalInbox::markSaved(const AgentProposal& given, std::optional<QString> entryId)
{
    // A copy: `given` may be an element of `all`, which takeOut replaces.
    const AgentProposal proposal = given;
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = m_model->client();
    takeOut(proposal.id);
    // The call starts after takeOut(), and answer() reloads when it ends, so a proposal the server
    // still holds comes back into the list.
    QuorvelKit::quietly(answer(client->markAgentProposalSaved(proposal.id, entryId ? entryId : proposal.entryId,
                                                              proposal.workspaceId)));
}

void ProposalInbox::discard(const AgentProposal& given)
{
    const AgentProposal proposal = given; // as above
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = m_model->client();
    takeOut(proposal.id);
    QuorvelKit::quietly(answer(client->discardAgentProposal(proposal.id, proposal.workspaceId)));
}

QCoro::Task<void> ProposalInbox::answer(QCoro::Task<void> call)
{
    QPointer<ProposalInbox> self(this);
    // The exception is carried out of the handler so that success and failure share the reload
    // below; co_await is not allowed inside a catch block.
    std::exception_ptr error;
    try {
        co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    if (error) {
        const QString description = QuorvelKit::errorDescription(error);
        m_model->notices().showError(description.isEmpty() ? answerFailed : description);
        if (!self) co_return;
    }
    auto reload = load();
    co_await std::move(reload);
}

QCoro::Task<void> ProposalInbox::undo(Done done, Tracker* tracker)
{
    QPointer<ProposalInbox> self(this);
    // Checked before anything is changed: a proposal that altered an entry can be undone only with
    // the state accept() captured.
    if (done.proposal.entryId && !done.before) throw Failure(earlierStateUnknown);
    if (!done.proposal.entryId) {
        auto deleting = tracker->deleteById(done.entryId);
        co_await std::move(deleting);
    } else {
        const auto entry = tracker->entry(done.entryId);
        if (!entry) throw Failure(entryGone);
        auto restoring = tracker->update(*entry, *done.before);
        co_await std::move(restoring);
    }
    if (!self) co_return;

    // Reached only once the tracker's change succeeded, as a failure there throws past this point
    // and keeps the Done for another try.
    std::vector<Done> rest;
    std::copy_if(m_done.begin(), m_done.end(), std::back_inserter(rest),
                 [&](const Done& d) { return d.proposal.id != done.proposal.id; });
    setDone(std::move(rest));
    if (!self) co_return;

    const std::shared_ptr<QuorvelKit::QuorvelClient> client = m_model->client();
    // Comes after the Done is forgotten, so if this throws, the entry is not offered for undo a
    // second time.
    auto reopening = client->reopenAgentProposal(done.proposal.id, done.proposal.workspaceId);
    co_await std::move(reopening);
    if (!self) co_return;
    // The note left by accept() is older than this load, so the reopened proposal is listed again.
    auto reload = load();
    co_await std::move(reload);
}

void ProposalInbox::finishReview()
{
    // The waiting proposals, their issues and the load bookkeeping stay as they are.
    setReviewing(false);
    setDone({});
}

std::vector<QuorvelKit::DayKey> ProposalInbox::days(const std::vector<AgentProposal>& proposals,
                                                    const Tracker& tracker)
{
    std::vector<Instant> times;
    for (const AgentProposal& p : proposals) {
        // Start and stop fall back to the original independently, so a proposal that changes only
        // the stop still contributes its original start. A missing time adds nothing.
        if (const auto start = p.fields.start ? p.fields.start
                                              : (p.original ? std::optional(p.original->start) : std::nullopt))
            times.push_back(*start);
        if (const auto stop = p.fields.stop ? p.fields.stop : (p.original ? p.original->stop : std::nullopt))
            times.push_back(*stop);
    }
    if (times.empty()) return {};

    const QuorvelKit::UserTime& time = tracker.time();
    const auto [earliest, latest] = std::minmax_element(times.begin(), times.end());
    const QuorvelKit::DayKey first = time.dayKey(*earliest);
    // Counts steps between days, not days: from the 3rd to the 5th of a month the span is 2 and
    // the loop below yields three days. The floor of 0 keeps the size conversion below from
    // wrapping.
    const qint64 span = std::max<qint64>(0, time.daysBetween(first, time.dayKey(*latest)));
    // A span of 61 gives the full run of 62 days; a span of 62 would give 63 and takes the branch
    // below.
    if (span < maxDaySpan) {
        std::vector<QuorvelKit::DayKey> result;
        result.reserve(std::size_t(span) + 1);
        for (qint64 n = 0; n <= span; ++n) result.push_back(time.addingDays(n, first));
        return result;
    }
    // Outside input: a span over years would make thousands of days.
    std::set<QuorvelKit::DayKey> distinct;
    // The set drops repeated days and keeps the rest ascending.
    for (const Instant t : times) distinct.insert(time.dayKey(t));
    return {distinct.begin(), distinct.end()};
}

} // namespace Quorvel

#include "moc_ProposalInbox.cpp"
