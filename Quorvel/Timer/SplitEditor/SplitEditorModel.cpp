/*
 * Connects the split editor's view to a list of parts that lives elsewhere, reached through a
 * getter and a setter in `m_binding`. Each edit reads the present parts, has SplitEditing work out
 * the new list and passes it to write(); no copy is kept here. Changes come back through
 * partsUpdated, which the catalog, an attached entry editor and the setters for seconds, running
 * and errors also use to make the rows refresh. Rows need a tracker, as their names and colours
 * come from its catalog.
 */
#include "Timer/SplitEditor/SplitEditorModel.h"

#include "Catalog/Pickers/ProjectPickerModel.h"
#include "Entries/SplitMath.h"
#include "Kit/Brand.h"
#include "Kit/VariantValue.h"
#include "Records/ProjectResponse.h"
#include "Records/TaskResponse.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Timer/Editor/EntryEditorModel.h"
#include "Timer/SplitEditor/SplitEditing.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

SplitEditorModel::SplitEditorModel(QObject* parent)
    : QObject(parent)
{
}

QuorvelKit::Tracker* SplitEditorModel::tracker() const { return m_tracker.data(); }

void SplitEditorModel::setTracker(QuorvelKit::Tracker* tracker)
{
    if (tracker == m_tracker) return;
    // The old catalog's connection goes first, so that it can no longer refresh the rows.
    m_trackerConnections.reset();
    m_tracker = tracker;
    if (m_tracker)
        m_trackerConnections.track(&m_tracker->catalog(), &QuorvelKit::Catalog::projectsChanged, this,
                                   &SplitEditorModel::partsUpdated);
    emit inputsChanged();
    partsUpdated();
}

void SplitEditorModel::setEditor(QObject* editor)
{
    if (editor == m_editor) return;
    m_editorConnections.reset();
    m_editor = editor;
    if (auto* entryEditor = qobject_cast<EntryEditorModel*>(editor)) {
        // The binding can outlive the editor, so it holds a weak pointer: with the editor gone,
        // reading gives no parts and writing does nothing. An editor without a split reads as an
        // empty list as well.
        QPointer<EntryEditorModel> weak(entryEditor);
        m_binding = Binding{[weak] { return weak && weak->parts() ? *weak->parts() : Parts(); },
                            [weak](Parts parts) {
                                if (weak) weak->setParts(std::move(parts));
                            }};
        // The way back for edits: write() leaves the refresh to this signal while an editor is
        // set.
        m_editorConnections.track(entryEditor, &EntryEditorModel::changed, this, &SplitEditorModel::partsUpdated);
    }
    emit inputsChanged();
    partsUpdated();
}

void SplitEditorModel::setBinding(Binding binding)
{
    m_binding = std::move(binding);
    partsUpdated();
}

void SplitEditorModel::partsUpdated()
{
    // Counted up before the signal, so that a handler already sees the new number.
    ++m_revision;
    emit partsChanged();
}

void SplitEditorModel::setSeconds(double seconds)
{
    if (seconds == m_seconds) return;
    m_seconds = seconds;
    emit inputsChanged();
    // The rows carry each part's time, which is worked out from these seconds, so they have to be
    // read again.
    partsUpdated();
}

void SplitEditorModel::setRunning(bool running)
{
    if (running == m_running) return;
    m_running = running;
    emit inputsChanged();
    partsUpdated();
}

void SplitEditorModel::setErrors(const QVariantMap& errors)
{
    if (errors == m_errors) return;
    m_errors = errors;
    emit inputsChanged();
    // Each row carries its own error text, so the rows refresh too. setSplitError does without
    // this, as no row contains the split's error.
    partsUpdated();
}

void SplitEditorModel::setSplitError(const QString& error)
{
    if (error == m_splitError) return;
    m_splitError = error;
    emit inputsChanged();
}

// Asks the binding anew on each call. Methods that check an index and then use it therefore take
// one list and work on that.
SplitEditorModel::Parts SplitEditorModel::parts() const { return m_binding.get ? m_binding.get() : Parts(); }

const QuorvelKit::Catalog* SplitEditorModel::catalog() const { return m_tracker ? &m_tracker->catalog() : nullptr; }

// The same limit at which SplitEditing::addProject stops adding.
bool SplitEditorModel::canAdd() const { return parts().size() < SplitEditing::maximumParts; }

