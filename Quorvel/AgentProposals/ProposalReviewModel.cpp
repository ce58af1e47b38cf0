/*
 * Drives the review of pending proposals: the header and footer texts, the list of day sections
 * and saved rows, and the actions on them. The inbox, tracker and notices come in through setters
 * that meet in setInputs; from then on their signals and the model's own busy flags lead to
 * update, which rebuilds the whole state and asks for the entries of the days involved. Accepting,
 * adding all and undoing run as coroutines: each first sets a busy flag, works on the inbox,
 * reports failures as notices and clears the flag at the end. Editing hands a prepared request to
 * an editor instead, and discarding goes straight to the inbox.
 */
#include "AgentProposals/ProposalReviewModel.h"

#include "AgentProposals/DayStripLayout.h"
#include "AgentProposals/ProposalRowModel.h"
#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Proposals/AgentProposal.h"
#include "Proposals/ProposalsSummary.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Support/Assign.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <map>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::AgentProposal;
using QuorvelKit::DayKey;
using QuorvelKit::EntryRequest;
using QuorvelKit::Tracker;

ProposalReviewItems::ProposalReviewItems(QObject* parent)
    : IdListModel({role<&ProposalReviewItem::kind>("kind"), role<&ProposalReviewItem::topSpacing>("topSpacing"),
                   role<&ProposalReviewItem::data>("itemData")},
                  parent)
{
}

namespace {

// Empty in two cases: the proposal is for a new entry, or it names an entry the tracker doesn't
// have. Callers that must tell the two apart check entryId themselves.
std::optional<TimeEntryResponse> proposalEntry(const AgentProposal& proposal, const Tracker& tracker)
{
    return proposal.entryId ? tracker.entry(*proposal.entryId) : std::nullopt;
}

QString failureText(std::exception_ptr error, const QString& fallback)
{
    const QString text = QuorvelKit::errorDescription(error);
    return text.isEmpty() ? fallback : text;
}

// Called after awaits, by which time the notices object may be gone; the message is then dropped.
void showError(const QPointer<Notices>& notices, const QString& text)
{
    if (notices) notices->show(text, Notice::Kind::error);
}

} // namespace

ProposalReviewModel::ProposalReviewModel(QObject* parent)
    : QObject(parent)
    , m_items(new ProposalReviewItems(this))
{
    m_actions = new ActionRunner(this);
    // Fills the texts before there are inputs. With nothing pending the close button reads "Done",
    // and "Add All" is disabled.
    update();
}

ProposalReviewModel::~ProposalReviewModel() = default;

AppModel* ProposalReviewModel::model() const { return m_model; }

Desktop* ProposalReviewModel::desktop() const { return m_desktop; }

void ProposalReviewModel::setModel(AppModel* model)
{
    if (m_model == model) return;
    m_model = model;
    // The app model supplies the notices alone. The tracker has its own setter and isn't taken
    // from the model here.
    setInputs(m_inbox, m_tracker, model ? model->notices() : nullptr);
    emit inputsChanged();
}

void ProposalReviewModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    m_desktop = desktop;
    setInputs(desktop ? desktop->proposals() : nullptr, m_tracker, m_notices);
    emit inputsChanged();
}

Tracker* ProposalReviewModel::tracker() const { return m_tracker; }

void ProposalReviewModel::setTracker(Tracker* tracker)
{
    if (m_tracker == tracker) return;
    setInputs(m_inbox, tracker, m_notices);
    emit inputsChanged();
}

// The one place where the inputs change. Connections are renewed before update, so a signal from
// the old objects cannot trigger a pass over the new ones.
void ProposalReviewModel::setInputs(ProposalInbox* inbox, Tracker* tracker, Notices* notices)
{
    m_inbox = inbox;
    m_tracker = tracker;
    m_notices = notices;
    follow();
    update();
}

