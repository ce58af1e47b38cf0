/*
 * Applies QUORVEL_DEFINE_OPERATION to the two token-based reading operations.
 */
#include "Operations/SharedReportReadingOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(ReadSharedReport)
QUORVEL_DEFINE_OPERATION(ExportSharedReport)
