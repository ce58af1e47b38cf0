#pragma once

#include "Coding/Instant.h"
#include "Time/ClockTime.h"
#include "Time/DayKey.h"
#include "Time/Durations.h"

#include <QLocale>
#include <QString>

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <array>
#include <memory>
#include <optional>

namespace QuorvelAPI {
struct MeResponse;
}

namespace QuorvelKit {

using QuorvelAPI::Instant;

// The user's time settings (zone, first day of the week, clock, duration
// format) with a Gregorian calendar prepared from them, and the calendar
// arithmetic built on them. An immutable value: copies share the zone and the
// prototype calendar, and every operation works on a clone of the calendar.
// Nothing here reads the clock; callers pass `now`.
class UserTime {
public:
    // The fields of a numeric date, in the order a locale writes them.
    enum class DayFieldPart { day, month, year };
    friend size_t qHash(DayFieldPart part, size_t seed = 0) noexcept { return ::qHash(int(part), seed); }

    // `weekStart`: 0 = Sunday … 6 = Saturday. Other values are taken modulo 7
    // for the calendar and the weeks; weekStart() keeps the value given.
    UserTime(const icu::TimeZone& timeZone, qint64 weekStart, bool hour12, Durations::Format durationFormat);
    // From the user's record: its zone (the system zone when the identifier
    // names none), and its preferences' weekStart, timeFormat ("12h" exactly
    // is the 12-hour clock) and durationFormat (hms when unknown).
    static UserTime fromMe(const QuorvelAPI::MeResponse& me);

    // The zone with that identifier; null when ICU does not know it.
    static std::unique_ptr<icu::TimeZone> timeZoneNamed(const QString& identifier);
    // The system's current zone (UTC when it cannot be found).
    static std::unique_ptr<icu::TimeZone> systemTimeZone();
    // The one process-wide "en_GB" locale of the calendars and date texts.
    static const icu::Locale& fixedLocale();

    const icu::TimeZone& timeZone() const { return *m_timeZone; }
    QString timeZoneIdentifier() const;
    qint64 weekStart() const { return m_weekStart; }
    bool hour12() const { return m_hour12; }
    Durations::Format durationFormat() const { return m_durationFormat; }
    // The prototype calendar; clone it before changing anything.
    const icu::Calendar& calendar() const { return *m_calendar; }
    std::shared_ptr<const icu::TimeZone> sharedTimeZone() const { return m_timeZone; }
    std::shared_ptr<const icu::Calendar> sharedCalendar() const { return m_calendar; }

    // Equal zone identifiers, weekStart, hour12 and durationFormat.
    friend bool operator==(const UserTime& a, const UserTime& b);

    // Days and instants. Days far outside the instants' range saturate.
    DayKey dayKey(Instant instant) const;
    Instant startOfDay(DayKey day) const;
    // Clock fields beyond their range carry over (hour 24 is the next day's 00:00).
    Instant dateAtTime(DayKey day, qint64 hour, qint64 minute) const;
    // The same time read as the latest instant of the day that shows it and
    // is not after `notAfter`: in the hour a change to winter time repeats,
    // the second occurrence once it has come. Otherwise dateAtTime's.
    Instant latestAtTime(DayKey day, qint64 hour, qint64 minute, Instant notAfter) const;
    DayKey addingDays(qint64 days, DayKey day) const;
    qint64 daysBetween(DayKey from, DayKey to) const;
    DayKey startOfWeek(Instant instant) const;
    HourMinute hourAndMinute(Instant instant) const;

    // Texts. formatDate and dayTitle write in the fixed locale "en_GB".
    QString formatDate(Instant instant, const QString& pattern) const;
    QString dayTitle(DayKey day, Instant now) const;
    QString numericDate(DayKey day, const QLocale& locale) const;

    // Typed text; every failure is no value.
    std::optional<HourMinute> parseClockTime(const QString& text, Instant now) const;
    std::optional<Instant> parseStartTime(const QString& text, Instant now) const;
    std::optional<DayKey> parseNumericDate(const QString& text, DayKey reference, const QLocale& locale) const;
    std::array<DayFieldPart, 3> dayFieldOrder(const QLocale& locale) const;

private:
    std::unique_ptr<icu::Calendar> makeCalendar() const;

    std::shared_ptr<const icu::TimeZone> m_timeZone;
    qint64 m_weekStart = 1;
    bool m_hour12 = false;
    Durations::Format m_durationFormat = Durations::Format::hms;
    std::shared_ptr<const icu::Calendar> m_calendar;
};

} // namespace QuorvelKit
