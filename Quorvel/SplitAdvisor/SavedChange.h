#pragma once

#include "Records/TimeEntryResponse.h"

#include <QString>

#include <optional>
#include <vector>

namespace Quorvel {

// What one saved suggestion changed, so it can be undone: the entry as it
// was (none when the change only added entries) and the entries it added.
struct SavedChange {
    std::optional<QuorvelAPI::TimeEntryResponse> before;
    std::vector<QString> added;

    friend bool operator==(const SavedChange&, const SavedChange&) = default;
};

} // namespace Quorvel
