// Codec, equality and hashing of the passkey records.
#include "Coding/Codec.h"

#include "Records/NativePasskeyLoginRequest.h"
#include "Records/NativePasskeyOptionsResponse.h"
#include "Records/PasskeyCreationRequest.h"
#include "Records/PasskeyLoginRequest.h"
#include "Records/PasskeyOptionsResponse.h"
#include "Records/PasskeyResponse.h"
#include "Records/SavePasskeyRequest.h"

namespace QuorvelAPI {

// One line stands for each record header included above, and a new passkey record needs both. The
// native and web sign-ins use separate request types; only the native one carries a
// challengeToken.
QUORVEL_INSTANTIATE_RECORD(NativePasskeyOptionsResponse)
QUORVEL_INSTANTIATE_RECORD(NativePasskeyLoginRequest)
QUORVEL_INSTANTIATE_RECORD(PasskeyCreationRequest)
QUORVEL_INSTANTIATE_RECORD(PasskeyOptionsResponse)
QUORVEL_INSTANTIATE_RECORD(PasskeyLoginRequest)
QUORVEL_INSTANTIATE_RECORD(PasskeyResponse)
QUORVEL_INSTANTIATE_RECORD(SavePasskeyRequest)

} // namespace QuorvelAPI
