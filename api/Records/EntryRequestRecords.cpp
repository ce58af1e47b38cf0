// Codec, equality and hashing of the entry creation and bulk change records.
#include "Coding/Codec.h"

#include "Records/BulkDeleteTimeEntriesRequest.h"
#include "Records/BulkUpdateTimeEntriesRequest.h"
#include "Records/CreateTimeEntryRequest.h"

namespace QuorvelAPI {

QUORVEL_INSTANTIATE_RECORD(CreateTimeEntryRequest)
QUORVEL_INSTANTIATE_RECORD(BulkUpdateTimeEntriesRequest)
QUORVEL_INSTANTIATE_RECORD(BulkDeleteTimeEntriesRequest)

} // namespace QuorvelAPI
