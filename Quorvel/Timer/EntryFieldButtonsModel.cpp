#include "Timer/EntryFieldButtonsModel.h"

#include "Catalog/Pickers/ProjectPickerModel.h"
#include "Catalog/Pickers/TagPickerModel.h"
#include "Kit/VariantValue.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Support/Assign.h"
#include "Support/ShownText.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QVariantMap>

namespace Quorvel {

QString EntryFieldButtons::tagNames(const std::vector<QString>& tagIds, const QuorvelKit::Catalog& catalog)
{
    QStringList names;
    for (const QString& id : tagIds)
        if (const auto* tag = catalog.tag(id)) names.append(QuorvelKit::ShownText::isolated(tag->name));
    return names.join(QStringLiteral(", "));
}

EntryFieldButtonsModel::EntryFieldButtonsModel(QuorvelKit::Tracker* tracker, QObject* parent)
    : QObject(parent), m_tracker(tracker)
{
    if (!tracker) return;
    auto& catalog = tracker->catalog();
    connect(&catalog, &QuorvelKit::Catalog::projectsChanged, this, &EntryFieldButtonsModel::changed);
    connect(&catalog, &QuorvelKit::Catalog::tagsChanged, this, &EntryFieldButtonsModel::changed);
}

EntryFieldButtonsModel::~EntryFieldButtonsModel() = default;

QuorvelKit::Tracker* EntryFieldButtonsModel::tracker() const { return m_tracker.data(); }

void EntryFieldButtonsModel::setFields(Fields fields)
{
    m_fields = std::move(fields);
    emit changed();
}

QVariantList EntryFieldButtonsModel::splitParts() const
{
    QVariantList parts;
    if (!m_fields.parts || !m_tracker) return parts;
    for (const auto& part : *m_fields.parts) {
        const auto* project = m_tracker->catalog().project(part.projectId);
        parts.append(QVariantMap{{QStringLiteral("projectId"), part.projectId.value_or(QString())},
                                 {QStringLiteral("taskId"), part.taskId.value_or(QString())},
                                 {QStringLiteral("name"), project ? QuorvelKit::ShownText::name(project->name) : QString()},
                                 {QStringLiteral("color"), project ? project->color : QString()},
                                 {QStringLiteral("percent"), part.percent}});
    }
    return parts;
}

QString EntryFieldButtonsModel::splitTooltip() const
{
    if (!m_fields.parts || !m_tracker) return {};
    return QStringLiteral("Split: ") + SplitLabel::projectList(*m_fields.parts, m_tracker->catalog())
           + QStringLiteral(". Click to change it.");
}

bool EntryFieldButtonsModel::hasProject() const
{
    return m_tracker && m_tracker->catalog().project(m_fields.projectId) != nullptr;
}

QString EntryFieldButtonsModel::projectName() const
{
    const auto* project = m_tracker ? m_tracker->catalog().project(m_fields.projectId) : nullptr;
    return project ? QuorvelKit::ShownText::name(project->name) : QString();
}

QString EntryFieldButtonsModel::projectColor() const
{
    const auto* project = m_tracker ? m_tracker->catalog().project(m_fields.projectId) : nullptr;
    return project ? project->color : QString();
}

QString EntryFieldButtonsModel::taskName() const
{
    if (!hasProject()) return {};
    const auto* task = m_tracker->catalog().task(m_fields.taskId);
    return task ? QuorvelKit::ShownText::name(task->name) : QString();
}

QString EntryFieldButtonsModel::projectTooltip() const
{
    if (!hasProject()) return QStringLiteral("Choose project");
    return QStringLiteral("Project: ") + QuorvelKit::ShownText::isolated(m_tracker->catalog().project(m_fields.projectId)->name);
}

QVariant EntryFieldButtonsModel::projectIdValue() const
{
    return idValue(m_fields.projectId);
}

QVariant EntryFieldButtonsModel::taskIdValue() const
{
    return idValue(m_fields.taskId);
}

QString EntryFieldButtonsModel::tagNames() const
{
    return m_tracker ? EntryFieldButtons::tagNames(m_fields.tagIds, m_tracker->catalog()) : QString();
}

QString EntryFieldButtonsModel::tagsSymbol() const
{
    return hasTags() ? QStringLiteral("tag.fill") : QStringLiteral("tag");
}

QString EntryFieldButtonsModel::tagsTooltip() const
{
    return hasTags() ? QStringLiteral("Tags: ") + tagNames() : QStringLiteral("Choose tags");
}

QStringList EntryFieldButtonsModel::tagIds() const
{
    return QStringList(m_fields.tagIds.begin(), m_fields.tagIds.end());
}

QString EntryFieldButtonsModel::billableTooltip() const
{
    return m_fields.isBillable ? QStringLiteral("Billable") : QStringLiteral("Non-billable");
}

QString EntryFieldButtonsModel::billableValue() const
{
    return m_fields.isBillable ? QStringLiteral("On") : QStringLiteral("Off");
}

void EntryFieldButtonsModel::setChoosingProject(bool choosing)
{
    QuorvelKit::assign(this, m_choosingProject, choosing, &EntryFieldButtonsModel::choosingProjectChanged);
}

void EntryFieldButtonsModel::setChoosingTags(bool choosing)
{
    QuorvelKit::assign(this, m_choosingTags, choosing, &EntryFieldButtonsModel::choosingTagsChanged);
}

void EntryFieldButtonsModel::chooseProject(const QVariant& projectId, const QVariant& taskId)
{
    if (m_fields.setProject) m_fields.setProject(optionalId(projectId), optionalId(taskId));
}

void EntryFieldButtonsModel::changeTags(const QStringList& tagIds)
{
    if (m_fields.setTags) m_fields.setTags(std::vector<QString>(tagIds.begin(), tagIds.end()));
}

void EntryFieldButtonsModel::toggleBillable()
{
    if (m_fields.setBillable) m_fields.setBillable(!m_fields.isBillable);
}

void EntryFieldButtonsModel::editSplit()
{
    if (m_fields.onEditSplit) m_fields.onEditSplit();
}

void EntryFieldButtonsModel::split()
{
    if (m_fields.onSplit) m_fields.onSplit();
}

void EntryFieldButtonsModel::attachProjectPicker(ProjectPickerModel* picker)
{
    if (!picker) return;
    picker->setOnChange([self = QPointer(this)](std::optional<QString> projectId, std::optional<QString> taskId) {
        if (self && self->m_fields.setProject) self->m_fields.setProject(std::move(projectId), std::move(taskId));
    });
}

void EntryFieldButtonsModel::attachTagPicker(TagPickerModel* picker)
{
    if (!picker) return;
    QPointer<EntryFieldButtonsModel> self(this);
    picker->setOnChange([self](const QStringList& ids) {
        if (self) self->changeTags(ids);
    });
    picker->setCurrentTagIds([self] { return self ? self->tagIds() : QStringList(); });
}

} // namespace Quorvel

#include "moc_EntryFieldButtonsModel.cpp"
