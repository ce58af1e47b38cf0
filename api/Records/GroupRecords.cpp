// Codec, equality and hashing of the member-group records.
#include "Coding/Codec.h"

#include "Records/GroupRequest.h"
#include "Records/GroupResponse.h"

namespace QuorvelAPI {

QUORVEL_INSTANTIATE_RECORD(GroupRequest)
QUORVEL_INSTANTIATE_RECORD(GroupResponse)

} // namespace QuorvelAPI
