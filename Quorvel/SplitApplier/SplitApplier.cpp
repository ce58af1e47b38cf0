#include "SplitApplier/SplitApplier.h"

#include "Entries/SplitMath.h"
#include "Splits/SplitSuggestion.h"

#include <cmath>

namespace Quorvel::SplitApplier {

std::vector<qint64> roundedSeconds(const QuorvelKit::SplitSuggestion& suggestion, double seconds)
{
    const double minutes = std::isfinite(seconds) && seconds > 0 ? std::round(seconds / 60) : 0;
    std::vector<qint64> percents;
    percents.reserve(suggestion.parts.size());
    for (const QuorvelKit::SplitSuggestion::Part& part : suggestion.parts) percents.push_back(part.percent);
    std::vector<qint64> result = QuorvelKit::SplitMath::rescale(percents, qint64(minutes), 0);
    for (qint64& minute : result) minute *= 60;
    return result;
}

} // namespace Quorvel::SplitApplier
