/*
 * Edits a split by taking a list of parts by value, changing it and returning it; no state is kept
 * between calls. Where a change affects the shares, the percents are pulled out, recalculated by
 * SplitMath and written back by applyPercents. That last step needs exactly one percent per part,
 * so functions that add or remove a part bring the two lists to the same length first.
 */
#include "Timer/SplitEditor/SplitEditing.h"

#include "Entries/SplitMath.h"
#include "Records/ProjectResponse.h"
#include "Workspace/Catalog.h"

#include <cmath>

namespace Quorvel::SplitEditing {

namespace SplitMath = QuorvelKit::SplitMath;

std::vector<qint64> percents(const Parts& parts)
{
    std::vector<qint64> list;
    for (const SplitPart& part : parts) list.push_back(part.percent);
    return list;
}

Parts applyPercents(Parts parts, const std::vector<qint64>& percents)
{
    if (percents.size() != parts.size()) return parts;
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i].percent = percents[i];
    return parts;
}

std::vector<double> partSeconds(const Parts& parts, double seconds)
{
    // A non-finite value counts as 0 minutes, since casting it to an integer would be undefined.
    // Whole minutes are shared out, not the exact seconds: 100 s round to 2 minutes, so the parts
    // share 120 s.
    const double minutes = std::isfinite(seconds) ? std::max(0.0, std::round(seconds / 60)) : 0.0;
    std::vector<double> list;
    for (qint64 share : SplitMath::rescale(percents(parts), qint64(minutes), 0)) list.push_back(double(share) * 60);
    return list;
}

Parts setPercent(Parts parts, std::size_t index, qint64 percent)
{
    if (index >= parts.size()) return parts;
    // Computed before the parts move on: an argument list has no order.
    const std::vector<qint64> next = SplitMath::setPercent(percents(parts), index, percent);
    return applyPercents(std::move(parts), next);
}

Parts setDuration(Parts parts, std::size_t index, double typed, double entrySeconds)
{
    if (!std::isfinite(typed) || index >= parts.size()) return parts;
    // Both durations lose their fraction before the division: 1350 s typed for an entry of 5400 s
    // gives 25 percent. The result then goes through setPercent, so the other parts adjust just as
    // for a typed percent.
    const qint64 entry = std::isfinite(entrySeconds) ? qint64(std::trunc(entrySeconds)) : 0;
    return setPercent(std::move(parts), index, SplitMath::percent(qint64(std::trunc(typed)), entry));
}

Parts toggleBillable(Parts parts, std::size_t index)
{
    if (index < parts.size()) parts[index].isBillable = !parts[index].isBillable;
    return parts;
}

Parts removePart(Parts parts, std::size_t index)
{
    if (index >= parts.size()) return parts;
    // Calculated while the part is still in the list, because SplitMath needs its share and index;
    // after the erase the lengths match again.
    const std::vector<qint64> rest = SplitMath::removePart(percents(parts), index);
    parts.erase(parts.begin() + std::ptrdiff_t(index));
    return applyPercents(std::move(parts), rest);
}

Parts chooseProject(Parts parts, std::size_t index, const std::optional<QString>& projectId,
                    const std::optional<QString>& taskId, const SplitPart& before, const QuorvelKit::Catalog& catalog)
{
    if (index >= parts.size()) return parts;
    SplitPart& part = parts[index];
    part.projectId = projectId;
    part.taskId = taskId;
    const QuorvelAPI::ProjectResponse* project = catalog.project(projectId);
    // The fallback is the flag of `before`, which the caller hands in, not the one the part holds
    // now.
    part.isBillable = project ? project->isBillable : before.isBillable;
    return parts;
}

Parts addProject(Parts parts, const std::optional<QString>& projectId, const std::optional<QString>& taskId,
                 const QuorvelKit::Catalog& catalog)
{
    if (parts.size() >= maximumParts) return parts;
    // One percent more than there are parts; the last is the new part's. It is taken off first,
    // since applyPercents would ignore a list of another length.
    std::vector<qint64> next = SplitMath::addPart(percents(parts));
    const qint64 last = next.back();
    next.pop_back();
    parts = applyPercents(std::move(parts), next);
    const QuorvelAPI::ProjectResponse* project = catalog.project(projectId);
    SplitPart part;
    part.projectId = projectId;
    part.taskId = taskId;
    // Unlike in chooseProject there is no earlier flag to fall back on, so an unknown project
    // gives a part that is not billable.
    part.isBillable = project && project->isBillable;
    part.percent = last;
    // Asked of the existing parts, before the new one joins them. An empty description is not the
    // same as none: it marks the part as having its own.
    if (SplitMath::describesParts(parts)) part.description = QString();
    parts.push_back(std::move(part));
    return parts;
}

Parts splitEqually(Parts parts)
{
    const std::vector<qint64> next = SplitMath::even(qint64(parts.size()));
    return applyPercents(std::move(parts), next);
}

// Compares position by position, so the same percents in another order still count as a change.
bool canSplitEqually(const Parts& parts) { return percents(parts) != SplitMath::even(qint64(parts.size())); }

Parts otherParts(const Parts& parts, std::optional<std::size_t> index)
{
    Parts others;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!index || i != *index) others.push_back(parts[i]);
    return others;
}

bool isTaken(const Parts& parts, const std::optional<QString>& projectId, const std::optional<QString>& taskId)
{
    for (const SplitPart& part : parts)
        if (part.projectId == projectId && part.taskId == taskId) return true;
    return false;
}

QString partDescription(const Parts& parts, std::size_t index)
{
    return index < parts.size() ? parts[index].description.value_or(QString()) : QString();
}

Parts setPartDescription(Parts parts, std::size_t index, const QString& text)
{
    // An empty text is stored as an empty description, not as none.
    if (index < parts.size()) parts[index].description = text;
    return parts;
}

QString descriptionPrompt(const SplitPart& part, const QuorvelKit::Catalog& catalog)
{
    const QuorvelAPI::ProjectResponse* project = catalog.project(part.projectId);
    return QStringLiteral("What did you do on ") + (project ? project->name : QStringLiteral("this part")) + u'?';
}

} // namespace Quorvel::SplitEditing
