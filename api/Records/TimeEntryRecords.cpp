// Codec, equality and hashing of the time-entry records.
#include "Coding/Codec.h"

#include "Records/StopTimeEntryRequest.h"
#include "Records/TimeEntryChangedProblem.h"
#include "Records/TimeEntryRequest.h"
#include "Records/TimeEntryResponse.h"
#include "Records/TimeEntrySuggestion.h"
#include "Records/TimeRangeResponse.h"
#include "Records/TimeShareRequest.h"
#include "Records/TimeShareResponse.h"

namespace QuorvelAPI {

// Pairs the entry and share records, response and request, then adds the stop, problem, suggestion
// and range records. TimeRangeResponse gets its line here although SplitSuggestionResponse uses it
// too, which is why SplitRecords.cpp has none for it.
QUORVEL_INSTANTIATE_RECORD(TimeEntryResponse)
QUORVEL_INSTANTIATE_RECORD(TimeShareResponse)
QUORVEL_INSTANTIATE_RECORD(TimeEntryRequest)
QUORVEL_INSTANTIATE_RECORD(TimeShareRequest)
QUORVEL_INSTANTIATE_RECORD(StopTimeEntryRequest)
QUORVEL_INSTANTIATE_RECORD(TimeEntryChangedProblem)
QUORVEL_INSTANTIATE_RECORD(TimeEntrySuggestion)
QUORVEL_INSTANTIATE_RECORD(TimeRangeResponse)

} // namespace QuorvelAPI
