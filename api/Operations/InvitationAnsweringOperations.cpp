/*
 * Applies QUORVEL_DEFINE_OPERATION to the preview and the acceptance of an invitation.
 */
#include "Operations/InvitationAnsweringOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(PreviewInvitation)
QUORVEL_DEFINE_OPERATION(AcceptInvitation)
