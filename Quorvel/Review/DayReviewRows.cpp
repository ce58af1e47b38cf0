#include "Review/DayReviewRows.h"

#include "Entries/SplitPart.h"
#include "Kit/ClockText.h"
#include "Records/ProjectResponse.h"
#include "Records/TaskResponse.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QSet>
#include <QVariantList>

#include <algorithm>

namespace Quorvel::DayReviewView {

QString Row::id() const
{
    if (const ReviewItem* pending = item()) return pending->id();
    if (const ReviewOutcome* outcome = done()) return QStringLiteral("done|") + outcome->item.id();
    return QStringLiteral("entry|") + entry()->id;
}

QuorvelAPI::Instant Row::start() const
{
    if (const ReviewItem* pending = item()) return pending->range().start;
    if (const ReviewOutcome* outcome = done()) return outcome->item.range().start;
    return entry()->start;
}

std::vector<Row> rows(const QuorvelKit::DayKey& day, const std::vector<ReviewItem>& pending,
                      const std::vector<ReviewOutcome>& answered, std::size_t scopeDays,
                      const QuorvelKit::Tracker& tracker)
{
    QSet<QString> covered;
    for (const ReviewItem& item : pending)
        if (const auto entry = item.entry()) covered.insert(entry->id);
    for (const ReviewOutcome& outcome : answered) {
        if (const auto entry = outcome.item.entry()) covered.insert(entry->id);
        if (const auto* taken = std::get_if<ReviewOutcome::Taken>(&outcome.kind))
            for (const QString& id : taken->change.added) covered.insert(id);
    }

    std::vector<Row> result;
    for (const ReviewItem& item : pending) result.push_back(Row{item});
    for (const ReviewOutcome& outcome : answered) result.push_back(Row{outcome});
    if (scopeDays < 2)
        for (const QuorvelAPI::TimeEntryResponse& entry : tracker.entriesOnDay({day}))
            if (!covered.contains(entry.id)) result.push_back(Row{entry});

    std::stable_sort(result.begin(), result.end(), [](const Row& a, const Row& b) { return a.start() < b.start(); });
    return result;
}

QVariantMap doneRow(const ReviewOutcome& outcome, const QuorvelKit::UserTime& time)
{
    const auto* taken = std::get_if<ReviewOutcome::Taken>(&outcome.kind);
    const bool notNow = std::holds_alternative<ReviewOutcome::NotNow>(outcome.kind);
    const QString title = taken ? taken->text : notNow ? QStringLiteral("Not Now") : QStringLiteral("Saved in the editor");
    const std::optional<QuorvelAPI::TimeEntryResponse> entry = outcome.item.entry();

    QString times;
    if (!(taken && !entry)) {
        const QuorvelKit::DateInterval range = outcome.item.range();
        const QString what = !entry ? QStringLiteral("Not tracked")
            : entry->description.isEmpty() ? QStringLiteral("No description")
                                           : entry->description;
        times = clockText(range.start, time) + u'\u2013' + clockText(range.end, time) + QStringLiteral(" \u00B7 ") + what;
    }
    const bool hasUndo = !std::holds_alternative<ReviewOutcome::Changed>(outcome.kind);
    return QVariantMap{
        {QStringLiteral("icon"), notNow ? QStringLiteral("moon.zzz") : QStringLiteral("checkmark.circle.fill")},
        {QStringLiteral("title"), title},
        {QStringLiteral("muted"), notNow},
        {QStringLiteral("times"), times},
        {QStringLiteral("hasUndo"), hasUndo},
        {QStringLiteral("undoHelp"), !hasUndo ? QString()
                                     : notNow ? QStringLiteral("Bring it back into the review")
                                              : QStringLiteral("Put the time back as it was")},
        {QStringLiteral("undoLabel"), QStringLiteral("Undo: ") + title},
        {QStringLiteral("dashed"), notNow},
    };
}

QVariantMap contextRow(const QuorvelAPI::TimeEntryResponse& entry, const QuorvelKit::Catalog& catalog,
                       const QuorvelKit::UserTime& time)
{
    const QuorvelAPI::ProjectResponse* project = catalog.project(entry.projectId);
    QString label = QStringLiteral("none");
    QString projectName;
    QString projectColor;
    QString taskName;
    QVariantList parts;
    if (QuorvelKit::isSplit(entry)) {
        label = QStringLiteral("split");
        parts = SplitLabel::partValues(QuorvelKit::splitParts(entry), catalog);
    } else if (project) {
        label = QStringLiteral("project");
        projectName = project->name;
        projectColor = project->color;
        if (const QuorvelAPI::TaskResponse* task = entry.taskId ? catalog.task(entry.taskId) : nullptr)
            taskName = task->name;
    }
    const bool missing = entry.description.isEmpty();
    const QString end = entry.stop ? clockText(*entry.stop, time) : QStringLiteral("now");
    return QVariantMap{
        {QStringLiteral("description"), missing ? QStringLiteral("No description") : entry.description},
        {QStringLiteral("descriptionMissing"), missing},
        {QStringLiteral("barColor"), project ? project->color : QString()},
        {QStringLiteral("label"), label},
        {QStringLiteral("projectName"), projectName},
        {QStringLiteral("projectColor"), projectColor},
        {QStringLiteral("taskName"), taskName},
        {QStringLiteral("splitParts"), parts},
        {QStringLiteral("times"), clockText(entry.start, time) + QStringLiteral(" \u2013 ") + end},
    };
}

} // namespace Quorvel::DayReviewView
