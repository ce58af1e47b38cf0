#pragma once

#include "Coding/Record.h"

#include <QByteArray>
#include <QString>

namespace QuorvelKit {

// The passkey creation options as the platform needs them.
struct PasskeyRegistrationOptions {
    QByteArray challenge;   // at least 16 bytes
    QString relyingParty;   // not empty
    QByteArray userID;      // at least 1 byte
    QString userName;       // may be empty

    // The JSON form; other keys, at any level, are ignored.
    struct Options {
        struct RP {
            QString id;
            static constexpr auto fields() { return std::tuple{QuorvelAPI::field("id", &RP::id)}; }
            QUORVEL_RECORD(RP)
        };
        struct User {
            QString id;  // base64url
            QString name;
            static constexpr auto fields()
            {
                return std::tuple{QuorvelAPI::field("id", &User::id), QuorvelAPI::field("name", &User::name)};
            }
            QUORVEL_RECORD(User)
        };

        QString challenge;  // base64url
        RP rp;
        User user;

        static constexpr auto fields()
        {
            using S = Options;
            return std::tuple{QuorvelAPI::field("challenge", &S::challenge), QuorvelAPI::field("rp", &S::rp),
                              QuorvelAPI::field("user", &S::user)};
        }
        QUORVEL_RECORD(Options)
    };

    // Throws the JSON reader's DecodingError for text that is not the JSON
    // form, PasskeyError::invalidOptions for a bad challenge, user id or
    // relying party.
    static PasskeyRegistrationOptions decode(const QString& optionsJson);

    friend bool operator==(const PasskeyRegistrationOptions&, const PasskeyRegistrationOptions&) = default;
};

} // namespace QuorvelKit
