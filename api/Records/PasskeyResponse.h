/*
 * Describes a stored passkey by id, name and creation time; the record holds no key material.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A passkey of the account.
struct PasskeyResponse {
    QString id;
    QString name;
    Instant createdAt;

    static constexpr auto fields()
    {
        using S = PasskeyResponse;
        return std::tuple{field("id", &S::id),
                          field("name", &S::name),
                          field("createdAt", &S::createdAt)};
    }
    QUORVEL_RECORD(PasskeyResponse)
};

} // namespace QuorvelAPI
