// Offer actions on entries: take a split, drift, start or earlier start in
// one click or open it in the editor, save one day-review item, and the
// agent-activity toggle. Whether an offer still fits its entry is decided
// at once; the saving runs in a task that is not awaited.
#include "Services/Desktop/Desktop.h"

#include "Services/Desktop/DesktopOffers.h"
#include "Services/Desktop/DesktopReview.h"
#include "Services/Desktop/DesktopUndo.h"

#include "Entries/EntryDetails.h"
#include "Entries/SplitPart.h"
#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/DesktopServices.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Store/LocalStore.h"
#include "Workspace/Catalog.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"
#include "Workspace/TrackerChanges.h"

#include <QPointer>

namespace Quorvel {

namespace {

const QString splitFailed = QStringLiteral("Couldn't split the entry.");
const QString driftFailed = QStringLiteral("Couldn't change the entry.");
const QString earlierFailed = QStringLiteral("Couldn't change the start.");

// The offer's copy of the entry still describes the entry: same project
// (two absent ones are equal), not split since.
bool splitFits(const QuorvelAPI::TimeEntryResponse& entry, const SplitOffer& offer)
{
    // Start and stop are not compared here; DesktopReview::save checks them on top of this. A
    // running entry that has gained time therefore still fits its offer.
    return !QuorvelKit::isSplit(entry) && entry.projectId == offer.entry.projectId;
}

} // namespace

// The title of a saved drift: what joined from when, or where the split ended.
static QString driftTitle(const DriftOffer& offer, const QuorvelKit::Catalog& catalog, const QuorvelKit::UserTime& time)
{
    // The clock time is formed with the user's time settings, so the title matches how the app
    // shows moments elsewhere in these offers.
    const QString moment = Desktop::clockTime(offer.drift.moment(), time);
    // The drift value is a variant. Joined names the project that came in, with a plain fallback
    // when the catalog has no name for it; whatever is not Joined gets the text for an ended
    // split.
    if (const auto* joined = std::get_if<QuorvelKit::SplitDrift::Drift::Joined>(&offer.drift.value))
        return QStringLiteral("Added ") + catalog.projectName(joined->id, QStringLiteral("the project"))
            + QStringLiteral(" from ") + moment;
    return QStringLiteral("Split ended at ") + moment;
}

// ---- Split offers ----

void DesktopOffers::takeSplitOffer(const SplitOffer& offer)
{
    // Weak, because the task below keeps it across a save during which the tracker may be let go.
    const QPointer<QuorvelKit::Tracker> tracker = m_desktop.m_model->tracker();
    if (!tracker) return;
    const std::optional<TimeEntryResponse> entry = tracker->entry(offer.entry.id);
    // Cleared before the fit check, so an offer that no longer matches its entry also goes away.
    // The entry copy was fetched first and does not depend on the advisor's offers.
    m_desktop.splits()->clearOffers(offer.entry.id);
    if (!entry || !splitFits(*entry, offer)) return;

    // Named now: the frame holds the tracker weakly, and it may be gone
    // once the split is saved.
    QString title = QStringLiteral("Split saved");
    // Only a running entry can be said to have switched. A finished one, or an offer without a
    // single target project, keeps the plain "Split saved".
    if (QuorvelKit::isRunning(*entry))
        if (const auto target = SplitAdvisor::splitOffer(offer))
            title = QStringLiteral("Switched to ")
                + tracker->catalog().projectName(target->first, QStringLiteral("the other project"));

    // The task outlives this call, so it holds its own copies of the offer, the entry and the
    // title, and only weak pointers to the controller and the tracker.
    m_desktop.m_undo->runTask(
        [self = QPointer<Desktop>(&m_desktop), offer, entry = *entry, title = std::move(title),
         tracker]() -> QCoro::Task<void> {
            const SplitApplierInterface::Outcome outcome =
                co_await self->applier().apply(offer.suggestion, entry, tracker.get());
            // The controller may have been destroyed while the save was under way. What follows
            // goes through self, so it has to stop here.
            if (!self) co_return;
            // An outcome other than SavedChange means the split could not simply be saved, so the
            // same suggestion opens in the editor. editSplitOffer looks the entry up again and
            // works with its state at that time.
            if (const auto* change = std::get_if<SavedChange>(&outcome))
                self->announceSaved(std::vector<SavedChange>{*change}, title);
            else
                self->editSplitOffer(offer);
        },
        splitFailed);
}

void DesktopOffers::editSplitOffer(const SplitOffer& offer)
{
    // A plain pointer is enough, as nothing here is awaited and the tracker is not kept.
    const QuorvelKit::Tracker* tracker = m_desktop.m_model->tracker();
    if (!tracker) return;
    const std::optional<TimeEntryResponse> entry = tracker->entry(offer.entry.id);
    m_desktop.splits()->clearOffers(offer.entry.id);
    // The entry only has to exist. splitFits is not asked, because the user sees the entry and the
    // suggestion in the editor before anything is saved.
    if (!entry) return;
    m_desktop.showMainWindow();
    m_desktop.m_model->setEditing(
        m_desktop.splits()->editingForOffer(*entry, offer.suggestion, tracker->catalog()));
}

// ---- Drift offers ----

QCoro::Task<SavedChange> DesktopOffers::cutEntry(QPointer<Desktop> self, QPointer<QuorvelKit::Tracker> tracker,
                                                 TimeEntryResponse entry, QuorvelKit::EntryRequest first,
                                                 QuorvelKit::EntryRequest second)
{
    // The id is made before anything is saved, so the returned change can name the new entry
    // without reading it from the save's result.
    const QString newId = QuorvelKit::TrackerChanges::newEntryId();
    // A failure here leaves the function directly: the second half has not been tried, so there is
    // nothing to put back. For an entry from 9:00 to 12:00 with a drift at 10:30, this save leaves
    // 9:00 to 10:30 on the entry, and the next one adds 10:30 to 12:00 under newId.
    co_await tracker->save(entry, std::move(first), QString());
    // C++ forbids co_await inside a catch handler, so the failure is kept here and the rollback
    // runs after the handler has ended.
    std::exception_ptr failure;
    try {
        // The account may have been closed during the first save. The error thrown here lands in
        // the catch below and takes the same rollback path as a refused save.
        if (!tracker)
            throw QuorvelKit::StoreError(QStringLiteral("The change was not saved: this account is no longer open."));
        co_await tracker->save(std::nullopt, std::move(second), newId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The change holds the entry as it was before the cut plus the id of the added half, which is
    // what an undo needs to restore one and remove the other.
    if (!failure) co_return SavedChange{entry, {newId}};

    // The second half was refused: put the entry back as it was, so no time
    // is lost; when that fails too, the caller keeps the cut for an Undo.
    const SavedChange cut{entry, {}};
    std::exception_ptr rollbackFailure;
    if (self) {
        try {
            // The cut lists no added entries, so this undo only has to restore the entry's old
            // state.
            co_await self->applier().undo(cut, tracker.get());
        } catch (...) {
            rollbackFailure = std::current_exception();
        }
    }
    // Without the controller there is no applier to roll back with, so the first half is still cut
    // short, just as after a failed rollback. The message describes the refusal of the second
    // half, not the rollback's own failure.
    if (!self || rollbackFailure) throw PartlySaved(cut, failure, QuorvelKit::errorDescription(failure));
    // The rollback worked and the entry is whole again, so the caller gets the original refusal
    // with its type intact.
    std::rethrow_exception(failure);
}

std::optional<DesktopOffers::DriftCut> DesktopOffers::driftCut(const DriftOffer& offer, const TimeEntryResponse& entry,
                                                               const QuorvelKit::Tracker& tracker) const
{
    // The path is: the entry's present parts, those parts with the drift applied, then two
    // requests cut at the drift's moment. Nothing is saved here, which lets both the one-click
    // action and the day review use it.
    const std::vector<QuorvelKit::SplitPart> parts = QuorvelKit::splitParts(entry);
    const DayReviewInterface& review = *m_desktop.m_services.dayReview;
    // The callback holds references to the review and the tracker, so it is good only during this
    // call and must not be stored.
    std::vector<QuorvelKit::SplitPart> next = m_desktop.m_services.applier->applying(
        parts, offer.drift, [&review, &tracker](const QString& key) { return review.projectOf(key, tracker); });
    std::optional<SplitApplierInterface::Cut> cut =
        m_desktop.m_services.applier->requests(entry, offer.drift.moment(), next);
    // Both halves are checked together, and as copies, because they are moved into the result
    // right after. One half lacking a required detail rejects the whole cut, so that no half is
    // saved alone.
    if (!cut || m_desktop.m_services.applier->missingDetails({cut->first, cut->second}, tracker)) return std::nullopt;
    // The new parts travel along with the requests because takeDriftOffer records them for the new
    // entry after the save.
    return DriftCut{std::move(next), std::move(cut->first), std::move(cut->second)};
}

void DesktopOffers::takeDriftOffer(const DriftOffer& offer)
{
    // Answered before any check, so the drift counts as answered even when it no longer fits or
    // the save fails. The day review does it the other way round and answers only after saving.
    m_desktop.splits()->answerDrift(offer);
    const QPointer<QuorvelKit::Tracker> tracker = m_desktop.m_model->tracker();
    if (!tracker) return;
    const std::optional<TimeEntryResponse> entry = tracker->entry(offer.entry.id);
    // The statement is the key of the parts the offer was made for. If the parts have been edited
    // since, the keys differ and the offer is dropped without a message.
    if (!entry || SplitAdvisor::partsKey(QuorvelKit::splitParts(*entry)) != offer.statement) return;
    std::optional<DriftCut> cut = driftCut(offer, *entry, *tracker);
    // No cut could be made that satisfies the workspace's rules, so the user finishes by hand in
    // the editor.
    if (!cut) {
        editDriftOffer(offer);
        return;
    }

    QString title = driftTitle(offer, tracker->catalog(), tracker->time());
    m_desktop.m_undo->runTask(
        [self = QPointer<Desktop>(&m_desktop), offer, entry = *entry, cut = std::move(*cut), title = std::move(title),
         tracker]() -> QCoro::Task<void> {
            // The requests are passed as copies, since cut.parts is still needed below. If this
            // throws, nothing is recorded or announced.
            const SavedChange change = co_await cutEntry(self, tracker, entry, cut.first, cut.second);
            if (!self) co_return;
            // After the cut a running timer goes on as the second half, which has a new id. The
            // statement is therefore recorded under that id, with the parts it was saved with and
            // the drift's moment. The check for an empty list guards front().
            if (QuorvelKit::isRunning(entry) && !change.added.empty())
                self->splits()->recordStatement(
                    change.added.front(),
                    SplitAdvisor::Statement{SplitAdvisor::partsKey(cut.parts), offer.drift.moment(), false, false});
            self->announceSaved(std::vector<SavedChange>{change}, title);
        },
        driftFailed);
}

void DesktopOffers::editDriftOffer(const DriftOffer& offer)
{
    m_desktop.splits()->answerDrift(offer);
    const QuorvelKit::Tracker* tracker = m_desktop.m_model->tracker();
    if (!tracker) return;
    const std::optional<TimeEntryResponse> entry = tracker->entry(offer.entry.id);
    if (!entry) return;
    m_desktop.showMainWindow();
    // Only the entry is filled in, so the editor starts from its saved state; the drift itself is
    // not applied, unlike the suggestion in editSplitOffer.
    EntryEditing editing;
    editing.entry = *entry;
    m_desktop.m_model->setEditing(std::move(editing));
}

// ---- Starts ----

void DesktopOffers::takeEarlierStart(const EarlierStart& offer)
{
    const QPointer<QuorvelKit::Tracker> tracker = m_desktop.m_model->tracker();
    if (!tracker) return;
    const std::optional<TimeEntryResponse> running = tracker->running();
    // The offer holds only for the same running entry with an unmoved start. If it proposed 9:00
    // for an entry started at 9:20 and the start has since been changed to 9:10, nothing happens.
    // The lock is checked for the new start, as that is the date being written.
    if (!running || running->id != offer.entry.id || running->start != offer.entry.start
        || tracker->isDateLocked(offer.start))
        return;
    std::optional<QuorvelAPI::ProjectResponse> project;
    // The offer may fill in a missing project but not replace one, so both the running entry and
    // the offer's copy must have none. The project is copied out of the catalog because the task
    // may outlive the catalog's pointer. An id the catalog doesn't know leaves only the start to
    // change.
    if (!running->projectId && !offer.entry.projectId && !QuorvelKit::isSplit(offer.entry) && offer.projectId)
        if (const QuorvelAPI::ProjectResponse* found = tracker->catalog().project(offer.projectId)) project = *found;

    const QString time = Desktop::clockTime(offer.start, tracker->time());
    m_desktop.m_undo->runTask(
        [self = QPointer<Desktop>(&m_desktop), running = *running, start = offer.start, project, time,
         tracker]() -> QCoro::Task<void> {
            co_await tracker->updateRunning([start, project](QuorvelKit::EntryRequest& request) {
                request.start = start;
                if (!project) return;
                // The project, task, billable flag and shares change together: a task or shares
                // kept from before could contradict the new project.
                request.details.projectId = project->id;
                request.details.taskId.reset();
                request.details.isBillable = project->isBillable;
                request.details.shares.clear();
            });
            if (!self) co_return;
            // running was copied before the save and still has the old start, so it serves as the
            // state to go back to. No entry was added.
            self->announceSaved(std::vector<SavedChange>{SavedChange{running, {}}},
                                project ? QStringLiteral("Started ") + project->name + QStringLiteral(" at ") + time
                                        : QStringLiteral("Started at ") + time);
        },
        earlierFailed);
}

// ---- Proposals, review items, agent activity ----

void Desktop::openProposals()
{
    removeDelivered(Notifier::Kind::proposals);
    // The timer and calendar sections stay as they are; from another section the app moves to the
    // timer.
    if (m_model->section() != AppSection::timer && m_model->section() != AppSection::calendar)
        m_model->setSection(AppSection::timer);
    showMainWindow();
    m_services.proposals->setReviewing(true);
}

QCoro::Task<std::optional<DesktopReview::Saved>> DesktopReview::save(ReviewItem item)
{
    // Returns none when the item no longer fits, NeedsDetails when it can't be saved without the
    // user, and otherwise the saved change. Failed saves come out as exceptions. The item is taken
    // by value, so the pointers into it below stay valid across the awaits.
    const QPointer<QuorvelKit::Tracker> tracker = m_desktop.m_model->tracker();
    if (!tracker) co_return std::nullopt;
    const QPointer<Desktop> self(&m_desktop);
    SplitApplierInterface& applier = *m_desktop.m_services.applier;

    if (const auto* offer = std::get_if<SplitOffer>(&item.value)) {
        const std::optional<TimeEntryResponse> entry = tracker->entry(offer->entry.id);
        // Stricter than takeSplitOffer: the times must match too, so an entry moved or lengthened
        // since the review was built is not split by an outdated item.
        if (!entry || !splitFits(*entry, *offer) || entry->start != offer->entry.start
            || entry->stop != offer->entry.stop)
            co_return std::nullopt;
        const SplitApplierInterface::Outcome outcome = co_await applier.apply(offer->suggestion, *entry, tracker.get());
        if (const auto* change = std::get_if<SavedChange>(&outcome)) co_return Saved{*change};
        co_return Saved{NeedsDetails{}};
    }

    if (const auto* offer = std::get_if<DriftOffer>(&item.value)) {
        const std::optional<TimeEntryResponse> entry = tracker->entry(offer->entry.id);
        if (!entry || SplitAdvisor::partsKey(QuorvelKit::splitParts(*entry)) != offer->statement)
            co_return std::nullopt;
        std::optional<DesktopOffers::DriftCut> cut = m_desktop.m_offers->driftCut(*offer, *entry, *tracker);
        // The same lack of a valid cut opens the editor in takeDriftOffer; here it is only
        // reported, and the caller decides.
        if (!cut) co_return Saved{NeedsDetails{}};
        const DriftOffer answered = *offer;
        const SavedChange change = co_await DesktopOffers::cutEntry(self, tracker, *entry, cut->first, cut->second);
        // Answered only once the cut is saved. When cutEntry throws, this line is not reached and
        // the drift stays open.
        if (self) self->splits()->answerDrift(answered);
        co_return Saved{change};
    }

    // The remaining case is an untracked block; std::get throws if the variant holds something
    // else.
    const UntrackedBlock& block = std::get<UntrackedBlock>(item.value);
    if (tracker->isDateLocked(block.stretch.range.start)) co_return std::nullopt;
    std::optional<std::vector<QuorvelKit::EntryRequest>> requests =
        m_desktop.m_services.dayReview->entryRequests(block, *tracker);
    // No requests, an empty list and requests lacking details are all reported alike, before
    // anything is saved.
    if (!requests || requests->empty() || applier.missingDetails(*requests, *tracker))
        co_return Saved{NeedsDetails{}};
    const SavedChange change = co_await applier.saveSeparate(std::move(*requests), std::nullopt, tracker.get());
    co_return Saved{change};
}

void Desktop::toggleAgentActivity()
{
    // The activity counts as on only when all three conditions hold. With the display on but the
    // logs off, a toggle therefore turns both on instead of hiding the display. Switching off
    // leaves the use of the logs as it was.
    if (betaFeaturesOn() && m_settings->showAgentActivity() && m_settings->useAgentLogs()) {
        m_settings->setShowAgentActivity(false);
        return;
    }
    m_settings->setShowAgentActivity(true);
    // Always assigned: the settings run the change handling of the agent
    // logs on every assignment, also of the value they hold.
    m_settings->setUseAgentLogs(true);
}

} // namespace Quorvel
