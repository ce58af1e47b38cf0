/*
 * Builds a suggestion from activity segments. Segments inside the entry, and quiet gaps between
 * neighbours of one target, become pieces whose lengths are summed per target. Time without a
 * piece goes to the entry's own project if it has one, and targets with too small a share drop
 * out. The rest become parts with percents, while the same pieces and open intervals feed the cut
 * by time. Placements are cached for one call only, so piecesIn and collectPrompts each ask for
 * them anew.
 */
#include "Splitting/SplitSuggestion.h"

#include "Entries/SplitMath.h"

#include <algorithm>
#include <cmath>

namespace QuorvelKit {

namespace {

using QuorvelAPI::Instant;
using Target = SplitSuggestion::Target;

// The part of `range` inside `other` when it lasts more than 0 s.
std::optional<DateInterval> lastingOverlap(const DateInterval& range, const DateInterval& other)
{
    std::optional<DateInterval> overlap = range.intersection(other);
    // Intervals that merely touch would otherwise yield pieces of no length.
    if (overlap && !(overlap->duration() > 0)) overlap.reset();
    return overlap;
}

// A target's sums while a suggestion is built.
struct Totals {
    double attention = 0;
    double unattributed = 0;
    std::vector<ActivityRepository> repositories;
    // Earliest moment of the target's time; it decides the order of the parts.
    Instant first;
    std::vector<std::optional<QString>> tasks; // distinct; none counts as a value of its own
};

} // namespace

std::optional<SplitSuggestion::Placed> SplitSuggestion::segmentTarget(const AttentionSegment& segment,
                                                                      const Placement& place,
                                                                      QHash<Lookup, Placed>& cache)
{
    if (!segment.repository.isRepository) return std::nullopt;
    // Segments with equal repository and branches share one answer, so a `place` that looked at
    // other fields of the segment would get the first segment's result reused.
    Lookup key{segment.repository, segment.branches};
    if (const auto hit = cache.constFind(key); hit != cache.constEnd()) return *hit;
    // Calling an empty std::function throws, so a missing `place` counts as nothing placed and the
    // repository itself becomes the target.
    const std::optional<RepositoryLinks::Placement> placement = place ? place(segment) : std::nullopt;
    Placed placed = placement ? Placed{Target::project(placement->projectId), placement->taskId}
                              : Placed{Target::repository(segment.repository), std::nullopt};
    cache.insert(std::move(key), placed);
    return placed;
}

std::vector<std::optional<SplitSuggestion::Placed>>
SplitSuggestion::segmentTargets(const std::vector<const AttentionSegment*>& segments, const Placement& place)
{
    QHash<Lookup, Placed> cache;
    std::vector<std::optional<Placed>> result;
    result.reserve(segments.size());
    for (const AttentionSegment* segment : segments) result.push_back(segmentTarget(*segment, place, cache));
    return result;
}

std::vector<std::optional<SplitSuggestion::Placed>>
SplitSuggestion::segmentTargets(const std::vector<AttentionSegment>& segments, const Placement& place)
{
    // The pointers refer into `segments`, which outlives the call below.
    std::vector<const AttentionSegment*> pointers;
    pointers.reserve(segments.size());
    for (const AttentionSegment& segment : segments) pointers.push_back(&segment);
    return segmentTargets(pointers, place);
}

std::vector<SplitSuggestion::Prompt> SplitSuggestion::collectPrompts(const std::vector<ActivityDay>& days,
                                                                     const DateInterval& range, const Placement& place)
{
    QHash<Lookup, Placed> cache;
    std::vector<Prompt> prompts;
    std::vector<Instant> inside;
    for (const ActivityDay& day : days) {
        for (const AttentionSegment& segment : day.attention) {
            inside.clear();
            for (const Instant date : segment.prompts) {
                if (range.start <= date && date < range.end) inside.push_back(date);
            }
            // Segments without a prompt in the range are skipped before any placement is asked
            // for.
            if (inside.empty()) continue;
            const std::optional<Placed> placed = segmentTarget(segment, place, cache);
            if (!placed) continue;
            for (const Instant date : inside) prompts.push_back(Prompt{placed->target, date});
        }
    }
    // A stable sort keeps prompts of the same instant in day and segment order.
    std::stable_sort(prompts.begin(), prompts.end(),
                     [](const Prompt& a, const Prompt& b) { return a.date < b.date; });
    return prompts;
}

std::vector<SplitSuggestion::Piece> SplitSuggestion::piecesIn(const DateInterval& range,
                                                            const std::vector<ActivityDay>& days,
                                                            const Placement& place)
{
    // These point into `days`, so nothing is copied and `days` must stay unchanged until the
    // pieces are made.
    std::vector<const AttentionSegment*> sorted;
    std::vector<const DateInterval*> ignored;
    for (const ActivityDay& day : days) {
        for (const AttentionSegment& segment : day.attention) sorted.push_back(&segment);
        for (const DateInterval& interval : day.ignored) ignored.push_back(&interval);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const AttentionSegment* a, const AttentionSegment* b) {
        return a->range.start < b->range.start;
    });
    const size_t n = sorted.size();

