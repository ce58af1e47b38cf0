#pragma once

#include "Catalog/Pickers/ProjectPickerModel.h"
#include "Kit/InputConnections.h"
#include "Kit/ListHighlight.h"
#include "Records/TagResponse.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace Quorvel {

class ActionRunner;
// The tag picker: the catalog's tags by name that match the search, a
// create row for a missing name, a highlight moved by the pointer and the
// search field's keys, and the entry's tags toggled one at a time. It keeps
// no choice: every change goes to `onChange` as the whole new list, and the
// caller gives it back as `tagIds`. It stays open after a choice; Escape
// asks the caller to close it (`dismissRequested`). Main thread only.
//
// A creation outlives the picker: it holds the tracker, the notices and the
// caller's callbacks. At its end it reads the caller's current list
// (`currentTagIds`), so toggles made meanwhile stay, and appends the new
// tag unless the list has it already.
class TagPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY trackerChanged)
    Q_PROPERTY(Quorvel::Notices* notices READ notices WRITE setNotices NOTIFY noticesChanged)
    Q_PROPERTY(QStringList tagIds READ tagIds WRITE setTagIds NOTIFY tagIdsChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rowsChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY rowsChanged)
    Q_PROPERTY(QAbstractListModel* rows READ rowList CONSTANT)
    Q_PROPERTY(QVariant highlighted READ highlighted NOTIFY highlightedChanged)
    Q_PROPERTY(int highlightedRow READ highlightedRow NOTIFY highlightedChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)

public:
    using OnChange = std::function<void(QStringList)>;
    using Current = std::function<QStringList()>;
    using Creator = std::function<QCoro::Task<QuorvelAPI::TagResponse>(QString)>;

    explicit TagPickerModel(QObject* parent = nullptr);
    ~TagPickerModel() override;

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    Notices* notices() const;
    void setNotices(Notices* notices);
    QStringList tagIds() const { return m_tagIds; }
    void setTagIds(const QStringList& ids);

    // The caller's pieces (C++): the new list, and a getter of its current
    // list for creations that end after other changes. Without them the
    // model signals `change` and reads its own `tagIds`.
    void setOnChange(OnChange onChange) { m_onChange = std::move(onChange); }
    void setCurrentTagIds(Current current) { m_current = std::move(current); }
    // Seam: how a tag is created (the tracker's createTag).
    void setCreator(Creator creator) { m_creator = std::move(creator); }
    // The locale of "contains, ignoring case" (the default locale).
    void setLocale(const QLocale& locale);

    QString search() const { return m_search; }
    void setSearch(const QString& search);
    bool creating() const { return m_creating; }
    // Settings loaded, and an admin or a member where members may.
    bool canCreate() const;
    QString placeholder() const;
    // The search without spaces and tabs at its ends.
    QString query() const;
    const std::vector<PickerRow>& rowValues() const { return m_rowValues; }
    QStringList rowIds() const;
    QAbstractListModel* rowList() { return &m_rows; }
    QVariant highlighted() const;
    const std::optional<QString>& highlightedId() const { return m_highlight.id(); }
    int highlightedRow() const { return m_highlightedRow; }
    bool empty() const { return m_rowValues.empty(); }
    QString emptyText() const;

    Q_INVOKABLE bool handleCommand(int command);
    // A tag id toggles it; "create" creates a tag named by the query.
    Q_INVOKABLE void choose(const QString& id);
    Q_INVOKABLE void highlightRow(const QString& id);

    // `tagIds` without every occurrence of `id`, or with it appended.
    static QStringList toggled(const QStringList& tagIds, const QString& id);

signals:
    void trackerChanged();
    void noticesChanged();
    void tagIdsChanged();
    void searchChanged();
    void creatingChanged();
    void rowsChanged();
    void highlightedChanged();
    void dismissRequested();
    // The whole new list; only when C++ set no onChange.
    void change(const QStringList& tagIds);

private:
    void rebuild();
    void setCreating(bool creating);
    void setHighlight(std::optional<QString> id);
    OnChange changeCallback();
    void createTag();

    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<Notices> m_notices;
    QStringList m_tagIds;
    OnChange m_onChange;
    Current m_current;
    Creator m_creator;
    QLocale m_locale;
    QString m_search;
    bool m_creating = false;
    std::vector<PickerRow> m_rowValues;
    PickerRowList m_rows;
    ListHighlight m_highlight;
    int m_highlightedRow = -1;
    InputConnections m_trackerConnections;
    // The creation; `creating` follows it.
    ActionRunner* m_actions = nullptr;
};

} // namespace Quorvel
