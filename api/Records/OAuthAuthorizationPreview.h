/*
 * Describes the client behind an authorization request: its name, its hosts and whether it wants
 * write access.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The client that asks for an agent authorization.
struct OAuthAuthorizationPreview {
    QString clientName;
    QString redirectHost;
    // This flag and asksToWrite start as false, so a default-built preview claims neither a local
    // redirect nor a wish to write.
    bool localRedirect{};
    std::optional<QString> clientHost;
    bool asksToWrite{};

    static constexpr auto fields()
    {
        using S = OAuthAuthorizationPreview;
        return std::tuple{field("clientName", &S::clientName),
                          field("redirectHost", &S::redirectHost),
                          field("localRedirect", &S::localRedirect),
                          field("clientHost", &S::clientHost),
                          field("asksToWrite", &S::asksToWrite)};
    }
    QUORVEL_RECORD(OAuthAuthorizationPreview)
};

} // namespace QuorvelAPI
