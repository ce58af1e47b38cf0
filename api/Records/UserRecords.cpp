// Codec, equality and hashing of the signed-in user's records.
#include "Coding/Codec.h"

#include "Records/AgentAccessResponse.h"
#include "Records/AgentActivitySettingsRequest.h"
#include "Records/AgentActivitySettingsResponse.h"
#include "Records/ChangePasswordRequest.h"
#include "Records/DefaultWorkspaceRequest.h"
#include "Records/DeleteAccountRequest.h"
#include "Records/FirstStepsRequest.h"
#include "Records/MeResponse.h"
#include "Records/OrganizationSummary.h"
#include "Records/PreferencesRequest.h"
#include "Records/PreferencesResponse.h"
#include "Records/ProfileRequest.h"
#include "Records/PushDeviceRequest.h"
#include "Records/SessionResponse.h"

namespace QuorvelAPI {

// Each record whose header is included above has one line here, fourteen in all. The lines stand
// inside QuorvelAPI so that the bare record names resolve, and each needs its header included
// first. A new record of this group therefore takes two edits in this file, the include and the
// line, besides the QUORVEL_RECORD line in its own struct.
QUORVEL_INSTANTIATE_RECORD(MeResponse)
QUORVEL_INSTANTIATE_RECORD(OrganizationSummary)
QUORVEL_INSTANTIATE_RECORD(PreferencesResponse)
QUORVEL_INSTANTIATE_RECORD(PreferencesRequest)
QUORVEL_INSTANTIATE_RECORD(ProfileRequest)
QUORVEL_INSTANTIATE_RECORD(AgentActivitySettingsRequest)
QUORVEL_INSTANTIATE_RECORD(AgentActivitySettingsResponse)
QUORVEL_INSTANTIATE_RECORD(AgentAccessResponse)
QUORVEL_INSTANTIATE_RECORD(SessionResponse)
QUORVEL_INSTANTIATE_RECORD(PushDeviceRequest)
QUORVEL_INSTANTIATE_RECORD(ChangePasswordRequest)
QUORVEL_INSTANTIATE_RECORD(DeleteAccountRequest)
QUORVEL_INSTANTIATE_RECORD(DefaultWorkspaceRequest)
QUORVEL_INSTANTIATE_RECORD(FirstStepsRequest)

} // namespace QuorvelAPI
