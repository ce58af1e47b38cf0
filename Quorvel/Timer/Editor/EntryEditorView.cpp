// What the entry editor's sheet reads and writes beyond the form's state:
// the catalog's names for the project and tag fields, the parts and
// stretches as maps, the pickers' choices, the split advisor's suggestion
// and the loading of the entry's days for it.
#include "Timer/Editor/EntryEditorModel.h"

#include "Catalog/Pickers/ProjectPickerModel.h"
#include "Catalog/Pickers/TagPickerModel.h"
#include "Kit/Notices/Notices.h"
#include "Kit/VariantValue.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Time/UserTime.h"
#include "Timer/Editor/DayPickerModel.h"
#include "Timer/Editor/EntryErrorKeys.h"
#include "Timer/SplitEditor/SplitEditorErrors.h"
#include "Workspace/Catalog.h"
#include "Workspace/EntryRules.h"
#include "Workspace/Tracker.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>

#include <cmath>
#include <map>

namespace Quorvel {

using QuorvelAPI::Instant;
using QuorvelKit::DayKey;
using QuorvelKit::SplitPart;

namespace {

QDateTime dateTimeOf(Instant instant)
{
    // Whole milliseconds only: the integer division drops the remaining microseconds.
    return QDateTime::fromMSecsSinceEpoch(instant.micros / 1000);
}

// A coroutine of its own (not a capturing lambda): its arguments live in its frame.
QCoro::Task<void> refreshDays(QPointer<SplitAdvisor> advisor, std::vector<DayKey> days,
                              QPointer<QuorvelKit::Tracker> tracker, QuorvelKit::CancelToken token)
{
    // The arguments are guarded pointers, as either object may be gone by the time the coroutine
    // runs.
    if (!advisor || !tracker)
        co_return;
    co_await advisor->refresh(std::move(days), tracker.data(), std::move(token));
}

} // namespace

QuorvelKit::Tracker* EntryEditorModel::tracker() const
{
    return m_tracker.data();
}

QString EntryEditorModel::lockNotice() const
{
    const auto current = rules();
    // The message needs the rules for its text and the tracker for the user's time, so without
    // either there is no notice.
    if (!isLocked() || !current || !m_tracker)
        return {};
    return current->lockMessage(m_tracker->time());
}

// ---- The split advisor ----

std::optional<QuorvelKit::SplitSuggestion> EntryEditorModel::suggestion() const
{
    if (!m_advisor || !m_tracker)
        return std::nullopt;
    // The project the advisor is asked about. A split entry asks with its largest part, unless
    // that part has no project; then the form's own project stays.
    std::optional<QString> asked = m_projectId;
    if (m_parts && !m_parts->empty()) {
        const SplitPart* largest = &m_parts->front();
        for (const SplitPart& part : *m_parts)
            if (part.percent > largest->percent)
                largest = &part;
        if (largest->projectId)
            asked = largest->projectId;
    }
    // An entry without an end is judged up to now.
    const Instant end = m_end.value_or(now());
    // Split suggestions off: none.
    const QuorvelKit::UserTime time = m_tracker->time();
    // Comes before the other advisor calls, since a new context drops the days the advisor has
    // kept and the suggestion must not be worked out from the old ones.
    m_advisor->checkContext(time);
    if (!m_advisor->isEnabled())
        return std::nullopt;
    const auto& matcher = m_advisor->refreshInputs(time, m_tracker->catalog().projects());
    auto found = m_advisor->computeSuggestion(m_start, end, asked, time, matcher);
    if (!found)
        return std::nullopt;
    // Dismissals are kept by entry id, so a new range, which has no entry yet, can't be hidden
    // this way.
    if (m_editing.entry && m_advisor->dismissed().contains(m_editing.entry->id))
        return std::nullopt;
    // The entry's current division, as percent by project. Parts that share a project add up, so
    // 30 and 20 count as 50; parts without one share a single key, and an entry that isn't split
    // counts as 100 for its one project.
    std::map<QString, qint64> division;
    if (m_parts) {
        for (const SplitPart& part : *m_parts)
            division[part.projectId.value_or(QString())] += part.percent;
    } else {
        division[m_projectId.value_or(QString())] += 100;
    }
    // A suggestion that says nearly what the entry already has is left out: the same projects,
    // each at most 5 points apart. Against a current 60/40, a suggested 56/44 is hidden, while
    // 54/46 is 6 points off and shows.
    if (found->parts.size() == division.size()) {
        bool matches = true;
        for (const auto& part : found->parts) {
            const QString* id = part.target.projectID();
            // A suggested part without a project never matches, so such a suggestion is shown.
            const auto current = id ? division.find(*id) : division.end();
            if (current == division.end() || std::llabs(current->second - part.percent) > 5) {
                matches = false;
                break;
            }
        }
        if (matches)
            return std::nullopt;
    }
    return found;
}

bool EntryEditorModel::showsSuggestion() const
{
    // The cheap checks come first, as suggestion() works the whole answer out again on each call.
    return !isLocked() && !m_stretches && suggestion().has_value();
}

QVariant EntryEditorModel::suggestionValue() const
{
    const auto found = suggestion();
    return found ? QVariant::fromValue(*found) : QVariant();
}

void EntryEditorModel::dismissSuggestion()
{
    // Without an entry there is no id to record the dismissal under, yet the view is still told to
    // read its values again.
    if (m_editing.entry && m_advisor)
        m_advisor->dismissSuggestion(m_editing.entry->id, m_editing.entry->workspaceId);
    emit changed();
}

void EntryEditorModel::refreshAdvice()
{
    if (!m_advisor || !m_tracker)
        return;
    const auto& time = m_tracker->time();
    // The days on which the entry starts and ends, each once: 22:00 to 1:00 gives two days, 9:00
    // to 10:30 gives one. An entry without an end reaches to today.
    std::vector<DayKey> days{time.dayKey(m_start)};
    const DayKey last = time.dayKey(m_end.value_or(now()));
    if (last != days.front())
        days.push_back(last);
    m_advice.run(m_advisor->request(days, time),
                 [advisor = m_advisor, days, tracker = m_tracker](QuorvelKit::CancelToken token) {
                     return refreshDays(advisor, days, tracker, std::move(token));
                 });
}

// ---- Parts and stretches as maps ----

QVariantList EntryEditorModel::partsValue() const
{
    QVariantList list;
    if (!m_parts)
        return list;
    for (const SplitPart& part : *m_parts) {
        // The name and color are looked up for display only; setPartsValue() doesn't read them
        // back.
        const auto* found = project(part.projectId);
        QVariantMap map{{QStringLiteral("projectId"), idValue(part.projectId)},
                        {QStringLiteral("taskId"), idValue(part.taskId)},
                        {QStringLiteral("isBillable"), part.isBillable},
                        {QStringLiteral("percent"), part.percent},
                        {QStringLiteral("name"), found ? found->name : QString()},
                        {QStringLiteral("color"), found ? found->color : QString()}};
        // The key is left out when the part has no description of its own. An empty description is
        // still inserted, and setPartsValue() keeps the two cases apart in the same way.
        if (part.description)
            map.insert(QStringLiteral("description"), *part.description);
        list.append(map);
    }
    return list;
}

void EntryEditorModel::setPartsValue(const QVariantList& parts)
{
    std::vector<SplitPart> list;
    for (const QVariant& item : parts) {
        const QVariantMap map = item.toMap();
        SplitPart part;
        part.projectId = optionalId(map.value(QStringLiteral("projectId")));
        part.taskId = optionalId(map.value(QStringLiteral("taskId")));
        part.isBillable = map.value(QStringLiteral("isBillable")).toBool();
        part.percent = map.value(QStringLiteral("percent")).toLongLong();
        const QVariant description = map.value(QStringLiteral("description"));
        // A missing, undefined or null value means no description of its own; an empty string is
        // kept as one.
        if (description.isValid() && !description.isNull())
            part.description = description.toString();
        list.push_back(std::move(part));
    }
    // Writing back the value that partsValue() gave changes nothing and doesn't reach setParts().
    // An empty list still does when the entry isn't split, as no parts and an empty list are
    // different states.
    if (m_parts && *m_parts == list)
        return;
    setParts(std::move(list));
}

void EntryEditorModel::applyParts(const QVariant& parts)
{
    // A suggestion's parts can come as the C++ vector itself or, from QML, as a list of maps. The
    // vector goes straight to setParts(), without the comparison that setPartsValue() makes.
    if (parts.metaType() == QMetaType::fromType<std::vector<QuorvelKit::SplitPart>>()) {
        setParts(parts.value<std::vector<QuorvelKit::SplitPart>>());
        return;
    }
    setPartsValue(parts.toList());
}

QDateTime EntryEditorModel::startValue() const
{
    return dateTimeOf(m_start);
}

QDateTime EntryEditorModel::endValue() const
{
    // An invalid date stands for an entry without an end.
    return m_end ? dateTimeOf(*m_end) : QDateTime();
}

QVariant EntryEditorModel::partFocusValue() const
{
    // An invalid value means no part has the focus; it can't be an index such as 0, which is the
    // first part.
    return m_partFocus ? QVariant(int(*m_partFocus)) : QVariant();
}

QVariantMap EntryEditorModel::partErrors() const
{
    QVariantMap map;
    // A QVariantMap has string keys, so the message of the part at index 2 is found under "2".
    for (const auto& [index, message] : SplitEditor::partMessages(m_errors.fields))
        map.insert(QString::number(index), message);
    return map;
}

// ---- The project and tag fields ----

QVariant EntryEditorModel::projectIdValue() const
{
    return idValue(m_projectId);
}

QVariant EntryEditorModel::taskIdValue() const
{
    return idValue(m_taskId);
}

QString EntryEditorModel::projectName() const
{
    const auto* found = project(m_projectId);
    return found ? found->name : QString();
}

QString EntryEditorModel::projectColor() const
{
    const auto* found = project(m_projectId);
    return found ? found->color : QString();
}

QString EntryEditorModel::taskName() const
{
    if (!m_tracker)
        return {};
    const auto* task = m_tracker->catalog().task(m_taskId);
    return task ? task->name : QString();
}

QString EntryEditorModel::projectAccessibleName() const
{
    const auto* found = project(m_projectId);
    return found ? QStringLiteral("Project: ") + found->name : QStringLiteral("Choose project");
}

QString EntryEditorModel::projectError() const
{
    // Project and task share one field in the sheet, so only one message shows; the project's
    // comes first.
    for (const QString& key : {EntryErrorKeys::projectId, EntryErrorKeys::taskId}) {
        const auto found = m_errors.fields.find(key);
        if (found != m_errors.fields.end())
            return found->second;
    }
    return {};
}

QStringList EntryEditorModel::tagIdsValue() const
{
    return QStringList(m_tagIds.begin(), m_tagIds.end());
}

void EntryEditorModel::setTagIdsValue(const QStringList& ids)
{
    std::vector<QString> list(ids.begin(), ids.end());
    // The order counts too: the same tags in another order are set as a change.
    if (list == m_tagIds)
        return;
    setTagIds(std::move(list));
}

QStringList EntryEditorModel::tagNames() const
{
    QStringList names;
    for (const QString& id : m_tagIds) {
        const auto* tag = m_tracker ? m_tracker->catalog().tag(id) : nullptr;
        // A tag the catalog doesn't know, or a tracker that is gone, gives an ellipsis rather than
        // a gap, so the names stay in line with tagIdsValue().
        names.append(tag ? tag->name : QStringLiteral("\u2026"));
    }
    return names;
}

void EntryEditorModel::setChoosingProject(bool choosing)
{
    if (m_choosingProject == choosing)
        return;
    m_choosingProject = choosing;
    emit changed();
}

void EntryEditorModel::setChoosingTags(bool choosing)
{
    if (m_choosingTags == choosing)
        return;
    m_choosingTags = choosing;
    emit changed();
}

void EntryEditorModel::chooseProjectValue(const QVariant& projectId, const QVariant& taskId)
{
    chooseProject(optionalId(projectId), optionalId(taskId));
}

void EntryEditorModel::splitWithValue(const QVariant& projectId, const QVariant& taskId)
{
    splitWith(optionalId(projectId), optionalId(taskId));
}

bool EntryEditorModel::isTakenValue(const QVariant& projectId, const QVariant& taskId) const
{
    return isTaken(optionalId(projectId), optionalId(taskId));
}

void EntryEditorModel::attachProjectPicker(ProjectPickerModel* picker)
{
    if (!picker) return;
    // The picker keeps this callback and may outlive the editor, so the editor is held by a
    // guarded pointer and a late choice does nothing.
    picker->setOnChange([self = QPointer(this)](std::optional<QString> projectId, std::optional<QString> taskId) {
        if (self) self->chooseProject(std::move(projectId), std::move(taskId));
    });
}

void EntryEditorModel::attachSplitPicker(ProjectPickerModel* picker)
{
    if (!picker) return;
    // Guarded as in attachProjectPicker(), but the choice goes to splitWith() and leaves
    // chooseProject() out of it.
    picker->setOnChange([self = QPointer(this)](std::optional<QString> projectId, std::optional<QString> taskId) {
        if (self) self->splitWith(std::move(projectId), std::move(taskId));
    });
}

void EntryEditorModel::attachTagPicker(TagPickerModel* picker)
{
    if (!picker) return;
    QPointer self(this);
    picker->setOnChange([self](const QStringList& ids) {
        if (self) self->setTagIdsValue(ids);
    });
    // Passed as a function, so the picker can read the editor's tags as they are at that moment,
    // including changes made outside the picker.
    picker->setCurrentTagIds([self] { return self ? self->tagIdsValue() : QStringList(); });
}

// ---- The time row and the footer ----

int EntryEditorModel::clockWidth() const
{
    // The 12-hour clock gets the wider field, as its texts carry an AM or PM mark.
    return m_tracker && m_tracker->time().hour12() ? 84 : 70;
}

void EntryEditorModel::setDurationFocused(bool focused)
{
    // Also keeps the focus right when it moves between fields: if another field has already taken
    // it, the late `false` from this one returns here and doesn't clear the new focus.
    if (focused == durationFocused())
        return;
    setFocus(focused ? std::optional(Field::duration) : std::nullopt);
}

void EntryEditorModel::setDescriptionFocused(bool focused)
{
    // The same guard as in setDurationFocused(), against a late loss of focus.
    if (focused == descriptionFocused())
        return;
    setFocus(focused ? std::optional(Field::description) : std::nullopt);
}

void EntryEditorModel::setDurationTyped(const QString& text)
{
    // The message belongs to the text it refused, so typing removes it; commitDuration() judges
    // the new text.
    m_errors.fields.erase(EntryErrorKeys::duration);
    setDurationText(text);
}

double EntryEditorModel::seconds() const
{
    // Without an end the length is counted up to now, so it differs from one call to the next.
    return m_end.value_or(now()).secondsSince(m_start);
}

bool EntryEditorModel::showsStopTimer() const
{
    // Read from the footer's own list, so this answer can't differ from the buttons shown.
    return footerButtons().contains(QStringLiteral("Stop Timer"));
}

QString EntryEditorModel::cancelTitle() const
{
    return isStopping() ? QStringLiteral("Keep Running") : QStringLiteral("Cancel");
}

} // namespace Quorvel
