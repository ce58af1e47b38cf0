/*
 * Reads passkey creation options from JSON: the record reader settles the shape, then the values
 * are checked in turn and the first bad one ends the decoding.
 */
#include "Connection/PasskeyRegistrationOptions.h"

#include "Coding/Codec.h"
#include "Connection/Base64URL.h"
#include "Connection/PasskeyError.h"

namespace QuorvelAPI {
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::PasskeyRegistrationOptions::Options)
} // namespace QuorvelAPI

namespace QuorvelKit {

PasskeyRegistrationOptions PasskeyRegistrationOptions::decode(const QString& optionsJson)
{
    const auto options = QuorvelAPI::json::decodeBody<Options>(optionsJson.toUtf8());
    const auto challenge = readBase64URL(options.challenge);
    if (!challenge || challenge->size() < 16) throw PasskeyError::invalidOptions();
    const auto userID = readBase64URL(options.user.id);
    if (!userID || userID->isEmpty()) throw PasskeyError::invalidOptions();
    if (options.rp.id.isEmpty()) throw PasskeyError::invalidOptions();
    // Aggregate initialization follows the declaration order of the members; with the two byte
    // arrays swapped it would still compile.
    return {*challenge, options.rp.id, *userID, options.user.name};
}

} // namespace QuorvelKit
