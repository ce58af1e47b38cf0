#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// An outside sign-in provider of the server.
struct SignInProviderResponse {
    QString name; // the provider's key for the browser sign-in
    QString displayName;

    // The titles of the provider's sign-in button, at rest and while its
    // sign-in is being opened.
    QString continueTitle() const { return QStringLiteral("Continue with ") + displayName; }
    QString openingTitle() const { return QStringLiteral("Opening ") + displayName + QChar(0x2026); }

    static constexpr auto fields()
    {
        using S = SignInProviderResponse;
        return std::tuple{field("name", &S::name), field("displayName", &S::displayName)};
    }
    QUORVEL_RECORD(SignInProviderResponse)
};

} // namespace QuorvelAPI
