/*
 * Applies QUORVEL_DEFINE_OPERATION once to each of the four saved-report operation types.
 */
#include "Operations/SavedReportOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(ListSavedReports)
QUORVEL_DEFINE_OPERATION(CreateSavedReport)
QUORVEL_DEFINE_OPERATION(UpdateSavedReport)
QUORVEL_DEFINE_OPERATION(DeleteSavedReport)
