/*
 * Finds the agent attention that time entries leave uncovered and adds it up per project. Segments
 * are clipped to a range, the merged entries are cut out of them, and the pieces left are joined
 * into stretches; intervals does this, and stretches then asks projectSeconds for the shares
 * inside each one. earlierStart and recentStretch take the last element of that list, so they rely
 * on the order by start that merge gives. No state is kept between calls.
 */
#include "Splitting/UntrackedActivity.h"

#include "Time/Minutes.h"

#include <algorithm>

namespace QuorvelKit::UntrackedActivity {

using QuorvelAPI::Instant;

namespace {

// The covered parts of `window`: the entries' intersections with it, merged.
std::vector<DateInterval> coveredIn(const std::vector<DateInterval>& entries, const DateInterval& window)
{
    std::vector<DateInterval> covered;
    for (const DateInterval& entry : entries) {
        if (const std::optional<DateInterval> inside = entry.intersection(window)) covered.push_back(*inside);
    }
    // A gap of 0 joins overlapping and touching entries, so 0–100 and 100–200 become 0–200. This
    // gives the sorted, disjoint list that subtract needs.
    return merge(std::move(covered), 0);
}

// `stretch` starting at its start floored to the minute, but not before `bound`.
Stretch startingOnMinute(Stretch stretch, Instant bound)
{
    // A start at 10:07:42 becomes 10:07:00, but with a bound of 10:07:20 it becomes 10:07:20.
    stretch.range.start = std::max(flooredMinute(stretch.range.start), bound);
    return stretch;
}

// The repositories whose work in `interval` is uncovered and placed on no
// project, most uncovered seconds first.
std::vector<ActivityRepository> unplacedRepositories(const std::vector<AttentionSegment>& segments,
                                                     const std::vector<DateInterval>& entries,
                                                     const DateInterval& interval, const Placement& place)
{
    const std::vector<DateInterval> covered = coveredIn(entries, interval);
    std::vector<std::pair<ActivityRepository, double>> found;
    for (const AttentionSegment& segment : segments) {
        if (!segment.repository.isRepository) continue;
        const std::optional<DateInterval> inside = segment.range.intersection(interval);
        if (!inside || !(inside->duration() > 0)) continue;
        if (place && place(segment)) continue;
        double total = 0;
        for (const DateInterval& piece : subtract(covered, *inside)) total += piece.duration();
        if (!(total > 0)) continue;
        // Segments group by the repository's identity, or by its key when it has none. The first
        // segment seen supplies the repository that is returned.
        const QString key = segment.repository.identity.value_or(segment.repository.key);
        const auto same = std::find_if(found.begin(), found.end(), [&](const auto& f) {
            return f.first.identity.value_or(f.first.key) == key;
        });
        if (same == found.end()) found.emplace_back(segment.repository, total);
        else same->second += total;
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<ActivityRepository> repositories;
    for (auto& f : found) repositories.push_back(std::move(f.first));
    return repositories;
}

} // namespace

std::vector<DateInterval> merge(std::vector<DateInterval> intervals, double gap)
{
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const DateInterval& a, const DateInterval& b) { return a.start < b.start; });
    std::vector<DateInterval> result;
    for (const DateInterval& interval : intervals) {
        // With a gap of 1200, 0–100 and 1300–1400 lie exactly 1200 s apart and become 0–1400.
        if (!result.empty() && interval.start.secondsSince(result.back().end) <= gap) {
            // The larger end is kept because an interval can lie inside the one before: 20–50
            // after 0–100 must not shorten it to 50.
            result.back().end = std::max(result.back().end, interval.end);
        } else {
            result.push_back(interval);
        }
    }
    return result;
}

std::vector<DateInterval> subtract(const std::vector<DateInterval>& covered, const DateInterval& interval)
{
    std::vector<DateInterval> pieces;
    // The cursor marks where the uncovered rest begins. For 0–100 with covers 10–20 and 50–120 it
    // moves from 0 to 20 to 120, giving 0–10 and 20–50 and no tail. With covers out of order,
    // covered time would be reported as free.
    Instant cursor = interval.start;
    for (const DateInterval& cover : covered) {
        if (!(cover.end > cursor && cover.start < interval.end)) continue;
        if (cover.start > cursor) pieces.push_back(DateInterval{cursor, cover.start});
        cursor = std::max(cursor, cover.end);
    }
    if (cursor < interval.end) pieces.push_back(DateInterval{cursor, interval.end});
    std::erase_if(pieces, [](const DateInterval& piece) { return !(piece.duration() > 0); });
    return pieces;
}

