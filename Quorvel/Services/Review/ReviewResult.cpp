/*
 * Builds previews of entries from a time range, either by cutting it at the starts of stretches or
 * by sharing its time out by percent.
 */
#include "Services/Review/ReviewResult.h"

#include "Entries/SplitPart.h"
#include "Services/SplitApplier/SplitApplier.h"

#include <algorithm>

namespace Quorvel {

std::vector<ReviewResult> ReviewResult::fromStretches(const std::vector<QuorvelKit::SplitSuggestion::Stretch>& stretches,
                                                      const QuorvelKit::DateInterval& range)
{
    // The outer bounds come from the range, not the stretches, so gaps go to the stretch before
    // them. With a range of 9:00 to 12:00 and stretches starting at 9:05 and 10:30, the results
    // are 9:00 to 10:30 and 10:30 to 12:00.
    std::vector<QuorvelAPI::Instant> bounds{range.start};
    for (std::size_t i = 1; i < stretches.size(); ++i) bounds.push_back(stretches[i].range.start);
    bounds.push_back(range.end);
    std::vector<ReviewResult> results;
    results.reserve(stretches.size());
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        // A next bound that lies earlier gives an empty interval instead of a negative one.
        const QuorvelKit::DateInterval interval{bounds[i], std::max(bounds[i], bounds[i + 1])};
        results.push_back(ReviewResult{interval, {Piece{stretches[i].target, interval.duration()}}});
    }
    return results;
}

ReviewResult ReviewResult::fromParts(const std::vector<QuorvelKit::SplitPart>& parts,
                                     const QuorvelKit::DateInterval& range)
{
    std::vector<qint64> percents;
    percents.reserve(parts.size());
    for (const QuorvelKit::SplitPart& part : parts) percents.push_back(part.percent);
    const std::vector<double> seconds = SplitApplier::roundedSeconds(percents, range.duration());
    ReviewResult result{range, {}};
    // Pieces keep the order of the parts, as seconds are matched to them by index.
    for (std::size_t i = 0; i < std::min(parts.size(), seconds.size()); ++i) {
        std::optional<QuorvelKit::SplitSuggestion::Target> target;
        if (parts[i].projectId) target = QuorvelKit::SplitSuggestion::Target::project(*parts[i].projectId);
        result.pieces.push_back(Piece{std::move(target), seconds[i]});
    }
    return result;
}

} // namespace Quorvel
