#pragma once

#include "Entries/SplitPart.h"
#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("Catalog/Pickers/ProjectPickerModel.h")

namespace QuorvelKit {
class Catalog;
class Tracker;
} // namespace QuorvelKit

namespace Quorvel {

class ProjectPickerModel;

// The split editor: one row per part (its title, colour, percent, time,
// billable flag, own description and error), the actions' states, and the
// operations the bar, the rows and the pickers call. It keeps no copy of the
// parts: it reads and writes them through its binding (the entry editor's
// parts, or any getter and setter). `errors` maps a part index to its
// message. Main thread only.
class SplitEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(QObject* editor READ editor WRITE setEditor NOTIFY inputsChanged)
    Q_PROPERTY(double seconds READ seconds WRITE setSeconds NOTIFY inputsChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap errors READ errors WRITE setErrors NOTIFY inputsChanged)
    Q_PROPERTY(QString splitError READ splitError WRITE setSplitError NOTIFY inputsChanged)
    Q_PROPERTY(int count READ count NOTIFY partsChanged)
    Q_PROPERTY(int revision READ revision NOTIFY partsChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY partsChanged)
    Q_PROPERTY(bool canSplitEqually READ canSplitEqually NOTIFY partsChanged)
    Q_PROPERTY(bool describedPerProject READ describedPerProject NOTIFY partsChanged)
    Q_PROPERTY(QVariant partsValue READ partsValue NOTIFY partsChanged)
    Q_PROPERTY(bool adding READ adding WRITE setAdding NOTIFY stateChanged)
    Q_PROPERTY(int choosing READ choosing WRITE setChoosing NOTIFY stateChanged)

public:
    using Parts = std::vector<QuorvelKit::SplitPart>;
    struct Binding {
        std::function<Parts()> get;
        std::function<void(Parts)> set;
    };

    explicit SplitEditorModel(QObject* parent = nullptr);

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    // An EntryEditorModel: its parts become the binding, its changes redraw.
    QObject* editor() const { return m_editor.data(); }
    void setEditor(QObject* editor);
    // Any other holder of the parts; call partsUpdated() after it changes.
    void setBinding(Binding binding);
    Q_INVOKABLE void partsUpdated();

    double seconds() const { return m_seconds; }
    void setSeconds(double seconds);
    bool running() const { return m_running; }
    void setRunning(bool running);
    QVariantMap errors() const { return m_errors; }
    void setErrors(const QVariantMap& errors);
    QString splitError() const { return m_splitError; }
    void setSplitError(const QString& error);

    Parts parts() const;
    QVariant partsValue() const { return QVariant::fromValue(parts()); }
    int count() const { return int(parts().size()); }
    int revision() const { return m_revision; }
    bool canAdd() const;
    bool canSplitEqually() const;
    bool describedPerProject() const;
    std::vector<double> partSeconds() const;

    // Part i as a map: "title", "name", "hasProject", "color", "colorText",
    // "taskName", "percent", "seconds", "billable", "hasDescription",
    // "description", "prompt", "error" and the accessibility texts.
    Q_INVOKABLE QVariantMap row(int index) const;

    bool adding() const { return m_adding; }
    void setAdding(bool adding);
    int choosing() const { return m_choosing; }
    void setChoosing(int index);

    Q_INVOKABLE void applyPercents(const QVariantList& percents);
    void applyPercents(const std::vector<qint64>& percents);
    Q_INVOKABLE void setPercent(int index, qint64 percent);
    Q_INVOKABLE void setDuration(int index, double seconds);
    Q_INVOKABLE void toggleBillable(int index);
    Q_INVOKABLE void removePart(int index);
    // The part's picker: `before` is the part as it was when the picker opened.
    void chooseProject(int index, const std::optional<QString>& projectId, const std::optional<QString>& taskId,
                       const QuorvelKit::SplitPart& before);
    // From QML: the part as it stands now is taken as `before`.
    Q_INVOKABLE void chooseProject(int index, const QVariant& projectId, const QVariant& taskId);
    Q_INVOKABLE void addProject(const QVariant& projectId, const QVariant& taskId);
    // A part's picker and the add picker report to this model, which outlives
    // their popovers: a project created after the popover closed still
    // reaches the part (or becomes a new one).
    Q_INVOKABLE void attachPartPicker(Quorvel::ProjectPickerModel* picker, int index);
    Q_INVOKABLE void attachAddPicker(Quorvel::ProjectPickerModel* picker);
    Q_INVOKABLE void splitEqually();
    Q_INVOKABLE QString partDescription(int index) const;
    Q_INVOKABLE void setPartDescription(int index, const QString& text);
    // The pickers' test: a part other than `except` (-1: none) has the pair.
    Q_INVOKABLE bool isTaken(int except, const QVariant& projectId, const QVariant& taskId) const;

signals:
    void inputsChanged();
    void partsChanged();
    void stateChanged();

private:
    void write(Parts parts);
    const QuorvelKit::Catalog* catalog() const;

    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<QObject> m_editor;
    InputConnections m_trackerConnections;
    InputConnections m_editorConnections;
    Binding m_binding;
    double m_seconds = 0;
    bool m_running = false;
    QVariantMap m_errors;
    QString m_splitError;
    bool m_adding = false;
    int m_choosing = -1;
    int m_revision = 0;
};

} // namespace Quorvel
