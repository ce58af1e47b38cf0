#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <algorithm>
#include <concepts>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace QuorvelKit {

// The part of every list model that does not depend on its row type: the
// role names, and the row count as a property for views ("count").
class IdListModelBase : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    int count() const { return rowCount(); }
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }
    // The role number of a role name; -1 for a name the model does not have.
    int roleFor(const QByteArray& name) const;

signals:
    void countChanged();

protected:
    IdListModelBase(QList<QByteArray> roleNames, QObject* parent);

    // The helpers of setRows: one signal pair around each change of the rows.
    void beginRemove(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
    void endRemove() { endRemoveRows(); }
    void beginInsert(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void endInsert() { endInsertRows(); }
    void beginMove(int from, int destination)
    {
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination);
    }
    void endMove() { endMoveRows(); }
    void rowChanged(int row, const QList<int>& roles) { emit dataChanged(index(row), index(row), roles); }

    // Which rows of `positions` (each row's place in the new order, in the
    // current order) stay where they are relative to each other: a longest
    // increasing run, so the fewest rows move.
    static std::vector<bool> steadyRows(const std::vector<int>& positions);

private:
    QHash<int, QByteArray> m_roleNames;
};

// A list model whose rows have a stable id (`Row::id`, hashable and
// comparable). setRows takes the whole new list and applies it as the fewest
// removes, moves and inserts plus a dataChanged naming the roles that differ,
// never a reset: a delegate keeps its row (focus, editing, animation) as long
// as the row's id stays. Ids are unique; of equal ids in a new list the first
// is kept.
//
// A subclass declares its roles once, each a member of the row or a
// captureless function of it, numbered from Qt::UserRole in that order:
//
//   struct ProjectRow { QString id; QString name; bool archived = false; };
//   class ProjectListModel : public IdListModel<ProjectRow> {
//       Q_OBJECT
//       QML_ELEMENT
//   public:
//       explicit ProjectListModel(QObject* parent = nullptr)
//           : IdListModel({role<&ProjectRow::name>("name"),
//                          role("title", [](const ProjectRow& r) { return r.name.toUpper(); })},
//                         parent) {}
//   };
template <typename Row>
class IdListModel : public IdListModelBase {
public:
    using Id = std::remove_cvref_t<decltype(std::declval<const Row&>().id)>;

    struct Role {
        QByteArray name;
        QVariant (*value)(const Row&);
    };

    // A role that shows a member of the row.
    template <auto member>
    static Role role(QByteArray name)
    {
        return {std::move(name), [](const Row& row) { return QVariant::fromValue(row.*member); }};
    }

    // A role computed from the row by a function without captures.
    template <typename F>
        requires std::is_empty_v<F> && std::default_initializable<F> && std::invocable<const F&, const Row&>
    static Role role(QByteArray name, F)
    {
        return {std::move(name), [](const Row& row) { return QVariant::fromValue(F{}(row)); }};
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int column = role - Qt::UserRole;
        if (!index.isValid() || index.model() != this || index.row() >= int(m_rows.size())) return {};
        if (column < 0 || column >= int(m_roles.size())) return {};
        return m_roles[column].value(m_rows[index.row()]);
    }

    const std::vector<Row>& rows() const { return m_rows; }
    const Row& row(int i) const { return m_rows.at(i); }

    // The row's current place; -1 when no row has this id.
    int indexOf(const Id& id) const
    {
        for (int i = 0; i < int(m_rows.size()); ++i)
            if (m_rows[i].id == id) return i;
        return -1;
    }

    // Makes the model show `next`, by id (see above).
    void setRows(std::vector<Row> next) { setRowsIn(0, rowCount(), std::move(next)); }

    // Makes rows [first, first + count) show `next`, by id, as setRows does
    // for the whole list, leaving the rows outside the range untouched and
    // unread: an update of the part of a long list that changed costs that
    // part. No id of `next` may be on a row outside the range (the caller's
    // range holds every row that changes).
    void setRowsIn(int first, int count, std::vector<Row> next)
    {
        Q_ASSERT(first >= 0 && count >= 0 && first + count <= rowCount());
        const int countBefore = rowCount();
        dropRepeatedIds(next);
        QHash<Id, int> nextPlace;
        nextPlace.reserve(qsizetype(next.size()));
        for (int i = 0; i < int(next.size()); ++i) nextPlace.insert(next[i].id, i);

        const int kept = removeRowsNotIn(nextPlace, first, first + count);
        moveRowsInto(nextPlace, first, first + kept);
        insertAndUpdate(std::move(next), first, kept);

        if (rowCount() != countBefore) emit countChanged();
    }

protected:
    IdListModel(std::vector<Role> roles, QObject* parent = nullptr)
        : IdListModelBase(namesOf(roles), parent), m_roles(std::move(roles))
    {
    }

private:
    static QList<QByteArray> namesOf(const std::vector<Role>& roles)
    {
        QList<QByteArray> names;
        for (const Role& r : roles) names.append(r.name);
        return names;
    }

