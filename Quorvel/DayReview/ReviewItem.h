#pragma once

#include "SplitAdvisor/SplitOffers.h"
#include "Time/DateInterval.h"

#include <QString>

#include <algorithm>
#include <variant>

namespace Quorvel {

// One item of the day review: a split offer, a drift offer or a stretch of
// agent work with no entry, with the span it covers (a split offer's
// suggested range, a drift's entry up to its stop or now, an untracked
// stretch's range).
struct ReviewItem {
    QuorvelKit::DateInterval range;
    std::variant<SplitOffer, DriftOffer, UntrackedBlock> value;

    static ReviewItem split(SplitOffer offer)
    {
        const QuorvelKit::DateInterval range = offer.suggestion.range;
        return ReviewItem{range, std::move(offer)};
    }
    // `end`: the entry's stop, or now while it runs.
    static ReviewItem drift(DriftOffer offer, QuorvelAPI::Instant end)
    {
        const QuorvelKit::DateInterval range{offer.entry.start, std::max(offer.entry.start, end)};
        return ReviewItem{range, std::move(offer)};
    }
    static ReviewItem untracked(UntrackedBlock block)
    {
        const QuorvelKit::DateInterval range = block.stretch.range;
        return ReviewItem{range, std::move(block)};
    }

    // The item's identity, under which it is put off: "split|" and the entry
    // id; "drift|", the entry id, "|" and the offer's statement; "untracked|"
    // and the block's id.
    QString id() const
    {
        if (const auto* offer = std::get_if<SplitOffer>(&value)) return QStringLiteral("split|") + offer->entry.id;
        if (const auto* offer = std::get_if<DriftOffer>(&value))
            return QStringLiteral("drift|") + offer->entry.id + u'|' + offer->statement;
        return QStringLiteral("untracked|") + std::get<UntrackedBlock>(value).id();
    }

    // Two items are the same item when they cover the same span under the
    // same identity (a split offer itself has no equality).
    friend bool operator==(const ReviewItem& a, const ReviewItem& b) { return a.range == b.range && a.id() == b.id(); }
};

} // namespace Quorvel
