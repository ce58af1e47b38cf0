/*
 * Applies QUORVEL_DEFINE_OPERATION once to each of the five shared-report operation types declared
 * in the header.
 */
#include "Operations/SharedReportOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(ListSharedReports)
QUORVEL_DEFINE_OPERATION(CreateSharedReport)
QUORVEL_DEFINE_OPERATION(UpdateSharedReport)
QUORVEL_DEFINE_OPERATION(DeleteSharedReport)
QUORVEL_DEFINE_OPERATION(NewSharedReportAddress)
