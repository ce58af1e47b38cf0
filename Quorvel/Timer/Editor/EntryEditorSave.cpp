// The entry editor's footer and the ways its work ends: saving one entry,
// saving the time as separate entries, closing, and deleting. The save and
// delete tasks outlive the sheet: they carry what they need and touch the
// editor only while it exists.
#include "Timer/Editor/EntryEditorModel.h"

#include "Kit/ActionModel.h"

#include "AgentProposals/ProposalReviewModel.h"
#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "Entries/SplitMath.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/SplitApplier/SplitApplier.h"
#include "Time/Durations.h"
#include "Timer/Editor/DayPickerModel.h"
#include "Timer/Editor/EntryErrorKeys.h"
#include "Timer/SplitEditor/SplitEditorErrors.h"
#include "Workspace/Catalog.h"
#include "Workspace/EntryRules.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"
#include "Workspace/TrackerChanges.h"
#include "Support/ShownText.h"

#include <qcoro/qcorotask.h>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;


// A locked entry offers "Done" whatever else holds. An existing running entry opened for editing
// gives Delete, Stop Timer, Cancel, Save; opened to be completed before it stops, it gives Delete,
// Keep Running, Save and Stop; a new entry gives Cancel, Add Entry.
QStringList EntryEditorModel::footerButtons() const
{
    if (isLocked())
        return {QStringLiteral("Done")};
    QStringList buttons;
    if (m_editing.entry)
        buttons << QStringLiteral("Delete");
    if (m_editing.entry && QuorvelKit::isRunning(*m_editing.entry) && !isStopping())
        buttons << QStringLiteral("Stop Timer");
    buttons << (isStopping() ? QStringLiteral("Keep Running") : QStringLiteral("Cancel"));
    buttons << mainTitle();
    return buttons;
}

QString EntryEditorModel::mainTitle() const
{
    // A new entry is tested first, so it reads "Add Entry" whatever isStopping says.
    if (!m_editing.entry)
        return QStringLiteral("Add Entry");
    return isStopping() ? QStringLiteral("Save and Stop") : QStringLiteral("Save");
}

void EntryEditorModel::defaultAction()
{
    // The lock is tested before m_saving, so a locked entry can be closed at any time and never
    // reaches save from here.
    if (isLocked())
        close();
    else if (!m_saving)
        save(isStopping());
}

void EntryEditorModel::close()
{
    // With a review the request is the review's own, so the app model's editing is left as it is.
    if (m_review)
        m_review->closeEditor();
    else if (m_app)
        m_app->setEditing(std::nullopt);
}

// Emits changed on every call, even when the value stays the same. The save paths rely on this:
// they set or clear m_errors just before calling it, and that one signal publishes both.
void EntryEditorModel::setSaving(bool saving)
{
    m_saving = saving;
    emit changed();
}

QSet<QString> EntryEditorModel::shownKeys() const
{
    // Tags, start and stop are named in every shape of the form; the other keys depend on which
    // sections show.
    QSet<QString> keys{EntryErrorKeys::tagIds, EntryErrorKeys::start, EntryErrorKeys::stop};
    if (showsDescription())
        keys.insert(EntryErrorKeys::description);
    if (showsProject()) {
        keys.insert(EntryErrorKeys::projectId);
        keys.insert(EntryErrorKeys::taskId);
    }
    if (m_parts)
        keys.unite(SplitEditor::errorKeys());
    return keys;
}

EntryDetails EntryEditorModel::saveDetails() const
{
    EntryDetails details;
    // Reading *m_parts relies on isDescribedPerProject being true only while the form has parts.
    details.description =
        isDescribedPerProject() ? QuorvelKit::SplitMath::joinDescriptions(*m_parts) : m_description;
    details.projectId = m_projectId;
    details.taskId = m_taskId;
    details.tagIds = m_tagIds;
    details.isBillable = m_isBillable;
    // A form without a split passes an empty list of parts.
    return details.applyingParts(m_parts.value_or(std::vector<QuorvelKit::SplitPart>{}));
}

void EntryEditorModel::save(bool stopping)
{
    // A refused save answers on the form; anything else reaches a notice.
    m_actions->run([this, stopping] { return saveNow(stopping); }, notices(),
                   QStringLiteral("Couldn't save the time entry."));
}

