// The split page: one row per part of the draft with its time and share, the
// rule each part breaks, and the way to a further part or the full editor.
#include "Palette/QuickEntryRows.h"

#include "Entries/EntryRequest.h"
#include "Entries/SplitMath.h"
#include "Palette/QuickEntry.h"
#include "Palette/SplitDraft.h"
#include "Records/ProjectResponse.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "Time/Durations.h"
#include "Workspace/Tracker.h"

#include <QPointer>

#include <QCoroTask>

#include <cmath>
#include <memory>

namespace Quorvel {

using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::EntryRequest;
using QuorvelKit::SplitPart;
namespace Durations = QuorvelKit::Durations;

namespace {

// The colour of a part whose project the catalog does not hold.
const QString unknownProjectColor = QStringLiteral("#8E8E93");

} // namespace

// Returns the parts and a closing row as two sections. The list with the typed share applied feeds
// the times, the checks, the summary and every action, so a save writes the parts the rows show.
// Everything must be worked out before the row loop, because the rows share one save action and
// one editor action.
std::vector<QuickSection> QuickEntryRows::splitPage(const std::shared_ptr<SplitDraft>& draft) const
{
    QuickSection partsSection{QStringLiteral("parts"), std::nullopt, {}};
    QuickSection moreSection{QStringLiteral("split-more"), std::nullopt, {}};
    // Without a draft both sections are still returned, only empty.
    if (!draft) return {partsSection, moreSection};

    // 1.-2. The selected part and the parts as shown, a typed share applied.
    const qsizetype selected = quick->selectedPart();
    const std::vector<SplitPart> shown = draft->applyShare(quick->query(), selected);

    // 3.-5. The entry as it stands now, its length and each part's time.
    TimeEntryResponse entry = draft->entry();
    // The draft's copy of a running entry may be out of date, so the tracker's current one is
    // preferred when the ids match.
    if (const auto running = tracker->running(); running && running->id == entry.id) entry = *running;
    // A running entry is measured up to now. Rounding gives whole seconds, so 5,400.4 becomes
    // 5,400, and a negative length is raised to zero below.
    const double length = std::round(entry.stop.value_or(now).secondsSince(entry.start));
    std::vector<qint64> percents;
    for (const SplitPart& part : shown) percents.push_back(part.percent);
    const std::vector<qint64> seconds = QuorvelKit::SplitMath::rescale(percents, qint64(std::max(length, 0.0)), 0);

    // 6.-7. The rules each part breaks, and what blocks the save.
    std::map<std::size_t, QString> errors;
    // Keyed by the part's position in the shown list. Without rules there are no errors, but a
    // locked date can still block.
    if (const auto rules = tracker->rules()) {
        const QuorvelKit::Catalog& catalog = tracker->catalog();
        errors = rules->fieldErrors(shown, [&catalog](const QString& id) { return catalog.project(id); });
    }
    std::optional<QString> blocking;
    // The lock is tested first because no change to the parts could lift it.
    if (tracker->isDateLocked(entry.start))
        blocking = lockRefusal(entry.start);
    else if (!errors.empty())
        // The lowest part number's message, so that the title is the same on
        // every listing.
        blocking = errors.begin()->second;
    partsSection.title = blocking;

    // 8. The summary of the save.
    const QString summary = splitSummary(shown);

    QPointer<QuickEntry> palette(quick);
    const QuickEntryRows rows = *this;
    // Shared by all part rows, so one broken part blocks the save from each of them. The copies
    // keep the action independent of this call.
    const QuickAction save =
        blocking ? QuickAction{QStringLiteral("Can’t save"), true, [] { return finished(); }}
                 : QuickAction{QStringLiteral("Save split"), false, [rows, entry, shown, summary] {
                       return rows.saveSplitPage(entry, shown, summary);
                   }};
    // Stays available when the save is blocked, and takes the shown parts along, typed share
    // included.
    const QuickAction fullEditor{QStringLiteral("Open the full editor"), false, [palette, entry, shown] {
                                     if (palette) openInEditor(*palette, entry, shown, false);
                                     return finished();
                                 }};

    const QuorvelKit::Catalog& catalog = tracker->catalog();
    // The position ties together the part, its seconds, its error and its row id, so these lists
    // must keep the same order.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const SplitPart& part = shown[i];
        const auto* project = catalog.project(part.projectId);
        QuickRow row;
        row.id = QStringLiteral("part:") + QString::number(i);
        row.title = SplitLabel::partTitle(part, catalog);
        // A part shows its own message even when the section's title speaks of a locked date or of
        // another part.
        if (const auto error = errors.find(i); error != errors.end()) {
            row.detail = error->second;
            row.tone = QuickRow::Tone::blocked;
        }
        row.color = project ? project->color : unknownProjectColor;
        row.meta = Durations::format(Durations::Format::hm, double(seconds[i])) + QStringLiteral("   ")
                   + QString::number(part.percent) + u'%';
        row.primary = save;
        row.secondary = fullEditor;
        // Offered from three parts up, so that removing one leaves at least two.
        if (shown.size() >= 3) {
            // A weak reference, so that a row does not keep the draft alive; if it is gone, the
            // removal is skipped.
            const std::weak_ptr<SplitDraft> held = draft;
            const qsizetype position = qsizetype(i);
            row.more.push_back(QuickAction{QStringLiteral("Remove this part"), true, [palette, held, shown, position] {
                                               // The typed share stays with the parts that remain.
                                               if (const auto d = held.lock()) {
                                                   d->setParts(shown);
                                                   d->removePart(position);
                                               }
                                               // Runs even when the draft is gone, so the action
                                               // still leaves the page.
                                               if (palette) palette->pop();
                                               return finished();
                                           }});
        }
        partsSection.rows.push_back(std::move(row));
    }

    QuickRow last;
    // Two parts still allow a third to be added here; from three on, the row leads to the full
    // editor instead.
    if (shown.size() < 3) {
        last.id = QStringLiteral("split-add");
        last.title = QStringLiteral("Add another project…");
        last.symbol = QStringLiteral("plus");
        last.meta = QStringLiteral("+");
        const std::weak_ptr<SplitDraft> held = draft;
        last.primary = QuickAction{QStringLiteral("Choose"), true, [palette, held] {
                                       // The lock also keeps the draft alive while splitWith uses
                                       // the reference.
                                       if (const auto d = held.lock(); d && palette) palette->splitWith(*d);
                                       return finished();
                                   }};
    } else {
        last.id = QStringLiteral("split-full");
        last.title = QStringLiteral("More parts in the full editor…");
        last.symbol = QStringLiteral("arrow.up.left.and.arrow.down.right");
        last.primary = fullEditor;
    }
    moreSection.rows.push_back(std::move(last));
    return {partsSection, moreSection};
}

// Replaces the entry's details with those of the parts and keeps its times. The arguments are
// taken by value because the coroutine can outlast the action that called it.
QCoro::Task<void> QuickEntryRows::saveSplitPage(TimeEntryResponse entry, std::vector<SplitPart> parts,
                                                QString summary) const
{
    EntryRequest request;
    request.details = QuorvelKit::details(entry).applyingParts(parts);
    request.start = entry.start;
    // Unset for a running entry, and it stays unset in the request.
    request.stop = entry.stop;
    QPointer<QuickEntry> palette(quick);
    if (!palette) co_return;
    // The entry is moved away here, so the request has to be filled from it beforehand.
    co_await palette->update(std::move(entry), std::move(request), std::move(summary));
}

} // namespace Quorvel
