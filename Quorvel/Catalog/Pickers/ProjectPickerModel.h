#pragma once

#include "Catalog/Pickers/ProjectPickerRows.h"
#include "Kit/InputConnections.h"
#include "Kit/ListHighlight.h"
#include "Support/IdListModel.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("Services/Desktop/Desktop.h")
Q_MOC_INCLUDE("Kit/Notices/Notices.h")

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelKit {
class Tracker;
class UserTime;
} // namespace QuorvelKit

namespace Quorvel {

class ActionRunner;
class Desktop;
class Notices;

// One drawn row of a picker: what its delegate shows. `kind` picks the
// delegate ("agentsNow", "header", "project", "task", "create", "noProject",
// "ignore", "agentsHeader", "agentsEnd", "split"; the tag picker's "tag").
struct PickerRow {
    QString id;
    QString kind;
    QString text;
    QString secondaryText;
    QString color; // a project's colour text, "" for none
    QString symbol;
    QString help;
    bool checked = false;
    bool selectable = false;
    bool enabled = true;
    int indent = 0;
    bool highlighted = false;

    friend bool operator==(const PickerRow&, const PickerRow&) = default;
};

class PickerRowList : public QuorvelKit::IdListModel<PickerRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit PickerRowList(QObject* parent = nullptr);
};

