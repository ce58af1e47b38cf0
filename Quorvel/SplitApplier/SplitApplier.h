#pragma once

#include "AppModel/TimeStretch.h"
#include "Entries/SplitPart.h"

#include <optional>
#include <vector>

namespace QuorvelKit {
class Catalog;
struct SplitSuggestion;
} // namespace QuorvelKit

namespace Quorvel {

// Turns what the split engine found for an entry into what saving it sends.
// Stateless functions of their arguments and the catalog.
namespace SplitApplier {

// The suggestion's separate stretches of time with their project and task,
// or none when it has none.
std::optional<std::vector<TimeStretch>> stretches(const QuorvelKit::SplitSuggestion& suggestion,
                                                  const QuorvelKit::Catalog& catalog);
// The suggestion's parts as percent shares, or none when they cannot be.
std::optional<std::vector<QuorvelKit::SplitPart>> shares(const QuorvelKit::SplitSuggestion& suggestion,
                                                         const QuorvelKit::Catalog& catalog);

} // namespace SplitApplier

} // namespace Quorvel
