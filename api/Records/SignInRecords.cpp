// Codec, equality and hashing of the sign-in, token and password records.
#include "Coding/Codec.h"

#include "Records/AuthTokensResponse.h"
#include "Records/ConfirmEmailRequest.h"
#include "Records/ForgotPasswordRequest.h"
#include "Records/LoginRequest.h"
#include "Records/LogoutRequest.h"
#include "Records/RefreshRequest.h"
#include "Records/RegisterRequest.h"
#include "Records/ResetPasswordRequest.h"

namespace QuorvelAPI {

// Gives each of the eight included headers one line: AuthTokensResponse first, then the seven
// request records. The lines stand inside the QuorvelAPI namespace, which is what lets them name
// the records without a qualifier.
QUORVEL_INSTANTIATE_RECORD(AuthTokensResponse)
QUORVEL_INSTANTIATE_RECORD(ConfirmEmailRequest)
QUORVEL_INSTANTIATE_RECORD(ForgotPasswordRequest)
QUORVEL_INSTANTIATE_RECORD(LoginRequest)
QUORVEL_INSTANTIATE_RECORD(LogoutRequest)
QUORVEL_INSTANTIATE_RECORD(RefreshRequest)
QUORVEL_INSTANTIATE_RECORD(RegisterRequest)
QUORVEL_INSTANTIATE_RECORD(ResetPasswordRequest)

} // namespace QuorvelAPI
