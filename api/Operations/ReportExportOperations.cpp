/*
 * Applies QUORVEL_DEFINE_OPERATION to the three report exports.
 */
#include "Operations/ReportExportOperations.h"

#include "Client/ClientCall.h"

QUORVEL_DEFINE_OPERATION(ExportSummaryReport)
QUORVEL_DEFINE_OPERATION(ExportDetailedReport)
QUORVEL_DEFINE_OPERATION(ExportWeeklyReport)
