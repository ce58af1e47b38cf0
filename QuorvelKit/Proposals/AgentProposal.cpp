/*
 * Works out what an entry would become if an agent's proposal were taken. The current entry, or an
 * empty one, is turned into a request, and the proposed values are laid over it step by step. The
 * order matters: a new description clears the shares' old texts before new work brings in its own,
 * and the describeParts flag is settled last, from the final shares.
 */
#include "Proposals/AgentProposal.h"

#include "Coding/Codec.h"
#include "Entries/EntryDetails.h"
#include "Entries/SplitMath.h"
#include "Records/TimeEntryResponse.h"

namespace QuorvelAPI {

QUORVEL_INSTANTIATE_RECORD(QuorvelKit::AgentProposal::Work)
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::AgentProposal::Fields)
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::AgentProposal)

} // namespace QuorvelAPI

namespace QuorvelKit {

std::vector<SplitPart> AgentProposal::Work::parts() const
{
    if (shares.size() >= 2) return shares;
    return {SplitPart{.projectId = projectId,
                      .taskId = taskId,
                      .isBillable = isBillable,
                      .percent = 100,
                      .description = std::nullopt}};
}

EntryRequest AgentProposal::entryRequest(std::optional<QuorvelAPI::TimeEntryResponse> entry,
                                         QuorvelAPI::Instant now) const
{
    // 1. The base.
    EntryRequest request = entry ? EntryRequest::fromEntry(*entry)
                                 : EntryRequest{.details = EntryDetails::empty(),
                                                .start = fields.start.value_or(now),
                                                .stop = fields.stop,
                                                .describeParts = std::nullopt};
    // A reference, so the steps below write straight into the request that is returned.
    EntryDetails& details = request.details;

    // 2. and 3. The times.
    if (fields.start) request.start = *fields.start;
    if (fields.stop) request.stop = *fields.stop;

    // 4. The description.
    if (fields.description) {
        details.description = *fields.description;
        // Otherwise step 6 would rebuild the description from the old share texts and overwrite
        // the proposed one.
        for (SplitPart& share : details.shares) share.description.reset();
    }

    // 5. The work.
    if (fields.work) details = details.applyingParts(fields.work->parts());

    // 6. The parts' descriptions.
    if (details.shares.size() >= 2) {
        // Must be asked before the gaps are filled, since an empty text also counts as a
        // description. Example: shares with "A" and none become "A" and "", and the entry's
        // description becomes "A".
        request.describeParts = SplitMath::describesParts(details.shares);
        if (*request.describeParts) {
            for (SplitPart& share : details.shares)
                if (!share.description) share.description = QString();
            details.description = SplitMath::joinDescriptions(details.shares);
        }
    }
    return request;
}

} // namespace QuorvelKit
