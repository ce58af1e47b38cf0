// The preparing side of the split applier: stretches and shares of a
// suggestion, the requests they make, the blockers and messages of the
// workspace's rules, the drift cut and the minutes of each part.
#include "Services/SplitApplier/SplitApplier.h"

#include "Entries/SplitMath.h"
#include "Records/ProjectResponse.h"
#include "Records/TaskResponse.h"
#include "Support/Trimming.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvel::SplitApplier {

namespace {

// The task when the catalog knows it, it belongs to the project and is not done.
std::optional<QString> fittingTask(const std::optional<QString>& taskId, const std::optional<QString>& projectId,
                                   const Catalog& catalog)
{
    if (!taskId || !projectId) return std::nullopt;
    const QuorvelAPI::TaskResponse* task = catalog.task(taskId);
    // A task that is done or sits on another project is dropped rather than refused: the part
    // keeps its project and just has no task.
    if (!task || task->projectId != *projectId || task->isDone) return std::nullopt;
    return taskId;
}

bool sameProject(const std::optional<QString>& a, const QString& b) { return a && *a == b; }

} // namespace

// A suggestion with stretches becomes several separate entries, any other becomes one entry with
// shares. On both paths the requests are built first and then held against the workspace's rules,
// so a Prepared result has passed blocker().
Preparation prepare(const SplitSuggestion& suggestion, const TimeEntryResponse& entry,
                    const std::optional<QuorvelKit::EntryRules>& rules, const Catalog& catalog, Instant now)
{
    if (suggestion.stretches) {
        const auto timeStretches = stretches(suggestion, catalog);
        if (!timeStretches) return Blocker{Unlinked{}};
        // The entry's stop is passed as it is, absent for a running entry, so that the last piece
        // can go on running.
        auto made = separateRequests(*timeStretches, QuorvelKit::details(entry), entry.start, entry.stop, catalog, now);
        // separateRequests refuses when the suggested stretches no longer fit between the entry's
        // start and its end.
        if (!made) return Blocker{Details{timesChangedText}};
        if (auto text = blocker(*made, rules, catalog)) return Blocker{Details{std::move(*text)}};
        return Prepared{Separate{std::move(*made)}};
    }

    auto parts = shares(suggestion, catalog);
    if (!parts) return Blocker{Unlinked{}};
    for (SplitPart& part : *parts) {
        // Two absent projects compare equal, so the first test is needed to keep a part without a
        // project from taking over the entry's task.
        if (!part.projectId || part.projectId != entry.projectId) continue;
        // On the entry's own project, the task already chosen there wins over the suggested one.
        // An entry without a task leaves the suggested task in place.
        if (entry.taskId) part.taskId = entry.taskId;
        part.isBillable = entry.isBillable;
    }
    EntryRequest request{.details = QuorvelKit::details(entry).applyingParts(*parts),
                         .start = entry.start,
                         .stop = entry.stop,
                         .describeParts = std::nullopt};
    // The list holds a copy of the request, so the original can still be moved into the result
    // below.
    if (auto text = blocker({request}, rules, catalog)) return Blocker{Details{std::move(*text)}};
    return Prepared{Shares{std::move(request)}};
}

std::optional<std::vector<TimeStretch>> stretches(const SplitSuggestion& suggestion, const Catalog& catalog)
{
    const auto timeStretches = suggestion.timeStretches();
    if (!timeStretches) return std::nullopt;
    std::vector<TimeStretch> made;
    made.reserve(timeStretches->size());
    for (const SplitSuggestion::TimeStretch& stretch : *timeStretches)
        made.push_back(TimeStretch{stretch.projectId, stretch.range,
                                   fittingTask(stretch.taskId, stretch.projectId, catalog)});
    return made;
}