// The project picker: the rows of ProjectPicker::rows for the tracker's
// catalog and the caller's choice, a highlight moved by the pointer and
// the search field's keys, and what choosing a row does. The caller hears
// `onChange` with the chosen (project, task), `onSplit` and `onIgnore`, and
// closes its popover on `dismissRequested`. Main thread only.
//
// A creation outlives the picker: it holds the tracker, the notices and
// the caller's callbacks (never the picker), so a success after the
// popover closed still reaches `onChange`. From QML the callbacks are the
// signals `change`, `split` and `ignore` unless C++ set its own.
class ProjectPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY trackerChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY desktopChanged)
    Q_PROPERTY(Quorvel::Notices* notices READ notices WRITE setNotices NOTIFY noticesChanged)
    // The current project and task: a text, or undefined/null/"" for none.
    Q_PROPERTY(QVariant projectId READ projectIdValue WRITE setProjectIdValue NOTIFY choiceChanged)
    Q_PROPERTY(QVariant taskId READ taskIdValue WRITE setTaskIdValue NOTIFY choiceChanged)
    Q_PROPERTY(bool choosingAnew READ choosingAnew WRITE setChoosingAnew NOTIFY choiceChanged)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)
    Q_PROPERTY(bool offersSplit READ offersSplit WRITE setOffersSplit NOTIFY offersChanged)
    Q_PROPERTY(bool offersIgnore READ offersIgnore WRITE setOffersIgnore NOTIFY offersChanged)
    // From QML, the pairs the caller refuses: a function (projectId, taskId)
    // of texts or nulls answering true to refuse; anything else refuses
    // nothing.
    Q_PROPERTY(QJSValue taken READ takenFunction WRITE setTakenFunction NOTIFY takenChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
    Q_PROPERTY(QAbstractListModel* rows READ rowList CONSTANT)
    Q_PROPERTY(QVariant highlighted READ highlighted NOTIFY highlightedChanged)
    Q_PROPERTY(int highlightedRow READ highlightedRow NOTIFY highlightedChanged)
    // No selectable row: "No matching projects."
    Q_PROPERTY(bool nothingMatches READ nothingMatches NOTIFY rowsChanged)

public:
    using OnChange = std::function<void(std::optional<QString> projectId, std::optional<QString> taskId)>;
    using Action = std::function<void()>;
    using AgentsNowSource = std::function<std::vector<QuorvelKit::RepositoryLinks::Placement>(
        const QuorvelKit::UserTime&, const std::vector<QuorvelAPI::ProjectResponse>&, QuorvelAPI::Instant, double)>;
    using Creator = std::function<QCoro::Task<QuorvelAPI::ProjectResponse>(QString)>;
    using Clock = std::function<QuorvelAPI::Instant()>;

    // The agents' window: the last 15 minutes.
    static constexpr double agentsWindow = 900;

    explicit ProjectPickerModel(QObject* parent = nullptr);
    ~ProjectPickerModel() override;

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    Notices* notices() const;
    void setNotices(Notices* notices);

    const std::optional<QString>& projectId() const { return m_projectId; }
    const std::optional<QString>& taskId() const { return m_taskId; }
    void setChoice(std::optional<QString> projectId, std::optional<QString> taskId);
    QVariant projectIdValue() const;
    void setProjectIdValue(const QVariant& id);
    QVariant taskIdValue() const;
    void setTaskIdValue(const QVariant& id);
    bool choosingAnew() const { return m_choosingAnew; }
    void setChoosingAnew(bool anew);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& placeholder);
    bool offersSplit() const { return m_offersSplit || bool(m_onSplit); }
    void setOffersSplit(bool offers);
    bool offersIgnore() const { return m_offersIgnore || bool(m_onIgnore); }
    void setOffersIgnore(bool offers);

    // The caller's pieces (C++); each replaces the matching signal.
    void setTaken(ProjectPicker::Taken taken);
    QJSValue takenFunction() const { return m_takenFunction; }
    void setTakenFunction(const QJSValue& taken);
    void setOnChange(OnChange onChange) { m_onChange = std::move(onChange); }
    void setOnSplit(Action onSplit);
    void setOnIgnore(Action onIgnore);
    // Seams: where the agents' places come from (the desktop's split
    // advisor by default), how a project is created (the tracker's
    // createProject) and the present moment (AppClock::now).
    void setAgentsNow(AgentsNowSource source);
    void setCreator(Creator creator) { m_creator = std::move(creator); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    QString search() const { return m_search; }
    void setSearch(const QString& search);
    bool creating() const { return m_creating; }

    const std::vector<ProjectPicker::Row>& rowValues() const { return m_rowValues; }
    PickerRowList& rows() { return m_rows; }
    QAbstractListModel* rowList() { return &m_rows; }
    QStringList selectableIds() const { return ProjectPicker::selectableIds(m_rowValues); }
    QVariant highlighted() const;
    const std::optional<QString>& highlightedId() const { return m_highlight.id(); }
    int highlightedRow() const { return m_highlightedRow; }
    bool nothingMatches() const { return m_nothingMatches; }

    // The search field's commands (CommandTextFieldModel::Command); every
    // one counts as handled.
    Q_INVOKABLE bool handleCommand(int command);
    // Chooses the row with this id (a click); unknown ids do nothing.
    Q_INVOKABLE void choose(const QString& id);
    // The pointer entered this row.
    Q_INVOKABLE void highlightRow(const QString& id);
    // Rebuilds the rows now (the agents' places have no signal of their own).
    Q_INVOKABLE void rebuild();

    void chooseRow(const ProjectPicker::Row& row);

signals:
    void trackerChanged();
    void desktopChanged();
    void noticesChanged();
    void choiceChanged();
    void placeholderChanged();
    void offersChanged();
    void takenChanged();
    void searchChanged();
    void creatingChanged();
    void rowsChanged();
    void highlightedChanged();
    void dismissRequested();
    // The chosen pair, each a text or null; only when C++ set no onChange.
    void change(const QVariant& projectId, const QVariant& taskId);
    void split();
    void ignore();

private:
    void createProject(const QString& name);
    void setCreating(bool creating);
    void setHighlight(std::optional<QString> id);
    void updateHighlightedRow();
    OnChange changeCallback();

    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<Desktop> m_desktop;
    QPointer<Notices> m_notices;
    std::optional<QString> m_projectId;
    std::optional<QString> m_taskId;
    bool m_choosingAnew = false;
    QString m_placeholder = QStringLiteral("Search projects, tasks or clients");
    bool m_offersSplit = false;
    bool m_offersIgnore = false;
    ProjectPicker::Taken m_taken;
    QJSValue m_takenFunction;
    OnChange m_onChange;
    Action m_onSplit;
    Action m_onIgnore;
    AgentsNowSource m_agentsNow;
    Creator m_creator;
    Clock m_clock;
    QString m_search;
    bool m_creating = false;
    std::vector<ProjectPicker::Row> m_rowValues;
    PickerRowList m_rows;
    ListHighlight m_highlight;
    int m_highlightedRow = -1;
    bool m_nothingMatches = true;
    InputConnections m_trackerConnections;
    // The creation; `creating` follows it.
    ActionRunner* m_actions = nullptr;
};

} // namespace Quorvel
