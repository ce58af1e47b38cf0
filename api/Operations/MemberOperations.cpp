#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(listMembers, ListMembers)
QUORVEL_DEFINE_OPERATION(updateMember, UpdateMember)
QUORVEL_DEFINE_OPERATION(removeMember, RemoveMember)
QUORVEL_DEFINE_OPERATION(listGroups, ListGroups)
