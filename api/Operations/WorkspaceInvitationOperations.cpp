#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(listInvitations, ListInvitations)
QUORVEL_DEFINE_OPERATION(invite, Invite)
QUORVEL_DEFINE_OPERATION(resendInvitation, ResendInvitation)
QUORVEL_DEFINE_OPERATION(revokeInvitation, RevokeInvitation)
