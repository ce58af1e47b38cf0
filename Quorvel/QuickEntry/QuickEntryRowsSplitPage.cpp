#include "QuickEntry/QuickEntryRows.h"

#include "QuickEntry/SplitDraft.h"

namespace Quorvel {

// The split page lists no rows yet.
std::vector<QuickSection> QuickEntryRows::splitPage(const std::shared_ptr<SplitDraft>&) const { return {}; }

} // namespace Quorvel
