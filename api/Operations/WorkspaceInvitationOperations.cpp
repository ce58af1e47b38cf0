/*
 * Expands the operation-definition macro once for each of the four invitation operations.
 */
#include "Operations/WorkspaceInvitationOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(ListInvitations)
QUORVEL_DEFINE_OPERATION(Invite)
QUORVEL_DEFINE_OPERATION(ResendInvitation)
QUORVEL_DEFINE_OPERATION(RevokeInvitation)
