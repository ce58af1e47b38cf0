// Codec, equality and hashing of the agent authorization consent records.
#include "Coding/Codec.h"

#include "Records/OAuthAuthorizationPreview.h"
#include "Records/OAuthAuthorizationRequest.h"
#include "Records/OAuthConsentRequest.h"
#include "Records/OAuthRedirectResponse.h"

namespace QuorvelAPI {

QUORVEL_INSTANTIATE_RECORD(OAuthAuthorizationRequest)
QUORVEL_INSTANTIATE_RECORD(OAuthAuthorizationPreview)
QUORVEL_INSTANTIATE_RECORD(OAuthConsentRequest)
QUORVEL_INSTANTIATE_RECORD(OAuthRedirectResponse)

} // namespace QuorvelAPI
