/*
 * Turns a time entry into the finished texts and flags of one list row. present() copies the
 * entry's own values, looks up its project, task, client and tags in the catalog, and calls
 * clockText() and durationText() for the times. Ids the catalog does not know produce no label.
 * The functions keep no state, and the caller supplies `now`, so a running entry's duration is as
 * of that instant.
 */
#include "Kit/EntryRowPresenter.h"
#include "Kit/ClockText.h"

#include "Entries/EntryDetails.h"
#include "Entries/SplitPart.h"
#include "Records/TimeEntryResponse.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Support/ShownText.h"

#include <QVariantMap>

#include <algorithm>

namespace Quorvel::EntryRowPresenter {

QString clockText(QuorvelAPI::Instant at, const QuorvelKit::UserTime& time)
{
    // The qualification matters: a bare clockText would find this function again and recurse
    // without end.
    return Quorvel::clockText(at, time);
}

QString durationText(const QuorvelAPI::TimeEntryResponse& entry, const QuorvelKit::UserTime& time,
                     QuorvelAPI::Instant now)
{
    const double seconds = QuorvelKit::duration(entry, now);
    // A running entry is drawn as a ticking clock, so the user's duration format applies only once
    // it has stopped.
    if (QuorvelKit::isRunning(entry)) return QuorvelKit::Durations::clock(seconds);
    return QuorvelKit::Durations::format(time.durationFormat(), seconds);
}

EntryRowData present(const QuorvelAPI::TimeEntryResponse& entry, const QuorvelKit::Catalog& catalog,
                     const QuorvelKit::UserTime& time, QuorvelAPI::Instant now, bool locked, bool proposed,
                     bool hasSuggestion)
{
    EntryRowData row;
    row.id = entry.id;
    // The day comes from the start alone, in the user's time settings: an entry that runs past
    // midnight stays under the day it began.
    row.section = time.dayKey(entry.start).description();
    row.hasDescription = !entry.description.isEmpty();
    // Names and descriptions come from other people and devices: drawn as ShownText shows them.
    row.description = row.hasDescription ? QuorvelKit::ShownText::name(entry.description) : noDescription;
    row.locked = locked;
    row.proposed = proposed;
    row.hasSuggestion = hasSuggestion;
    row.running = QuorvelKit::isRunning(entry);
    row.startMicros = entry.start.micros;
    // Without a stop the variant stays null; a 0 here would read as a real instant.
    if (entry.stop) row.stopMicros = QVariant::fromValue(qint64(entry.stop->micros));

    const std::vector<QuorvelKit::SplitPart> parts = QuorvelKit::splitParts(entry);
    row.isSplit = QuorvelKit::isSplit(entry);
    // One billable part is enough to mark the whole row.
    row.billable = std::any_of(parts.begin(), parts.end(), [](const auto& part) { return part.isBillable; });
    if (row.isSplit) {
        for (const auto& part : parts) {
            const auto* project = catalog.project(part.projectId);
            // A part whose project is unknown still gets its map, with empty name and color, so
            // that its percentage is not lost from the split.
            row.splitParts.push_back(QVariantMap{{QStringLiteral("projectId"), part.projectId.value_or(QString())},
                                 {QStringLiteral("taskId"), part.taskId.value_or(QString())},
                                                 {QStringLiteral("name"), project ? QuorvelKit::ShownText::name(project->name) : QString()},
                                                 {QStringLiteral("color"), project ? project->color : QString()},
                                                 {QStringLiteral("percent"), part.percent}});
        }
    } else if (const auto* project = catalog.project(entry.projectId)) {
        // Task and client are looked up only under a known project; without one, both names stay
        // empty even if the entry has a task id.
        row.hasProject = true;
        row.projectName = QuorvelKit::ShownText::name(project->name);
        row.projectColor = project->color;
        if (const auto* task = catalog.task(entry.taskId)) row.taskName = QuorvelKit::ShownText::name(task->name);
        if (const auto* client = catalog.client(project->clientId)) row.clientName = QuorvelKit::ShownText::name(client->name);
    }
    // Tags missing from the catalog are skipped, so the row can show fewer tags than the entry has
    // ids.
    for (const QString& id : entry.tagIds)
        if (const auto* tag = catalog.tag(id)) row.tags.push_back(QuorvelKit::ShownText::name(tag->name));
    // Must follow the lookups above, as it tests what they found: an unsplit entry with an unknown
    // project and only unknown tags gets no label line.
    row.showsLabelLine = row.isSplit || row.hasProject || !row.tags.isEmpty();

    row.timesText = clockText(entry.start, time) + QStringLiteral(" \u2013 ")
                    + (entry.stop ? clockText(*entry.stop, time) : QStringLiteral("now"));
    row.durationText = durationText(entry, time, now);
    // Built from the row's description, so an entry without one is announced with the "No
    // description" text.
    row.continueLabel = QStringLiteral("Continue ") + QuorvelKit::ShownText::quoted(row.description);
    return row;
}

} // namespace Quorvel::EntryRowPresenter