void ProposalReviewModel::follow()
{
    m_connections.reset();
    // Each signal triggers the same full rebuild; there are no partial updates to keep in step
    // with one another.
    auto on = [this](auto* sender, auto signal) {
        m_connections.track(sender, signal, this, &ProposalReviewModel::update);
    };
    if (m_inbox) {
        ProposalInbox* inbox = m_inbox;
        on(inbox, &ProposalInbox::allChanged);
        on(inbox, &ProposalInbox::doneChanged);
        on(inbox, &ProposalInbox::issuesByIDChanged);
        on(static_cast<QObject*>(inbox), &QObject::destroyed);
    }
    if (m_tracker) {
        Tracker* tracker = m_tracker;
        on(tracker, &Tracker::visibleChanged);
        on(tracker, &Tracker::serverEntriesChanged);
        on(tracker, &Tracker::serverRunningChanged);
        on(&tracker->catalog(), &QuorvelKit::Catalog::projectsChanged);
        on(&tracker->catalog(), &QuorvelKit::Catalog::clientsChanged);
        on(static_cast<QObject*>(tracker), &QObject::destroyed);
    }
}

std::vector<AgentProposal> ProposalReviewModel::pending() const
{
    if (!m_inbox || !m_tracker) return {};
    return m_inbox->pendingInWorkspace(*m_tracker);
}

// Looks the proposal up afresh in the inbox, so an action on a row whose proposal has been dealt
// with since finds nothing and does nothing. If two pending proposals share an id, the first wins.
std::optional<AgentProposal> ProposalReviewModel::pendingWithId(const QString& id) const
{
    for (const AgentProposal& p : pending())
        if (p.id == id) return p;
    return std::nullopt;
}

// The time the proposal would cover once merged with its entry. Without a stop it runs to now, and
// it never ends before it starts: a start at 14:00 with no stop, seen at 13:00, gives 14:00 to
// 14:00.
std::pair<Instant, Instant> ProposalReviewModel::span(const AgentProposal& proposal, const Tracker& tracker, Instant now)
{
    const EntryRequest request = proposal.entryRequest(proposalEntry(proposal, tracker), now);
    return {request.start, std::max(request.start, request.stop.value_or(now))};
}

// Falls through from the most to the least specific start: the proposed one, that of the tracked
// entry, that of the original the proposal carries, then today. A change that moves an entry from
// Monday to Tuesday is thus listed under Tuesday, while one that leaves the start alone stays on
// Monday.
DayKey ProposalReviewModel::dayOf(const AgentProposal& proposal, const Tracker& tracker, Instant now)
{
    const QuorvelKit::UserTime& time = tracker.time();
    if (proposal.fields.start) return time.dayKey(*proposal.fields.start);
    if (const auto entry = proposalEntry(proposal, tracker)) return time.dayKey(entry->start);
    if (proposal.original) return time.dayKey(proposal.original->start);
    return time.dayKey(now);
}

QString ProposalReviewModel::titleFor(const std::vector<AgentProposal>& proposals)
{
    QSet<QString> names;
    // Unnamed clients count as one empty name, so a single real name is used when all the
    // proposals carry it, and a mix of named and unnamed gives the general title.
    for (const AgentProposal& p : proposals) names.insert(p.client.value_or(QString()));
    if (names.size() == 1 && !names.begin()->isEmpty()) return QStringLiteral("Proposed by ") + *names.begin();
    return QStringLiteral("Proposed by your agents");
}

