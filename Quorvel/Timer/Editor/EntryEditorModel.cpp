/*
 * Keeps the state of the form in which a time entry is created, edited or stopped. The fill method
 * lays in the starting values; setters and split operations then alter them and emit changed, the
 * one signal that copies texts into the clock fields and refreshes the split advice. The form is
 * one entry, an entry split into parts, or several separate stretches, and stretches win if both
 * lists are held. Titles, labels and lock state are worked out from the tracker and its rules at
 * each call. Without a tracker or app, lookups fall back to defaults.
 */
#include "Timer/Editor/EntryEditorModel.h"

#include "AgentProposals/ProposalReviewModel.h"
#include "Entries/EntryDetails.h"
#include "Entries/SplitMath.h"
#include "Kit/ClockFieldModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Time/AppClock.h"
#include "Time/Durations.h"
#include "Timer/Editor/DayPickerModel.h"
#include "Timer/Editor/EntryErrorKeys.h"
#include "Timer/SplitEditor/SplitEditorErrors.h"
#include "Workspace/Catalog.h"
#include "Workspace/EntryRules.h"
#include "Workspace/Tracker.h"

#include <QMetaObject>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelKit::SplitPart;

EntryEditorModel::EntryEditorModel(AppModel* app, Desktop* desktop, QuorvelKit::Tracker* tracker, EntryEditing editing,
                                   ProposalReviewModel* review, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_tracker(tracker)
    , m_advisor(desktop ? desktop->splits() : nullptr)
    , m_review(review)
    , m_editing(std::move(editing))
{
    // Comes first because the day picker below is given the day of this start. It also serves as
    // the start of a new entry that has no range.
    m_start = now();
    const auto& time = m_tracker ? m_tracker->time() : fallbackTime();
    m_dayPicker = new DayPickerModel(time, time.dayKey(m_start), [this](QuorvelKit::DayKey day) { moveToDay(day); },
                                     this);
    makeClockFields(time);
    // Without a desktop there is no advisor, and the form works without its signals.
    if (m_advisor) {
        connect(m_advisor, &SplitAdvisor::inputsChanged, this, &EntryEditorModel::changed);
        connect(m_advisor, &SplitAdvisor::keptDaysChanged, this, &EntryEditorModel::changed);
        connect(m_advisor, &SplitAdvisor::enabledChanged, this, &EntryEditorModel::changed);
        connect(m_advisor, &SplitAdvisor::dismissedChanged, this, &EntryEditorModel::changed);
    }
    // The advisor loads the days of the entry as its times move.
    connect(this, &EntryEditorModel::changed, this, &EntryEditorModel::refreshAdvice);
}

// Ties each clock field to its form text in both directions. A typed text goes to the setter,
// which emits changed, and changed writes the form's text back to the field. The loop ends because
// the setters ignore an equal text and the write-back compares first; removing either check risks
// endless signals or needless resets of the field being typed in.
void EntryEditorModel::makeClockFields(const QuorvelKit::UserTime& time)
{
    m_startField = new ClockFieldModel(this);
    m_endField = new ClockFieldModel(this);
    const auto clock = [this] { return now(); };
    for (ClockFieldModel* field : {m_startField, m_endField}) {
        field->setTime(time);
        field->setClock(clock);
        connect(field, &ClockFieldModel::submitted, this, &EntryEditorModel::defaultAction);
    }
    connect(m_startField, &ClockFieldModel::textChanged, this, [this] { setStartText(m_startField->text()); });
    connect(m_endField, &ClockFieldModel::textChanged, this, [this] { setEndText(m_endField->text()); });
    connect(m_startField, &ClockFieldModel::committed, this, &EntryEditorModel::commitStart);
    connect(m_endField, &ClockFieldModel::committed, this, &EntryEditorModel::commitEnd);
    // The form's texts show in the fields.
    connect(this, &EntryEditorModel::changed, this, [this] {
        if (m_startField->text() != m_startText)
            m_startField->setText(m_startText);
        if (m_endField->text() != m_endText)
            m_endField->setText(m_endText);
    });
}

const QuorvelKit::UserTime& EntryEditorModel::fallbackTime()
{
    // Built on first use and kept for the life of the program, so the returned reference stays
    // valid for callers.
    static const QuorvelKit::UserTime fallback(*QuorvelKit::UserTime::systemTimeZone(), 1, false,
                                               QuorvelKit::Durations::Format::hms);
    return fallback;
}

EntryEditorModel::~EntryEditorModel() = default;

Instant EntryEditorModel::now() const
{
    // The app's clock goes before the tracker's, so that the form agrees with the rest of the app
    // on the present.
    if (m_app)
        return m_app->now();
    return m_tracker ? m_tracker->now() : QuorvelKit::AppClock::now();
}

Notices* EntryEditorModel::notices() const
{
    return m_app ? m_app->notices() : nullptr;
}

std::optional<QuorvelKit::EntryRules> EntryEditorModel::rules() const
{
    return m_tracker ? m_tracker->rules() : std::nullopt;
}

const QuorvelAPI::ProjectResponse* EntryEditorModel::project(const std::optional<QString>& id) const
{
    return m_tracker ? m_tracker->catalog().project(id) : nullptr;
}

// The caller picks the answer for a missing or unknown project: a new share passes false, while a
// project change passes the form's present value.
bool EntryEditorModel::projectBillable(const std::optional<QString>& id, bool otherwise) const
{
    const auto* found = project(id);
    return found ? found->isBillable : otherwise;
}

// ---- Modes ----

bool EntryEditorModel::isLocked() const
{
    // Judged by the start the entry was opened with, not by the form's m_start, so editing the
    // times doesn't lock or unlock the form.
    return m_editing.entry && m_tracker && m_tracker->isDateLocked(m_editing.entry->start);
}

bool EntryEditorModel::isStopping() const
{
    return m_editing.stopping && m_editing.entry && !m_editing.entry->stop;
}

QString EntryEditorModel::title() const
{
    // The order decides between overlapping states: an entry that is both locked and being stopped
    // is titled as locked, and the stopping title goes before the one for a running entry.
    if (!m_editing.entry)
        return QStringLiteral("New time entry");
    if (isLocked())
        return QStringLiteral("Time entry");
    if (isStopping())
        return QStringLiteral("Stop timer");
    if (!m_editing.entry->stop)
        return QStringLiteral("Edit running entry");
    return QStringLiteral("Edit time entry");
}

EntryEditorModel::Shape EntryEditorModel::shape() const
{
    if (m_stretches)
        return Shape::stretches;
    return m_parts ? Shape::parts : Shape::oneEntry;
}

bool EntryEditorModel::isDescribedPerProject() const
{
    return m_parts && QuorvelKit::SplitMath::describesParts(*m_parts);
}

// ---- Required marks ----

QString EntryEditorModel::requiredLabel(const QString& label, bool required) const
{
    // A locked entry gets no marks, whatever the rules require.
    if (!required || isLocked())
        return label;
    return label + requiredSuffix;
}

bool EntryEditorModel::requiresTask() const
{
    const auto current = rules();
    return current && current->requiresTask(project(m_projectId));
}

QString EntryEditorModel::descriptionLabel() const
{
    const auto current = rules();
    return requiredLabel(QStringLiteral("Description"), current && current->settings.requireDescription);
}

QString EntryEditorModel::projectLabel() const
{
    const auto current = rules();
    const bool task = requiresTask();
    // A required task marks the label even if the project setting is off, since the one label
    // covers both.
    return requiredLabel(task ? QStringLiteral("Project and task") : QStringLiteral("Project"),
                         (current && current->settings.requireProject) || task);
}

QString EntryEditorModel::tagsLabel() const
{
    const auto current = rules();
    return requiredLabel(QStringLiteral("Tags"), current && current->settings.requireTag);
}

QString EntryEditorModel::splitLabel() const
{
    const auto current = rules();
    const bool perProject = isDescribedPerProject();
    bool required = false;
    // The description setting counts only while the parts carry their own descriptions; otherwise
    // the description field's own label shows that mark.
    if (current)
        required = current->settings.requireProject || (perProject && current->settings.requireDescription);
    return requiredLabel(perProject ? QStringLiteral("Split and described per project")
                                    : QStringLiteral("Split between projects"),
                         required);
}

QString EntryEditorModel::timeError() const
{
    // One message is shown for all three time fields: a start error hides a stop error, which
    // hides a duration error.
    for (const QString& key : {EntryErrorKeys::start, EntryErrorKeys::stop, EntryErrorKeys::duration}) {
        const auto found = m_errors.fields.find(key);
        if (found != m_errors.fields.end())
            return found->second;
    }
    return {};
}

// ---- Form state ----

void EntryEditorModel::setDescription(const QString& description)
{
    if (m_description == description)
        return;
    m_description = description;
    emit changed();
}

void EntryEditorModel::setTagIds(std::vector<QString> tagIds)
{
    m_tagIds = std::move(tagIds);
    emit changed();
}

void EntryEditorModel::setBillable(bool billable)
{
    if (m_isBillable == billable)
        return;
    m_isBillable = billable;
    emit changed();
}

void EntryEditorModel::setParts(std::vector<SplitPart> parts)
{
    // Read before the move below empties the argument. A list of one part or none isn't a split,
    // so it goes through collapseSplit, which emits changed itself.
    const bool collapses = parts.size() <= 1;
    m_parts = std::move(parts);
    if (collapses)
        collapseSplit();
    else
        emit changed();
}

void EntryEditorModel::separate(std::vector<TimeStretch> stretches)
{
    m_stretches = std::move(stretches);
    // Parts and stretches are alternatives, so taking up stretches gives up the split; keepOne
    // doesn't bring it back.
    m_parts.reset();
    emit changed();
}

void EntryEditorModel::keepOne()
{
    m_stretches.reset();
    emit changed();
}

void EntryEditorModel::setChoosingSplit(bool choosing)
{
    m_choosingSplit = choosing;
    emit changed();
}

void EntryEditorModel::setStartText(const QString& text)
{
    if (m_startText == text)
        return;
    m_startText = text;
    // A time typed again takes the place of a refused duration.
    m_errors.fields.erase(EntryErrorKeys::duration);
    emit changed();
}

void EntryEditorModel::setEndText(const QString& text)
{
    if (m_endText == text)
        return;
    m_endText = text;
    m_errors.fields.erase(EntryErrorKeys::duration);
    emit changed();
}

void EntryEditorModel::setDurationText(std::optional<QString> text)
{
    m_durationText = std::move(text);
    emit changed();
}

QString EntryEditorModel::shownDuration() const
{
    if (m_durationText)
        return *m_durationText;
    // Without an end the duration runs up to the present. A start at 9:00 and an end at 10:30 give
    // 5400 seconds to format.
    return QuorvelKit::Durations::clock(m_end.value_or(now()).secondsSince(m_start));
}

void EntryEditorModel::setFocus(std::optional<Field> focus)
{
    // Compared before m_focus is overwritten. Only a move away from the duration field commits its
    // text; setting the same focus again doesn't.
    const bool leavesDuration = m_focus == Field::duration && focus != Field::duration;
    m_focus = focus;
    if (leavesDuration)
        commitDuration();
    emit changed();
}

// ---- Filling ----

void EntryEditorModel::putPartErrors(const std::vector<SplitPart>& parts)
{
    const auto current = rules();
    if (!current)
        return;
    const auto messages =
        current->fieldErrors(parts, [this](const QString& id) { return project(std::optional<QString>(id)); });
    // Each message is stored under a key made from its part's index, so it belongs to a position
    // in the list rather than to a project.
    for (const auto& [index, message] : messages) {
        auto [key, text] = SplitEditor::partErrorKey(index, message);
        m_errors.fields[key] = text;
    }
}

std::optional<std::size_t> EntryEditorModel::firstUndescribedPart() const
{
    if (!m_parts)
        return std::nullopt;
    for (std::size_t index = 0; index < m_parts->size(); ++index) {
        const auto& own = (*m_parts)[index].description;
        // A part without a description and one with an empty text both count as undescribed.
        if (!own || own->isEmpty())
            return index;
    }
    return std::nullopt;
}

// Layers the sources, later ones overwriting earlier ones: first the entry, or the new range with
// its details, then a proposal, then a given split, then given stretches. Members are written
// directly rather than through the setters, and changed is emitted at the end, once the form is
// complete. The order of the blocks therefore decides which source wins.
void EntryEditorModel::fill()
{
    if (!m_editing.entry) {
        if (m_editing.newRange) {
            setTimes(m_editing.newRange->start, m_editing.newRange->end);
            if (const auto& details = m_editing.details) {
                m_description = details->description;
                m_projectId = details->projectId;
                m_taskId = details->taskId;
                m_tagIds = details->tagIds;
                m_isBillable = details->isBillable ? *details->isBillable : projectBillable(details->projectId, false);
            }
        } else {
            // Runs from now: the Start field shows the start, so the save's
            // commit of that field reads it back unchanged.
            setTimes(m_start, std::nullopt);
        }
    } else {
        const auto& entry = *m_editing.entry;
        m_description = entry.description;
        m_projectId = entry.projectId;
        m_taskId = entry.taskId;
        m_tagIds = entry.tagIds;
        m_isBillable = entry.isBillable;
        m_parts = QuorvelKit::isSplit(entry) ? std::optional(QuorvelKit::splitParts(entry)) : std::nullopt;
        setTimes(entry.start, entry.stop);
        // When a timer is being stopped, the fields that the rules still miss are marked at once,
        // before the user tries to save.
        if (const auto current = rules(); isStopping() && current) {
            // This assignment replaces the whole error set, so the errors of the parts have to be
            // added after it.
            m_errors = FormErrors::entryFieldsByServerKey(
                current->missingFields(QuorvelKit::details(entry), project(entry.projectId)));
            if (QuorvelKit::isSplit(entry))
                putPartErrors(QuorvelKit::splitParts(entry));
        }
    }
    if (const auto& proposed = m_editing.proposed) {
        const auto& details = proposed->details;
        m_description = details.description;
        m_projectId = details.projectId;
        m_taskId = details.taskId;
        m_tagIds = details.tagIds;
        m_isBillable = details.isBillable ? *details.isBillable : projectBillable(details.projectId, false);
        // A proposal without a split also clears parts taken from the entry, so its single project
        // isn't hidden behind an old split.
        m_parts = details.isSplit() ? std::optional(details.shares) : std::nullopt;
        setTimes(proposed->start, proposed->stop);
    }
    // A list of one part is passed over and leaves the earlier layers as they are. The same holds
    // for stretches below.
    if (m_editing.split && m_editing.split->size() > 1)
        m_parts = *m_editing.split;
    if (m_editing.stretches && m_editing.stretches->size() > 1) {
        m_stretches = *m_editing.stretches;
        m_parts.reset();
    }
    // With a description per part, the cursor goes to the first part that lacks one, or to part 0
    // if none does. Otherwise it goes to the shared description.
    if (isDescribedPerProject())
        m_partFocus = firstUndescribedPart().value_or(0);
    else
        m_focus = Field::description;
    // The chooser opens only if the layers above left no split; with parts present there is
    // nothing left to start.
    if (m_editing.startSplit && !m_parts)
        m_choosingSplit = true;
    // Limits the day picker to the lock date for users who aren't admins. A locked entry is passed
    // over, as its own day lies in the locked range.
    if (const auto current = rules(); current && !isLocked() && !current->isAdmin && current->settings.lockedBefore)
        m_dayPicker->setEarliest(QuorvelKit::DayKey::parse(*current->settings.lockedBefore));
    emit changed();
}

// ---- Operations ----

void EntryEditorModel::chooseProject(std::optional<QString> projectId, std::optional<QString> taskId)
{
    // Has to run before projectId is moved from. With no project, or an unknown one, the present
    // billable flag stays.
    m_isBillable = projectBillable(projectId, m_isBillable);
    m_projectId = std::move(projectId);
    m_taskId = std::move(taskId);
    emit changed();
}

void EntryEditorModel::splitWith(std::optional<QString> projectId, std::optional<QString> taskId)
{
    // The form's present project becomes the first half and the chosen one the second, 50 and 50.
    // Neither has its own description yet, so the form's description still covers both.
    SplitPart own{m_projectId, m_taskId, m_isBillable, 50, std::nullopt};
    // The project id is copied, not moved, because projectBillable reads it in the same list.
    SplitPart chosen{projectId, std::move(taskId), projectBillable(projectId, false), 50, std::nullopt};
    m_parts = std::vector<SplitPart>{std::move(own), std::move(chosen)};
    emit changed();
}

bool EntryEditorModel::isTaken(const std::optional<QString>& projectId, const std::optional<QString>& taskId) const
{
    // Both ids have to match: the same project with another task can still be chosen.
    return projectId == m_projectId && taskId == m_taskId;
}

void EntryEditorModel::collapseSplit()
{
    if (m_parts && !m_parts->empty()) {
        // Copied because m_parts is cleared below. The first part gives the form its project, task
        // and billable flag, and the other parts are dropped. With an empty list the form keeps
        // the values it had.
        const SplitPart first = m_parts->front();
        m_projectId = first.projectId;
        m_taskId = first.taskId;
        m_isBillable = first.isBillable;
        // Only a part with its own description replaces the form's; otherwise the shared text
        // stays.
        if (first.description) {
            m_description = *first.description;
            focusDescriptionLater();
        }
    }
    m_parts.reset();
    emit changed();
}

void EntryEditorModel::describePerProject()
{
    if (!m_parts)
        return;
    m_parts = QuorvelKit::SplitMath::describeLargest(*m_parts, m_description);
    emit changed();
    // Queued so that the focus moves after the slots called directly by the changed above have run
    // and the part fields can exist. The call is tied to this object and is dropped if the model
    // is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_partFocus = firstUndescribedPart().value_or(0);
            emit changed();
        },
        Qt::QueuedConnection);
}

void EntryEditorModel::describeAllAsOne()
{
    if (!m_parts)
        return;
    auto lifted = QuorvelKit::SplitMath::liftDescriptions(*m_parts);
    m_parts = std::move(lifted.parts);
    m_description = std::move(lifted.description);
    // Errors on single parts' descriptions have no field left to show in, so they go; other errors
    // of the parts, such as those on a project, stay.
    std::erase_if(m_errors.fields, [](const auto& item) { return item.first.endsWith(u"].description"); });
    emit changed();
    focusDescriptionLater();
}

void EntryEditorModel::focusDescriptionLater()
{
    // Runs in a later turn of the event loop. collapseSplit relies on this: it asks for the focus
    // before it clears the parts, yet the focus is set only after the form is back to one
    // description.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_focus = Field::description;
            emit changed();
        },
        Qt::QueuedConnection);
}

} // namespace Quorvel

#include "moc_EntryEditorModel.cpp"
