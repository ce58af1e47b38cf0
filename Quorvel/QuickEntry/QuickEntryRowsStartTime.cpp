/*
 * Moves an entry's start by handing quick->update a request and a summary, which names the day in
 * lower case only when it isn't today; startTimePage lists no rows.
 */
#include "QuickEntry/QuickEntryRows.h"

#include "Time/UserTime.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

std::vector<QuickSection> QuickEntryRows::startTimePage() const { return {}; }

QString QuickEntryRows::dayLabel(Instant date) const
{
    const QuorvelKit::UserTime& time = tracker->time();
    const QuorvelKit::DayKey day = time.dayKey(date);
    if (day == time.dayKey(now)) return {};
    return u' ' + time.dayTitle(day, now).toLower();
}

QCoro::Task<void> QuickEntryRows::changeStart(std::optional<QString> message, Entry entry, Instant start) const
{
    if (message || !quick || !tracker) return []() -> QCoro::Task<void> { co_return; }();
    // Built from the entry before the update call below moves it away.
    QuorvelKit::EntryRequest request{QuorvelKit::details(entry), start, entry.stop, std::nullopt};
    const QString summary = QStringLiteral("Started at ") + shortClock(start) + dayLabel(start);
    return quick->update(std::move(entry), std::move(request), summary);
}

} // namespace Quorvel
