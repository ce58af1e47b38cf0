#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(listClients, ListClients)
QUORVEL_DEFINE_OPERATION(createClient, CreateClient)
QUORVEL_DEFINE_OPERATION(updateClient, UpdateClient)
QUORVEL_DEFINE_OPERATION(deleteClient, DeleteClient)
QUORVEL_DEFINE_OPERATION(archiveClient, ArchiveClient)
QUORVEL_DEFINE_OPERATION(restoreClient, RestoreClient)
