/*
 * Mentions list no rows: the section list is always empty.
 */
#include "QuickEntry/QuickEntryRows.h"

namespace Quorvel {

std::vector<QuickSection> QuickEntryRows::mentionSections() const { return {}; }

} // namespace Quorvel
