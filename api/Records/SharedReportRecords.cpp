// Codec, equality and hashing of the shared-report records.
#include "Coding/Codec.h"

#include "Records/SharedReportRequest.h"
#include "Records/SharedReportResponse.h"
#include "Records/SharedTimesheet.h"
#include "Records/SharedTimesheetDay.h"
#include "Records/SharedTimesheetProject.h"

namespace QuorvelAPI {

// Names each of the five included records once, down to the day and project types that
// SharedTimesheet holds in its lists. A further record of this family needs both an include and a
// line here.
QUORVEL_INSTANTIATE_RECORD(SharedReportRequest)
QUORVEL_INSTANTIATE_RECORD(SharedReportResponse)
QUORVEL_INSTANTIATE_RECORD(SharedTimesheet)
QUORVEL_INSTANTIATE_RECORD(SharedTimesheetDay)
QUORVEL_INSTANTIATE_RECORD(SharedTimesheetProject)

} // namespace QuorvelAPI