std::vector<DayKey> ProposalReviewModel::sectionDays(const std::vector<AgentProposal>& pending, const Tracker& tracker,
                                                     Instant now)
{
    std::vector<DayKey> days;
    for (const AgentProposal& p : pending) days.push_back(dayOf(p, tracker, now));
    // unique removes neighbours only, so the sort must come first. dayRuns also relies on
    // ascending days without repeats.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

std::vector<std::vector<DayKey>> ProposalReviewModel::dayRuns(const std::vector<DayKey>& days, const Tracker& tracker)
{
    std::vector<std::vector<DayKey>> runs;
    for (const DayKey& day : days) {
        // A gap starts a new run: the days 3, 4, 5 and 9 become {3, 4, 5} and {9}. The empty check
        // must come first, since back() needs an element. A repeated day would differ by 0 and
        // start a run of its own.
        if (runs.empty() || tracker.time().daysBetween(runs.back().back(), day) != 1) runs.emplace_back();
        runs.back().push_back(day);
    }
    return runs;
}

// Rebuilds header, footer and rows from the inputs and the busy flags in one pass. It must cope
// with a missing inbox or tracker, as it also runs from the constructor and when either is
// destroyed.
void ProposalReviewModel::update()
{
    const std::vector<AgentProposal> pendingList = pending();
    const std::vector<ProposalInbox::Done> done =
        m_inbox && m_tracker ? m_inbox->done() : std::vector<ProposalInbox::Done>();
    const bool hasPending = !pendingList.empty();

    // Header.
    std::vector<AgentProposal> named = pendingList;
    // Proposals already saved count towards the title too, so it keeps naming the client after the
    // last pending one is dealt with.
    for (const auto& d : done) named.push_back(d.proposal);
    QuorvelKit::assign(this, m_title, titleFor(named), &ProposalReviewModel::changed);
    QuorvelKit::assign(this, m_subtitle,
                       hasPending ? QuorvelKit::proposalsSummary(pendingList)
                                        + QStringLiteral(". Nothing is saved until you add it.")
                                  : QStringLiteral("All dealt with. Undo takes back anything saved here."),
                       &ProposalReviewModel::changed);
    QuorvelKit::assign(this, m_hasPending, hasPending, &ProposalReviewModel::changed);
    QuorvelKit::assign(this, m_showsList, hasPending || !done.empty(), &ProposalReviewModel::changed);

    // Footer.
    const ProposalInbox::IssueMap issuesByID = m_inbox ? m_inbox->issuesByID() : ProposalInbox::IssueMap();
    // A proposal without recorded issues gets an empty list and so counts as ready below.
    auto issuesOf = [&](const QString& id) {
        const auto found = issuesByID.find(id);
        return found == issuesByID.end() ? std::vector<QuorvelKit::AgentProposals::Issue>() : found->second;
    };
    // Only blocking issues hold a proposal back; one with mere remarks is still ready.
    const qint64 ready = std::count_if(pendingList.begin(), pendingList.end(), [&](const AgentProposal& p) {
        const auto issues = issuesOf(p.id);
        return std::none_of(issues.begin(), issues.end(), [](const auto& i) { return i.blocking; });
    });
    const qint64 blocked = qint64(pendingList.size()) - ready;
    // Shown only for a mix. Of 5 pending with 2 blocked it says "2 need a look first" and the
    // button "Add 3"; with 1 blocked it says "1 needs a look first". When all are blocked the text
    // is empty and the button is disabled.
    QuorvelKit::assign(this, m_needText,
                       ready > 0 && blocked > 0
                           ? QString::number(blocked) + QStringLiteral(" need") + (blocked == 1 ? QStringLiteral("s") : QString())
                                 + QStringLiteral(" a look first")
                           : QString(),
                       &ProposalReviewModel::changed);
    QuorvelKit::assign(this, m_closeTitle, hasPending ? QStringLiteral("Close") : QStringLiteral("Done"),
                       &ProposalReviewModel::changed);
    // "Add All" also covers the case of nothing pending, where blocked is 0 as well.
    QuorvelKit::assign(this, m_addTitle,
                       m_addingAll ? QStringLiteral("Adding…")
                       : blocked == 0 ? QStringLiteral("Add All")
                                      : QStringLiteral("Add ") + QString::number(ready),
                       &ProposalReviewModel::changed);
    // addAll tests this flag too, so it guards the action as well as the button.
    QuorvelKit::assign(this, m_addEnabled, ready > 0 && !m_addingAll, &ProposalReviewModel::changed);

    // The list.
    std::vector<ProposalReviewItem> items;
    if (m_tracker) {
        const Tracker& tracker = *m_tracker;
        const QuorvelKit::UserTime& time = tracker.time();
        // One reading of the clock serves the whole pass. With a fresh one at each step, a
        // proposal without a start could fall on one day in sectionDays and on the next in the
        // loop below, and vanish around midnight.
        const Instant now = tracker.now();
        // Counts ids across all the days, not per day, so that rows with a repeated proposal id
        // still get different row ids.
        QHash<QString, int> seen;
        for (const DayKey& day : sectionDays(pendingList, tracker, now)) {
            struct Placed {
                AgentProposal proposal;
                std::pair<Instant, Instant> span;
            };
            std::vector<Placed> placed;
            for (const AgentProposal& p : pendingList)
                if (dayOf(p, tracker, now) == day) placed.push_back({p, span(p, tracker, now)});
            // Orders the day's proposals by start; those with equal starts keep the order the
            // inbox gave them.
            std::stable_sort(placed.begin(), placed.end(),
                             [](const Placed& a, const Placed& b) { return a.span.first < b.span.first; });
            double total = 0;
            // Changes to existing entries are left out, as their time is tracked already. A new
            // entry of one hour beside a change to a two-hour entry counts as one hour.
            for (const Placed& p : placed)
                if (!p.proposal.entryId) total += p.span.second.secondsSince(p.span.first);

            const Instant dayStart = time.startOfDay(day);
            std::vector<DayStripLayout::EntrySpan> entrySpans;
            for (const TimeEntryResponse& e : tracker.entriesOnDay({day})) {
                const auto* project = tracker.catalog().project(e.projectId);
                // A running entry is drawn up to now. An entry whose project the catalog doesn't
                // know gets an empty colour, which the strip draws in its default.
                entrySpans.push_back({e.start, std::max(e.start, e.stop.value_or(now)), project ? project->color : QString(),
                                      e.description.isEmpty() ? QStringLiteral("No description") : e.description});
            }
            std::vector<DayStripLayout::ProposalSpan> proposalSpans;
            for (const Placed& p : placed) {
                // The project comes from the merged request rather than from the proposal's own
                // fields, so the colour belongs to the entry as it would be saved.
                const EntryRequest request = p.proposal.entryRequest(proposalEntry(p.proposal, tracker), now);
                const auto* project = tracker.catalog().project(request.details.projectId);
                proposalSpans.push_back({p.span.first, p.span.second, project ? project->color : QString()});
            }
            const QVariant strip =
                QVariant::fromValue(DayStripLayout::layout(dayStart, entrySpans, proposalSpans, time));

            // The prefix in the id keeps day, proposal and saved rows apart in the one list. The
            // first section has no space above it, later ones 22.
            items.push_back(ProposalReviewItem{
                .id = QStringLiteral("day:") + day.description(),
                .kind = QStringLiteral("day"),
                .topSpacing = items.empty() ? 0.0 : 22.0,
                .data = QVariantMap{{QStringLiteral("title"), time.dayTitle(day, now)},
                                    {QStringLiteral("totalText"),
                                     total > 0 ? QStringLiteral("+")
                                                     + QuorvelKit::Durations::format(time.durationFormat(), total)
                                                     + QStringLiteral(" proposed")
                                               : QString()},
                                    {QStringLiteral("strip"), strip}}});
            bool first = true;
            for (const Placed& p : placed) {
                // Yields the count before raising it: the first row with an id gets #0, a second
                // one #1.
                const int occurrence = seen[p.proposal.id]++;
                const auto row = ProposalRowModel::make(tracker, p.proposal, issuesOf(p.proposal.id),
                                                        m_busy.contains(p.proposal.id), now);
                items.push_back(ProposalReviewItem{.id = QStringLiteral("proposal:%1#%2").arg(p.proposal.id).arg(occurrence),
                                                   .kind = QStringLiteral("proposal"),
                                                   .topSpacing = first ? 10.0 : 8.0,
                                                   .data = ProposalRowModel::toVariant(row)});
                first = false;
            }
        }
        // Saved rows follow after all the day sections, in the inbox's order and without being
        // grouped by day. They can be the whole list, and then the heading needs no space above
        // it.
        if (!done.empty()) {
            items.push_back(ProposalReviewItem{.id = QStringLiteral("savedHeading"),
                                               .kind = QStringLiteral("savedHeading"),
                                               .topSpacing = items.empty() ? 0.0 : 22.0,
                                               .data = {}});
            QHash<QString, int> seenDone;
            for (const auto& d : done) {
                // Merged with the entry as the tracker has it now, if it has it, so the row isn't
                // a frozen copy from the moment of saving.
                const EntryRequest request = d.proposal.entryRequest(tracker.entry(d.entryId), now);
                const int occurrence = seenDone[d.proposal.id]++;
                // The verb depends on whether a state from before the save is on record: with one
                // the row says "changed", without one "added". While an undo of this proposal
                // runs, its busy flag disables the button.
                items.push_back(ProposalReviewItem{
                    .id = QStringLiteral("saved:%1#%2").arg(d.proposal.id).arg(occurrence),
                    .kind = QStringLiteral("saved"),
                    .topSpacing = 8,
                    .data = QVariantMap{
                        {QStringLiteral("proposalId"), d.proposal.id},
                        {QStringLiteral("description"), request.details.description.isEmpty()
                                                            ? QStringLiteral("No description")
                                                            : request.details.description},
                        {QStringLiteral("descriptionIsEmpty"), request.details.description.isEmpty()},
                        {QStringLiteral("verb"), d.before ? QStringLiteral("changed") : QStringLiteral("added")},
                        {QStringLiteral("rangeText"),
                         ProposalRowModel::clock(request.start, time) + QStringLiteral(" – ")
                             + (request.stop ? ProposalRowModel::clock(*request.stop, time) : QStringLiteral("now"))},
                        {QStringLiteral("undoEnabled"), !m_busy.contains(d.proposal.id)}}});
            }
        }
    }
    // Outside the tracker check on purpose of clearing: without a tracker the items are empty, and
    // the old rows must go.
    m_items->setRows(std::move(items));
    loadDays(pendingList);
}

// Fetches the entries around the proposals' days, so the strips and the merged requests have them
// to work with. Each run of consecutive days takes one request instead of one per day.
void ProposalReviewModel::loadDays(const std::vector<AgentProposal>& pendingList)
{
    if (!m_tracker) {
        m_days.cancel();
        return;
    }
    std::vector<DayKey> days = ProposalInbox::days(pendingList, *m_tracker);
    // With no days there is nothing to ask for. Unlike the case without a tracker, a load already
    // under way isn't cancelled here.
    if (days.empty()) return;
    std::vector<std::vector<DayKey>> runs = dayRuns(days, *m_tracker);
    QPointer<Tracker> tracker = m_tracker;
    // The key holds both the days and the tracker, so the same days in another workspace's tracker
    // make a different key.
    m_days.run(DaysKey{std::move(days), m_tracker.data()},
               [tracker, runs = std::move(runs)](QuorvelKit::CancelToken token) -> QCoro::Task<void> {
                   for (const auto& run : runs) {
                       // Checked again before each run, since the tracker may have gone or the
                       // load been cancelled during the previous await.
                       if (!tracker || token.isCancelled()) co_return;
                       const QuorvelKit::UserTime& time = tracker->time();
                       // Starts one day early, so entries begun on the eve of the run are
                       // included, and ends where the last day does. For the 3rd to the 5th it
                       // asks from the start of the 2nd to the start of the 6th.
                       const Instant from = time.startOfDay(time.addingDays(-1, run.front()));
                       const Instant to = time.startOfDay(time.addingDays(1, run.back()));
                       co_await tracker->fetchEntries(from, to);
                   }
               });
}

void ProposalReviewModel::setBusy(const QString& id, bool busy)
{
    // A repeated call changes nothing and skips the rebuild. The actions rely on this, since their
    // finishing step may run more than once.
    if (busy == m_busy.contains(id)) return;
    if (busy) m_busy.insert(id);
    else m_busy.remove(id);
    update();
}

void ProposalReviewModel::setAddingAll(bool addingAll)
{
    if (m_addingAll == addingAll) return;
    m_addingAll = addingAll;
    update();
}

void ProposalReviewModel::setEditing(std::optional<EntryEditing> editing)
{
    const bool was = m_editing.has_value();
    m_editing = std::move(editing);
    // Tells of the editor opening or closing, and only after the new value is stored, so listeners
    // read the current one.
    if (was != m_editing.has_value()) emit editingChanged();
}

namespace {

// Saves one proposal, then refreshes the tracker and reloads the inbox in that order. The
// finishing step comes last, so the row stays busy until the fresh data is in. It takes guarded
// pointers and a copy of the proposal because objects can disappear, and the list can change,
// while it waits.
QCoro::Task<void> acceptOne(QPointer<ProposalReviewModel> self, QPointer<ProposalInbox> inbox,
                            QPointer<Tracker> tracker, QPointer<Notices> notices, AgentProposal proposal,
                            std::function<void(ProposalReviewModel&)> done)
{
    std::exception_ptr failure;
    try {
        co_await inbox->accept(proposal, tracker.data());
    } catch (...) {
        failure = std::current_exception();
    }
    // The follow-up work stands outside the try block, so that trouble in the refresh isn't caught
    // and reported as a failed save by the branch below.
    if (!failure) {
        if (tracker) co_await tracker->refresh();
        if (inbox) co_await inbox->load();
    } else {
        showError(notices, failureText(failure, proposal.entryId ? QStringLiteral("Couldn't change the entry.")
                                                                 : QStringLiteral("Couldn't add the entry.")));
    }
    if (self) done(*self);
}

QCoro::Task<void> addEvery(QPointer<ProposalReviewModel> self, QPointer<ProposalInbox> inbox,
                           QPointer<Tracker> tracker, QPointer<Notices> notices,
                           std::function<void(ProposalReviewModel&)> done)
{
    if (!inbox) {
        // Even with nothing to do the finishing step must run, or the button would stay at
        // "Adding…".
        if (self) done(*self);
        co_return;
    }
    const ProposalInbox::AddAllOutcome outcome = co_await inbox->addAll(tracker.data());
    // A failure leaves the review open, with what couldn't be saved still listed. The success
    // notice and the closing need an empty workspace: if none failed but some proposals are still
    // pending, neither happens and the list itself shows what is left.
    if (outcome.failed > 0) {
        showError(notices, QString::number(outcome.failed) + QStringLiteral(" couldn't be saved. They are still here."));
    } else if (inbox && tracker && inbox->pendingInWorkspace(*tracker).empty()) {
        if (notices)
            notices->show(outcome.added == 1 ? QStringLiteral("Saved 1 proposal")
                                             : QStringLiteral("Saved %1 proposals").arg(outcome.added),
                          Notice::Kind::success);
        inbox->finishReview();
    }
    if (self) done(*self);
}

QCoro::Task<void> undoOne(QPointer<ProposalReviewModel> self, QPointer<ProposalInbox> inbox, QPointer<Tracker> tracker,
                          QPointer<Notices> notices, ProposalInbox::Done entry,
                          std::function<void(ProposalReviewModel&)> done)
{
    try {
        // The record is moved into the call and must not be read afterwards; the failure text
        // below therefore uses a fixed fallback.
        co_await inbox->undo(std::move(entry), tracker.data());
    } catch (...) {
        showError(notices, failureText(std::current_exception(), QStringLiteral("Couldn't take it back.")));
    }
    if (self) done(*self);
}

} // namespace

// Runs a coroutine through the shared runner. The finishing step is passed here as well as to the
// coroutine, because an exception that escapes the coroutine skips its last line and would leave
// the busy flag set.
void ProposalReviewModel::runReviewAction(std::function<QCoro::Task<void>()> start, QString fallback,
                                          std::function<void(ProposalReviewModel&)> done)
{
    // The steps announce their own failures; one that escapes them is a notice.
    m_actions->run(std::move(start), [this, fallback = std::move(fallback), done = std::move(done)](
                                         std::exception_ptr failure) {
        showFailure(m_notices, failure, fallback);
        done(*this);
    });
}

void ProposalReviewModel::accept(const QString& proposalId)
{
    // The busy check stops a second press from saving the same proposal twice while the first save
    // is running.
    if (!m_inbox || !m_tracker || m_busy.contains(proposalId)) return;
    const auto proposal = pendingWithId(proposalId);
    if (!proposal) return;
    // Set before the action starts, so the rebuilt row already shows as busy.
    setBusy(proposalId, true);
    const std::function<void(ProposalReviewModel&)> done = [proposalId](ProposalReviewModel& self) {
        self.setBusy(proposalId, false);
    };
    // Captures a copy of the proposal, since the pending list may no longer hold it when the
    // coroutine runs.
    runReviewAction(
        [self = QPointer<ProposalReviewModel>(this), inbox = m_inbox, tracker = m_tracker, notices = m_notices,
         proposal = *proposal, done]() { return acceptOne(self, inbox, tracker, notices, proposal, done); },
        QStringLiteral("Couldn't add the entry."), done);
}

// Prepares the editor with the merged request. An entry the tracker has is edited in place;
// otherwise the editor gets a new range. Without a stop that range is empty at its start, 09:00 to
// 09:00, whereas span would draw it up to now.
void ProposalReviewModel::edit(const QString& proposalId)
{
    if (!m_inbox || !m_tracker) return;
    const auto proposal = pendingWithId(proposalId);
    if (!proposal) return;
    const auto current = proposalEntry(*proposal, *m_tracker);
    const EntryRequest request = proposal->entryRequest(current, m_tracker->now());
    EntryEditing editing;
    if (current) editing.entry = current;
    else editing.newRange = QuorvelKit::DateInterval{request.start, std::max(request.start, request.stop.value_or(request.start))};
    editing.proposed = request;
    QPointer<ProposalInbox> inbox = m_inbox;
    // The callback holds the inbox and a copy of the proposal, not this model, so it still works
    // if the model is gone when the editor saves.
    editing.onSavedEntry = [inbox, proposal = *proposal](const QString& entryId) {
        if (inbox) inbox->markSaved(proposal, entryId);
    };
    setEditing(std::move(editing));
}

void ProposalReviewModel::closeEditor() { setEditing(std::nullopt); }

void ProposalReviewModel::discard(const QString& proposalId)
{
    if (!m_inbox) return;
    if (const auto proposal = pendingWithId(proposalId)) m_inbox->discard(*proposal);
}

void ProposalReviewModel::discardAll()
{
    if (!m_inbox) return;
    // pending() returns a list of its own, so discarding can change the inbox without disturbing
    // the loop.
    for (const AgentProposal& p : pending()) m_inbox->discard(p);
}

void ProposalReviewModel::addAll()
{
    if (!m_inbox || !m_tracker || !m_addEnabled) return;
    // Goes through update, which turns m_addEnabled off; a second call then stops at the check
    // above until the finishing step has run.
    setAddingAll(true);
    const std::function<void(ProposalReviewModel&)> done = [](ProposalReviewModel& self) { self.setAddingAll(false); };
    runReviewAction([self = QPointer<ProposalReviewModel>(this), inbox = m_inbox, tracker = m_tracker,
                     notices = m_notices, done]() { return addEvery(self, inbox, tracker, notices, done); },
                    QStringLiteral("Couldn't save the proposals."), done);
}

void ProposalReviewModel::undo(const QString& proposalId)
{
    if (!m_inbox || !m_tracker || m_busy.contains(proposalId)) return;
    // Searches the finished proposals, not the pending ones, and takes the first with this id. The
    // coroutine gets its own copy of the record, so it doesn't depend on the inbox keeping it.
    for (const auto& d : m_inbox->done()) {
        if (d.proposal.id != proposalId) continue;
        setBusy(proposalId, true);
        const std::function<void(ProposalReviewModel&)> done = [proposalId](ProposalReviewModel& self) {
            self.setBusy(proposalId, false);
        };
        runReviewAction([self = QPointer<ProposalReviewModel>(this), inbox = m_inbox, tracker = m_tracker,
                         notices = m_notices, d, done]() { return undoOne(self, inbox, tracker, notices, d, done); },
                        QStringLiteral("Couldn't take it back."), done);
        return;
    }
}

void ProposalReviewModel::close()
{
    // The same call that addEvery makes once everything is saved, so both ways out of the review
    // end alike.
    if (m_inbox) m_inbox->finishReview();
}

} // namespace Quorvel

#include "moc_ProposalReviewModel.cpp"
