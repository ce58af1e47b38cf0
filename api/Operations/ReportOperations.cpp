#include "Client/Client.h"

QUORVEL_DEFINE_OPERATION(summaryReport, SummaryReport)
QUORVEL_DEFINE_OPERATION(detailedReport, DetailedReport)
QUORVEL_DEFINE_OPERATION(weeklyReport, WeeklyReport)
