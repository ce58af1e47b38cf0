#pragma once

#include "Coding/Instant.h"
#include "QuickEntry/QuickRow.h"

#include <vector>

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class QuickEntry;

// The palette's sections for the model's current state, built with a tracker
// and the present moment: the open page's rows, the rows of a mention at the
// insertion point, the home rows, or the rows read from the typed sentence.
struct QuickEntryRows {
    QuickEntry* quick = nullptr;
    QuorvelKit::Tracker* tracker = nullptr;
    QuorvelAPI::Instant now;

    std::vector<QuickSection> sections() const;
};

} // namespace Quorvel
