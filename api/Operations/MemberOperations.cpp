/*
 * Applies QUORVEL_DEFINE_OPERATION to the member operations and the group list.
 */
#include "Operations/MemberOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(ListMembers)
QUORVEL_DEFINE_OPERATION(UpdateMember)
QUORVEL_DEFINE_OPERATION(RemoveMember)
QUORVEL_DEFINE_OPERATION(ListGroups)