std::vector<DateInterval> intervals(const std::vector<AttentionSegment>& segments,
                                    const std::vector<DateInterval>& entries, const DateInterval& range, Instant now)
{
    const Instant end = std::min(now, range.end);
    // Ends the work for a range that is empty or starts at or after now, before a reversed window
    // is built.
    if (end <= range.start) return {};
    const DateInterval window{range.start, end};
    const std::vector<DateInterval> covered = coveredIn(entries, window);

    std::vector<DateInterval> free;
    for (const AttentionSegment& segment : segments) {
        const std::optional<DateInterval> inside = segment.range.intersection(window);
        if (!inside || !(inside->duration() > 0)) continue;
        for (const DateInterval& piece : subtract(covered, *inside)) free.push_back(piece);
    }
    // Joining comes before the length test, so short pieces count together: two of 100 s that lie
    // 600 s apart form a stretch of 800 s and stay, while a lone piece of 100 s is dropped.
    // Joining also bridges an entry of up to 1200 s between two pieces.
    std::vector<DateInterval> merged = merge(std::move(free), mergeGap);
    std::erase_if(merged, [](const DateInterval& interval) { return interval.duration() < minimumLength; });
    return merged;
}

ProjectSeconds projectSeconds(const std::vector<AttentionSegment>& segments, const std::vector<DateInterval>& entries,
                              const DateInterval& range, const Placement& place)
{
    const std::vector<DateInterval> covered = coveredIn(entries, range);
    ProjectSeconds seconds;
    for (const AttentionSegment& segment : segments) {
        const std::optional<DateInterval> inside = segment.range.intersection(range);
        if (!inside || !(inside->duration() > 0)) continue;
        const std::optional<QString> key = place ? place(segment) : std::nullopt;
        double total = 0;
        for (const DateInterval& piece : subtract(covered, *inside)) total += piece.duration();
        // Each segment is counted on its own, so two that overlap both add their full seconds and
        // the sum can exceed the length of the range.
        seconds[key] += total;
    }
    return seconds;
}

std::vector<Stretch> stretches(const std::vector<AttentionSegment>& segments, const std::vector<DateInterval>& entries,
                               const DateInterval& range, Instant now, const Placement& place)
{
    std::vector<Stretch> result;
    for (const DateInterval& interval : intervals(segments, entries, range, now)) {
        // Counts again inside this stretch alone. Entries bridged by the joining are cut out once
        // more, so their time adds to no project.
        const ProjectSeconds seconds = projectSeconds(segments, entries, interval, place);
        Stretch stretch;
        stretch.range = interval;
        std::vector<std::pair<QString, double>> projects;
        for (const auto& [key, total] : seconds) {
            if (key) projects.emplace_back(*key, total);
            else stretch.unlinked = total;
        }
        std::sort(projects.begin(), projects.end(), [](const auto& a, const auto& b) {
            if (a.second != b.second) return a.second > b.second;
            return a.first < b.first;
        });
        for (auto& project : projects) stretch.projects.push_back(std::move(project.first));
        if (stretch.unlinked > 0) stretch.repositories = unplacedRepositories(segments, entries, interval, place);
        result.push_back(std::move(stretch));
    }
    return result;
}

std::optional<Stretch> earlierStart(Instant start, const std::vector<AttentionSegment>& segments,
                                    const std::vector<DateInterval>& entries, Instant notBefore,
                                    const Placement& place)
{
    if (!(notBefore < start)) return std::nullopt;
    std::vector<Stretch> found = stretches(segments, entries, DateInterval{notBefore, start}, start, place);
    if (found.empty()) return std::nullopt;
    Stretch& latest = found.back();
    // For a start at 10:00:00, a stretch ending at 9:55:00 is 300 s away and still counts; one
    // ending at 9:54:59 does not.
    if (start.secondsSince(latest.range.end) > nearness) return std::nullopt;
    return startingOnMinute(std::move(latest), notBefore);
}

std::optional<Stretch> recentStretch(const std::vector<AttentionSegment>& segments,
                                     const std::vector<DateInterval>& entries, Instant from, Instant now,
                                     const Placement& place, double minimum)
{
    if (!(from < now)) return std::nullopt;
    std::vector<Stretch> found = stretches(segments, entries, DateInterval{from, now}, now, place);
    if (found.empty()) return std::nullopt;
    Stretch& latest = found.back();
    if (now.secondsSince(latest.range.end) > nearness) return std::nullopt;
    if (latest.projects.empty()) return std::nullopt;
    // A stretch keeps the order of its projects but not their seconds, so they are counted again,
    // over the range before its start is moved to the minute. Gaps do not count: a stretch of 1500
    // s with 800 s of work for the top project fails a minimum of 900.
    const ProjectSeconds seconds = projectSeconds(segments, entries, latest.range, place);
    const auto top = seconds.find(latest.projects.front());
    const double topSeconds = top == seconds.end() ? 0 : top->second;
    if (topSeconds < minimum) return std::nullopt;
    return startingOnMinute(std::move(latest), from);
}

} // namespace QuorvelKit::UntrackedActivity
