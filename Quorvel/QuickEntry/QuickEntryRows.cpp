#include "QuickEntry/QuickEntryRows.h"

namespace Quorvel {

// No section builder yet: the palette lists no rows.
std::vector<QuickSection> QuickEntryRows::sections() const { return {}; }

} // namespace Quorvel
