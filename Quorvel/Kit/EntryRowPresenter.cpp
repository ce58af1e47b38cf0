#include "Kit/EntryRowPresenter.h"
#include "Kit/ClockText.h"

#include "Entries/EntryDetails.h"
#include "Entries/SplitPart.h"
#include "Records/TimeEntryResponse.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"

#include <QVariantMap>

#include <algorithm>

namespace Quorvel::EntryRowPresenter {

QString clockText(QuorvelAPI::Instant at, const QuorvelKit::UserTime& time)
{
    return Quorvel::clockText(at, time);
}

QString durationText(const QuorvelAPI::TimeEntryResponse& entry, const QuorvelKit::UserTime& time,
                     QuorvelAPI::Instant now)
{
    const double seconds = QuorvelKit::duration(entry, now);
    if (QuorvelKit::isRunning(entry)) return QuorvelKit::Durations::clock(seconds);
    return QuorvelKit::Durations::format(time.durationFormat(), seconds);
}

EntryRowData present(const QuorvelAPI::TimeEntryResponse& entry, const QuorvelKit::Catalog& catalog,
                     const QuorvelKit::UserTime& time, QuorvelAPI::Instant now, bool locked, bool proposed,
                     bool hasSuggestion)
{
    EntryRowData row;
    row.id = entry.id;
    row.section = time.dayKey(entry.start).description();
    row.hasDescription = !entry.description.isEmpty();
    row.description = row.hasDescription ? entry.description : noDescription;
    row.locked = locked;
    row.proposed = proposed;
    row.hasSuggestion = hasSuggestion;
    row.running = QuorvelKit::isRunning(entry);
    row.startMicros = entry.start.micros;
    if (entry.stop) row.stopMicros = QVariant::fromValue(qint64(entry.stop->micros));

    const std::vector<QuorvelKit::SplitPart> parts = QuorvelKit::splitParts(entry);
    row.isSplit = QuorvelKit::isSplit(entry);
    row.billable = std::any_of(parts.begin(), parts.end(), [](const auto& part) { return part.isBillable; });
    if (row.isSplit) {
        for (const auto& part : parts) {
            const auto* project = catalog.project(part.projectId);
            row.splitParts.push_back(QVariantMap{{QStringLiteral("projectId"), part.projectId.value_or(QString())},
                                 {QStringLiteral("taskId"), part.taskId.value_or(QString())},
                                                 {QStringLiteral("name"), project ? project->name : QString()},
                                                 {QStringLiteral("color"), project ? project->color : QString()},
                                                 {QStringLiteral("percent"), part.percent}});
        }
    } else if (const auto* project = catalog.project(entry.projectId)) {
        row.hasProject = true;
        row.projectName = project->name;
        row.projectColor = project->color;
        if (const auto* task = catalog.task(entry.taskId)) row.taskName = task->name;
        if (const auto* client = catalog.client(project->clientId)) row.clientName = client->name;
    }
    for (const QString& id : entry.tagIds)
        if (const auto* tag = catalog.tag(id)) row.tags.push_back(tag->name);
    row.showsLabelLine = row.isSplit || row.hasProject || !row.tags.isEmpty();

    row.timesText = clockText(entry.start, time) + QStringLiteral(" \u2013 ")
                    + (entry.stop ? clockText(*entry.stop, time) : QStringLiteral("now"));
    row.durationText = durationText(entry, time, now);
    row.continueLabel = QStringLiteral("Continue \u201C") + row.description + QStringLiteral("\u201D");
    return row;
}

} // namespace Quorvel::EntryRowPresenter