// Only the starts of the second and later stretches matter. An entry from 9:00 to 12:00 with
// stretches starting at 9:05 and 10:30 gives the cuts 9:00, 10:30 and 12:00, hence pieces from
// 9:00 to 10:30 and from 10:30 to 12:00. The pieces cover the entry without gaps.
std::optional<std::vector<EntryRequest>> separateRequests(const std::vector<TimeStretch>& stretches,
                                                          const EntryDetails& details, Instant start,
                                                          std::optional<Instant> stop, const Catalog& catalog,
                                                          Instant now)
{
    if (stretches.size() < 2) return std::nullopt;
    std::vector<Instant> cuts{start};
    for (std::size_t k = 1; k < stretches.size(); ++k) cuts.push_back(stretches[k].range.start);
    // For a running entry `now` serves only as the upper bound in the order check below; it does
    // not become a stop.
    cuts.push_back(stop.value_or(now));
    // The cuts must rise strictly. One empty or backwards piece, for instance a stretch starting
    // exactly at the stop, rejects the whole split.
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
        if (!(cuts[k] < cuts[k + 1])) return std::nullopt;

    std::vector<EntryRequest> made;
    made.reserve(stretches.size());
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        const TimeStretch& stretch = stretches[k];
        const bool own = sameProject(details.projectId, stretch.projectId);
        EntryDetails piece;
        piece.description = details.description;
        piece.tagIds = details.tagIds;
        piece.projectId = stretch.projectId;
        // The entry's task is valid only on the entry's own project, so pieces on other projects
        // use the task of their stretch.
        piece.taskId = own && details.taskId ? details.taskId : stretch.taskId;
        // A piece on the entry's project keeps its billable setting, even an unset one. Other
        // pieces take the setting of their project.
        piece.isBillable = own ? details.isBillable : std::optional<bool>(projectIsBillable(stretch.projectId, catalog));
        const bool last = k + 1 == stretches.size();
        // The last piece gets the entry's real stop instead of the last cut, which leaves it open
        // when the entry is running. The others end where the next begins.
        made.push_back(EntryRequest{.details = std::move(piece),
                                    .start = cuts[k],
                                    .stop = last ? stop : std::optional<Instant>(cuts[k + 1]),
                                    .describeParts = std::nullopt});
    }
    return made;
}

std::optional<std::vector<SplitPart>> shares(const SplitSuggestion& suggestion, const Catalog& catalog)
{
    auto parts = suggestion.shareParts([&catalog](const QString& id) { return projectIsBillable(id, catalog); });
    if (!parts) return std::nullopt;
    // Suggested tasks are checked against the catalog here, so callers receive only tasks that
    // exist, belong to the part's project and are not done.
    for (SplitPart& part : *parts) part.taskId = fittingTask(part.taskId, part.projectId, catalog);
    return parts;
}

bool projectIsBillable(const QString& projectId, const Catalog& catalog)
{
    const QuorvelAPI::ProjectResponse* project = catalog.project(projectId);
    // A project the catalog does not know counts as not billable.
    return project && project->isBillable;
}

// Returns the message for the first unmet requirement, in the order of the requests, and looks at
// the fields of a whole entry before those of its shares. Without rules nothing is blocked.
std::optional<QString> blocker(const std::vector<EntryRequest>& requests,
                               const std::optional<QuorvelKit::EntryRules>& rules, const Catalog& catalog)
{
    if (!rules) return std::nullopt;
    const QuorvelKit::EntryRules::ProjectLookup lookup = [&catalog](const QString& id) {
        return catalog.project(id);
    };
    for (const EntryRequest& request : requests) {
        // A request without a stop leaves the entry running, and the required fields are not
        // demanded of it here.
        if (!request.stop) continue;
        const QuorvelAPI::ProjectResponse* project = catalog.project(request.details.projectId);
        const auto missing = rules->missingFields(request.details, project);
        if (!missing.empty()) return fieldMessage(missing.front().field, project);
        if (!request.details.isSplit()) continue;
        const auto errors = rules->fieldErrors(request.details.shares, lookup);
        if (errors.empty()) continue;
        // The map is ordered: the first error is the share with the lowest position.
        const auto& [position, message] = *errors.begin();
        const SplitPart& share = request.details.shares[position];
        const QuorvelAPI::ProjectResponse* shareProject = catalog.project(share.projectId);
        // The rules report a share's error as text, so a missing description is recognised by
        // comparing it with the known message. Any other error is read as a missing task when the
        // share has a project, and as a missing project when it has none.
        if (message == QuorvelKit::EntryRules::descriptionRequiredMessage)
            return QStringLiteral("Needs a description for ")
                + (shareProject ? shareProject->name : QStringLiteral("a part"));
        if (share.projectId) return fieldMessage(QuorvelKit::DetailField::taskId, shareProject);
        return fieldMessage(QuorvelKit::DetailField::projectId, nullptr);
    }
    return std::nullopt;
}

