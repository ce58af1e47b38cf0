#pragma once

#include "Records/TimeEntryResponse.h"
#include "Time/DayKey.h"

#include <QString>

namespace QuorvelKit {

// One day's piece of a time entry on the calendar grid. The entry, the day
// and the continuation flags are fixed when the piece is made; the minutes
// and the overlap lane may change (the lane pass sets them).
class DaySegment {
public:
    DaySegment(QuorvelAPI::TimeEntryResponse entry, DayKey day, double startMinute, double endMinute,
               bool continuesBefore, bool continuesAfter);

    const QuorvelAPI::TimeEntryResponse& entry() const { return m_entry; }
    DayKey day() const { return m_day; }
    // The entry began before this day's 00:00.
    bool continuesBefore() const { return m_continuesBefore; }
    // The entry ends after the next day's 00:00.
    bool continuesAfter() const { return m_continuesAfter; }

    // "e7|2025-03-07": the entry's id and the day.
    QString id() const;

    double startMinute = 0; // minutes after 00:00 of the day; 0 when the entry began earlier
    double endMinute = 0;   // 1440 when the entry reaches the next day's 00:00 or beyond
    qint64 lane = 0;        // column within the overlap group, from 0
    qint64 lanes = 1;       // columns of the overlap group, at least 1

    friend bool operator==(const DaySegment&, const DaySegment&) = default;

private:
    QuorvelAPI::TimeEntryResponse m_entry;
    DayKey m_day;
    bool m_continuesBefore = false;
    bool m_continuesAfter = false;
};

} // namespace QuorvelKit
