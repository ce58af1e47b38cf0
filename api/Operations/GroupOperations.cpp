#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(createGroup, CreateGroup)
QUORVEL_DEFINE_OPERATION(updateGroup, UpdateGroup)
QUORVEL_DEFINE_OPERATION(deleteGroup, DeleteGroup)
QUORVEL_DEFINE_OPERATION(listProjectMembers, ListProjectMembers)
QUORVEL_DEFINE_OPERATION(setProjectMember, SetProjectMember)
QUORVEL_DEFINE_OPERATION(removeProjectMember, RemoveProjectMember)
