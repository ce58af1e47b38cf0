/*
 * Answers questions about a review item by the kind of offer it holds: its identity, its span, its
 * button title and a preview of what taking it leaves. The preview always works within the item's
 * own span, and builds its pieces either from a suggestion or from the parts of a split entry. It
 * reads no catalog and saves nothing.
 */
#include "Services/Review/ReviewItem.h"

#include "Entries/SplitPart.h"
#include "Kit/SplitActionTitle.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitApplier/SplitApplier.h"
#include "Splitting/SplitDrift.h"
#include "Support/Overloaded.h"
#include "Workspace/Catalog.h"

#include <algorithm>

namespace Quorvel {

using QuorvelKit::DateInterval;
using QuorvelKit::SplitSuggestion;

QString ReviewItem::id() const
{
    return std::visit(QuorvelKit::Overloaded{
                          [](const SplitOffer& offer) { return QStringLiteral("split|") + offer.entry.id; },
                          [](const DriftOffer& offer) {
                              // The statement is part of the id, so one entry can have drifts with
                              // different identities over time.
                              return QStringLiteral("drift|") + offer.entry.id + u'|' + offer.statement;
                          },
                          [](const UntrackedBlock& block) { return QStringLiteral("untracked|") + block.id(); },
                      },
                      value);
}

DateInterval ReviewItem::range() const
{
    return std::visit(QuorvelKit::Overloaded{
                          [](const SplitOffer& offer) { return offer.suggestion.range; },
                          [](const DriftOffer& offer) {
                              const QuorvelAPI::Instant start = offer.entry.start;
                              // This keeps the end from falling before the start, which the clamp
                              // of the cut in results relies on.
                              if (!offer.entry.stop || *offer.entry.stop < start) return DateInterval{start, start};
                              return DateInterval{start, *offer.entry.stop};
                          },
                          [](const UntrackedBlock& block) { return block.stretch.range; },
                      },
                      value);
}

std::optional<QuorvelAPI::TimeEntryResponse> ReviewItem::entry() const
{
    if (const SplitOffer* offer = splitOffer()) return offer->entry;
    if (const DriftOffer* offer = driftOffer()) return offer->entry;
    return std::nullopt;
}

QString ReviewItem::actionTitle(const QuorvelKit::Catalog& catalog, const QuorvelKit::UserTime& time) const
{
    if (const SplitOffer* offer = splitOffer()) return splitActionTitle(offer->suggestion, time);
    if (const DriftOffer* offer = driftOffer()) return SplitAdvisor::driftActionTitle(*offer, catalog, time);
    return QStringLiteral("Add Entry");
}

namespace {

// One result over `range` with a piece per suggestion part, in whole minutes.
ReviewResult partsResult(const SplitSuggestion& suggestion, const DateInterval& range)
{
    // Seconds and parts are matched by index, and the loop stops at the shorter list so neither is
    // read past its end.
    const std::vector<double> seconds = SplitApplier::roundedSeconds(suggestion, range.duration());
    ReviewResult result{range, {}};
    for (std::size_t i = 0; i < std::min(seconds.size(), suggestion.parts.size()); ++i)
        result.pieces.push_back(ReviewResult::Piece{suggestion.parts[i].target, seconds[i]});
    return result;
}

} // namespace

std::vector<ReviewResult> ReviewItem::results(const std::optional<SplitSuggestion>& suggestion) const
{
    const DateInterval span = range();
    if (const SplitOffer* offer = splitOffer()) {
        if (offer->suggestion.stretches) return ReviewResult::fromStretches(*offer->suggestion.stretches, span);
        return {partsResult(offer->suggestion, span)};
    }
    if (const DriftOffer* offer = driftOffer()) {
        // The cut is held inside the span. For an entry from 9:00 to 11:00, a moment of 10:00
        // gives 9:00 to 10:00 and 10:00 to 11:00; a moment of 8:50 is moved to 9:00 and leaves the
        // first result empty.
        const QuorvelAPI::Instant cut = std::min(std::max(offer->drift.moment(), span.start), span.end);
        const std::vector<QuorvelKit::SplitPart> parts = QuorvelKit::splitParts(offer->entry);
        // A constant false is enough for billable, as fromParts reads only percents and project
        // ids.
        const std::vector<QuorvelKit::SplitPart> after
            = QuorvelKit::SplitDrift::applying(parts, offer->drift, [](const QString&) { return false; });
        // The old parts hold up to the cut and the drifted ones after it, so a drift always
        // previews as two results.
        return {ReviewResult::fromParts(parts, DateInterval{span.start, cut}),
                ReviewResult::fromParts(after, DateInterval{cut, span.end})};
    }
    const UntrackedBlock& block = std::get<UntrackedBlock>(value);
    // The stretches are dereferenced in the next line, hence their own test beside
    // timeStretches().
    if (suggestion && suggestion->timeStretches() && suggestion->stretches)
        return ReviewResult::fromStretches(*suggestion->stretches, span);
    // Just the presence of share parts is asked here; the pieces themselves come from the
    // suggestion's parts.
    if (suggestion && suggestion->shareParts([](const QString&) { return false; })) return {partsResult(*suggestion, span)};
    // A project wins over a repository. With no project and two or more repositories no single one
    // can stand for the time, so the target stays empty.
    std::optional<SplitSuggestion::Target> target;
    if (!block.stretch.projects.empty())
        target = SplitSuggestion::Target::project(block.stretch.projects.front());
    else if (block.stretch.repositories.size() == 1)
        target = SplitSuggestion::Target::repository(block.stretch.repositories.front()); // named, as a split names it
    // One piece takes the whole span in exact seconds, without the rounding partsResult applies.
    return {ReviewResult{span, {ReviewResult::Piece{std::move(target), span.duration()}}}};
}

} // namespace Quorvel