    static void dropRepeatedIds(std::vector<Row>& rows)
    {
        QHash<Id, bool> seen;
        seen.reserve(qsizetype(rows.size()));
        std::erase_if(rows, [&seen](const Row& row) {
            if (seen.contains(row.id)) return true;
            seen.insert(row.id, true);
            return false;
        });
    }

    // Removes, last first, each run of rows in [begin, end) whose id is not
    // in the new list; how many rows of the range are left.
    int removeRowsNotIn(const QHash<Id, int>& nextPlace, int begin, int end)
    {
        int left = end - begin;
        int last = end - 1;
        while (last >= begin) {
            if (nextPlace.contains(m_rows[last].id)) {
                --last;
                continue;
            }
            int first = last;
            while (first > begin && !nextPlace.contains(m_rows[first - 1].id)) --first;
            beginRemove(first, last);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            endRemove();
            left -= last - first + 1;
            last = first - 1;
        }
        return left;
    }

    // Puts the remaining rows of [begin, end) in their new relative order.
    // The rows of a longest run already in order stay; every other row,
    // taken in the new order, moves to just after the row that precedes it
    // there.
    void moveRowsInto(const QHash<Id, int>& nextPlace, int begin, int end)
    {
        std::vector<int> positions;
        positions.reserve(std::size_t(end - begin));
        for (int i = begin; i < end; ++i) positions.push_back(nextPlace.value(m_rows[i].id));
        const std::vector<bool> steady = steadyRows(positions);

        std::vector<int> moving; // new positions of the rows that move, in new order
        for (std::size_t i = 0; i < positions.size(); ++i)
            if (!steady[i]) moving.push_back(positions[i]);
        if (moving.empty()) return;
        std::sort(moving.begin(), moving.end());

        std::vector<int> order = positions; // order[i]: new position of the row now at begin + i
        auto placeOf = [&order](int position) {
            return int(std::find(order.begin(), order.end(), position) - order.begin());
        };
        for (const int position : moving) {
            const int from = placeOf(position);
            // The row that precedes it in the new order among the rows kept.
            int after = -1;
            for (int i = 0; i < int(order.size()); ++i)
                if (order[i] < position && (after < 0 || order[i] > order[after])) after = i;
            const int destination = after + 1; // an index before the move
            if (destination == from || destination == from + 1) continue;
            beginMove(begin + from, begin + destination);
            const int to = destination > from ? destination - 1 : destination;
            Row moved = std::move(m_rows[begin + from]);
            m_rows.erase(m_rows.begin() + begin + from);
            m_rows.insert(m_rows.begin() + begin + to, std::move(moved));
            order.erase(order.begin() + from);
            order.insert(order.begin() + to, position);
            endMove();
        }
    }

    // The `kept` rows from `begin` on are now in the new order: inserts each
    // run of new rows at its place, then takes the new values of the kept
    // rows, telling views which roles changed.
    void insertAndUpdate(std::vector<Row> next, int begin, int kept)
    {
        int size = kept; // the rows of the range so far
        for (int i = 0; i < int(next.size());) {
            if (i < size && m_rows[begin + i].id == next[i].id) {
                Row& shown = m_rows[begin + i];
                // An equal row has equal roles: nothing to compare or tell.
                if constexpr (std::equality_comparable<Row>) {
                    if (shown == next[i]) {
                        ++i;
                        continue;
                    }
                }
                QList<int> roles;
                for (int r = 0; r < int(m_roles.size()); ++r)
                    if (m_roles[r].value(shown) != m_roles[r].value(next[i])) roles.append(Qt::UserRole + r);
                shown = std::move(next[i]);
                if (!roles.isEmpty()) rowChanged(begin + i, roles);
                ++i;
                continue;
            }
            // A run of new rows: up to the next kept row, or to the end.
            int end = i + 1;
            while (end < int(next.size()) && !(i < size && next[end].id == m_rows[begin + i].id)) ++end;
            beginInsert(begin + i, begin + end - 1);
            m_rows.insert(m_rows.begin() + begin + i, std::make_move_iterator(next.begin() + i),
                          std::make_move_iterator(next.begin() + end));
            endInsert();
            size += end - i;
            i = end;
        }
    }

    std::vector<Role> m_roles;
    std::vector<Row> m_rows;
};

} // namespace QuorvelKit
