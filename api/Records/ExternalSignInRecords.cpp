// Codec, equality and hashing of the server description and the browser sign-in records.
#include "Coding/Codec.h"

#include "Records/AccessTokenResponse.h"
#include "Records/ExternalExchangeRequest.h"
#include "Records/ExternalLoginResponse.h"
#include "Records/ExternalSignInResponse.h"
#include "Records/ServerResponse.h"
#include "Records/SignInProviderResponse.h"
#include "Records/WebExternalExchangeRequest.h"
#include "Records/WebExternalSignInResponse.h"

namespace QuorvelAPI {

// The headers above bring in the full definition of every record named below, so a record added to
// this group needs both its include and a line here. The field list itself stays in the struct, in
// fields().
QUORVEL_INSTANTIATE_RECORD(ServerResponse)
QUORVEL_INSTANTIATE_RECORD(SignInProviderResponse)
QUORVEL_INSTANTIATE_RECORD(AccessTokenResponse)
QUORVEL_INSTANTIATE_RECORD(ExternalExchangeRequest)
QUORVEL_INSTANTIATE_RECORD(ExternalSignInResponse)
QUORVEL_INSTANTIATE_RECORD(ExternalLoginResponse)
QUORVEL_INSTANTIATE_RECORD(WebExternalExchangeRequest)
QUORVEL_INSTANTIATE_RECORD(WebExternalSignInResponse)

} // namespace QuorvelAPI
