#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(createWorkspace, CreateWorkspace)
QUORVEL_DEFINE_OPERATION(setDefaultWorkspace, SetDefaultWorkspace)
QUORVEL_DEFINE_OPERATION(renameOrganization, RenameOrganization)
QUORVEL_DEFINE_OPERATION(getServer, GetServer)
