/*
 * Builds one day's piece of an entry and gives it an id that includes the day, so pieces of one
 * entry on different days stay distinct.
 */
#include "Time/DaySegment.h"

namespace QuorvelKit {

DaySegment::DaySegment(QuorvelAPI::TimeEntryResponse entry, DayKey day, double startMinute, double endMinute,
                       bool continuesBefore, bool continuesAfter)
    : startMinute(startMinute)
    , endMinute(endMinute)
    , m_entry(std::move(entry))
    , m_day(day)
    , m_continuesBefore(continuesBefore)
    , m_continuesAfter(continuesAfter)
{
}

QString DaySegment::id() const
{
    return m_entry.id + u'|' + m_day.description();
}

} // namespace QuorvelKit
