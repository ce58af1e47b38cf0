#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(readSharedReport, ReadSharedReport)
QUORVEL_DEFINE_OPERATION(exportSharedReport, ExportSharedReport)