    // Only segments with time inside the range, or with a gap to their
    // neighbour inside it (and that neighbour), can give pieces; only they
    // are placed.
    std::vector<std::optional<DateInterval>> own(n);
    std::vector<std::optional<DateInterval>> gap(n);
    std::vector<char> wanted(n, 0);
    // For the range 9:00-10:00 and segments 8:40-8:55 and 9:10-9:30, the first has no time of its
    // own inside, but the gap clipped to 9:00-9:10 marks both as wanted, since a bridge needs both
    // targets.
    for (size_t i = 0; i < n; ++i) {
        own[i] = lastingOverlap(range, sorted[i]->range);
        if (own[i]) wanted[i] = 1;
        if (i + 1 < n && sorted[i]->range.end < sorted[i + 1]->range.start) {
            gap[i] = lastingOverlap(range, DateInterval{sorted[i]->range.end, sorted[i + 1]->range.start});
            if (gap[i]) wanted[i] = wanted[i + 1] = 1;
        }
    }
    std::vector<const AttentionSegment*> placedSegments;
    // Maps a sorted index to its place among the wanted segments. Unwanted ones keep 0, which is
    // not their target, so targetOf may be asked only for wanted indices.
    std::vector<size_t> slot(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!wanted[i]) continue;
        slot[i] = placedSegments.size();
        placedSegments.push_back(sorted[i]);
    }
    const std::vector<std::optional<Placed>> targets = segmentTargets(placedSegments, place);
    const auto targetOf = [&](size_t i) -> const std::optional<Placed>& { return targets[slot[i]]; };

    std::vector<Piece> result;
    for (size_t i = 0; i < n; ++i) {
        if (!wanted[i]) continue;
        const std::optional<Placed>& placed = targetOf(i);
        if (!placed) continue;
        const AttentionSegment& segment = *sorted[i];
        if (own[i]) result.push_back(Piece{placed->target, *own[i], segment.repository, placed->taskId});
        if (!gap[i]) continue;
        // A gap at i has marked i + 1 as wanted, so its slot is valid.
        const std::optional<Placed>& next = targetOf(i + 1);
        if (!next || !(next->target == placed->target)) continue;
        // The gap is taken unclipped here: ignored work in it blocks the bridge even when that
        // work lies outside `range`.
        const DateInterval between{segment.range.end, sorted[i + 1]->range.start};
        const bool ignoredWork = std::any_of(ignored.begin(), ignored.end(), [&](const DateInterval* interval) {
            return interval->start < between.end && interval->end > between.start;
        });
        if (ignoredWork) continue;
        // A bridge carries a task only when both sides agree on it.
        std::optional<QString> task = placed->taskId == next->taskId ? placed->taskId : std::nullopt;
        result.push_back(Piece{placed->target, *gap[i], segment.repository, std::move(task)});
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Piece& a, const Piece& b) { return a.range.start < b.range.start; });
    return result;
}

