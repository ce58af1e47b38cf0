#pragma once

#include "Services/Review/ReviewResult.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Time/DateInterval.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace QuorvelKit {
class Catalog;
class UserTime;
} // namespace QuorvelKit

namespace Quorvel {

// One item of the day review: a split offer of a saved entry, a drift of a
// split entry, or a stretch of agent work with no entry. A plain value,
// computed on demand and never stored.
struct ReviewItem {
    std::variant<SplitOffer, DriftOffer, UntrackedBlock> value;

    static ReviewItem split(SplitOffer offer) { return ReviewItem{std::move(offer)}; }
    static ReviewItem drift(DriftOffer offer) { return ReviewItem{std::move(offer)}; }
    static ReviewItem untracked(UntrackedBlock block) { return ReviewItem{std::move(block)}; }

    const SplitOffer* splitOffer() const { return std::get_if<SplitOffer>(&value); }
    const DriftOffer* driftOffer() const { return std::get_if<DriftOffer>(&value); }
    const UntrackedBlock* untrackedBlock() const { return std::get_if<UntrackedBlock>(&value); }

    // The item's identity, the key of put-offs, outcomes and selection:
    // "split|" and the entry id; "drift|", the entry id, "|" and the offer's
    // statement; "untracked|", the block's day, "|" and its minute.
    QString id() const;
    // The span it covers: a split's suggested range; a drift's entry from its
    // start to its stop (empty at the start while it runs or when the stop
    // lies before the start); an untracked stretch's range.
    QuorvelKit::DateInterval range() const;
    // The offer's entry; none for an untracked block.
    std::optional<QuorvelAPI::TimeEntryResponse> entry() const;
    // The take button's title: the split's action title, the drift's action
    // title, or "Add Entry".
    QString actionTitle(const QuorvelKit::Catalog& catalog, const QuorvelKit::UserTime& time) const;
    // What taking it would leave. `suggestion` is the engine's suggestion for
    // an untracked stretch (none otherwise); other items ignore it.
    std::vector<ReviewResult> results(const std::optional<QuorvelKit::SplitSuggestion>& suggestion) const;

    // Two items are the same item when they cover the same span under the
    // same identity (a split offer itself has no equality), and, for an
    // untracked stretch, with the same projects and repositories: linking its
    // repository makes it a new item, which can be added as it stands.
    friend bool operator==(const ReviewItem& a, const ReviewItem& b)
    {
        if (!(a.range() == b.range() && a.id() == b.id())) return false;
        const UntrackedBlock* x = a.untrackedBlock();
        const UntrackedBlock* y = b.untrackedBlock();
        return !x || !y || *x == *y;
    }
};

} // namespace Quorvel
