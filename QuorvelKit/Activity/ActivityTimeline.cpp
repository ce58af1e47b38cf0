/*
 * Builds the activity of one day from sessions that may begin before it or end after it. Each
 * session is first tied to the repository of its top-most ancestor, and the ignored repositories
 * are picked out. Two separate passes follow: touches of root sessions become attention segments
 * and blocks, and event dates become agent runs. Totals and parallel time are derived from those
 * results, so clipping and filtering have to come first. The lookup tables hold pointers into
 * `sessions`, which must stay unchanged during the call.
 */
#include "Activity/ActivityTimeline.h"

#include "Support/UnicodeText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace QuorvelKit::ActivityTimeline {

namespace {

using QuorvelAPI::Instant;

// Keys compare as Unicode text, so two canonically equivalent ids reach the same entry even when
// their code points differ.
template <typename V>
using ByID = std::unordered_map<QString, V, UnicodeTextHash, UnicodeTextEqual>;

// Offsets far outside the 64-bit range saturate instead of wrapping.
Instant saturatingPlusSeconds(Instant t, double seconds)
{
    if (auto r = t.addingSeconds(seconds)) return *r;
    return Instant{seconds > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min()};
}

// The day as a half-open range: `start` belongs to it, `end` is the first instant of the next day.
struct Bounds {
    Instant start;
    Instant end;

    // Gives the part of s to e inside the day, or none when nothing longer than zero is left. With
    // a day of 0 to 100, 90 to 120 becomes 90 to 100, while 100 to 120 and 50 to 50 give none.
    std::optional<DateInterval> clip(Instant s, Instant e) const
    {
        const Instant from = std::max(s, start);
        const Instant to = std::min(e, end);
        if (from < to) return DateInterval{from, to};
        return std::nullopt;
    }
};

} // namespace