std::optional<SplitSuggestion> SplitSuggestion::build(Instant start, Instant end, const std::vector<ActivityDay>& days,
                                                      const std::optional<QString>& projectId,
                                                      const Placement& place)
{
    // An end before the start becomes a range of zero length, which the next check turns away.
    const DateInterval range{start, std::max(start, end)};
    if (!(range.duration() > 0)) return std::nullopt;

    std::vector<Piece> placedPieces = piecesIn(range, days, place);
    if (placedPieces.empty()) return std::nullopt;
    // Overlapping pieces are each counted in full, so this sum can exceed the length of the entry.
    double covered = 0;
    for (const Piece& piece : placedPieces) covered += piece.range.duration();
    if (covered < minimumCovered) return std::nullopt;

    std::vector<Target> order; // targets as first met
    QHash<Target, Totals> totals;
    // Finds or creates the sums of a target and notes new ones in `order`, because a QHash has no
    // stable order. A later insert can invalidate the returned reference, so use it before the
    // next call.
    const auto totalsOf = [&](const Target& target, Instant first) -> Totals& {
        auto found = totals.find(target);
        if (found == totals.end()) {
            order.push_back(target);
            found = totals.insert(target, Totals{.first = first});
        }
        return *found;
    };
    for (const Piece& piece : placedPieces) {
        Totals& t = totalsOf(piece.target, piece.range.start);
        t.attention += piece.range.duration();
        if (std::find(t.repositories.begin(), t.repositories.end(), piece.repository) == t.repositories.end())
            t.repositories.push_back(piece.repository);
        t.first = std::min(t.first, piece.range.start);
        // Pieces without a task add an empty value, so a mix of one task and none counts as two.
        if (std::find(t.tasks.begin(), t.tasks.end(), piece.taskId) == t.tasks.end()) t.tasks.push_back(piece.taskId);
    }

    std::vector<DateInterval> open;
    // The cursor is the furthest end so far, which relies on pieces sorted by start. In an hour
    // with pieces at minutes 10-20 and 15-25, the open intervals are 0-10 and 25-60.
    Instant cursor = range.start;
    for (const Piece& piece : placedPieces) {
        if (piece.range.start > cursor) open.push_back(DateInterval{cursor, piece.range.start});
        cursor = std::max(cursor, piece.range.end);
    }
    if (cursor < range.end) open.push_back(DateInterval{cursor, range.end});

    std::optional<Target> fallback;
    if (projectId) fallback = Target::project(*projectId);
    // An entry project without pieces enters the sums only here, so it can become a part on open
    // time alone.
    if (fallback && !open.empty()) {
        Totals& t = totalsOf(*fallback, open.front().start);
        double unattributed = 0;
        for (const DateInterval& interval : open) unattributed += interval.duration();
        t.unattributed = unattributed;
        // Open time may precede the project's first piece and move its part forward.
        t.first = std::min(t.first, open.front().start);
    }

    double total = 0;
    for (const Target& target : order) total += totals[target].attention + totals[target].unattributed;

    std::vector<Target> kept;
    for (const Target& target : order) {
        const Totals& t = totals[target];
        // The total is at least the 600 s checked above, so the division is defined. Of 3600 s, a
        // target with 360 s stays and one with 300 s drops out.
        if ((t.attention + t.unattributed) / total >= minimumShare) kept.push_back(target);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const Target& a, const Target& b) { return totals[a].first < totals[b].first; });
    if (kept.size() < 2 || kept.size() > 6) return std::nullopt;

    std::vector<qint64> weights;
    weights.reserve(kept.size());
    // Dropped targets are left out of the weights, so the percents spread over the kept ones: 1800
    // s and 1200 s give 60 and 40, whatever was dropped.
    for (const Target& target : kept) weights.push_back(std::llround(totals[target].attention + totals[target].unattributed));
    const std::vector<qint64> percents = SplitMath::rescale(weights, 100, 0);

    SplitSuggestion suggestion;
    QSet<Target> keptSet;
    QSet<Target> required;
    for (size_t i = 0; i < kept.size(); ++i) {
        Totals& t = totals[kept[i]];
        // Open time adds no task value, so a part made of open time alone has an empty list and
        // gets no task.
        std::optional<QString> task = t.tasks.size() == 1 ? t.tasks.front() : std::nullopt;
        suggestion.parts.push_back(Part{kept[i], std::move(t.repositories), t.attention, t.unattributed, percents[i],
                                        std::move(task)});
        keptSet.insert(kept[i]);
        // A target with only open time may lose its stretch without spoiling the split by time;
        // one with attention may not.
        if (t.attention > 0) required.insert(kept[i]);
    }

    std::vector<Run> runs;
    runs.reserve(placedPieces.size() + open.size());
    for (const Piece& piece : placedPieces) runs.push_back(Run{piece.target, piece.range});
    // Open time at the very start goes to the entry's own project; later open time stays a gap for
    // the merge to hand to a neighbour. Without a fallback both are gaps.
    for (const DateInterval& interval : open)
        runs.push_back(Run{interval.start == range.start ? fallback : std::nullopt, interval});
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& a, const Run& b) { return a.range.start < b.range.start; });

    suggestion.stretches = mergeStretches(runs, keptSet, required, range);
    // The cap is needed because overlapping pieces can push the ratio above 1.
    suggestion.coverage = std::min(1.0, covered / range.duration());
    suggestion.range = range;
    // Pieces and open intervals can be moved now, since the runs hold their own copies.
    suggestion.pieces = std::move(placedPieces);
    suggestion.open = std::move(open);
    suggestion.prompts = collectPrompts(days, range, place);
    suggestion.fallback = std::move(fallback);
    return suggestion;
}

} // namespace QuorvelKit
