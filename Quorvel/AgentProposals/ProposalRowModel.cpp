/*
 * Turns one waiting proposal into the plain values its card draws. `make` lays the proposal over
 * the entry the tracker holds at that moment, then fills a `Row` from the resulting request: the
 * title and project line, the differences from the current entry, the span and the buttons'
 * states. `toVariant` flattens that `Row` into the map QML reads. Nothing is kept between calls,
 * so a card is as fresh as the tracker, issues and `now` passed in.
 */
#include "AgentProposals/ProposalRowModel.h"
#include "Kit/ClockText.h"

#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "Entries/SplitPart.h"
#include "Kit/EntryRowPresenter.h"
#include "Proposals/AgentProposal.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Support/ShownText.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QVariantList>

#include <algorithm>

namespace Quorvel::ProposalRowModel {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::AgentProposal;
using QuorvelKit::Catalog;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::SplitPart;
using QuorvelKit::UserTime;
using Issue = QuorvelKit::AgentProposals::Issue;

namespace {

// An agent's text as the row draws it (ShownText::name).
QString agentText(const QString& text) { return QuorvelKit::ShownText::name(text); }
// Empty text is caught before `agentText`, since the fallback words are the app's own and go out
// as they are.
QString orNoDescription(const QString& text) { return text.isEmpty() ? EntryRowPresenter::noDescription : agentText(text); }

} // namespace

QString clock(Instant instant, const UserTime& time)
{
    return Quorvel::clockText(instant, time);
}

// The en dash stands without spaces here, which keeps two ranges readable around an arrow in a
// change line, as in "09:00–11:05 → 09:00–11:30". The card's own span in `make` has spaces around
// it.
QString rangeText(Instant start, std::optional<Instant> stop, const UserTime& time)
{
    return clock(start, time) + QChar(0x2013) + (stop ? clock(*stop, time) : QStringLiteral("now"));
}

QString projectText(const EntryDetails& details, const Catalog& catalog)
{
    if (details.isSplit()) return SplitLabel::projectList(details.shares, catalog);
    const auto* project = catalog.project(details.projectId);
    // An entry without a project and one whose project the catalog doesn't know both come out as
    // "No project"; the task is then not looked up.
    if (!project) return SplitLabel::noProject;
    QString text = project->name;
    if (const auto* task = catalog.task(details.taskId)) text += QStringLiteral(" · ") + task->name;
    return text;
}

Row make(const QuorvelKit::Tracker& tracker, const AgentProposal& proposal, const std::vector<Issue>& issues,
         bool busy, Instant now)
{
    const UserTime& time = tracker.time();
    const Catalog& catalog = tracker.catalog();
    // Stays empty in two cases: an addition, which names no entry, and a change whose entry the
    // tracker doesn't hold. `isChange` tells them apart; the second gets no change lines and can't
    // be edited.
    const std::optional<TimeEntryResponse> current =
        proposal.entryId ? tracker.entry(*proposal.entryId) : std::optional<TimeEntryResponse>();
    const EntryRequest request = proposal.entryRequest(current, now);
    const EntryDetails& details = request.details;

    Row row;
    row.id = proposal.id;
    row.isChange = proposal.entryId.has_value();
    // The iterator points into the caller's `issues` and is read again for `takeHelp`, where it
    // may be dereferenced only when `blocked` is true.
    const auto firstBlocking = std::find_if(issues.begin(), issues.end(), [](const Issue& i) { return i.blocking; });
    row.blocked = firstBlocking != issues.end();

    const auto* project = catalog.project(details.projectId);
    row.accentColor = project ? project->color : QString();

    // One share with a description of its own is enough: then every share gets a line and the
    // common title is hidden. A 60/40 split where only the 60% share is described shows two part
    // lines, the second with "No description".
    const bool describesPerPart =
        details.isSplit()
        && std::any_of(details.shares.begin(), details.shares.end(),
                       [](const SplitPart& p) { return p.description.has_value(); });
    row.showsTitle = !describesPerPart;
    row.title = orNoDescription(details.description);
    row.titleIsEmpty = details.description.isEmpty();

    if (describesPerPart) {
        row.projectLine = ProjectLine::parts;
        for (const SplitPart& part : details.shares) {
            const auto* partProject = catalog.project(part.projectId);
            const QString description = part.description.value_or(QString());
            row.parts.push_back(PartLine{.color = partProject ? partProject->color : QString(),
                                         .projectName = partProject ? agentText(partProject->name) : SplitLabel::noProject,
                                         .percentText = QString::number(part.percent) + QLatin1Char('%'),
                                         .description = orNoDescription(description),
                                         .describes = !description.isEmpty()});
        }
    } else if (details.isSplit()) {
        row.projectLine = ProjectLine::split;
        row.splitParts = SplitLabel::partValues(details.shares, catalog);
    } else if (project) {
        row.projectLine = ProjectLine::project;
        row.projectName = agentText(project->name);
        row.projectColor = project->color;
        if (const auto* task = catalog.task(details.taskId)) row.taskName = task->name;
        if (const auto* client = catalog.client(project->clientId)) row.clientName = client->name;
    }

    if (row.isChange && current) {
        const AgentProposal::Fields& fields = proposal.fields;
        if (fields.start || fields.stop)
            row.changes.push_back({QStringLiteral("Time"), rangeText(current->start, current->stop, time)
                                                               + QStringLiteral(" → ")
                                                               + rangeText(request.start, request.stop, time)});
        if (fields.work) {
            const QString before = projectText(QuorvelKit::details(*current), catalog);
            const QString after = projectText(details, catalog);
            // Compared as the words shown, so a proposal that restates the present project and
            // task adds no line.
            if (before != after) row.changes.push_back({QStringLiteral("Project"), before + QStringLiteral(" → ") + after});
        }
        // The second test catches a description that differs in the request although the proposal
        // has no such field. The line gives only the old text, as the new one is already in
        // `title`.
        if (fields.description || details.description != current->description)
            row.changes.push_back({QStringLiteral("Description"),
                                   QStringLiteral("was ")
                                       + (current->description.isEmpty()
                                              ? QStringLiteral("“") + EntryRowPresenter::noDescription + QStringLiteral("”")
                                              : QuorvelKit::ShownText::quoted(current->description))});
    }

    row.reason = agentText(proposal.reason);
    row.issues = issues;

    row.rangeText = clock(request.start, time) + QStringLiteral(" – ")
                  + (request.stop ? clock(*request.stop, time) : QStringLiteral("now"));
    // Without a stop the length runs to `now`. From 09:40 to 11:05 it is 5100 seconds; a running
    // entry that starts ten minutes after `now` would give -600, which the clamp turns into 0.
    const Instant end = request.stop.value_or(now);
    row.durationText = QuorvelKit::Durations::format(time.durationFormat(), std::max(0.0, end.secondsSince(request.start)));

    row.takeTitle = row.isChange ? QStringLiteral("Apply") : QStringLiteral("Add");
    row.takeEnabled = !row.blocked && !busy;
    row.takeHelp = row.blocked ? QStringLiteral("Edit it first: ") + firstBlocking->message
                               : QStringLiteral("Save it as proposed");
    // A change whose entry the tracker doesn't hold has nothing to open in the editor, yet it can
    // still be discarded.
    row.editEnabled = !busy && !(row.isChange && !current);
    row.discardEnabled = !busy;
    return row;
}

QVariantMap toVariant(const Row& row)
{
    // Indexed by the enum's value, so the order must stay that of `ProjectLine` in the header:
    // parts 0, split 1, project 2, none 3. A new enumerator needs its word here, or the lookup
    // reads past the array.
    static const char* const lines[] = {"parts", "split", "project", "none"};
    QVariantList parts;
    for (const PartLine& p : row.parts)
        parts.append(QVariantMap{{QStringLiteral("color"), p.color},
                                 {QStringLiteral("projectName"), p.projectName},
                                 {QStringLiteral("percentText"), p.percentText},
                                 {QStringLiteral("description"), p.description},
                                 {QStringLiteral("describes"), p.describes}});
    QVariantList changes;
    for (const ChangeLine& c : row.changes)
        changes.append(QVariantMap{{QStringLiteral("label"), c.label}, {QStringLiteral("value"), c.value}});
    QVariantList issues;
    for (const Issue& i : row.issues)
        issues.append(QVariantMap{{QStringLiteral("message"), i.message}, {QStringLiteral("blocking"), i.blocking}});
    // The keys are the contract with the QML that draws the card. A key renamed on one side only
    // still compiles, and the value is then undefined in QML.
    return QVariantMap{
        {QStringLiteral("id"), row.id},
        {QStringLiteral("isChange"), row.isChange},
        {QStringLiteral("blocked"), row.blocked},
        {QStringLiteral("showsTitle"), row.showsTitle},
        {QStringLiteral("title"), row.title},
        {QStringLiteral("titleIsEmpty"), row.titleIsEmpty},
        {QStringLiteral("accentColor"), row.accentColor},
        {QStringLiteral("projectLine"), QString::fromLatin1(lines[int(row.projectLine)])},
        {QStringLiteral("projectName"), row.projectName},
        {QStringLiteral("projectColor"), row.projectColor},
        {QStringLiteral("taskName"), row.taskName},
        {QStringLiteral("clientName"), row.clientName},
        {QStringLiteral("splitParts"), row.splitParts},
        {QStringLiteral("parts"), parts},
        {QStringLiteral("changes"), changes},
        {QStringLiteral("reason"), row.reason},
        {QStringLiteral("issues"), issues},
        {QStringLiteral("rangeText"), row.rangeText},
        {QStringLiteral("durationText"), row.durationText},
        {QStringLiteral("takeTitle"), row.takeTitle},
        {QStringLiteral("takeEnabled"), row.takeEnabled},
        {QStringLiteral("takeHelp"), row.takeHelp},
        {QStringLiteral("editEnabled"), row.editEnabled},
        {QStringLiteral("discardEnabled"), row.discardEnabled},
    };
}

} // namespace Quorvel::ProposalRowModel
