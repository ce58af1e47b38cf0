#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(getServer, GetServer)
