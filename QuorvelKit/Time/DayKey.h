#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace QuorvelAPI {
struct Instant;
}

namespace QuorvelKit {

// A day of the user's calendar (in whatever UserTime it is used with):
// Gregorian year, month 1…12 and day 1…31. Ordered by year, month, day.
struct DayKey {
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;

    // "2024-03-05"; a year below 1000 keeps four digits ("0987-01-02").
    QString description() const;

    // Exactly "yyyy-mm-dd" with ASCII digits, untrimmed. Month and day are not
    // range-checked: "2024-02-31" gives (2024, 2, 31).
    static std::optional<DayKey> parse(const QString& text);

    // The report calendar: one Gregorian calendar in "UTC", made once and
    // shared, worked on the noon of each day, so these never depend on the
    // machine's zone, language or daylight-saving changes. Fields beyond
    // their range carry over as a lenient calendar makes them (2026-02-30 is
    // 2026-03-02, month 13 is January of the next year).

    // 12:00:00 UTC of the day.
    QuorvelAPI::Instant noonUTC() const;
    // The day of an instant in UTC.
    static DayKey fromUTC(QuorvelAPI::Instant instant);
    // The day `days` days later (earlier when negative).
    DayKey plusDays(qint64 days) const;
    // The day `months` calendar months later, kept within the month it
    // lands in (31 January plus one month is the last day of February).
    DayKey plusMonths(qint64 months) const;
    // Whole days from this day to `other`; negative when `other` is earlier.
    qint64 daysUntil(const DayKey& other) const;
    // 0 = Sunday, 1 = Monday … 6 = Saturday.
    int weekdayIndex() const;
    // The day's noon in a fixed date pattern ("EEE, d MMM yyyy"), in the
    // report calendar and the locale "en_GB", through the shared formatter
    // cache (one formatter per pattern).
    QString formatted(const QString& pattern) const;

    friend constexpr bool operator==(const DayKey&, const DayKey&) = default;
    friend constexpr auto operator<=>(const DayKey&, const DayKey&) = default;
    friend size_t qHash(const DayKey& d, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, d.year, d.month, d.day);
    }
};

} // namespace QuorvelKit
