/*
 * Declares the row type, the row list and the view model behind a QML tags screen. Bound
 * properties are read from cached state: rows from m_rows, isEmpty and countText from m_tagCount,
 * canAdd from m_canAdd. Private update methods refresh that state from the tracker and emit the
 * matching signals, so a new input must lead to one of them or the screen goes stale. Invokable
 * methods open or close the name sheet and the delete question, and the task-returning ones do the
 * work.
 */
#pragma once

#include "Catalog/Projects/CatalogScreenModel.h"
#include "Kit/InputConnections.h"
#include "Kit/NameSheet/NameSheetModel.h"
#include "Records/TagResponse.h"
#include "Support/IdListModel.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>


namespace QCoro {
// A declaration is enough for return types here; code that calls or defines these functions needs
// the full QCoro header.
template <typename T>
class Task;
}

namespace Quorvel {

// One line of the list, holding just what the screen shows plus the id that is handed back to
// menu() and perform().
struct TagRow {
    QString id;
    QString name;

    // Compares the fields one by one, so two rows are equal when both id and name match.
    friend bool operator==(const TagRow&, const TagRow&) = default;
};

class TagRowList : public QuorvelKit::IdListModel<TagRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit TagRowList(QObject* parent = nullptr);
};

// The tags screen: the workspace's tags by name; adding where the
// workspace lets the user create tags, renaming and deleting for a
// workspace admin. A new tag goes into the catalog through the tracker
// (no reload); a rename reloads the catalog; a delete reloads everything
// the tracker shows, since entries lose the tag.
class TagsViewModel : public CatalogScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel* rows READ rowList CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY rowsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY rowsChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY canAddChanged)
    Q_PROPERTY(Quorvel::NameSheetModel* nameSheet READ nameSheet NOTIFY nameSheetChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage CONSTANT)
    Q_PROPERTY(QString deleteActionTitle READ deleteActionTitle CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)

public:
    explicit TagsViewModel(QObject* parent = nullptr);
    ~TagsViewModel() override;

    TagRowList& rows() { return m_rows; }
    // The same object for the model's whole life, which is why the property is CONSTANT; changes
    // reach the view through the list model's own signals.
    QAbstractListModel* rowList() { return &m_rows; }
    bool isEmpty() const;
    // "1 tag", else the count and " tags".
    QString countText() const;
    bool canAdd() const { return m_canAdd; }
    NameSheetModel* nameSheet() const { return m_nameSheet; }
    // True while a tag waits for confirmation; confirmDelete() and cancelDelete() both end that
    // state.
    bool deleting() const { return m_deleting.has_value(); }
    QString deleteTitle() const;
    QString deleteMessage() const
    {
        return QStringLiteral("It is removed from every time entry that has it. The time itself stays.");
    }
    QString deleteActionTitle() const { return QStringLiteral("Delete Tag"); }
    QString subtitle() const { return QStringLiteral("Labels that cut across projects, such as meeting, review or overtime."); }

    std::vector<MenuItem> menu(const QString& id) const;
    // The QML form of menu(), converted to variants because QML reads a QVariantList.
    Q_INVOKABLE QVariantList menuItems(const QString& id) const { return variantList(menu(id)); }
    Q_INVOKABLE void perform(const QString& id, const QString& action);
    // Opens the rename sheet for an admin; an unknown id closes the open sheet instead.
    Q_INVOKABLE void primaryAction(const QString& id);
    Q_INVOKABLE void startAdding();
    Q_INVOKABLE void closeNameSheet();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();

    QCoro::Task<void> addTag(QString name);
    QCoro::Task<void> renameTag(QuorvelAPI::TagResponse tag, QString name);
    QCoro::Task<void> deleteTag(QuorvelAPI::TagResponse tag);

signals:
    // Announces a changed count, not a changed list: a rename alone does not emit it.
    void rowsChanged();
    void canAddChanged();
    void nameSheetChanged();
    void deletingChanged();

protected:
    void contextDidChange() override;

private:
    void updateRows();
    void updateCanAdd();
    void openNameSheet(NameSheetModel* sheet);

    TagRowList m_rows;
    bool m_canAdd = false;
    int m_tagCount = 0;
    // A QPointer, so it turns null by itself if the sheet is destroyed elsewhere.
    QPointer<NameSheetModel> m_nameSheet;
    // A copy of the tag in question; having a value is what makes deleting true.
    std::optional<QuorvelAPI::TagResponse> m_deleting;
    InputConnections m_connections;
};

} // namespace Quorvel
