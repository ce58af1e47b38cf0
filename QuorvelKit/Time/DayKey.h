#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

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

    friend constexpr bool operator==(const DayKey&, const DayKey&) = default;
    friend constexpr auto operator<=>(const DayKey&, const DayKey&) = default;
    friend size_t qHash(const DayKey& d, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, d.year, d.month, d.day);
    }
};

} // namespace QuorvelKit
