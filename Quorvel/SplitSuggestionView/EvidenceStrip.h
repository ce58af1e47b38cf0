#pragma once

#include "Splits/SplitSuggestion.h"

#include <QColor>

namespace QuorvelKit {
class Catalog;
} // namespace QuorvelKit

namespace Quorvel {

// The strip of agent activity behind a split suggestion.
namespace EvidenceStrip {

// A target's colour: a project's own colour (Brand's reading of its colour
// text), `secondary` when the catalog lacks the project, and for a
// repository without a project its agent-activity colour. The secondary
// colour follows the appearance, so the caller passes it.
QColor targetColor(const QuorvelKit::SplitSuggestion::Target& target, const QuorvelKit::Catalog& catalog,
                   const QColor& secondary);

} // namespace EvidenceStrip

} // namespace Quorvel
