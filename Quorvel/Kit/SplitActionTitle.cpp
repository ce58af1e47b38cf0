/*
 * Words the title by the number of stretches, naming a time only when there is a single cut to
 * name.
 */
#include "Kit/SplitActionTitle.h"

#include "Kit/ClockText.h"
#include "Splitting/SplitSuggestion.h"

namespace Quorvel {

QString splitActionTitle(const QuorvelKit::SplitSuggestion& suggestion, const QuorvelKit::UserTime& time)
{
    if (!suggestion.stretches) return QStringLiteral("Split");
    const auto& stretches = *suggestion.stretches;
    // With two stretches the one cut lies where the second starts, hence index 1.
    if (stretches.size() == 2) return QStringLiteral("Split at ") + clockText(stretches[1].range.start, time);
    return QStringLiteral("Split into ") + QString::number(stretches.size()) + QStringLiteral(" Entries");
}

} // namespace Quorvel
