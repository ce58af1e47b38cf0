/*
 * Detects when the work during an entry stops fitting its split, and computes the parts that fit
 * from then on. Activity is first cut into pieces placed on projects; two checks then look for
 * parts that went quiet and for an outside project that joined. The earlier finding is returned
 * with a moment on a whole minute, and `applying` turns it into a new list of parts with adjusted
 * percentages.
 */
#include "Splitting/SplitDrift.h"

#include "Entries/SplitMath.h"
#include "Time/Minutes.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace QuorvelKit::SplitDrift {

using QuorvelAPI::Instant;

namespace {

// When the addition gives no value, the latest representable instant stands in, so a window simply
// stays open.
Instant later(Instant moment, double seconds)
{
    return moment.addingSeconds(seconds).value_or(Instant::fromMicros(std::numeric_limits<qint64>::max()));
}

// A part is quiet when its own activity has ended while the other parts demonstrably carried on.
// All quiet parts are reported together, with one shared moment.
std::optional<Drift> quietDrift(const std::vector<QString>& distinct, const QSet<QString>& parts, Instant since,
                                const DateInterval& entry, const std::vector<ProjectRange>& pieces)
{
    std::vector<QString> candidates;
    std::optional<Instant> latestIdle;
    for (const QString& part : distinct) {
        std::optional<Instant> last;
        for (const auto& [project, range] : pieces) {
            if (project == part) last = last ? std::max(*last, range.end) : range.end;
        }
        // A part with no activity in the entry is never reported: there is no point at which it
        // stopped.
        if (!last) continue;
        // Activity before `since` can't move the moment back: if the last piece ended at 09:40 and
        // `since` is 10:00, the part is idle from 10:00.
        const Instant idle = std::max(since, *last);
        if (entry.end.secondsSince(idle) < quietSeconds) continue;
        QSet<QString> others = parts;
        others.remove(part);
        const Instant windowEnd = later(idle, quietSeconds);
        if (activeSeconds(others, DateInterval{idle, windowEnd}, pieces) < othersSeconds) continue;
        // The others must also be active after the first `joinSeconds` of the window, so a burst
        // right after the part stopped is not enough.
        if (!(activeSeconds(others, DateInterval{later(idle, joinSeconds), windowEnd}, pieces) > 0)) continue;
        candidates.push_back(part);
        // The latest idle start is used because only from then on are all the reported parts
        // quiet.
        latestIdle = latestIdle ? std::max(*latestIdle, idle) : idle;
    }
    // At least one part has to remain, or there would be nothing to carry the time after the
    // moment.
    if (candidates.empty() || candidates.size() >= distinct.size()) return std::nullopt;
    const std::optional<Instant> at = roundedMoment(*latestIdle, entry);
    if (!at) return std::nullopt;
    return Drift::quiet(std::move(candidates), *at);
}

// Finds a project outside the split with at least `joinSeconds` of activity since the given
// moment, adding up its separate pieces.
std::optional<Drift> joinedDrift(const std::vector<QString>& distinct, const QSet<QString>& parts, Instant since,
                                 const DateInterval& entry, const std::vector<ProjectRange>& pieces)
{
    constexpr size_t mostParts = 5;
    if (distinct.size() > mostParts) return std::nullopt;
    struct Gathered {
        double seconds = 0;
        Instant first;
    };
    QHash<QString, Gathered> outside;
    const DateInterval window{since, entry.end};
    for (const auto& [project, range] : pieces) {
        if (parts.contains(project)) continue;
        const std::optional<DateInterval> inside = range.intersection(window);
        if (!inside || !(inside->duration() > 0)) continue;
        auto found = outside.find(project);
        // Inserted with 0 seconds because the line below adds this piece for new and known
        // projects alike.
        if (found == outside.end()) found = outside.insert(project, Gathered{0, inside->start});
        found->seconds += inside->duration();
        found->first = std::min(found->first, inside->start);
    }
    const QString* chosen = nullptr;
    const Gathered* best = nullptr;
    for (auto it = outside.cbegin(); it != outside.cend(); ++it) {
        if (it->seconds < joinSeconds) continue;
        // The earliest start wins, then the most seconds, then the smaller id. This settles every
        // tie, so the choice doesn't depend on QHash's order.
        const bool better = !best || it->first < best->first ||
                            (it->first == best->first &&
                             (it->seconds > best->seconds || (it->seconds == best->seconds && it.key() < *chosen)));
        if (better) {
            chosen = &it.key();
            best = &*it;
        }
    }
    if (!best) return std::nullopt;
    const std::optional<Instant> at = roundedMoment(best->first, entry);
    if (!at) return std::nullopt;
    return Drift::joined(*chosen, *at);
}

} // namespace

