#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Quorvel {

// The keyboard model of the searchable lists (the filter list, the project
// and tag pickers): the highlighted row, kept by its id, moved by Up and
// Down over the ordered ids of the rows that can be chosen and are shown
// now. Down from no highlight goes to the first id and Up to the last; both
// stop at the ends (no wrapping); a highlighted id that is not shown counts
// as no highlight. Each host decides what Return does with the highlight
// and whether a change of the search clears it.
class ListHighlight {
public:
    const std::optional<QString>& id() const { return m_id; }
    // Returns whether the highlight changed.
    bool set(std::optional<QString> id);
    bool clear() { return set(std::nullopt); }

    // The highlight's place among `visible`; none when nothing is
    // highlighted or the highlighted id is not among them.
    std::optional<qsizetype> position(const QStringList& visible) const;

    // Up and Down; nothing happens without visible ids. Return whether the
    // highlight changed.
    bool moveDown(const QStringList& visible);
    bool moveUp(const QStringList& visible);

private:
    std::optional<QString> m_id;
};

} // namespace Quorvel
