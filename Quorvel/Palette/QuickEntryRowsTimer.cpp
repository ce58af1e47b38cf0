#include "Palette/QuickEntryRows.h"

#include "Entries/EntryDetails.h"
#include "Entries/SplitMath.h"
#include "Palette/SplitDraft.h"
#include "Records/ProjectResponse.h"
#include "Records/TagResponse.h"
#include "Records/TaskResponse.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace Quorvel {

using QuorvelKit::EntryDetails;

namespace {

QString nameOf(const QuorvelAPI::TimeEntryResponse& entry)
{
    return entry.description.isEmpty() ? QStringLiteral("No description") : entry.description;
}

QuickAction pushing(const QString& label, QPointer<QuickEntry> quick, QuickEntry::Page page)
{
    return QuickAction{label, true, [quick, page = std::move(page)] {
                           if (quick) quick->push(page);
                           return QuickEntryRows::finished();
                       }};
}

} // namespace

std::vector<QuickRow> QuickEntryRows::timerRows() const
{
    QPointer<QuickEntry> q = quick;
    std::vector<QuickRow> rows;
    const std::optional<Entry> running = tracker->running();
    if (!running) {
        QuickRow start;
        start.id = QStringLiteral("timer.start");
        start.title = QStringLiteral("Start timer");
        start.symbol = QStringLiteral("play.fill");
        start.keywords = {QStringLiteral("begin"), QStringLiteral("track")};
        start.primary = QuickAction{QStringLiteral("Start"), false, [q] {
                                        if (!q) return finished();
                                        return q->startTimer(EntryDetails::empty(), q->now(),
                                                             QStringLiteral("Timer started"));
                                    }};
        rows.push_back(std::move(start));
    } else {
        const Entry entry = *running;

        QuickRow stop;
        stop.id = QStringLiteral("timer.stop");
        stop.title = QStringLiteral("Stop timer");
        stop.symbol = QStringLiteral("stop.fill");
        stop.keywords = {QStringLiteral("end"), QStringLiteral("finish"), QStringLiteral("pause")};
        stop.primary = QuickAction{QStringLiteral("Stop"), false, [q, entry] {
                                       if (!q) return finished();
                                       const double seconds = QuorvelKit::duration(entry, q->now());
                                       return q->stopTimer(QStringLiteral("Stopped at ")
                                                           + QuorvelKit::Durations::clock(seconds));
                                   }};
        rows.push_back(std::move(stop));

        rows.push_back(splitRow(entry, QStringLiteral("timer.split")));

        QuickRow startTime;
        startTime.id = QStringLiteral("timer.start-time");
        startTime.title = QStringLiteral("Change start time…");
        startTime.detail = QStringLiteral("started ") + shortClock(entry.start);
        startTime.symbol = QStringLiteral("clock");
        startTime.keywords = {QStringLiteral("started"), QStringLiteral("earlier"), QStringLiteral("forgot")};
        startTime.primary = pushing(QStringLiteral("Change"), q, QuickEntry::StartTimePage{});
        rows.push_back(std::move(startTime));

        QuickRow tags;
        tags.id = QStringLiteral("timer.tags");
        tags.title = QStringLiteral("Tags…");
        QStringList names;
        for (const QString& id : entry.tagIds)
            if (const QuorvelAPI::TagResponse* tag = tracker->catalog().tag(id)) names.append(tag->name);
        if (!names.isEmpty()) tags.detail = names.join(QStringLiteral(", "));
        tags.symbol = QStringLiteral("tag");
        tags.keywords = {QStringLiteral("label")};
        tags.primary = pushing(QStringLiteral("Choose"), q, QuickEntry::TagsPage{});
        rows.push_back(std::move(tags));
    }
    if (const std::optional<Entry> last = lastStoppedToday())
        rows.push_back(splitRow(*last, QStringLiteral("timer.split-last")));
    return rows;
}

QuickRow QuickEntryRows::splitRow(const Entry& entry, const QString& id) const
{
    const bool split = QuorvelKit::isSplit(entry);
    const bool running = QuorvelKit::isRunning(entry);
    const Parts parts = QuorvelKit::splitParts(entry);

    QuickRow row;
    row.id = id;
    if (running) {
        row.title = split ? QStringLiteral("Edit the split…") : QStringLiteral("Split with…");
    } else {
        row.title = (split ? QStringLiteral("Edit the split of") : QStringLiteral("Split")) + QStringLiteral(" “")
                    + nameOf(entry) + QStringLiteral("” (ended ") + shortClock(*entry.stop) + QStringLiteral(")…");
    }
    if (split) row.detail = SplitLabel::projectList(parts, tracker->catalog());
    row.symbol = QStringLiteral("arrow.triangle.branch");
    row.keywords = {QStringLiteral("parallel"), QStringLiteral("agents"), QStringLiteral("share"),
                    QStringLiteral("percent"), QStringLiteral("split")};
    row.boost = running ? 0 : -4;

    QPointer<QuickEntry> q = quick;
    if (split) {
        row.primary = QuickAction{QStringLiteral("Edit the split"), true, [q, entry, parts] {
                                      if (q) q->push(QuickEntry::SplitPage{std::make_shared<SplitDraft>(entry, parts)});
                                      return finished();
                                  }};
    } else {
        row.primary = pushing(QStringLiteral("Choose a project"), q,
                              QuickEntry::ProjectPage{QStringLiteral("Split with"), splitWithPick(entry)});
    }
    std::optional<Parts> editorParts = split ? std::nullopt : std::optional(parts);
    row.secondary = QuickAction{QStringLiteral("Open the full editor"), false, [q, entry, editorParts, split] {
                                    if (q) openInEditor(*q, entry, editorParts, !split);
                                    return finished();
                                }};
    return row;
}

