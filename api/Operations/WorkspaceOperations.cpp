/*
 * Expands the operation-definition macro once for each of these four operations.
 */
#include "Operations/WorkspaceOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(CreateWorkspace)
QUORVEL_DEFINE_OPERATION(SetDefaultWorkspace)
QUORVEL_DEFINE_OPERATION(RenameOrganization)
QUORVEL_DEFINE_OPERATION(GetServer)
