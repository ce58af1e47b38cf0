/*
 * Turns a list of runs ordered by start into one stretch per target, and reads finished stretches
 * back out as project stretches. Merging treats targets that were not kept as gaps, joins equal
 * neighbours, then gives gaps and short runs to a neighbour until neither is left or one run
 * remains. Each target may then own a single run, otherwise there is no split by time. Rounded cut
 * points are shared by neighbouring stretches, so the result fills the entry without holes.
 */
#include "Splitting/SplitSuggestion.h"

#include "Time/Minutes.h"

#include <algorithm>

namespace QuorvelKit {

namespace {

using Run = SplitSuggestion::Run;

// Neighbours with equal targets (or two gaps) become one run.
void joinEqualNeighbours(std::vector<Run>& runs)
{
    std::vector<Run> joined;
    joined.reserve(runs.size());
    for (Run& run : runs) {
        if (!joined.empty() && joined.back().target == run.target) {
            joined.back().range.end = run.range.end;
        } else {
            joined.push_back(std::move(run));
        }
    }
    runs = std::move(joined);
}

// The run to give away: gaps before short target runs, then the shortest,
// then the earliest. None when no gap and no short run is left.
std::optional<size_t> absorbedRun(const std::vector<Run>& runs)
{
    std::optional<size_t> best;
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        const bool gap = !run.target;
        // A target run of exactly 600 s stays; a shorter one can be given away.
        if (!gap && !(run.range.duration() < SplitSuggestion::minimumRun)) continue;
        if (!best) {
            best = i;
            continue;
        }
        const Run& held = runs[*best];
        const bool heldGap = !held.target;
        // The strict comparison keeps the earlier of two equally long runs.
        if ((gap && !heldGap) || (gap == heldGap && run.range.duration() < held.range.duration())) best = i;
    }
    return best;
}

} // namespace

std::optional<std::vector<SplitSuggestion::Stretch>>
SplitSuggestion::mergeStretches(const std::vector<Run>& pieces, const QSet<Target>& kept,
                                const QSet<Target>& required, const DateInterval& range)
{
    std::vector<Run> runs;
    runs.reserve(pieces.size());
    for (const Run& piece : pieces) {
        Run run{std::nullopt, piece.range};
        if (piece.target && kept.contains(*piece.target)) run.target = piece.target;
        runs.push_back(std::move(run));
    }
    // The loop below compares one pair after each step, which is enough only because no equal
    // neighbours exist when it starts.
    joinEqualNeighbours(runs);

    // Runs come from the pieces of one entry, so this O(runs²) loop stays small.
    while (runs.size() > 1) {
        // With A 9:00-9:25, a gap to 9:30, A to 9:40 and B to 10:00, the gap goes to the first A,
        // which then joins the second: A 9:00-9:40, B 9:40-10:00.
        const std::optional<size_t> chosen = absorbedRun(runs);
        if (!chosen) break;
        const size_t i = *chosen;
        // The first run has no predecessor, so its successor takes the time.
        if (i == 0) runs[1].range.start = runs[0].range.start;
        else runs[i - 1].range.end = runs[i].range.end;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
        // Only the run that took the time and its new neighbour can be equal now.
        if (i > 0 && i < runs.size() && runs[i - 1].target == runs[i].target) {
            runs[i - 1].range.end = runs[i].range.end;
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    if (runs.size() < 2) return std::nullopt;
    QSet<Target> owners;
    for (const Run& run : runs) {
        if (!run.target) return std::nullopt;
        // A target that comes back, as in A, B, A with long runs, has no single stretch.
        if (owners.contains(*run.target)) return std::nullopt;
        owners.insert(*run.target);
    }
    // A required target whose runs were all absorbed would vanish from the split, so there is
    // none.
    for (const Target& target : required) {
        if (!owners.contains(target)) return std::nullopt;
    }

    std::vector<QuorvelAPI::Instant> points{range.start};
    for (size_t i = 1; i < runs.size(); ++i) {
        const QuorvelAPI::Instant boundary = nearestMinute(runs[i].range.start);
        points.push_back(std::clamp(boundary, range.start, range.end));
    }
    points.push_back(range.end);
    // Rounding and clamping can make two points meet, which would leave an empty stretch.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (!(points[i] < points[i + 1])) return std::nullopt;
    }

    std::vector<Stretch> stretches;
    stretches.reserve(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) stretches.push_back(Stretch{*runs[i].target, {points[i], points[i + 1]}});
    return stretches;
}

std::optional<std::vector<SplitSuggestion::TimeStretch>> SplitSuggestion::timeStretches() const
{
    if (!stretches) return std::nullopt;
    std::vector<TimeStretch> result;
    result.reserve(stretches->size());
    for (const Stretch& stretch : *stretches) {
        const QString* project = stretch.target.projectID();
        if (!project) return std::nullopt;
        std::optional<QString> taskId;
        // Stretches carry no task, so it comes from the part with the same target.
        for (const Part& part : parts) {
            if (part.target == stretch.target) {
                taskId = part.taskId;
                break;
            }
        }
        result.push_back(TimeStretch{*project, stretch.range, std::move(taskId)});
    }
    return result;
}

} // namespace QuorvelKit