QuickEntry::Pick QuickEntryRows::splitWithPick(const Entry& entry) const
{
    return [rows = *this, entry](std::optional<QString> projectId, std::optional<QString> taskId) {
        if (!rows.quick || !rows.tracker) return;
        const std::vector<qint64> percents = QuorvelKit::SplitMath::even(2);
        QuorvelKit::SplitPart first = QuorvelKit::splitParts(entry).front();
        first.percent = percents[0];
        QuorvelKit::SplitPart second;
        second.projectId = projectId;
        second.taskId = taskId;
        second.isBillable = rows.projectBillable(projectId);
        second.percent = percents[1];
        // Leaving the page may destroy this function with it: nothing
        // captured is read after the pop.
        QPointer<QuickEntry> quick = rows.quick;
        auto draft = std::make_shared<SplitDraft>(entry, Parts{first, second});
        quick->pop();
        if (quick) quick->push(QuickEntry::SplitPage{std::move(draft)});
    };
}

std::optional<QuickEntryRows::Entry> QuickEntryRows::lastStoppedToday() const
{
    const QuorvelKit::UserTime& time = tracker->time();
    const QuorvelKit::DayKey today = time.dayKey(now);
    std::optional<Entry> last;
    for (const Entry& entry : tracker->entries()) {
        if (!entry.stop || time.dayKey(*entry.stop) != today) continue;
        if (!last || *entry.stop > *last->stop) last = entry;
    }
    return last;
}

std::vector<QuickEntryRows::Entry> QuickEntryRows::recentEntries() const
{
    std::vector<Entry> stopped;
    for (const Entry& entry : tracker->entries())
        if (!QuorvelKit::isRunning(entry)) stopped.push_back(entry);
    std::stable_sort(stopped.begin(), stopped.end(), [](const Entry& a, const Entry& b) { return a.start > b.start; });

    std::vector<Entry> result;
    QSet<EntryDetails> seen;
    seen.reserve(qsizetype(stopped.size()));
    for (Entry& entry : stopped) {
        EntryDetails key = QuorvelKit::details(entry);
        key.isBillable.reset();
        if (seen.contains(key)) continue;
        seen.insert(std::move(key));
        result.push_back(std::move(entry));
    }
    return result;
}

QuickRow QuickEntryRows::entryRow(const Entry& entry) const
{
    const QuorvelKit::Catalog& catalog = tracker->catalog();
    const bool split = QuorvelKit::isSplit(entry);
    const QuorvelAPI::ProjectResponse* project = catalog.project(entry.projectId);

    QuickRow row;
    row.id = QStringLiteral("entry:") + entry.id;
    row.title = nameOf(entry);
    if (split) {
        const Parts parts = QuorvelKit::splitParts(entry);
        row.detail = SplitLabel::projectList(parts, catalog);
        row.parts = parts;
    } else if (project) {
        QString detail = project->name;
        if (const QuorvelAPI::TaskResponse* task = catalog.task(entry.taskId)) detail += QStringLiteral(" · ") + task->name;
        row.detail = detail;
        row.color = project->color;
    }
    row.keywords = {project ? project->name : QString()};

    EntryDetails details = QuorvelKit::details(entry);
    details.isBillable = entry.isBillable;
    const QString summary = QStringLiteral("Continuing ") + QuorvelKit::ShownText::quoted(row.title);
    const QString label = tracker->running() ? QStringLiteral("Switch to this") : QStringLiteral("Continue");
    QPointer<QuickEntry> q = quick;
    row.primary = QuickAction{label, false, [q, details, summary] {
                                  if (!q) return finished();
                                  return q->startTimer(details, q->now(), summary);
                              }};
    return row;
}

void QuickEntryRows::openInEditor(QuickEntry& quick, const Entry& entry, std::optional<Parts> parts, bool startSplit)
{
    EntryEditing editing;
    editing.entry = entry;
    editing.split = std::move(parts);
    editing.startSplit = startSplit;
    quick.openEditor(std::move(editing));
}

} // namespace Quorvel
