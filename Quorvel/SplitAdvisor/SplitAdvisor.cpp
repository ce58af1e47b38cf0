/*
 * Stores a split offer and a drift offer and announces when either moves to another entry. The
 * offers arrive only through the setters; the query methods neither read nor change them and give
 * fixed, empty answers, apart from the request key and the editor request, which are built from
 * their arguments.
 */
#include "SplitAdvisor/SplitAdvisor.h"

#include "AppModel/EntryEditing.h"

#include "Records/ProjectResponse.h"
#include "Time/UserTime.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

SplitAdvisor::SplitAdvisor(QObject* parent)
    : QObject(parent)
{
}

SplitAdvisor::~SplitAdvisor() = default;

void SplitAdvisor::setOffer(std::optional<SplitOffer> offer)
{
    // The presence test comes first: once it finds no difference, an offer passed in implies a
    // stored one, so m_offer can be dereferenced. This must run before the move below, which
    // overwrites the old id.
    const bool changed = offer.has_value() != m_offer.has_value() || (offer && offer->entry.id != m_offer->entry.id);
    m_offer = std::move(offer);
    // Emitted after storing, so a handler that reads offer() gets the new value. A new suggestion
    // for the same entry is stored without a signal.
    if (changed) emit offerChanged();
}

void SplitAdvisor::setDriftOffer(std::optional<DriftOffer> offer)
{
    // Same order as in setOffer(): compare, store, then notify.
    const bool changed
        = offer.has_value() != m_driftOffer.has_value() || (offer && offer->entry.id != m_driftOffer->entry.id);
    m_driftOffer = std::move(offer);
    if (changed) emit driftOfferChanged();
}

SplitAdvisor::Request SplitAdvisor::request(const std::vector<QuorvelKit::DayKey>& days, const QuorvelKit::UserTime&) const
{
    // Context and revision are constant, so two requests are equal exactly when their day lists
    // are.
    return Request{days, 0, 0};
}

QCoro::Task<void> SplitAdvisor::refresh(std::vector<QuorvelKit::DayKey>, QuorvelKit::Tracker*)
{
    // The co_return is what makes this body a coroutine, giving callers a task they can await.
    co_return;
}

std::optional<QuorvelKit::SplitSuggestion> SplitAdvisor::suggestion(const QuorvelAPI::TimeEntryResponse&,
                                                                    const QuorvelKit::UserTime&,
                                                                    const std::vector<QuorvelAPI::ProjectResponse>&,
                                                                    QuorvelAPI::Instant) const
{
    return std::nullopt;
}

std::vector<QuorvelKit::RepositoryLinks::Placement>
SplitAdvisor::agentsNowProjects(const QuorvelKit::UserTime&, const std::vector<QuorvelAPI::ProjectResponse>&,
                                QuorvelAPI::Instant, double) const
{
    return {};
}

EntryEditing SplitAdvisor::editingForOffer(const QuorvelAPI::TimeEntryResponse& entry,
                                         const std::optional<QuorvelKit::SplitSuggestion>&,
                                         const QuorvelKit::Catalog&) const
{
    EntryEditing editing;
    editing.entry = entry;
    editing.startSplit = true;
    return editing;
}

} // namespace Quorvel