// Neither the sessions nor their events need to arrive in order, as touches, dates and runs are
// sorted here. When ids repeat, the first session with the id decides the repository and branches
// for all of them.
ActivityDay day(const std::vector<AgentSession>& sessions, DayKey dayKey, const UserTime& time,
                const RepositoryLookup& repository, const IgnoreTest& isIgnored)
{
    ActivityDay result;
    result.day = dayKey;
    // The end is the start of the next calendar day, not 24 hours later, so a day with a clock
    // change keeps its real length.
    const Bounds bounds{time.startOfDay(dayKey), time.startOfDay(time.addingDays(1, dayKey))};

    ByID<const AgentSession*> byID;
    for (const AgentSession& s : sessions) byID.emplace(s.id, &s);

    // A sub-agent works in the folder of its top-most given ancestor.
    ByID<ActivityRepository> repositoryOf;
    ByID<const TextSet*> branchesOf;
    for (const AgentSession& s : sessions) {
        const AgentSession* current = &s;
        // Guards against parent links that form a ring. If A names B and B names A, the walk from
        // A stops at B instead of running forever.
        std::unordered_set<QString, UnicodeTextHash, UnicodeTextEqual> visited{s.id};
        while (current->parentID && !visited.contains(*current->parentID)) {
            const auto parent = byID.find(*current->parentID);
            if (parent == byID.end()) break;
            visited.insert(*current->parentID);
            current = parent->second;
        }
        ActivityRepository repo = repository(current->cwd);
        repositoryOf.try_emplace(s.id, std::move(repo));
        // Branches stay the session's own, unlike the folder, which comes from the ancestor.
        branchesOf.try_emplace(s.id, &s.branches);
    }

    QSet<QString> ignoredKeys;
    {
        QSet<ActivityRepository> distinct;
        for (const auto& [id, repo] : repositoryOf) {
            if (distinct.contains(repo)) continue;
            distinct.insert(repo);
            if (isIgnored(repo)) ignoredKeys.insert(repo.key);
        }
    }
    // The verdict is looked up by key alone, so repositories sharing a key are ignored together.
    const auto ignored = [&](const ActivityRepository& repo) { return ignoredKeys.contains(repo.key); };

    // Touches of root sessions, by date, ties by session id.
    struct Touch {
        Instant date;
        const QString* session;
    };
    std::vector<Touch> touches;
    for (const AgentSession& s : sessions) {
        // Only sessions without a parent id count as user attention; one that has a parent id is
        // left out even if that parent was not given.
        if (s.parentID) continue;
        for (const AgentEvent& e : s.events) {
            if (e.isTouch) touches.push_back({e.date, &s.id});
        }
    }
    std::stable_sort(touches.begin(), touches.end(), [](const Touch& a, const Touch& b) {
        if (a.date != b.date) return a.date < b.date;
        return UnicodeText::compare(*a.session, *b.session) < 0;
    });

    std::vector<AttentionSegment> segments;
    for (size_t i = 0; i < touches.size(); ++i) {
        const Touch& touch = touches[i];
        // A touch holds attention for the full span or until the next touch in any root session,
        // whichever comes first. Touches at 0 and 600 seconds give 0 to 600 and 600 to 1500. Of
        // two touches at the same instant, the earlier in order gets an empty range and is
        // skipped.
        Instant end = saturatingPlusSeconds(touch.date, attentionSpan);
        if (i + 1 < touches.size() && touches[i + 1].date < end) end = touches[i + 1].date;
        const auto range = bounds.clip(touch.date, end);
        if (!range) continue;
        const ActivityRepository& repo = repositoryOf.at(*touch.session);
        const TextSet& branches = *branchesOf.at(*touch.session);
        std::vector<Instant> prompts;
        // A touch just before midnight can still fill the first minutes of the day, but it is not
        // a prompt of this day.
        if (touch.date >= bounds.start) prompts.push_back(touch.date);
        if (!segments.empty()) {
            AttentionSegment& last = segments.back();
            // Joins a segment to the one before only if they meet exactly and share repository and
            // branches. The 0 to 600 and 600 to 1500 above become one segment of 0 to 1500 with
            // both prompts.
            if (last.range.end == range->start && last.repository == repo && last.branches == branches) {
                last.range.end = range->end;
                last.sessionIDs.insert(*touch.session);
                last.prompts.insert(last.prompts.end(), prompts.begin(), prompts.end());
                continue;
            }
        }
        segments.push_back(AttentionSegment{repo, *range, TextSet{*touch.session}, std::move(prompts), branches});
    }

    for (AttentionSegment& segment : segments) {
        // Filtering waits until here so that a touch in an ignored repository still ends the
        // attention of the touch before it. Only the time range of an ignored segment is kept.
        if (!ignoredKeys.isEmpty() && ignored(segment.repository)) {
            result.ignored.push_back(segment.range);
        } else {
            result.attention.push_back(std::move(segment));
        }
    }

    for (const AttentionSegment& segment : result.attention) {
        // Blocks join touching segments across repositories. Ignored time is already gone from the
        // list, so it splits a block.
        if (!result.blocks.empty() && result.blocks.back().end == segment.range.start) {
            result.blocks.back().end = segment.range.end;
        } else {
            result.blocks.push_back(segment.range);
        }
    }

    for (const AgentSession& s : sessions) {
        if (s.events.empty()) continue;
        const ActivityRepository& repo = repositoryOf.at(s.id);
        if (ignored(repo)) continue;
        std::vector<Instant> dates;
        dates.reserve(s.events.size());
        for (const AgentEvent& e : s.events) dates.push_back(e.date);
        std::stable_sort(dates.begin(), dates.end());
        const auto close = [&](Instant start, Instant end) {
            std::optional<DateInterval> range = bounds.clip(start, end);
            // `clip` rejects zero-length ranges, yet a lone event is still a run, so it is kept
            // when it falls inside the day.
            if (!range && start == end && start >= bounds.start && start < bounds.end) range = DateInterval{start, end};
            if (range) result.runs.push_back(AgentRun{s.id, s.source, repo, *range});
        };
        Instant start = dates.front();
        Instant end = start;
        for (size_t i = 1; i < dates.size(); ++i) {
            // Runs are split over all events and clipped afterwards, so a run across midnight is
            // cut at the day's edge. A pause of exactly 180 seconds does not split: events at 0,
            // 100, 280 and 500 give the runs 0 to 280 and 500 to 500.
            if (DateInterval{end, dates[i]}.duration() > runGap) {
                close(start, end);
                start = dates[i];
            }
            end = dates[i];
        }
        close(start, end);
    }
    {
        std::vector<AgentRun> runs = std::move(result.runs);
        std::vector<QString> runIDs;
        runIDs.reserve(runs.size());
        for (const AgentRun& r : runs) runIDs.push_back(r.id());
        // Sorts positions instead of runs, so each id is built once and stays matched to its run
        // while comparing.
        std::vector<size_t> order(runs.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (runs[a].range.start != runs[b].range.start) return runs[a].range.start < runs[b].range.start;
            return UnicodeText::compare(runIDs[a], runIDs[b]) < 0;
        });
        result.runs.clear();
        result.runs.reserve(runs.size());
        for (size_t i : order) result.runs.push_back(std::move(runs[i]));
    }

    for (const AttentionSegment& segment : result.attention) {
        result.totals[segment.repository].attention += segment.range.duration();
    }
    for (const AgentRun& run : result.runs) result.totals[run.repository].agent += run.range.duration();

    // One end of a run: `step` is +1 where it opens and -1 where it closes. `session` points into
    // `result.runs`, which must not change during the sweep.
    struct Boundary {
        Instant date;
        const QString* session;
        int step;
    };
    std::vector<Boundary> boundaries;
    for (const AgentRun& run : result.runs) {
        if (!(run.range.start < run.range.end)) continue;
        boundaries.push_back({run.range.start, &run.sessionID, +1});
        boundaries.push_back({run.range.end, &run.sessionID, -1});
    }
    std::stable_sort(boundaries.begin(), boundaries.end(),
                     [](const Boundary& a, const Boundary& b) { return a.date < b.date; });
    // Counts open runs per session. Entries are erased at zero, so the size is the number of
    // distinct sessions at work, and overlapping runs under one id count as one.
    ByID<qint64> active;
    Instant previous = bounds.start;
    for (const Boundary& b : boundaries) {
        // Adds the time since the last boundary, before this one takes effect. With A from 0 to
        // 100 and B from 40 to 70, only 40 to 70 counts, giving 30 seconds. A third session at the
        // same time adds nothing more.
        if (active.size() >= 2) result.parallel += DateInterval{previous, b.date}.duration();
        const auto it = active.try_emplace(*b.session, 0).first;
        it->second += b.step;
        if (it->second == 0) active.erase(it);
        previous = b.date;
    }

    for (const AgentSession& s : sessions) {
        if (!ignored(repositoryOf.at(s.id))) result.sessions.push_back(s);
    }
    return result;
}

} // namespace QuorvelKit::ActivityTimeline
