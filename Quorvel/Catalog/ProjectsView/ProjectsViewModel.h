#pragma once

#include "Catalog/Projects/CatalogScreenModel.h"
#include "Kit/InputConnections.h"
#include "Records/ProjectResponse.h"
#include "Support/IdListModel.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("Catalog/ProjectsView/ProjectEditorModel.h")
Q_MOC_INCLUDE("Catalog/ProjectsView/ProjectTasksModel.h")

namespace QCoro {
template <typename T>
class Task;
}

namespace Quorvel {

class ProjectEditorModel;
class ProjectTasksModel;

struct ProjectRow {
    QString id;
    QString name;
    QString color;
    bool isPrivate = false;
    bool isBillable = false;
    bool isArchived = false;
    QString clientText;     // the client's name, or "—"
    bool hasClient = false; // the project names a client (primary style)
    QString tasksText;      // "2 open", or "—" without tasks
    QString trackedText;    // Durations.short
    qint64 trackedSeconds = 0;
    bool hasEstimate = false;
    qint64 estimateSeconds = 0;

    friend bool operator==(const ProjectRow&, const ProjectRow&) = default;
};

class ProjectRowList : public QuorvelKit::IdListModel<ProjectRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit ProjectRowList(QObject* parent = nullptr);
};

// The projects screen: the catalog's projects narrowed by status, client
// and a search, sorted by name; the editor and tasks sheets; archiving,
// restoring and deleting (after a confirmation); the project's page of the
// web app.
class ProjectsViewModel : public CatalogScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status READ statusText WRITE setStatusText NOTIFY filtersChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY filtersChanged)
    Q_PROPERTY(QString clientFilter READ clientFilter WRITE setClientFilter NOTIFY filtersChanged)
    Q_PROPERTY(QVariantList clientChoices READ clientChoiceList NOTIFY clientChoicesChanged)
    Q_PROPERTY(QAbstractListModel* rows READ rowList CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyDescription READ emptyDescription NOTIFY rowsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY canCreateChanged)
    Q_PROPERTY(Quorvel::ProjectEditorModel* editor READ editor NOTIFY editorChanged)
    Q_PROPERTY(Quorvel::ProjectTasksModel* tasksSheet READ tasksSheet NOTIFY tasksSheetChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteActionTitle READ deleteActionTitle CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)

public:
    enum class Status { active, archived, all };
    using Opener = std::function<bool(const QUrl&)>;

    explicit ProjectsViewModel(QObject* parent = nullptr);
    ~ProjectsViewModel() override;

    Status status() const { return m_status; }
    void setStatus(Status status);
    QString statusText() const;
    void setStatusText(const QString& status);
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    QString clientFilter() const { return m_clientFilter; }
    void setClientFilter(const QString& filter);
    // "All clients" (""), "No client" ("none"), a separator, then every
    // client of the catalog by name.
    QVariantList clientChoiceList() const;
    ProjectRowList& rows() { return m_rows; }
    QAbstractListModel* rowList() { return &m_rows; }
    bool isEmpty() const { return m_rows.rowCount() == 0; }
    QString emptyTitle() const;
    QString emptyDescription() const;
    bool canCreate() const { return m_canCreate; }
    ProjectEditorModel* editor() const;
    ProjectTasksModel* tasksSheet() const;
    bool deleting() const { return m_deleting.has_value(); }
    QString deleteTitle() const;
    QString deleteMessage() const;
    QString deleteActionTitle() const { return QStringLiteral("Delete Project"); }
    QString subtitle() const { return QStringLiteral("Group your time by project, and by task within a project"); }

    // QDesktopServices::openUrl unless a test replaces it.
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // The table's projects: status, client and search, then by name.
    std::vector<QuorvelAPI::ProjectResponse> visibleProjects() const;
    // The delete message for a project.
    static QString deleteMessage(const QuorvelAPI::ProjectResponse& project);

    std::vector<MenuItem> menu(const QString& id) const;
    Q_INVOKABLE QVariantList menuItems(const QString& id) const { return variantList(menu(id)); }
    Q_INVOKABLE void perform(const QString& id, const QString& action);
    // A double-click or Return on a row: the tasks sheet.
    Q_INVOKABLE void primaryAction(const QString& id);
    // "New Project".
    Q_INVOKABLE void newProject();
    Q_INVOKABLE void closeEditor();
    Q_INVOKABLE void closeTasksSheet();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();

    QCoro::Task<void> setArchived(QuorvelAPI::ProjectResponse project, bool archived);
    QCoro::Task<void> deleteProject(QuorvelAPI::ProjectResponse project);

signals:
    void filtersChanged();
    void clientChoicesChanged();
    void rowsChanged();
    void canCreateChanged();
    void editorChanged();
    void tasksSheetChanged();
    void deletingChanged();

protected:
    void contextDidChange() override;

private:
    void updateRows();
    void updateCanCreate();
    void openEditor(std::optional<QuorvelAPI::ProjectResponse> project);
    void openTasks(const QString& projectId);

    Status m_status = Status::active;
    QString m_search;
    QString m_clientFilter;
    ProjectRowList m_rows;
    bool m_canCreate = false;
    bool m_catalogEmpty = true;
    QPointer<ProjectEditorModel> m_editor;
    QPointer<ProjectTasksModel> m_tasksSheet;
    std::optional<QuorvelAPI::ProjectResponse> m_deleting;
    Opener m_opener;
    InputConnections m_connections;
};

} // namespace Quorvel
