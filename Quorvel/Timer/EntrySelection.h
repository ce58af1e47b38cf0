#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace Quorvel {

// The entry list's selection: the selected entry ids and the anchor of a
// range, moved by clicks and arrow keys over the rows that can be selected,
// in the list's order (`setOrder`). Rows of locked days are not in that
// order, so they never enter. Ids outlive changes of the order: an id whose
// row is gone stays selected until a click, a key or `remove` drops it;
// every use looks the ids up again.
class EntrySelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The entry list's model owns its selection.")
    Q_PROPERTY(QStringList ids READ ids NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // The row the last click or key went to; empty before any.
    Q_PROPERTY(QString cursor READ cursor NOTIFY changed)

public:
    explicit EntrySelection(QObject* parent = nullptr);

    // The selected ids, in the list's order, then any no longer listed.
    QStringList ids() const;
    int count() const { return int(m_ids.size()); }
    QString cursor() const { return m_cursor.value_or(QString()); }
    Q_INVOKABLE bool isSelected(const QString& id) const;

    // The ids that can be selected, in the list's order.
    void setOrder(std::vector<QString> order);
    const std::vector<QString>& order() const { return m_order; }

    // A click: alone selects the row; with `toggle` (Ctrl, ⌘ on macOS) adds
    // or removes it; with `extend` (Shift) selects from the anchor to it. A
    // row that cannot be selected changes nothing.
    Q_INVOKABLE void click(const QString& id, bool toggle, bool extend);
    // The arrow keys: to the row before (`up`) or after the last one moved
    // to; with `extend` from the anchor to it. With nothing selected, Down
    // takes the first row and Up the last.
    Q_INVOKABLE void move(bool up, bool extend);
    Q_INVOKABLE void clear();
    void remove(const QStringList& ids);

signals:
    void changed();

private:
    void assign(std::vector<QString> ids);
    int indexOf(const QString& id) const;
    std::vector<QString> range(int from, int to) const;

    std::vector<QString> m_order;
    std::vector<QString> m_ids;
    std::optional<QString> m_anchor;
    // The row the last click or key went to.
    std::optional<QString> m_cursor;
};

} // namespace Quorvel
