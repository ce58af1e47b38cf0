/*
 * The project, tags and actions pages list no rows: each returns an empty list, whatever was
 * picked.
 */
#include "QuickEntry/QuickEntryRows.h"

namespace Quorvel {

std::vector<QuickSection> QuickEntryRows::projectPage(const QuickEntry::Pick&) const { return {}; }
std::vector<QuickSection> QuickEntryRows::tagsPage() const { return {}; }
std::vector<QuickRow> QuickEntryRows::actionsPage(const QuickRow&) const { return {}; }

} // namespace Quorvel