// Ranges are added one by one without merging, so two that overlap both count in full.
double activeSeconds(const QSet<QString>& projects, const DateInterval& window, const std::vector<ProjectRange>& ranges)
{
    double total = 0;
    for (const auto& [project, range] : ranges) {
        if (!projects.contains(project)) continue;
        if (const std::optional<DateInterval> inside = range.intersection(window)) total += inside->duration();
    }
    return total;
}

std::optional<Instant> roundedMoment(Instant moment, const DateInterval& interval)
{
    const Instant rounded = nearestMinute(moment);
    // Strictly inside, so time remains on both sides of the moment. In an entry from 10:00 to
    // 11:00, 10:00:20 rounds to 10:00 and gives none.
    if (!(interval.start < rounded && rounded < interval.end)) return std::nullopt;
    return rounded;
}

std::optional<Drift> drift(const std::vector<QString>& partIds, Instant start, Instant since, Instant end,
                           const std::vector<ActivityDay>& days, const SplitSuggestion::Placement& place)
{
    if (!(start < end) || partIds.empty()) return std::nullopt;
    // Keeps the starting point within the entry; at the entry's end the remaining window is empty
    // and neither check finds anything.
    const Instant clamped = std::min(std::max(start, since), end);
    const DateInterval entry{start, end};

    std::vector<ProjectRange> pieces;
    // Pieces on repositories without a project are left out, so they can neither keep a part
    // active nor join.
    for (const SplitSuggestion::Piece& piece : SplitSuggestion::piecesIn(entry, days, place)) {
        if (const QString* project = piece.target.projectID()) pieces.emplace_back(*project, piece.range);
    }

    // Repeated ids are dropped in order, because quietDrift compares the number of quiet parts
    // with the number of distinct ones.
    std::vector<QString> distinct;
    QSet<QString> parts;
    for (const QString& id : partIds) {
        if (parts.contains(id)) continue;
        parts.insert(id);
        distinct.push_back(id);
    }

    std::optional<Drift> quiet = quietDrift(distinct, parts, clamped, entry, pieces);
    std::optional<Drift> joined = joinedDrift(distinct, parts, clamped, entry, pieces);
    // On equal moments the quiet finding wins.
    if (quiet && joined) return joined->moment() < quiet->moment() ? joined : quiet;
    return quiet ? quiet : joined;
}

std::vector<SplitPart> applying(const std::vector<SplitPart>& parts, const Drift& drift,
                                const std::function<bool(const QString&)>& isBillable)
{
    if (const Drift::Quiet* quiet = std::get_if<Drift::Quiet>(&drift.value)) {
        std::vector<SplitPart> kept;
        for (const SplitPart& part : parts) {
            // A part without a project is compared as the empty id, so an empty id among the quiet
            // ones removes it.
            const QString project = part.projectId.value_or(QString());
            if (std::find(quiet->ids.begin(), quiet->ids.end(), project) == quiet->ids.end()) kept.push_back(part);
        }
        std::vector<qint64> percents;
        for (const SplitPart& part : kept) percents.push_back(part.percent);
        const std::vector<qint64> rescaled = SplitMath::rescale(percents, 100, 0);
        for (size_t i = 0; i < kept.size(); ++i) kept[i].percent = rescaled[i];
        return kept;
    }
    const Drift::Joined& joined = std::get<Drift::Joined>(drift.value);
    std::vector<qint64> percents;
    for (const SplitPart& part : parts) percents.push_back(part.percent);
    // The new percentages line up with the old parts by position, and the last one belongs to the
    // newcomer.
    const std::vector<qint64> added = SplitMath::addPart(percents);
    std::vector<SplitPart> result = parts;
    for (size_t i = 0; i < result.size(); ++i) result[i].percent = added[i];
    SplitPart newcomer;
    newcomer.projectId = joined.id;
    // Without a callback the newcomer is not billable.
    newcomer.isBillable = isBillable ? isBillable(joined.id) : false;
    newcomer.percent = added.back();
    // An empty description, not an absent one, is set when the existing parts are found to be
    // described.
    if (SplitMath::describesParts(parts)) newcomer.description = QString();
    result.push_back(std::move(newcomer));
    return result;
}

} // namespace QuorvelKit::SplitDrift
