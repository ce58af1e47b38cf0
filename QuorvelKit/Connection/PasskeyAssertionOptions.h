#pragma once

#include "Coding/Record.h"

#include <QByteArray>
#include <QString>

namespace QuorvelKit {

// The passkey sign-in options as the platform needs them.
struct PasskeyAssertionOptions {
    QByteArray challenge;   // at least 16 bytes
    QString relyingParty;   // not empty

    // The JSON form; other keys are ignored.
    struct Options {
        QString challenge;  // base64url
        QString rpId;

        static constexpr auto fields()
        {
            using S = Options;
            return std::tuple{QuorvelAPI::field("challenge", &S::challenge), QuorvelAPI::field("rpId", &S::rpId)};
        }
        QUORVEL_RECORD(Options)
    };

    // Throws the JSON reader's DecodingError for text that is not the JSON
    // form, PasskeyError::invalidOptions for a bad challenge or relying party.
    static PasskeyAssertionOptions decode(const QString& optionsJson);

    friend bool operator==(const PasskeyAssertionOptions&, const PasskeyAssertionOptions&) = default;
};

} // namespace QuorvelKit
