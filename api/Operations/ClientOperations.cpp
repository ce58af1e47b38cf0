/*
 * Applies the operation macro to the six client operations, one line for each struct.
 */
#include "Operations/ClientOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(ListClients)
QUORVEL_DEFINE_OPERATION(CreateClient)
QUORVEL_DEFINE_OPERATION(UpdateClient)
QUORVEL_DEFINE_OPERATION(DeleteClient)
QUORVEL_DEFINE_OPERATION(ArchiveClient)
QUORVEL_DEFINE_OPERATION(RestoreClient)
