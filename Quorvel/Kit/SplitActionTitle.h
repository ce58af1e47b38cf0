#pragma once

#include <QString>

namespace QuorvelKit {
struct SplitSuggestion;
class UserTime;
} // namespace QuorvelKit

namespace Quorvel {

// The title of taking a split: "Split" without stretches; "Split at " and the
// second stretch's start in the user's clock with exactly two; else "Split
// into ", the number of stretches and " Entries".
QString splitActionTitle(const QuorvelKit::SplitSuggestion& suggestion, const QuorvelKit::UserTime& time);

} // namespace Quorvel
