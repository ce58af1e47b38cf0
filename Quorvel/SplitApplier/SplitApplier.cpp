#include "SplitApplier/SplitApplier.h"

#include "Splits/SplitSuggestion.h"
#include "Workspace/Catalog.h"

namespace Quorvel::SplitApplier {

// The least the screens need until the applier reads the suggestion: no
// stretches, and no shares.
std::optional<std::vector<TimeStretch>> stretches(const QuorvelKit::SplitSuggestion&, const QuorvelKit::Catalog&)
{
    return std::nullopt;
}

std::optional<std::vector<QuorvelKit::SplitPart>> shares(const QuorvelKit::SplitSuggestion&, const QuorvelKit::Catalog&)
{
    return std::nullopt;
}

} // namespace Quorvel::SplitApplier