QCoro::Task<void> EntryEditorModel::saveNow(bool stopping)
{
    // A date typed but never committed counts too: the entry moves to that
    // day before its times are read.
    if (m_dayPicker)
        m_dayPicker->commit();
    // The start is committed before the end, because a typed end is read relative to the start and
    // crosses midnight when it is earlier.
    commitStart();
    commitEnd();
    commitDuration();
    // Only an unreadable time stops the save here. Another message under the same keys, such as
    // orderMessage from the last attempt, must not block a retry whose times have since been
    // corrected.
    for (const QString& key : {EntryErrorKeys::start, EntryErrorKeys::stop}) {
        const auto found = m_errors.fields.find(key);
        if (found != m_errors.fields.end() && found->second == timeMessage)
            co_return;
    }
    // A refused duration holds the save until a time is typed again, as in
    // the manual form.
    if (m_errors.fields.count(EntryErrorKeys::duration))
        co_return;
    QPointer<QuorvelKit::Tracker> tracker = m_tracker;
    if (!tracker)
        co_return;
    // The stop is read from the same clock as the starts, so a device clock
    // behind the server's never puts it before a timer's start.
    const std::optional<Instant> end = stopping ? std::optional(m_editing.stopAt.value_or(now())) : m_end;
    // Only an end strictly before the start is refused: 9:30 to 9:30 passes. A form that keeps
    // running has no end and skips the check.
    if (end && *end < m_start) {
        m_errors = FormErrors{{{EntryErrorKeys::stop, orderMessage}}, std::nullopt};
        emit changed();
        co_return;
    }
    // Separate entries take their own path with their own requests and checks. It gets the end
    // worked out above, which may be the moment of stopping and not the form's m_end.
    if (m_stretches) {
        co_await saveStretches(*m_stretches, end, stopping);
        co_return;
    }
    const EntryDetails details = saveDetails();
    m_errors = {};
    // Required fields are asked for only once the entry has an end, so a running entry can be
    // saved while incomplete. Without rules nothing is checked.
    if (const auto rules = tracker->rules(); end && rules) {
        const auto missing = rules->missingFields(details, project(m_projectId));
        // This assignment replaces m_errors as a whole, so the messages for the parts have to be
        // put in after it.
        m_errors = FormErrors::entryFieldsByServerKey(missing);
        if (m_parts)
            putPartErrors(*m_parts);
        if (!m_errors.isEmpty()) {
            emit changed();
            co_return;
        }
    }
    setSaving(true);

    // The id of a new entry is chosen before the save, so onSavedEntry can report it without
    // reading anything back.
    const QString id = m_editing.entry ? m_editing.entry->id : QuorvelKit::TrackerChanges::newEntryId();
    // Three cases: none without a split, true when the parts have descriptions of their own, false
    // when they share one.
    const std::optional<bool> describeParts =
        m_parts ? std::optional(isDescribedPerProject()) : std::nullopt;
    EntryRequest request{details, m_start, end, describeParts};
    const QSet<QString> keys = shownKeys();
    // The editor may be destroyed while the save is suspended. What is needed afterwards is
    // therefore copied into locals first, and self turns null when the editor goes.
    QPointer<EntryEditorModel> self(this);
    QPointer<Notices> notices = this->notices();
    const auto existing = m_editing.entry;
    const auto onSaved = m_editing.onSaved;
    const auto onSavedEntry = m_editing.onSavedEntry;
    std::exception_ptr failure;
    try {
        co_await tracker->save(existing, std::move(request), id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            self->m_errors = FormErrors::fromError(failure, keys);
            self->setSaving(false);
        }
        co_return;
    }
    if (stopping && notices)
        notices->show(QStringLiteral("Timer stopped"), Notice::Kind::success);
    // Both callbacks are copies and run outside the check of self, so they are called even when
    // the sheet has gone.
    if (onSaved)
        onSaved();
    if (onSavedEntry)
        onSavedEntry(id);
    if (self) {
        // m_saving stays true until close has run, so defaultAction can't start a second save in
        // between.
        self->close();
        self->setSaving(false);
    }
}