QString fieldMessage(QuorvelKit::DetailField field, const QuorvelAPI::ProjectResponse* project)
{
    switch (field) {
    case QuorvelKit::DetailField::description:
        return QStringLiteral("Needs a description");
    case QuorvelKit::DetailField::projectId:
        return QStringLiteral("Needs a project");
    case QuorvelKit::DetailField::taskId:
        return QStringLiteral("Needs a task on ") + (project ? project->name : QStringLiteral("its project"));
    case QuorvelKit::DetailField::tagIds:
        return QStringLiteral("Needs a tag");
    }
    // Reached only by a value outside the cases above.
    return QString();
}

// Unlike blocker(), this checks only the fields of whole entries, not their shares, and puts the
// project's name before the rules' own message.
std::optional<QString> missingDetails(const std::vector<EntryRequest>& requests, const QuorvelKit::Tracker& tracker)
{
    const std::optional<QuorvelKit::EntryRules> rules = tracker.rules();
    if (!rules) return std::nullopt;
    for (const EntryRequest& request : requests) {
        if (!request.stop) continue;
        const QuorvelAPI::ProjectResponse* project = tracker.catalog().project(request.details.projectId);
        const auto missing = rules->missingFields(request.details, project);
        if (missing.empty()) continue;
        return (project ? project->name : QStringLiteral("An entry")) + QStringLiteral(": ") + missing.front().message;
    }
    return std::nullopt;
}

// Cuts an entry at `moment`: the first request keeps the entry as it was up to there, the second
// carries the new parts from there on. With an entry from 9:00 to 12:00 and a moment of 10:30,
// they run from 9:00 to 10:30 and from 10:30 to 12:00.
std::optional<std::pair<EntryRequest, EntryRequest>> requests(const TimeEntryResponse& entry, Instant moment,
                                                              const std::vector<SplitPart>& parts)
{
    if (parts.empty()) return std::nullopt;
    if (!(moment > entry.start)) return std::nullopt;
    // A running entry has no upper limit, so any moment after its start passes the check below.
    // The moment must lie strictly inside, or one side would be empty.
    const Instant end = entry.stop.value_or(Instant::fromMicros(std::numeric_limits<qint64>::max()));
    if (!(moment < end)) return std::nullopt;

    const EntryDetails own = QuorvelKit::details(entry);
    EntryRequest before{.details = own, .start = entry.start, .stop = moment, .describeParts = std::nullopt};

    EntryDetails base = own;
    // Set on a copy, so the request for the time before the cut keeps the details exactly as read.
    base.isBillable = entry.isBillable;
    EntryDetails after = base.applyingParts(parts);
    const bool described = QuorvelKit::SplitMath::describesParts(QuorvelKit::splitParts(entry));
    // With a single part left there are no parts to describe separately, so its text becomes the
    // description of the entry. Text of nothing but white space leaves the description as
    // applyingParts made it.
    if (described && parts.size() == 1) {
        const QString text = QuorvelKit::trimmingWhitespaceAndNewlines(parts.front().description.value_or(QString()));
        if (!text.isEmpty()) after.description = text;
    }
    // Describing parts is asked for only when the entry did so before and at least two parts
    // remain. Otherwise the field stays unset rather than false.
    EntryRequest from{.details = std::move(after),
                      .start = moment,
                      .stop = entry.stop,
                      .describeParts = described && parts.size() >= 2 ? std::optional<bool>(true) : std::nullopt};
    return std::pair{std::move(before), std::move(from)};
}

// Passes the percentages on in the order of the suggestion's parts, so each result belongs to the
// part at the same position.
std::vector<double> roundedSeconds(const SplitSuggestion& suggestion, double seconds)
{
    std::vector<qint64> weights;
    weights.reserve(suggestion.parts.size());
    for (const SplitSuggestion::Part& part : suggestion.parts) weights.push_back(part.percent);
    return roundedSeconds(weights, seconds);
}

std::vector<double> roundedSeconds(const std::vector<qint64>& percents, double seconds)
{
    // NaN and negative lengths count as 0; a length past any entry's is capped.
    const double length = std::min(std::max(0.0, seconds), 1e15);
    // Halves round up: 5430 seconds are 90.5 minutes and count as 91. The cap above keeps the
    // value within what llround can return.
    const qint64 minutes = std::llround(length / 60);
    std::vector<double> result;
    result.reserve(percents.size());
    // The shares are worked out in whole minutes and only then turned back into seconds, so each
    // result is a multiple of 60.
    for (const qint64 share : QuorvelKit::SplitMath::rescale(percents, minutes, 0)) result.push_back(double(share) * 60);
    return result;
}

} // namespace Quorvel::SplitApplier
