#pragma once

#include "Catalog/Projects/CatalogScreenModel.h"
#include "Kit/NameSheet/NameSheetModel.h"
#include "Records/TaskResponse.h"
#include "Support/IdListModel.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>


namespace QCoro {
template <typename T>
class Task;
}

namespace Quorvel {

struct TaskRow {
    QString id;
    QString name;
    bool isDone = false;
    bool hasEstimate = false;
    qint64 estimateSeconds = 0;
    qint64 trackedSeconds = 0;
    QString trackedText; // Durations.short of the tracked time
    QString checkHelp;   // "Done" or "Mark done"

    friend bool operator==(const TaskRow&, const TaskRow&) = default;
};

class TaskRowList : public QuorvelKit::IdListModel<TaskRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit TaskRowList(QObject* parent = nullptr);
};

// The tasks sheet of one project, read from the catalog on every change:
// open tasks before done ones, each group by name. A user who may manage
// the project adds, renames, ticks off and deletes tasks (a delete after a
// confirmation); each change goes to the server and is followed by a
// reload of the catalog, and the rows change only then.
class ProjectTasksModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the projects screen.")
    Q_PROPERTY(bool hasProject READ hasProject NOTIFY projectChanged)
    Q_PROPERTY(QString projectName READ projectName NOTIFY projectChanged)
    Q_PROPERTY(QString projectColor READ projectColor NOTIFY projectChanged)
    Q_PROPERTY(QString trackedText READ trackedText NOTIFY projectChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY projectChanged)
    Q_PROPERTY(bool hasTasks READ hasTasks NOTIFY projectChanged)
    Q_PROPERTY(QAbstractListModel* rows READ rowList CONSTANT)
    Q_PROPERTY(QString newTask READ newTask WRITE setNewTask NOTIFY newTaskChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY canAddChanged)
    Q_PROPERTY(Quorvel::NameSheetModel* nameSheet READ nameSheet NOTIFY nameSheetChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteActionTitle READ deleteActionTitle CONSTANT)

public:
    // The tasks of the tracker's project `projectId`, changed through the app
    // model's facade.
    ProjectTasksModel(AppModel* app, QuorvelKit::Tracker* tracker, QString projectId, QObject* parent = nullptr);
    ~ProjectTasksModel() override;

    QString projectId() const { return m_projectId; }
    bool hasProject() const;
    QString projectName() const;
    QString projectColor() const;
    QString trackedText() const;
    bool canManage() const;
    bool hasTasks() const;
    TaskRowList& rows() { return m_rows; }
    QAbstractListModel* rowList() { return &m_rows; }
    QString newTask() const { return m_newTask; }
    void setNewTask(const QString& text);
    // An action of the sheet runs (an addition, a change or a delete).
    bool busy() const { return m_actions->busy(); }
    // "Add Task" is enabled: something besides spaces typed, no add running.
    bool canAdd() const;
    NameSheetModel* nameSheet() const { return m_nameSheet; }
    bool deleting() const { return m_deleting.has_value(); }
    QString deleteTitle() const;
    QString deleteMessage() const;
    QString deleteActionTitle() const { return QStringLiteral("Delete Task"); }

    // Open before done; then by the code points of the names' NFC forms.
    static std::vector<QuorvelAPI::TaskResponse> taskOrder(std::vector<QuorvelAPI::TaskResponse> tasks);

    std::vector<MenuItem> menu(const QString& taskId) const;
    Q_INVOKABLE QVariantList menuItems(const QString& taskId) const { return CatalogScreenModel::variantList(menu(taskId)); }
    Q_INVOKABLE void perform(const QString& taskId, const QString& action);
    // The add field's Return and "Add Task".
    Q_INVOKABLE void addTask();
    // The checkbox: asks for `done`; the row shows the catalog's value.
    Q_INVOKABLE void setDone(const QString& taskId, bool done);
    Q_INVOKABLE void closeNameSheet();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();

    QCoro::Task<void> renameTask(QuorvelAPI::TaskResponse task, QString name);
    QCoro::Task<void> deleteTask(QuorvelAPI::TaskResponse task);

signals:
    void projectChanged();
    void newTaskChanged();
    void busyChanged();
    void canAddChanged();
    void nameSheetChanged();
    void deletingChanged();

private:
    std::optional<QuorvelAPI::TaskResponse> task(const QString& taskId) const;
    void updateRows();

    const CatalogScreenContext m_context;
    ActionRunner* m_actions = new ActionRunner(this);
    const QString m_projectId;
    TaskRowList m_rows;
    QString m_newTask;
    QPointer<NameSheetModel> m_nameSheet;
    std::optional<QuorvelAPI::TaskResponse> m_deleting;
};

} // namespace Quorvel
