#pragma once

#include "Connection/PreferenceChanges.h"
#include "Services/AppModel/AppModel.h"

#include <optional>

namespace Quorvel {

// The signed-in user's preferences as the server holds them; none without an
// app or before it knows who is signed in.
inline std::optional<QuorvelKit::PreferenceChanges> savedPreferences(const AppModel* app)
{
    if (!app || !app->me()) return std::nullopt;
    return QuorvelKit::PreferenceChanges::fromPreferences(app->me()->preferences);
}

} // namespace Quorvel
