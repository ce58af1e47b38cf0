// Codec, equality and hashing of the problem-details records.
#include "Coding/Codec.h"

#include "Records/HttpValidationProblemDetails.h"
#include "Records/ProblemDetails.h"

namespace QuorvelAPI {

QUORVEL_INSTANTIATE_RECORD(ProblemDetails)
QUORVEL_INSTANTIATE_RECORD(HttpValidationProblemDetails)
QUORVEL_INSTANTIATE_RECORD(HttpValidationProblemDetails::ErrorsPayload)

} // namespace QuorvelAPI
