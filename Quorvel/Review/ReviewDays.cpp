/*
 * Turns the day texts into keys, keeping their order and any repeats, and asks the desktop for one
 * review of them all.
 */
#include "Review/ReviewDays.h"

#include "Services/Desktop/Desktop.h"
#include "Time/DayKey.h"

namespace Quorvel {

void ReviewDays::open(Desktop* desktop, const QStringList& days)
{
    if (!desktop) return;
    std::vector<QuorvelKit::DayKey> keys;
    for (const QString& text : days)
        if (const std::optional<QuorvelKit::DayKey> day = QuorvelKit::DayKey::parse(text)) keys.push_back(*day);
    if (!keys.empty()) desktop->openDayReview(keys);
}

} // namespace Quorvel

#include "moc_ReviewDays.cpp"
