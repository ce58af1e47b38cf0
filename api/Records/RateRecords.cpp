// Codec, equality and hashing of the rate, retainer and organization records.
#include "Coding/Codec.h"

#include "Records/RatePeriodResponse.h"
#include "Records/RenameOrganizationRequest.h"
#include "Records/RetainerPeriodResponse.h"

namespace QuorvelAPI {

QUORVEL_INSTANTIATE_RECORD(RatePeriodResponse)
QUORVEL_INSTANTIATE_RECORD(RetainerPeriodResponse)
QUORVEL_INSTANTIATE_RECORD(RenameOrganizationRequest)

} // namespace QuorvelAPI
