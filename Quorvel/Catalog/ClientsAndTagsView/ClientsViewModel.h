#pragma once

#include "Catalog/Projects/CatalogScreenModel.h"
#include "Kit/InputConnections.h"
#include "Kit/NameSheet/NameSheetModel.h"
#include "Records/ClientResponse.h"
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

struct ClientRow {
    QString id;
    QString name;
    bool archived = false;
    QString projectsText; // "1 active project", "3 active projects"

    friend bool operator==(const ClientRow&, const ClientRow&) = default;
};

class ClientRowList : public QuorvelKit::IdListModel<ClientRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit ClientRowList(QObject* parent = nullptr);
};

// The clients screen: the workspace's clients by name (archived ones only
// with "Show archived"), and, for a workspace admin, adding, renaming,
// archiving, restoring and deleting them. Every change goes to the server
// and is followed by a reload of the catalog; the rows follow the catalog.
class ClientsViewModel : public CatalogScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showArchived READ showArchived WRITE setShowArchived NOTIFY showArchivedChanged)
    Q_PROPERTY(QAbstractListModel* rows READ rowList CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY rowsChanged)
    Q_PROPERTY(Quorvel::NameSheetModel* nameSheet READ nameSheet NOTIFY nameSheetChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage CONSTANT)
    Q_PROPERTY(QString deleteActionTitle READ deleteActionTitle CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)

public:
    explicit ClientsViewModel(QObject* parent = nullptr);
    ~ClientsViewModel() override;

    bool showArchived() const { return m_showArchived; }
    void setShowArchived(bool showArchived);
    ClientRowList& rows() { return m_rows; }
    QAbstractListModel* rowList() { return &m_rows; }
    bool isEmpty() const { return m_rows.rowCount() == 0; }
    NameSheetModel* nameSheet() const { return m_nameSheet; }
    bool deleting() const { return m_deleting.has_value(); }
    QString deleteTitle() const;
    QString deleteMessage() const { return QStringLiteral("Its projects stay, without a client."); }
    QString deleteActionTitle() const { return QStringLiteral("Delete Client"); }
    QString subtitle() const
    {
        return QStringLiteral("The people and companies you work for. Assign them to projects.");
    }

    // The catalog's clients kept by `showArchived`, by name.
    std::vector<QuorvelAPI::ClientResponse> visibleClients() const;

    // The row menu for a row id: empty for a member or an unknown id.
    std::vector<MenuItem> menu(const QString& id) const;
    Q_INVOKABLE QVariantList menuItems(const QString& id) const { return variantList(menu(id)); }
    // Runs a menu item's action for the row.
    Q_INVOKABLE void perform(const QString& id, const QString& action);
    // A double-click on a row: the rename sheet, for an admin.
    Q_INVOKABLE void primaryAction(const QString& id);
    // "New Client".
    Q_INVOKABLE void startAdding();
    Q_INVOKABLE void closeNameSheet();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();

    // The screen's operations (each awaits the catalog reload after success).
    QCoro::Task<void> addClient(QString name);
    QCoro::Task<void> renameClient(QuorvelAPI::ClientResponse client, QString name);
    QCoro::Task<void> setArchived(QuorvelAPI::ClientResponse client, bool archived);
    QCoro::Task<void> deleteClient(QuorvelAPI::ClientResponse client);

signals:
    void showArchivedChanged();
    void rowsChanged();
    void nameSheetChanged();
    void deletingChanged();

protected:
    void contextDidChange() override;

private:
    std::optional<QuorvelAPI::ClientResponse> menuClient(const QString& id) const;
    void updateRows();
    void openNameSheet(NameSheetModel* sheet);

    bool m_showArchived = false;
    ClientRowList m_rows;
    QPointer<NameSheetModel> m_nameSheet;
    std::optional<QuorvelAPI::ClientResponse> m_deleting;
    InputConnections m_catalogConnections;
};

} // namespace Quorvel
