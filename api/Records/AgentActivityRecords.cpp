// Codec, equality and hashing of the agent-activity upload and repository
// link records.
#include "Coding/Codec.h"

#include "Records/AgentActivityUploadRequest.h"
#include "Records/AgentActivityUploadResponse.h"
#include "Records/AgentRepositoryDto.h"
#include "Records/AgentRunDto.h"
#include "Records/AgentSessionUpload.h"
#include "Records/AgentsNowResponse.h"
#include "Records/BranchRuleDto.h"
#include "Records/RepositoryLinkRequest.h"
#include "Records/RepositoryLinkResponse.h"

namespace QuorvelAPI {

// One line for each of the nine record headers included above. A record held inside another has
// its own line too, such as AgentSessionUpload, which AgentActivityUploadRequest keeps in a
// vector. A record added to this group needs both its include and its line.
QUORVEL_INSTANTIATE_RECORD(AgentActivityUploadRequest)
QUORVEL_INSTANTIATE_RECORD(AgentActivityUploadResponse)
QUORVEL_INSTANTIATE_RECORD(AgentSessionUpload)
QUORVEL_INSTANTIATE_RECORD(AgentRunDto)
QUORVEL_INSTANTIATE_RECORD(AgentRepositoryDto)
QUORVEL_INSTANTIATE_RECORD(AgentsNowResponse)
QUORVEL_INSTANTIATE_RECORD(BranchRuleDto)
QUORVEL_INSTANTIATE_RECORD(RepositoryLinkRequest)
QUORVEL_INSTANTIATE_RECORD(RepositoryLinkResponse)

} // namespace QuorvelAPI
