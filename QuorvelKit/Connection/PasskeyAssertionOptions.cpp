/*
 * Reads passkey sign-in options from JSON in two stages: the record reader settles the shape, then
 * the values themselves are checked.
 */
#include "Connection/PasskeyAssertionOptions.h"

#include "Coding/Codec.h"
#include "Connection/Base64URL.h"
#include "Connection/PasskeyError.h"

namespace QuorvelAPI {
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::PasskeyAssertionOptions::Options)
} // namespace QuorvelAPI

namespace QuorvelKit {

PasskeyAssertionOptions PasskeyAssertionOptions::decode(const QString& optionsJson)
{
    const auto options = QuorvelAPI::json::decodeBody<Options>(optionsJson.toUtf8());
    const auto challenge = readBase64URL(options.challenge);
    // The limit counts decoded bytes, not characters: 20 base64url characters carry 15 bytes and
    // are refused.
    if (!challenge || challenge->size() < 16) throw PasskeyError::invalidOptions();
    if (options.rpId.isEmpty()) throw PasskeyError::invalidOptions();
    return {*challenge, options.rpId};
}

} // namespace QuorvelKit
