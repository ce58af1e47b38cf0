#pragma once

// Zones, wall-clock instants and time entries for the calendar and day tests.

#include "Coding/LenientISO8601DateTranscoder.h"
#include "Records/TimeEntryResponse.h"
#include "Time/UserTime.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>

namespace QuorvelAPI {

inline void PrintTo(const Instant& instant, std::ostream* os)
{
    *os << LenientISO8601DateTranscoder::encode(instant).toStdString() << " (" << instant.micros << " µs)";
}

} // namespace QuorvelAPI

namespace QuorvelTest {

inline QuorvelKit::UserTime userTime(const char* zone = "Europe/Berlin", qint64 weekStart = 1)
{
    const auto tz = QuorvelKit::UserTime::timeZoneNamed(QString::fromLatin1(zone));
    EXPECT_TRUE(tz) << zone;
    return QuorvelKit::UserTime(*tz, weekStart, false, QuorvelKit::Durations::Format::hms);
}

// The instant of a wall-clock time in a zone, worked out by Qt rather than ICU.
inline QuorvelAPI::Instant at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0,
                              const char* zone = "Europe/Berlin")
{
    const QDateTime local(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(zone));
    return QuorvelAPI::Instant::fromMillis(local.toMSecsSinceEpoch());
}

// A zone of whole hours where `instant` falls in the hour `hour` (0 to 23):
// a test on the real clock puts the user there so that the hours it works
// with stay in one day at any time it runs.
inline QString zoneWhereItIs(int hour, QuorvelAPI::Instant instant)
{
    const int utcHour = QDateTime::fromMSecsSinceEpoch(instant.flooredMillis(), Qt::UTC).time().hour();
    const int offset = hour - utcHour;
    // "Etc/GMT-3" is three hours ahead of UTC.
    if (offset == 0) return QStringLiteral("Etc/GMT");
    return QStringLiteral("Etc/GMT") + (offset > 0 ? u'-' : u'+') + QString::number(std::abs(offset));
}

inline QuorvelAPI::Instant plusSeconds(QuorvelAPI::Instant instant, double seconds)
{
    return *instant.addingSeconds(seconds);
}

// An entry with these times; the other fields are fixed.
inline QuorvelAPI::TimeEntryResponse timeEntry(const QString& id, QuorvelAPI::Instant start,
                                               std::optional<QuorvelAPI::Instant> stop)
{
    QuorvelAPI::TimeEntryResponse entry;
    entry.id = id;
    entry.workspaceId = QStringLiteral("w1");
    entry.description = QStringLiteral("Work on ") + id;
    entry.start = start;
    entry.stop = stop;
    entry.version = QStringLiteral("1");
    return entry;
}

} // namespace QuorvelTest
