#include "QuickEntry/QuickEntryRows.h"

namespace Quorvel {

// A row that stands in for the sentence's preview: it keeps the palette open
// and does nothing.
QuickRow QuickEntryRows::previewRow(const QuorvelKit::EntrySentence::Reading&, bool stacked, const QString& id) const
{
    QuickRow row;
    row.id = id;
    row.stacked = stacked;
    row.primary = QuickAction{QString(), true, []() -> QCoro::Task<void> { co_return; }};
    return row;
}

} // namespace Quorvel
