#pragma once

#include "Splitting/SplitSuggestion.h"
#include "Time/DateInterval.h"

#include <optional>
#include <vector>

namespace QuorvelKit {
struct SplitPart;
}

namespace Quorvel {

// One entry that taking a review item would leave: its time range and how
// that time divides between targets. A plain value.
struct ReviewResult {
    // A share of the range: a project or a repository without one (none:
    // the time carries no project), and its seconds.
    struct Piece {
        std::optional<QuorvelKit::SplitSuggestion::Target> target;
        double seconds = 0;
        friend bool operator==(const Piece&, const Piece&) = default;
    };

    QuorvelKit::DateInterval range;
    std::vector<Piece> pieces;

    friend bool operator==(const ReviewResult&, const ReviewResult&) = default;

    // One result per stretch, cut at every later stretch's start inside
    // `range` (never running backwards), each with its stretch's target and
    // exact seconds. No stretches: no results.
    static std::vector<ReviewResult> fromStretches(const std::vector<QuorvelKit::SplitSuggestion::Stretch>& stretches,
                                                   const QuorvelKit::DateInterval& range);
    // The range with one piece per part: the range's whole minutes spread by
    // the parts' percents, as seconds; a part without a project has no target.
    static ReviewResult fromParts(const std::vector<QuorvelKit::SplitPart>& parts,
                                  const QuorvelKit::DateInterval& range);
};

} // namespace Quorvel
