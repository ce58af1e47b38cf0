#pragma once

#include "Activity/ActivityDay.h"
#include "Activity/ActivityRepository.h"
#include "Coding/Instant.h"
#include "Entries/SplitPart.h"
#include "Splitting/RepositoryLinks.h"
#include "Support/TextSet.h"
#include "Time/DateInterval.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace QuorvelAPI {
struct TimeEntryResponse;
}

namespace QuorvelKit {

// How the time of one tracked entry divides between projects, judged from the
// agents' attention during the entry: parts with whole percents, the time no
// agent covered, stretches by time, the prompts and the coverage. A plain
// value; `build` makes one, the queries read it.
struct SplitSuggestion {
    // What a share of time belongs to: a project by its identifier, or a
    // repository that nothing places on a project.
    struct Target {
        struct Project {
            QString id;
            friend bool operator==(const Project&, const Project&) = default;
        };
        std::variant<Project, ActivityRepository> value;

        static Target project(QString id) { return Target{Project{std::move(id)}}; }
        static Target repository(ActivityRepository repository) { return Target{std::move(repository)}; }
        const QString* projectID() const
        {
            const Project* p = std::get_if<Project>(&value);
            return p ? &p->id : nullptr;
        }
        const ActivityRepository* repositoryValue() const { return std::get_if<ActivityRepository>(&value); }

        friend bool operator==(const Target&, const Target&) = default;
    };

    // One share of the suggestion.
    struct Part {
        Target target;
        std::vector<ActivityRepository> repositories; // placed on the target, in order of first piece
        double attention = 0;                         // seconds of the target's pieces
        double unattributed = 0;                      // seconds no agent covered; the fallback's only
        qint64 percent = 0;                           // the parts sum to 100
        std::optional<QString> taskId;                // only when every piece carries it

        friend bool operator==(const Part&, const Part&) = default;
    };

    // Agent attention inside the entry, placed on a target.
    struct Piece {
        Target target;
        DateInterval range; // clipped to the entry
        ActivityRepository repository;
        std::optional<QString> taskId;

        friend bool operator==(const Piece&, const Piece&) = default;
    };

    struct Stretch {
        Target target;
        DateInterval range;

        friend bool operator==(const Stretch&, const Stretch&) = default;
    };

    struct Prompt {
        Target target;
        QuorvelAPI::Instant date;

        friend bool operator==(const Prompt&, const Prompt&) = default;
    };

    enum class Strength { strong, weak };

    // A repository with the branches its sessions used: the key under which
    // one call remembers a placement.
    struct Lookup {
        ActivityRepository repository;
        TextSet branches;

        friend bool operator==(const Lookup&, const Lookup&) = default;
    };

    // Where a segment's work goes (project and task), or none.
    using Placement = std::function<std::optional<RepositoryLinks::Placement>(const AttentionSegment&)>;

    // The form of `build`, for those who take the engine as a parameter.
    using Build = std::function<std::optional<SplitSuggestion>(
        QuorvelAPI::Instant start, QuorvelAPI::Instant end, const std::vector<ActivityDay>& days,
        const std::optional<QString>& projectId, const Placement& place)>;

    // A segment's target with the task its placement gave.
    struct Placed {
        Target target;
        std::optional<QString> taskId;

        friend bool operator==(const Placed&, const Placed&) = default;
    };

    // A stretch of the entry with its target, or a gap (no target).
    struct Run {
        std::optional<Target> target;
        DateInterval range;

        friend bool operator==(const Run&, const Run&) = default;
    };

    // A stretch of the entry on one project.
    struct TimeStretch {
        QString projectId;
        DateInterval range;
        std::optional<QString> taskId;

        friend bool operator==(const TimeStretch&, const TimeStretch&) = default;
    };

    static constexpr double strongCoverage = 0.6;
    static constexpr qint64 strongPrompts = 2;
    static constexpr double strongSeconds = 600;
    static constexpr double minimumShare = 0.1;
    static constexpr double minimumCovered = 600;
    static constexpr double minimumRun = 600;

    std::vector<Part> parts;                     // 2 to 6, by the first moment of their target
    double coverage = 0;                         // covered share of `range`, at most 1
    std::optional<std::vector<Stretch>> stretches; // none: no split by time
    DateInterval range;                          // the entry
    std::vector<Piece> pieces;                   // by start
    std::vector<DateInterval> open;              // parts of `range` no piece covers, in order
    std::vector<Prompt> prompts;                 // by date
    std::optional<Target> fallback;              // the entry's own project; takes the open time

    friend bool operator==(const SplitSuggestion&, const SplitSuggestion&) = default;

    // Queries ---------------------------------------------------------------

    // Prompts per target; targets without prompts are absent.
    QHash<Target, qint64> promptCounts() const;
    // The logs back the suggestion only lightly: low coverage, or a part with
    // fewer than two prompts or less than 600 s.
    bool isWeak() const;
    Strength strength() const { return isWeak() ? Strength::weak : Strength::strong; }
    // The repositories of the parts that are on no project, in part order.
    std::vector<ActivityRepository> unlinkedRepositories() const;
    // The parts as shares of an entry; none while a part is an unlinked repository.
    std::optional<std::vector<SplitPart>> shareParts(const std::function<bool(const QString&)>& isBillable) const;
    // The entry is already split like this, each project within `within` points.
    bool matchesEntry(const QuorvelAPI::TimeEntryResponse& entry, qint64 within) const;
    // The stretches as project stretches; none without stretches or when one
    // is an unlinked repository.
    std::optional<std::vector<TimeStretch>> timeStretches() const;

    // Building --------------------------------------------------------------

    // The suggestion for an entry from `start` to `end`, or none when the
    // activity does not support a split between two to six targets.
    static std::optional<SplitSuggestion> build(QuorvelAPI::Instant start, QuorvelAPI::Instant end,
                                                const std::vector<ActivityDay>& days,
                                                const std::optional<QString>& projectId, const Placement& place);
    // The placed attention inside `range`, with bridges over quiet gaps
    // between segments of one target, by start.
    static std::vector<Piece> piecesIn(const DateInterval& range, const std::vector<ActivityDay>& days,
                                     const Placement& place);

    // The target of one segment through `cache`; none outside a repository.
    static std::optional<Placed> segmentTarget(const AttentionSegment& segment, const Placement& place,
                                               QHash<Lookup, Placed>& cache);
    // segmentTarget of each segment, with one cache for the list.
    static std::vector<std::optional<Placed>> segmentTargets(const std::vector<const AttentionSegment*>& segments,
                                                             const Placement& place);
    static std::vector<std::optional<Placed>> segmentTargets(const std::vector<AttentionSegment>& segments,
                                                             const Placement& place);
    // The prompts inside `range` (start included, end excluded) with their
    // segment's target, by date.
    static std::vector<Prompt> collectPrompts(const std::vector<ActivityDay>& days, const DateInterval& range,
                                              const Placement& place);

    // The entry cut into one stretch per target from `runs` (by start), or
    // none when the runs do not give a clean cut at whole minutes.
    static std::optional<std::vector<Stretch>> mergeStretches(const std::vector<Run>& runs,
                                                              const QSet<Target>& kept,
                                                              const QSet<Target>& required,
                                                              const DateInterval& range);
};

// Fed in order: the case (0 project, 1 repository), then the project id or
// the repository's five fields.
size_t qHash(const SplitSuggestion::Target& target, size_t seed = 0);
size_t qHash(const SplitSuggestion::Lookup& lookup, size_t seed = 0);

} // namespace QuorvelKit