bool SplitEditorModel::canSplitEqually() const { return SplitEditing::canSplitEqually(parts()); }

bool SplitEditorModel::describedPerProject() const { return QuorvelKit::SplitMath::describesParts(parts()); }

std::vector<double> SplitEditorModel::partSeconds() const { return SplitEditing::partSeconds(parts(), m_seconds); }

// Gathers what the view shows for one part, or an empty map when the index is outside the list or
// there is no tracker.
QVariantMap SplitEditorModel::row(int index) const
{
    const Parts list = parts();
    if (index < 0 || std::size_t(index) >= list.size() || !catalog()) return {};
    const QuorvelKit::SplitPart& part = list[std::size_t(index)];
    const QuorvelAPI::ProjectResponse* project = catalog()->project(part.projectId);
    // A task is looked up only under a known project; without one the row shows no task name,
    // though it still carries the task's id.
    const QuorvelAPI::TaskResponse* task = project ? catalog()->task(part.taskId) : nullptr;
    const QString title = SplitLabel::partTitle(part, *catalog());
    // Errors are keyed here by the bare index, "0" for the first part, not by the "shares[0]"
    // form.
    const QString error = m_errors.value(QString::number(index)).toString();
    // In the button label the title is added after arg() has run, so a "%1" inside a project's
    // name stays as it is. Index 0 reads "Part 1: ".
    return {{QStringLiteral("title"), title},
            {QStringLiteral("projectId"), part.projectId ? QVariant(*part.projectId) : QVariant()},
            {QStringLiteral("taskId"), part.taskId ? QVariant(*part.taskId) : QVariant()},
            {QStringLiteral("name"), project ? project->name : QStringLiteral("No project")},
            {QStringLiteral("hasProject"), project != nullptr},
            {QStringLiteral("colorText"), project ? project->color : QString()},
            {QStringLiteral("taskName"), task ? task->name : QString()},
            {QStringLiteral("percent"), part.percent},
            {QStringLiteral("seconds"), partSeconds()[std::size_t(index)]},
            {QStringLiteral("billable"), part.isBillable},
            {QStringLiteral("hasDescription"), part.description.has_value()},
            {QStringLiteral("description"), part.description.value_or(QString())},
            {QStringLiteral("prompt"), SplitEditing::descriptionPrompt(part, *catalog())},
            {QStringLiteral("descriptionLabel"), QStringLiteral("Description for ") + title},
            {QStringLiteral("error"), error},
            {QStringLiteral("buttonLabel"), QStringLiteral("Part %1: ").arg(index + 1) + title},
            {QStringLiteral("shareLabel"), QStringLiteral("Share of ") + title},
            {QStringLiteral("timeLabel"), QStringLiteral("Time on ") + title},
            {QStringLiteral("billableLabel"), QStringLiteral("Billable: ") + title},
            {QStringLiteral("billableValue"), part.isBillable ? QStringLiteral("On") : QStringLiteral("Off")},
            {QStringLiteral("billableTip"), part.isBillable ? QStringLiteral("Billable") : QStringLiteral("Non-billable")},
            {QStringLiteral("removeLabel"), QStringLiteral("Remove ") + title + QStringLiteral(" from the split")}};
}

void SplitEditorModel::setAdding(bool adding)
{
    if (adding == m_adding) return;
    m_adding = adding;
    emit stateChanged();
}

void SplitEditorModel::setChoosing(int index)
{
    // Choosing and adding are separate states: setting one does not clear the other.
    if (index == m_choosing) return;
    m_choosing = index;
    emit stateChanged();
}

// The one way out for edits; without a setter they are dropped. A plain binding has no change
// signal, so the refresh is made here. With an editor set, its `changed` signal does that, and a
// second refresh here would announce the same edit twice.
void SplitEditorModel::write(Parts parts)
{
    if (!m_binding.set) return;
    m_binding.set(std::move(parts));
    if (!m_editor) partsUpdated();
}

void SplitEditorModel::applyPercents(const QVariantList& percents)
{
    std::vector<qint64> list;
    // A value that does not convert to a number becomes 0, so the list keeps its length.
    for (const QVariant& p : percents) list.push_back(p.toLongLong());
    applyPercents(list);
}

