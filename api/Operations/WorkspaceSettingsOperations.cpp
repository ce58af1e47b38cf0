/*
 * Expands the operation-definition macro once for each of the four settings operations.
 */
#include "Operations/WorkspaceSettingsOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(GetWorkspaceSettings)
QUORVEL_DEFINE_OPERATION(UpdateWorkspaceSettings)
QUORVEL_DEFINE_OPERATION(ListRatePeriods)
QUORVEL_DEFINE_OPERATION(DeleteRatePeriod)
