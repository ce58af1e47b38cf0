/*
 * Applies the operation macro to the six group and project member operations, one line each.
 */
#include "Operations/GroupOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(CreateGroup)
QUORVEL_DEFINE_OPERATION(UpdateGroup)
QUORVEL_DEFINE_OPERATION(DeleteGroup)
QUORVEL_DEFINE_OPERATION(ListProjectMembers)
QUORVEL_DEFINE_OPERATION(SetProjectMember)
QUORVEL_DEFINE_OPERATION(RemoveProjectMember)
