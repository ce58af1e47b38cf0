// Codec, equality and hashing of the workspace, member and invitation records.
#include "Coding/Codec.h"

#include "Records/AcceptedInvitationResponse.h"
#include "Records/CreateWorkspaceRequest.h"
#include "Records/InvitationPreview.h"
#include "Records/InvitationResponse.h"
#include "Records/InviteRequest.h"
#include "Records/MemberResponse.h"
#include "Records/SentInvitationResponse.h"
#include "Records/UpdateMemberRequest.h"
#include "Records/WorkspaceSettingsRequest.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Records/WorkspaceSummary.h"

namespace QuorvelAPI {

// Each of the eleven records included above has one line here. WorkspaceRole has none: it is an
// enum, described by its enumTable specialization, and arrives through the headers of records that
// hold it, such as UpdateMemberRequest. A new record of this group needs both its include and its
// line.
QUORVEL_INSTANTIATE_RECORD(WorkspaceSummary)
QUORVEL_INSTANTIATE_RECORD(WorkspaceSettingsResponse)
QUORVEL_INSTANTIATE_RECORD(WorkspaceSettingsRequest)
QUORVEL_INSTANTIATE_RECORD(UpdateMemberRequest)
QUORVEL_INSTANTIATE_RECORD(MemberResponse)
QUORVEL_INSTANTIATE_RECORD(CreateWorkspaceRequest)
QUORVEL_INSTANTIATE_RECORD(InvitationPreview)
QUORVEL_INSTANTIATE_RECORD(InvitationResponse)
QUORVEL_INSTANTIATE_RECORD(InviteRequest)
QUORVEL_INSTANTIATE_RECORD(SentInvitationResponse)
QUORVEL_INSTANTIATE_RECORD(AcceptedInvitationResponse)

} // namespace QuorvelAPI
