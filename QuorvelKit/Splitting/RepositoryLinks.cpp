/*
 * Decides which project a repository's work belongs to, and learns such links from tracked time. A
 * Matcher is built from the links and the project list; it then answers from branch rules,
 * explicit links and finally name similarity, passing over archived projects at each step.
 * Learning is separate: it overlaps entries with agent segments and returns a map in the same form
 * as `learned`, without storing it in any links.
 */
#include "Splitting/RepositoryLinks.h"

#include "Activity/ActivityDay.h"
#include "Activity/ActivityRepository.h"
#include "Records/ProjectResponse.h"
#include "Records/TimeEntryResponse.h"
#include "Support/UnicodeCharacters.h"

#include <algorithm>

namespace QuorvelKit {

// Names are normalized and counted once here, so each lookup only has to normalize the
// repository's name. The Matcher holds its own copy of the links, so later changes to the original
// don't reach it.
RepositoryLinks::Matcher::Matcher(RepositoryLinks links, const std::vector<QuorvelAPI::ProjectResponse>& projects)
    : links(std::move(links))
{
    for (const QuorvelAPI::ProjectResponse& project : projects) {
        if (project.archivedAt) continue;
        active.insert(project.id);
        QString name = normalizedName(project.name);
        const qsizetype characters = characterCount(name);
        names.push_back(Name{project.id, std::move(name), characters});
    }
}

RepositoryLinks::Matcher RepositoryLinks::matcher(const std::vector<QuorvelAPI::ProjectResponse>& projects) const
{
    return Matcher(*this, projects);
}

// A link to an archived or unknown project counts as no link, which lets the caller go on to its
// next source.
std::optional<QString> RepositoryLinks::Matcher::activeLink(const QHash<QString, QString>& map,
                                                            const QString& identity) const
{
    const auto found = map.constFind(identity);
    if (found != map.constEnd() && active.contains(*found)) return *found;
    return std::nullopt;
}

// Tries equality first, then containment in either direction. With projects "API" and "API Docs",
// the repository "api" gets "API" by equality, although both names contain it. If two projects
// share a normalized name, the first in the given order wins.
std::optional<QString> RepositoryLinks::Matcher::nameMatch(const QString& repositoryName) const
{
    const QString n = normalizedName(repositoryName);
    // Counts characters after normalization, so "a-b" is two characters and matches nothing.
    if (characterCount(n) < 3) return std::nullopt;
    for (const Name& name : names) {
        if (name.name == n) return name.projectId;
    }
    std::optional<QString> candidate;
    for (const Name& name : names) {
        // The shorter limit above is for the repository's name; a project's name needs four
        // characters to match by containment. This also drops names that normalize to nothing,
        // which every text would contain.
        if (name.characters < 4) continue;
        if (!name.name.contains(n) && !n.contains(name.name)) continue;
        // A second containment match makes the answer ambiguous, so neither project is returned.
        if (candidate) return std::nullopt;
        candidate = name.projectId;
    }
    return candidate;
}

// A no-project mark ends the search at once, before the name is tried. A repository without an
// identity can't have a mark or a link, so only its name counts.
std::optional<QString> RepositoryLinks::Matcher::guess(const ActivityRepository& repository) const
{
    if (repository.identity) {
        const QString& identity = *repository.identity;
        if (links.noProject.contains(identity)) return std::nullopt;
        if (std::optional<QString> chosen = activeLink(links.chosen, identity)) return chosen;
        if (std::optional<QString> learned = activeLink(links.learned, identity)) return learned;
    }
    return nameMatch(repository.name);
}

// Follows the same order as guess, with branch rules put in front.
std::optional<RepositoryLinks::Placement> RepositoryLinks::Matcher::place(const ActivityRepository& repository,
                                                                          const TextSet& branches) const
{
    if (repository.identity) {
        const QString& identity = *repository.identity;
        if (!branches.isEmpty()) {
            // Rules come before the no-project mark, so a marked repository can still be placed by
            // one of its branches. The first matching rule with an active project wins; one whose
            // project is archived is passed over and the next is tried.
            if (const auto rules = links.rules.constFind(identity); rules != links.rules.constEnd()) {
                for (const BranchRule& rule : *rules) {
                    if (active.contains(rule.projectId) && rule.matches(branches))
                        return Placement{rule.projectId, rule.taskId};
                }
            }
        }
        if (links.noProject.contains(identity)) return std::nullopt;
        if (std::optional<QString> chosen = activeLink(links.chosen, identity)) return Placement{*chosen, std::nullopt};
        if (std::optional<QString> learned = activeLink(links.learned, identity))
            return Placement{*learned, std::nullopt};
    }
    if (std::optional<QString> named = nameMatch(repository.name)) return Placement{*named, std::nullopt};
    return std::nullopt;
}

QString RepositoryLinks::normalizedName(QStringView name)
{
    const QString lower = UnicodeCharacters::lowercased(name);
    QString result;
    result.reserve(lower.size());
    // Works by whole clusters, so a letter keeps its combining marks while a cluster that starts
    // with a mark or symbol is dropped.
    UnicodeCharacters::forEachCluster(lower, [&](qsizetype begin, qsizetype end) {
        const QStringView cluster = QStringView(lower).sliced(begin, end - begin);
        if (UnicodeCharacters::isLetterOrNumber(UnicodeCharacters::firstScalar(cluster))) result.append(cluster);
    });
    return result;
}

qsizetype RepositoryLinks::characterCount(QStringView text)
{
    qsizetype count = 0;
    UnicodeCharacters::forEachCluster(text, [&](qsizetype, qsizetype) { ++count; });
    return count;
}

// Works in two passes. Each entry first credits its project to at most one repository, the one
// that dominates it; then each repository yields at most one project from those credits.
QHash<QString, QString> RepositoryLinks::learn(const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                                               const std::vector<ActivityDay>& days, QuorvelAPI::Instant now,
                                               double minSeconds, double minShare)
{
    // These point into `days`, which stays unchanged for the whole call.
    std::vector<const AttentionSegment*> segments;
    for (const ActivityDay& day : days) {
        for (const AttentionSegment& segment : day.attention) {
            if (segment.repository.isRepository && segment.repository.identity) segments.push_back(&segment);
        }
    }
    // By start, so each entry looks only at the segments that can overlap it:
    // those starting before its end and less than the longest segment before
    // its start.
    std::stable_sort(segments.begin(), segments.end(), [](const AttentionSegment* a, const AttentionSegment* b) {
        return a->range.start < b->range.start;
    });
    qint64 longest = 0;
    for (const AttentionSegment* segment : segments)
        longest = std::max(longest, segment->range.end.micros - segment->range.start.micros);

    QHash<QString, QHash<QString, double>> tally;
    if (!segments.empty()) {
        QHash<QString, double> overlaps;
        for (const QuorvelAPI::TimeEntryResponse& entry : entries) {
            if (entry.shares.size() >= 2 || !entry.projectId) continue;
            // A running entry counts up to `now`. If `now` lies before its start, the interval is
            // empty and no overlap counts.
            const QuorvelAPI::Instant end = entry.stop.value_or(now);
            const DateInterval interval{entry.start, std::max(entry.start, end)};
            overlaps.clear();
            const auto byStart = [](const AttentionSegment* segment, qint64 micros) {
                return segment->range.start.micros <= micros;
            };
            // A segment starting at or before the entry's start minus `longest` has ended by the
            // time the entry starts. With a longest segment of 600 s and an entry from 10:00, the
            // search begins after 09:50. Both searches need the sorting by start done above.
            const auto first = std::partition_point(segments.begin(), segments.end(), [&](const AttentionSegment* s) {
                return byStart(s, interval.start.micros - longest);
            });
            const auto last = std::partition_point(first, segments.end(), [&](const AttentionSegment* s) {
                return s->range.start < interval.end;
            });
            for (auto it = first; it != last; ++it) {
                const AttentionSegment* segment = *it;
                const std::optional<DateInterval> overlap = interval.intersection(segment->range);
                if (!overlap) continue;
                const double seconds = overlap->duration();
                // Keeping only positive overlaps also keeps `total` above zero for the division
                // below.
                if (!(seconds > 0)) continue;
                overlaps[*segment->repository.identity] += seconds;
            }
            if (overlaps.isEmpty()) continue;
            double total = 0;
            const QString* top = nullptr;
            double topSeconds = 0;
            for (auto it = overlaps.cbegin(); it != overlaps.cend(); ++it) {
                total += it.value();
                if (!top || it.value() > topSeconds) {
                    top = &it.key();
                    topSeconds = it.value();
                }
            }
            // Only the leading repository's seconds are credited. At a `minShare` of 0.7, an entry
            // with 2400 s in one repository and 600 s in another has a share of 0.8 and adds 2400.
            // A `minShare` above 0.5 rules out ties, so QHash's visiting order can't affect the
            // result.
            if (topSeconds / total >= minShare) tally[*top][*entry.projectId] += topSeconds;
        }
    }

    QHash<QString, QString> learned;
    for (auto it = tally.cbegin(); it != tally.cend(); ++it) {
        double total = 0;
        const QString* top = nullptr;
        double topSeconds = 0;
        for (auto project = it->cbegin(); project != it->cend(); ++project) {
            total += project.value();
            if (!top || project.value() > topSeconds) {
                top = &project.key();
                topSeconds = project.value();
            }
        }
        // The same share test, now across projects: 5400 s on one and 600 s on another gives 0.9.
        // The absolute minimum keeps a few seconds on a single project, a share of 1, from making
        // a link.
        if (top && topSeconds >= minSeconds && topSeconds / total >= minShare) learned.insert(it.key(), *top);
    }
    return learned;
}

} // namespace QuorvelKit
