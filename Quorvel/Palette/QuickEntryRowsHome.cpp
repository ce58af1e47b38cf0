/*
 * Builds the sections and rows that the quick entry palette shows from the current state of
 * QuickEntry and the tracker. sections() is the entry point and picks one view: the open page, a
 * mention list, the home list or the typed sentence. The home list gathers an undo row, a split
 * suggestion, the timer and recent entries. Rows carry their behaviour as actions that hold a
 * guarded copy of the QuickEntry pointer, so an action run after that object is gone does nothing.
 */
#include "Palette/QuickEntryRows.h"

#include "Kit/ClockText.h"
#include "Kit/CommandKeyText.h"
#include "Kit/SplitActionTitle.h"
#include "Palette/SplitDraft.h"
#include "Records/ProjectResponse.h"
#include "Records/TaskResponse.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/Overloaded.h"
#include "Support/Trimming.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "Support/ShownText.h"

#include <QStringList>

namespace Quorvel {

using QuorvelKit::Overloaded;

// A coroutine that completes at once, so that actions whose work is done synchronously can still
// return the task type an action must give.
QCoro::Task<void> QuickEntryRows::finished() { co_return; }

std::vector<QuickSection> QuickEntryRows::sections() const
{
    // The helpers called below dereference both pointers without testing them, so this check has
    // to come before any of them.
    if (!quick || !tracker) return {};
    const std::vector<QuickEntry::Frame>& frames = quick->frames();
    if (!frames.empty()) {
        // Pages form a stack and only the last one is drawn. Each page type needs a handler in
        // this overload set, otherwise the visit does not compile.
        return std::visit(
            Overloaded{
                [&](const QuickEntry::ProjectPage& page) { return projectPage(page.pick); },
                [&](const QuickEntry::SplitPage& page) { return splitPage(page.draft); },
                [&](const QuickEntry::ActionsPage& page) {
                    // actionsPage gives bare rows while the other handlers give sections, so its
                    // rows are wrapped here to match the common return type.
                    return std::vector<QuickSection>{QuickSection{QStringLiteral("actions"), std::nullopt,
                                                                  actionsPage(page.row)}};
                },
                [&](const QuickEntry::TagsPage&) { return tagsPage(); },
                [&](const QuickEntry::StartTimePage&) { return startTimePage(); },
            },
            frames.back().page);
    }
    // Tested before the home check, so an open mention wins over both home and the sentence view.
    if (quick->mention()) return mentionSections();
    // A query of blanks counts as empty, but a single chip is enough to leave home, since a
    // sentence has then been started.
    if (trimmedBlanks(quick->query()).isEmpty() && quick->chips().isEmpty()) return home();
    return sentenceSections();
}

std::vector<QuickSection> QuickEntryRows::home() const
{
    std::vector<QuickSection> result;
    if (const std::optional<QuickDone> done = quick->undoable()) {
        QuickRow row;
        row.id = QStringLiteral("undo");
        row.title = QStringLiteral("Undo: ") + done->summary;
        row.detail = commandKeyText(QStringLiteral("Z"));
        row.symbol = QStringLiteral("arrow.uturn.backward");
        row.primary = QuickAction{QStringLiteral("Undo"), false, [quick = quick] {
                                      if (quick) quick->undoLast();
                                      return finished();
                                  }};
        result.push_back(QuickSection{QStringLiteral("undo"), std::nullopt, {std::move(row)}});
    }
    if (const std::optional<SplitOffer> offer = homeOffer()) {
        result.push_back(QuickSection{QStringLiteral("suggestion"), QStringLiteral("From agent activity"),
                                      {suggestionRow(*offer)}});
    }
    const bool running = tracker->running().has_value();
    result.push_back(QuickSection{QStringLiteral("timer"),
                                  running ? std::nullopt : std::optional(QStringLiteral("Timer")), timerRows()});
    const std::vector<Entry> recent = recentEntries();
    // An upper bound, not a fixed count: with five recent entries, three are shown while a timer
    // runs and four otherwise; with two entries, both are shown either way.
    const std::size_t count = std::min<std::size_t>(recent.size(), running ? 3 : 4);
    if (count > 0) {
        QuickSection section{QStringLiteral("continue"), QStringLiteral("Continue"), {}};
        for (std::size_t i = 0; i < count; ++i) section.rows.push_back(entryRow(recent[i]));
        result.push_back(std::move(section));
    }
    return result;
}

// Prefers a suggestion for the running entry and falls back on the offer QuickEntry holds. The
// fallback also applies when an entry is running but its suggestion is missing or has neither
// shares nor time stretches.
std::optional<SplitOffer> QuickEntryRows::homeOffer() const
{
    if (const std::optional<Entry> running = tracker->running()) {
        std::optional<QuorvelKit::SplitSuggestion> suggestion =
            quick->splitSuggestion(*running, tracker->time(), tracker->catalog().projects(), now);
        // Only the presence of shares matters here, so the billable callback can answer false for
        // everything. suggestionRow computes the shares again with the real billable lookup.
        if (suggestion
            && (suggestion->shareParts([](const QString&) { return false; }) || suggestion->timeStretches()))
            return SplitOffer{*running, std::move(*suggestion)};
    }
    return quick->splitOffer();
}

QuickRow QuickEntryRows::suggestionRow(const SplitOffer& offer) const
{
    const Entry& entry = offer.entry;
    // The result can be absent or an empty list. Both cases take the summary text below, and the
    // row then gets no parts.
    const std::optional<Parts> parts =
        offer.suggestion.shareParts([this](const QString& id) { return projectBillable(id); });
    QString label;
    if (parts && !parts->empty()) {
        label = shareLabel(*parts);
    } else {
        label = quick->splitSummary(offer, tracker->catalog(), tracker->time());
    }
    const QString name = entry.description.isEmpty() ? QStringLiteral("the timer")
                                                      : QuorvelKit::ShownText::quoted(entry.description);
    // The stop time is dereferenced only in the branch for an entry that is not running, as a
    // running one has no end to show.
    const QString detail = QuorvelKit::isRunning(entry)
                               ? QStringLiteral("For ") + name + QStringLiteral(", running")
                               : QStringLiteral("For ") + name + QStringLiteral(", ended ") + shortClock(*entry.stop);
    // An offer that comes down to one point in time is labelled with that moment; other offers get
    // the general split title.
    const auto point = SplitAdvisor::splitOffer(offer);
    const QString take = point ? switchTitle(point->second) : splitActionTitle(offer.suggestion, tracker->time());

    QuickRow row;
    row.id = QStringLiteral("suggestion");
    row.title = QStringLiteral("Suggested split from agent activity: ") + label;
    row.detail = detail;
    row.symbol = QStringLiteral("sparkles");
    if (parts && !parts->empty()) row.parts = *parts;
    row.stacked = true;
    QPointer<QuickEntry> q = quick;
    // The offer is captured by value, so the action takes the very split this row described, even
    // if a newer suggestion has come up since.
    row.primary = QuickAction{take, false, [q, offer] { return q ? q->takeSplitOffer(offer) : finished(); }};
    row.secondary = QuickAction{QStringLiteral("Review in the window"), false, [q, offer] {
                                    if (q) q->editSplitOffer(offer);
                                    return finished();
                                }};
    row.more.push_back(QuickAction{QStringLiteral("Keep as is"), false, [q, id = entry.id, workspace = entry.workspaceId] {
                                       if (q) q->dismissSuggestion(id, workspace);
                                       return finished();
                                   }});
    return row;
}

// Joins the shares into one line. A 60 percent part on task Design of project Site and a 40
// percent part without a project give "60% Site · Design · 40% No project". The task is looked up
// only once its project is found.
QString QuickEntryRows::shareLabel(const Parts& parts) const
{
    const QuorvelKit::Catalog& catalog = tracker->catalog();
    QStringList texts;
    for (const QuorvelKit::SplitPart& part : parts) {
        QString label = QStringLiteral("No project");
        if (const QuorvelAPI::ProjectResponse* project = catalog.project(part.projectId)) {
            label = project->name;
            if (const QuorvelAPI::TaskResponse* task = catalog.task(part.taskId))
                label += QStringLiteral(" · ") + task->name;
        }
        texts.append(QString::number(part.percent) + QStringLiteral("% ") + label);
    }
    return texts.join(QStringLiteral(" · "));
}

QString QuickEntryRows::switchTitle(Instant date) const { return QStringLiteral("Switch at ") + shortClock(date); }

// A missing id and a project the catalog does not find both count as not billable.
bool QuickEntryRows::projectBillable(const std::optional<QString>& projectId) const
{
    const QuorvelAPI::ProjectResponse* project = tracker->catalog().project(projectId);
    return project && project->isBillable;
}

QString QuickEntryRows::shortClock(Instant date) const { return clockText(date, tracker->time()); }

// Ignores case but not blanks, so "Work" equals "work" but not "work ". Callers pass the typed
// text already trimmed.
bool QuickEntryRows::sameName(const QString& name, const QString& text)
{
    return name.compare(text, Qt::CaseInsensitive) == 0;
}

QString QuickEntryRows::trimmedBlanks(const QString& text) { return QuorvelKit::trimmingWhitespace(text); }

} // namespace Quorvel