void SplitEditorModel::applyPercents(const std::vector<qint64>& percents)
{
    const Parts current = parts();
    // SplitEditing would leave the parts alone as well, but returning here also avoids writing
    // back an unchanged list.
    if (percents.size() != current.size()) return;
    write(SplitEditing::applyPercents(current, percents));
}

void SplitEditorModel::setPercent(int index, qint64 percent)
{
    // Has to come before the cast, which would turn -1 into a huge index. An index past the end is
    // left to SplitEditing, which returns the parts unchanged, and they are then written back as
    // they were.
    if (index < 0) return;
    write(SplitEditing::setPercent(parts(), std::size_t(index), percent));
}

void SplitEditorModel::setDuration(int index, double seconds)
{
    if (index < 0) return;
    // The typed seconds are measured against the whole entry's `m_seconds`, so with 3600 there,
    // 900 typed asks for 25 percent.
    write(SplitEditing::setDuration(parts(), std::size_t(index), seconds, m_seconds));
}

void SplitEditorModel::toggleBillable(int index)
{
    if (index < 0) return;
    write(SplitEditing::toggleBillable(parts(), std::size_t(index)));
}

void SplitEditorModel::removePart(int index)
{
    if (index < 0) return;
    write(SplitEditing::removePart(parts(), std::size_t(index)));
}

// `before` supplies the billable flag when the catalog lacks the project, so a caller can pass an
// earlier state of the part.
void SplitEditorModel::chooseProject(int index, const std::optional<QString>& projectId,
                                     const std::optional<QString>& taskId, const QuorvelKit::SplitPart& before)
{
    if (index < 0 || !catalog()) return;
    write(SplitEditing::chooseProject(parts(), std::size_t(index), projectId, taskId, before, *catalog()));
}

void SplitEditorModel::chooseProject(int index, const QVariant& projectId, const QVariant& taskId)
{
    const Parts current = parts();
    if (index < 0 || std::size_t(index) >= current.size()) return;
    // The part as it stands serves as `before`, so an unknown project leaves its billable flag
    // alone.
    chooseProject(index, optionalId(projectId), optionalId(taskId), current[std::size_t(index)]);
}

void SplitEditorModel::addProject(const QVariant& projectId, const QVariant& taskId)
{
    if (!catalog()) return;
    write(SplitEditing::addProject(parts(), optionalId(projectId), optionalId(taskId), *catalog()));
}

void SplitEditorModel::attachPartPicker(ProjectPickerModel* picker, int index)
{
    if (!picker) return;
    // The picker may call back after this model is gone, hence the guarded pointer. `index` is
    // stored as a plain number: it names a position in the list, not a particular part, so it has
    // to be attached anew when the picker should serve another position.
    picker->setOnChange([self = QPointer(this), index](std::optional<QString> projectId, std::optional<QString> taskId) {
        if (self) self->chooseProject(index, idValue(projectId), idValue(taskId));
    });
}

void SplitEditorModel::attachAddPicker(ProjectPickerModel* picker)
{
    if (!picker) return;
    // Guarded in the same way; no index is needed, as the new part goes to the end of the list.
    picker->setOnChange([self = QPointer(this)](std::optional<QString> projectId, std::optional<QString> taskId) {
        if (self) self->addProject(idValue(projectId), idValue(taskId));
    });
}

void SplitEditorModel::splitEqually() { write(SplitEditing::splitEqually(parts())); }

QString SplitEditorModel::partDescription(int index) const
{
    return index < 0 ? QString() : SplitEditing::partDescription(parts(), std::size_t(index));
}

void SplitEditorModel::setPartDescription(int index, const QString& text)
{
    const Parts current = parts();
    // Checked here so that an index outside the list causes no write at all.
    if (index < 0 || std::size_t(index) >= current.size()) return;
    write(SplitEditing::setPartDescription(current, std::size_t(index), text));
}

bool SplitEditorModel::isTaken(int except, const QVariant& projectId, const QVariant& taskId) const
{
    // The part being changed is left out, so that its own present pair does not count as taken. A
    // negative `except` leaves none out, which suits adding a part.
    const Parts others =
        SplitEditing::otherParts(parts(), except < 0 ? std::nullopt : std::optional<std::size_t>(std::size_t(except)));
    return SplitEditing::isTaken(others, optionalId(projectId), optionalId(taskId));
}

} // namespace Quorvel

#include "moc_SplitEditorModel.cpp"