// Expects saveNow to have committed the times, checked their order and found a tracker, which is
// used here without a check. The stretches come by value, so the coroutine keeps its own copy
// across the suspension.
QCoro::Task<void> EntryEditorModel::saveStretches(std::vector<TimeStretch> stretches, std::optional<Instant> end,
                                             bool stopping)
{
    QPointer<QuorvelKit::Tracker> tracker = m_tracker;
    EntryDetails details;
    details.description = m_description;
    details.projectId = m_projectId;
    details.taskId = m_taskId;
    details.tagIds = m_tagIds;
    details.isBillable = m_isBillable;
    const auto requests =
        SplitApplier::separateRequests(stretches, details, m_start, end, tracker->catalog(), now());
    // Both refusals below come before anything is sent, so the stored entry is untouched and the
    // form stays open with the message.
    if (!requests) {
        m_errors = FormErrors{{{EntryErrorKeys::stretches, stretchesMessage}}, std::nullopt};
        emit changed();
        co_return;
    }
    if (const auto missing = SplitApplier::missingDetails(*requests, *tracker)) {
        m_errors = FormErrors{{{EntryErrorKeys::stretches, *missing}}, std::nullopt};
        emit changed();
        co_return;
    }
    m_errors = {};
    setSaving(true);

    QPointer<EntryEditorModel> self(this);
    QPointer<Notices> notices = this->notices();
    const auto onSaved = m_editing.onSaved;
    const auto count = requests->size();
    std::exception_ptr failure;
    try {
        // A failure after some saves rolls those back, so a retry starts from
        // the entry as it was.
        co_await SplitApplier::saveSeparate(*requests, m_editing.entry, tracker.data());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            // The roll-back saved the entry back as it was, under a newer
            // version: the retry goes against that version, or the server
            // would refuse it as a conflict with our own roll-back.
            if (tracker && self->m_editing.entry)
                if (const auto current = tracker->entry(self->m_editing.entry->id)) {
                    // The newer version is taken over only if nothing but the version differs.
                    // Held at 4 and now at 6 with equal content, the entry moves to 6; if its
                    // description changed too, it stays at 4, so the retry doesn't pass over that
                    // change.
                    QuorvelAPI::TimeEntryResponse base = *self->m_editing.entry;
                    base.version = current->version;
                    if (base == *current) self->m_editing.entry->version = current->version;
                }
            // The stretches key is the only one offered here, where saving one entry offers
            // shownKeys.
            self->m_errors = FormErrors::fromError(failure, {EntryErrorKeys::stretches});
            self->setSaving(false);
        }
        co_return;
    }
    // Stopping takes precedence over the count; otherwise three requests give "Split into 3
    // entries".
    if (notices)
        notices->show(stopping ? QStringLiteral("Timer stopped")
                               : QStringLiteral("Split into %1 entries").arg(count),
                      Notice::Kind::success);
    if (onSaved)
        onSaved();
    if (self) {
        self->close();
        self->setSaving(false);
    }
}

QString EntryEditorModel::entryName() const
{
    // Reads the stored entry, not m_description, so unsaved typing doesn't change the name.
    if (m_editing.entry && !m_editing.entry->description.isEmpty())
        return QuorvelKit::ShownText::quoted(m_editing.entry->description);
    return QStringLiteral("The entry");
}

QString EntryEditorModel::deleteMessage() const
{
    if (!m_editing.entry)
        return {};
    // Measured from the form's times, up to now when there is no end: 9:00 to 10:30 gives 5400
    // seconds.
    const double seconds = m_end.value_or(now()).secondsSince(m_start);
    return entryName() + QStringLiteral(" and its ") + QuorvelKit::Durations::clock(seconds) +
           QStringLiteral(" will be removed.");
}

void EntryEditorModel::setConfirmingDelete(bool confirming)
{
    m_confirmingDelete = confirming;
    emit changed();
}

void EntryEditorModel::deleteEntry()
{
    m_actions->run([this] { return deleteNow(); }, notices(),
                   QStringLiteral("Couldn't delete the time entry."));
}

QCoro::Task<void> EntryEditorModel::deleteNow()
{
    if (!m_editing.entry || !m_tracker)
        co_return;
    QPointer<QuorvelKit::Tracker> tracker = m_tracker;
    QPointer<EntryEditorModel> self(this);
    QPointer<Notices> notices = this->notices();
    std::exception_ptr failure;
    try {
        co_await tracker->delete_(*m_editing.entry);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed delete is told in a notice and not on the form. The sheet stays open, so the user
    // can try again.
    if (failure) {
        QString text = QuorvelKit::errorDescription(failure);
        // An error without a description of its own still needs some text in the notice.
        if (text.isEmpty())
            text = QStringLiteral("Couldn't delete the time entry.");
        if (notices)
            notices->show(text, Notice::Kind::error);
        co_return;
    }
    if (notices)
        notices->show(QStringLiteral("Time entry deleted"), Notice::Kind::success);
    // The notice above doesn't depend on the editor; only closing does.
    if (self)
        self->close();
}

} // namespace Quorvel
