// Every entry's cached split suggestion, the offers made after a timer
// stops, and their clearing.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "Entries/SplitPart.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

namespace {

// The entry with the id once it stopped; a running one does not count.
std::optional<QuorvelAPI::TimeEntryResponse> stoppedEntry(const QuorvelKit::Tracker* tracker, const QString& id)
{
    if (!tracker) return std::nullopt;
    for (const QuorvelAPI::TimeEntryResponse& entry : tracker->entries())
        if (entry.id == id && entry.stop) return entry;
    return std::nullopt;
}

// Whether the suggestion's parts can all be saved as shares of projects.
bool savableAsShares(const QuorvelKit::SplitSuggestion& suggestion, const QuorvelKit::Catalog& catalog)
{
    const auto isBillable = [&catalog](const QString& id) {
        const QuorvelAPI::ProjectResponse* project = catalog.project(id);
        return project && project->isBillable;
    };
    return suggestion.shareParts(isBillable).has_value();
}

} // namespace

std::optional<QuorvelKit::SplitSuggestion> SplitAdvisor::suggestion(const QuorvelAPI::TimeEntryResponse& entry,
                                                                    const QuorvelKit::UserTime& time,
                                                                    const Projects& projects, Instant now)
{
    checkContext(time);
    if (!isEnabled() || QuorvelKit::isSplit(entry) || m_dismissed.count(entry.id)) return std::nullopt;
    const QuorvelKit::RepositoryLinks::Matcher& matcher = refreshInputs(time, projects);
    const WorkedKey key{entry.start, entry.stop, entry.stop ? 0 : SplitAdvisorKeys::referenceMinute(now),
                        entry.projectId};
    if (const auto found = m_worked.find(entry.id); found != m_worked.end() && found->second.key == key)
        return found->second.suggestion;
    std::optional<QuorvelKit::SplitSuggestion> answer
        = computeSuggestion(entry.start, entry.stop.value_or(now), entry.projectId, time, matcher);
    m_worked.insert_or_assign(entry.id, Worked{key, answer});
    return answer;
}

QCoro::Task<std::optional<SplitOffer>> SplitAdvisor::computeOffers(QString entryId, QuorvelKit::Tracker* tracker,
                                                                   QuorvelKit::CancelToken cancel)
{
    if (!isEnabled() || !tracker) co_return std::nullopt;
    const QPointer<SplitAdvisor> self(this);
    const QPointer<QuorvelKit::Tracker> from(tracker);
    const Sleep sleep = m_seams.sleep;

    std::optional<QuorvelAPI::TimeEntryResponse> entry;
    for (int look = 0; look < offerLooks && !entry; ++look) {
        entry = stoppedEntry(from.data(), entryId);
        if (entry) break;
        try {
            co_await sleep(offerLookWait, cancel);
        } catch (const QuorvelKit::CancellationError&) {
            // A cancelled wait counts as a wait.
        }
        if (!self || !from) co_return std::nullopt;
    }
    if (!entry) co_return std::nullopt;

    const QuorvelKit::UserTime time = from->time();
    // A braced list in the awaited expression trips GCC 12's coroutines.
    Entries found;
    found.push_back(*entry);
    std::vector<DayKey> days = entryDays(found, time, self->now());
    co_await self->refresh(std::move(days), from.data(), cancel);
    if (!self || !from) co_return std::nullopt;
    entry = stoppedEntry(from.data(), entryId);
    if (!entry) co_return std::nullopt;

    const QuorvelKit::Catalog& catalog = from->catalog();
    const Projects projects = catalog.projects();
    const Instant now = self->now();
    if (QuorvelKit::isSplit(*entry)) {
        self->setDriftOffer(self->drift(*entry, from->time(), projects, now));
        co_return std::nullopt;
    }
    const std::optional<QuorvelKit::SplitSuggestion> suggested = self->suggestion(*entry, from->time(), projects, now);
    if (!suggested || suggested->isWeak()) co_return std::nullopt;
    if (!savableAsShares(*suggested, catalog)) co_return std::nullopt;
    SplitOffer offer{*entry, *suggested};
    self->setOffer(offer);
    co_return offer;
}

void SplitAdvisor::clearOffers(const std::optional<QString>& entryId)
{
    if (!entryId) {
        setOffer(std::nullopt);
        setDriftOffer(std::nullopt);
        return;
    }
    if (m_offer && m_offer->entry.id == *entryId) setOffer(std::nullopt);
    if (m_driftOffer && m_driftOffer->entry.id == *entryId) setDriftOffer(std::nullopt);
}

std::optional<std::pair<QString, QuorvelAPI::Instant>> SplitAdvisor::splitOffer(const SplitOffer& offer)
{
    const auto stretches = offer.suggestion.timeStretches();
    if (!stretches || stretches->size() != 2) return std::nullopt;
    const QuorvelKit::SplitSuggestion::TimeStretch& second = (*stretches)[1];
    return std::pair{second.projectId, second.range.start};
}

} // namespace Quorvel
