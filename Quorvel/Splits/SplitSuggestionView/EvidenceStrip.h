#pragma once

#include "Splitting/SplitSuggestion.h"

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QString>

#include <vector>

namespace QuorvelKit {
class Catalog;
class UserTime;
} // namespace QuorvelKit

namespace Quorvel {

// The strip of agent activity behind a split suggestion, its popover and its
// spoken summary. Pure; the secondary colour follows the appearance, so
// callers pass it.
namespace EvidenceStrip {

inline constexpr double height = 17;

// A target's colour: a project's own colour (Brand's reading of its colour
// text), `secondary` when the catalog lacks the project, and for a
// repository without a project its agent-activity colour.
QColor targetColor(const QuorvelKit::SplitSuggestion::Target& target, const QuorvelKit::Catalog& catalog,
                   const QColor& secondary);

// A repository's name; a project's name in the catalog, else "a project".
QString targetName(const QuorvelKit::SplitSuggestion::Target& target, const QuorvelKit::Catalog& catalog);

// An open stretch: its rectangle, filled with the colour at 18 %, and the
// hatch lines drawn inside it (clipped to it).
struct Hatched {
    QRectF rect;
    std::vector<QLineF> lines;
    friend bool operator==(const Hatched&, const Hatched&) = default;
};

struct Mark {
    QRectF rect;
    QColor color;
    friend bool operator==(const Mark&, const Mark&) = default;
};

// What the strip draws at a width, in drawing order: the base line, the
// hatched open time (in `openColor`), the pieces, the prompt ticks. Empty
// (`drawn` false) when the range or the width is 0.
struct Geometry {
    bool drawn = false;
    QRectF baseLine;
    QColor openColor;
    std::vector<Hatched> open;
    std::vector<Mark> pieces;
    std::vector<Mark> prompts;
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

Geometry layout(const QuorvelKit::SplitSuggestion& suggestion, double width, const QuorvelKit::Catalog& catalog,
                const QColor& secondary);

// "1 prompt", "0 prompts", "5 prompts".
QString promptWords(qint64 count);
// The target's prompt count; 0 when it has none.
qint64 promptCount(const QuorvelKit::SplitSuggestion& suggestion, const QuorvelKit::SplitSuggestion::Target& target);

// The evidence as one spoken text: "Agent activity from … to …: " and each
// part's time and prompts, then one sentence per move of the work.
QString summary(const QuorvelKit::SplitSuggestion& suggestion, const QuorvelKit::Catalog& catalog,
                const QuorvelKit::UserTime& time);

// One line of the popover: the target's colour and name, "N prompts · 1h 05m".
struct PopoverRow {
    QColor color;
    QString name;
    QString detail;
    friend bool operator==(const PopoverRow&, const PopoverRow&) = default;
};
std::vector<PopoverRow> popoverRows(const QuorvelKit::SplitSuggestion& suggestion,
                                    const QuorvelKit::Catalog& catalog, const QColor& secondary);
// "Hatched: " … about the first part with unattributed time; empty when none.
QString popoverNote(const QuorvelKit::SplitSuggestion& suggestion, const QuorvelKit::Catalog& catalog);

} // namespace EvidenceStrip

} // namespace Quorvel
