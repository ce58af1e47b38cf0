/*
 * Applies QUORVEL_DEFINE_OPERATION to the three report queries.
 */
#include "Operations/ReportOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(SummaryReport)
QUORVEL_DEFINE_OPERATION(DetailedReport)
QUORVEL_DEFINE_OPERATION(WeeklyReport)
