#pragma once

#include "Timer/EntryFieldButtons.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("Catalog/Pickers/ProjectPickerModel.h")
Q_MOC_INCLUDE("Catalog/Pickers/TagPickerModel.h")

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class ProjectPickerModel;
class TagPickerModel;

// What the field buttons show and do for the fields record their owner
// hands them: the split or the project button, the tags button and the
// billable button, with their labels, tooltips and accessibility texts, and
// the two popovers' open states. Catalog changes redraw it. Main thread only.
class EntryFieldButtonsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The timer bar makes its field buttons.")
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker CONSTANT)
    Q_PROPERTY(bool showsSplit READ showsSplit NOTIFY changed)
    Q_PROPERTY(QVariantList splitParts READ splitParts NOTIFY changed)
    Q_PROPERTY(QString splitTooltip READ splitTooltip NOTIFY changed)
    Q_PROPERTY(bool hasProject READ hasProject NOTIFY changed)
    Q_PROPERTY(QString projectName READ projectName NOTIFY changed)
    Q_PROPERTY(QString projectColor READ projectColor NOTIFY changed)
    Q_PROPERTY(QString taskName READ taskName NOTIFY changed)
    Q_PROPERTY(QString projectTooltip READ projectTooltip NOTIFY changed)
    Q_PROPERTY(QVariant projectId READ projectIdValue NOTIFY changed)
    Q_PROPERTY(QVariant taskId READ taskIdValue NOTIFY changed)
    Q_PROPERTY(bool offersSplit READ offersSplit NOTIFY changed)
    Q_PROPERTY(bool hasTags READ hasTags NOTIFY changed)
    Q_PROPERTY(QString tagNames READ tagNames NOTIFY changed)
    Q_PROPERTY(QString tagsSymbol READ tagsSymbol NOTIFY changed)
    Q_PROPERTY(QString tagsTooltip READ tagsTooltip NOTIFY changed)
    Q_PROPERTY(QStringList tagIds READ tagIds NOTIFY changed)
    Q_PROPERTY(bool billable READ billable NOTIFY changed)
    Q_PROPERTY(QString billableTooltip READ billableTooltip NOTIFY changed)
    Q_PROPERTY(QString billableValue READ billableValue NOTIFY changed)
    Q_PROPERTY(bool choosingProject READ choosingProject WRITE setChoosingProject NOTIFY choosingProjectChanged)
    Q_PROPERTY(bool choosingTags READ choosingTags WRITE setChoosingTags NOTIFY choosingTagsChanged)

public:
    using Fields = EntryFieldButtons::Fields;

    explicit EntryFieldButtonsModel(QuorvelKit::Tracker* tracker, QObject* parent = nullptr);
    ~EntryFieldButtonsModel() override;

    QuorvelKit::Tracker* tracker() const;
    const Fields& fields() const { return m_fields; }
    // Takes the owner's record; the row redraws.
    void setFields(Fields fields);

    bool showsSplit() const { return m_fields.parts.has_value(); }
    QVariantList splitParts() const;
    // "Split: " + the project list + ". Click to change it."
    QString splitTooltip() const;
    bool hasProject() const;
    QString projectName() const;
    QString projectColor() const;
    // The task's name when the catalog knows the task, else "".
    QString taskName() const;
    // "Choose project", or "Project: " + the name.
    QString projectTooltip() const;
    QVariant projectIdValue() const;
    QVariant taskIdValue() const;
    bool offersSplit() const { return static_cast<bool>(m_fields.onSplit); }
    bool hasTags() const { return !m_fields.tagIds.empty(); }
    QString tagNames() const;
    // "tag" without tags, "tag.fill" with some.
    QString tagsSymbol() const;
    // "Choose tags", or "Tags: " + the tag names.
    QString tagsTooltip() const;
    QStringList tagIds() const;
    bool billable() const { return m_fields.isBillable; }
    // "Billable" or "Non-billable".
    QString billableTooltip() const;
    // "On" or "Off".
    QString billableValue() const;
    bool choosingProject() const { return m_choosingProject; }
    void setChoosingProject(bool choosing);
    bool choosingTags() const { return m_choosingTags; }
    void setChoosingTags(bool choosing);

    // The project picker's choice (null or "" for none).
    Q_INVOKABLE void chooseProject(const QVariant& projectId, const QVariant& taskId);
    Q_INVOKABLE void changeTags(const QStringList& tagIds);
    // Hands the flipped flag to the owner.
    Q_INVOKABLE void toggleBillable();
    // The split button: the owner's action, nothing without one.
    Q_INVOKABLE void editSplit();
    // The project picker's split row.
    Q_INVOKABLE void split();
    // A picker's choices reach this row itself, which outlives the popover's
    // picker: a project or tag created after the popover closed still reaches
    // the owner's setter, and a tag creation appends to the owner's current
    // tags.
    Q_INVOKABLE void attachProjectPicker(Quorvel::ProjectPickerModel* picker);
    Q_INVOKABLE void attachTagPicker(Quorvel::TagPickerModel* picker);

signals:
    void changed();
    void choosingProjectChanged();
    void choosingTagsChanged();

private:
    QPointer<QuorvelKit::Tracker> m_tracker;
    Fields m_fields;
    bool m_choosingProject = false;
    bool m_choosingTags = false;
};

} // namespace Quorvel
