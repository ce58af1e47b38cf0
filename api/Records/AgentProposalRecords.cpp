// Codec, equality and hashing of the agent proposal records.
#include "Coding/Codec.h"

#include "Records/AgentProposalResponse.h"
#include "Records/AgentProposalsResponse.h"
#include "Records/AppliedAgentProposalResponse.h"
#include "Records/ProposalOutcomeResponse.h"
#include "Records/ProposalPlanResponse.h"
#include "Records/ProposalRefusalResponse.h"
#include "Records/ProposeChangesRequest.h"
#include "Records/ProposeEntriesRequest.h"
#include "Records/ProposedChangeRequest.h"
#include "Records/ProposedEntryRequest.h"
#include "Records/ProposedEntrySnapshotResponse.h"
#include "Records/ProposedFieldsResponse.h"
#include "Records/ProposedPartRequest.h"
#include "Records/ProposedWorkResponse.h"
#include "Records/ResolveAgentProposalRequest.h"
#include "Records/WithdrawAgentProposalsRequest.h"
#include "Records/WithdrawAgentProposalsResponse.h"

namespace QuorvelAPI {

// Applies the record macro once to each record whose header is included above, which keeps this
// work in one translation unit instead of in every user of the headers. The records nest:
// AgentProposalsResponse holds AgentProposalResponse, which holds the snapshot and fields records,
// and the inner ones have their own lines as well. TimeEntryRequest and TimeEntryResponse are
// embedded in proposals too but are not on this list. A new proposal record needs both its include
// and its line here.
QUORVEL_INSTANTIATE_RECORD(AgentProposalsResponse)
QUORVEL_INSTANTIATE_RECORD(AgentProposalResponse)
QUORVEL_INSTANTIATE_RECORD(AppliedAgentProposalResponse)
QUORVEL_INSTANTIATE_RECORD(ProposeEntriesRequest)
QUORVEL_INSTANTIATE_RECORD(ProposedEntryRequest)
QUORVEL_INSTANTIATE_RECORD(ProposeChangesRequest)
QUORVEL_INSTANTIATE_RECORD(ProposedChangeRequest)
QUORVEL_INSTANTIATE_RECORD(ProposedPartRequest)
QUORVEL_INSTANTIATE_RECORD(ProposalPlanResponse)
QUORVEL_INSTANTIATE_RECORD(ProposalRefusalResponse)
QUORVEL_INSTANTIATE_RECORD(ProposedEntrySnapshotResponse)
QUORVEL_INSTANTIATE_RECORD(ProposedFieldsResponse)
QUORVEL_INSTANTIATE_RECORD(ProposedWorkResponse)
QUORVEL_INSTANTIATE_RECORD(ProposalOutcomeResponse)
QUORVEL_INSTANTIATE_RECORD(ResolveAgentProposalRequest)
QUORVEL_INSTANTIATE_RECORD(WithdrawAgentProposalsRequest)
QUORVEL_INSTANTIATE_RECORD(WithdrawAgentProposalsResponse)

} // namespace QuorvelAPI
