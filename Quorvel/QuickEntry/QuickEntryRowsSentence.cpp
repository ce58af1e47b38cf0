#include "QuickEntry/QuickEntryRows.h"

namespace Quorvel {

// A typed sentence lists no rows yet.
std::vector<QuickSection> QuickEntryRows::sentenceSections() const { return {}; }

} // namespace Quorvel
