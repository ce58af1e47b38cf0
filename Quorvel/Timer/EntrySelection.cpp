/*
 * Keeps the selected entry ids and moves them by clicks and arrow keys over the order last given.
 * Both inputs find their row in that order, update cursor and anchor, and hand a whole new id list
 * to `assign`, the one place that replaces the selection and signals it.
 */
#include "Timer/EntrySelection.h"

#include <algorithm>

namespace Quorvel {

EntrySelection::EntrySelection(QObject* parent) : QObject(parent) {}

QStringList EntrySelection::ids() const
{
    QStringList list;
    for (const QString& id : m_order)
        if (isSelected(id)) list.push_back(id);
    for (const QString& id : m_ids)
        if (!list.contains(id)) list.push_back(id);
    return list;
}

bool EntrySelection::isSelected(const QString& id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

void EntrySelection::setOrder(std::vector<QString> order) { m_order = std::move(order); }

int EntrySelection::indexOf(const QString& id) const
{
    const auto it = std::find(m_order.begin(), m_order.end(), id);
    return it == m_order.end() ? -1 : int(it - m_order.begin());
}

std::vector<QString> EntrySelection::range(int from, int to) const
{
    // The anchor may lie below the target: from 4 to 2 gives rows 2, 3 and 4. Both positions must
    // be valid indexes, which the callers check first.
    if (from > to) std::swap(from, to);
    return {m_order.begin() + from, m_order.begin() + to + 1};
}

void EntrySelection::assign(std::vector<QString> ids)
{
    // Compares order too; an identical list sends no signal.
    if (ids == m_ids) return;
    m_ids = std::move(ids);
    emit changed();
}

void EntrySelection::click(const QString& id, bool toggle, bool extend)
{
    const int index = indexOf(id);
    if (index < 0) return;
    m_cursor = id;
    // The anchor stays put while extending, so repeated Shift clicks pivot on the same row.
    // Without an anchor in the order, this goes on as a click without `extend`.
    if (extend && m_anchor && indexOf(*m_anchor) >= 0) {
        assign(range(indexOf(*m_anchor), index));
        return;
    }
    m_anchor = id;
    if (toggle) {
        std::vector<QString> ids = m_ids;
        const auto it = std::find(ids.begin(), ids.end(), id);
        if (it == ids.end())
            ids.push_back(id);
        else
            ids.erase(it);
        assign(std::move(ids));
        return;
    }
    assign({id});
}

void EntrySelection::move(bool up, bool extend)
{
    if (m_order.empty()) return;
    const int current = m_cursor ? indexOf(*m_cursor) : -1;
    int next = 0;
    // Also taken when the cursor's row has left the order.
    if (current < 0)
        next = up ? int(m_order.size()) - 1 : 0;
    else
        next = std::clamp(current + (up ? -1 : 1), 0, int(m_order.size()) - 1);
    const QString id = m_order[next];
    m_cursor = id;
    if (extend && m_anchor && indexOf(*m_anchor) >= 0) {
        assign(range(indexOf(*m_anchor), next));
        return;
    }
    m_anchor = id;
    assign({id});
}

void EntrySelection::clear()
{
    m_anchor.reset();
    m_cursor.reset();
    assign({});
}

// Anchor and cursor stay, so the arrow keys go on from the same row while it is in the order.
void EntrySelection::remove(const QStringList& ids)
{
    std::vector<QString> kept;
    for (const QString& id : m_ids)
        if (!ids.contains(id)) kept.push_back(id);
    assign(std::move(kept));
}

} // namespace Quorvel

#include "moc_EntrySelection.cpp"
