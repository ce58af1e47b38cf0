/*
 * Checks DayKey, a plain year, month and day, in two roles. As a value it is written, parsed,
 * ordered and hashed without asking whether the day exists. In the report calendar it stands for
 * noon UTC of its day, and there arithmetic, weekdays and formatting carry impossible dates over
 * into real ones.
 */
#include "Time/DayKey.h"

#include "Coding/Instant.h"
#include "support/TimePrinters.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace QuorvelKit;

TEST(DayKey, Description)
{
    EXPECT_EQ((DayKey{2024, 3, 5}).description(), "2024-03-05");
    EXPECT_EQ((DayKey{987, 1, 2}).description(), "0987-01-02");
    EXPECT_EQ((DayKey{2024, 12, 31}).description(), "2024-12-31");
}

TEST(DayKey, Parse)
{
    struct Case {
        QString text;
        std::optional<DayKey> day;
    };
    // The shape is checked, not the calendar: four, two and two ASCII digits with hyphens. So
    // 2024-02-31 and even 2024-13-45 are accepted as they stand, while a missing zero or a space
    // at either end is refused.
    const Case cases[] = {
        {"2024-03-05", DayKey{2024, 3, 5}},
        {"2024-02-31", DayKey{2024, 2, 31}},
        {"2024-13-45", DayKey{2024, 13, 45}},
        {"0987-01-02", DayKey{987, 1, 2}},
        {" 2024-03-05", std::nullopt},
        {"2024-03-05 ", std::nullopt},
        {"2024-3-5", std::nullopt},
        {"24-03-05", std::nullopt},
        {"2024/03/05", std::nullopt},
        {"", std::nullopt},
        {QString::fromUtf8("\u0662\u0660\u0662\u0664-\u0660\u0663-\u0660\u0665"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(DayKey::parse(c.text), c.day);
    }
}

TEST(DayKey, OrdersByYearThenMonthThenDay)
{
    EXPECT_LT((DayKey{2023, 12, 31}), (DayKey{2024, 1, 1}));
    EXPECT_GT((DayKey{2024, 2, 1}), (DayKey{2024, 1, 31}));
    EXPECT_LT((DayKey{2024, 1, 30}), (DayKey{2024, 1, 31}));
    EXPECT_LE((DayKey{2024, 1, 31}), (DayKey{2024, 1, 31}));
    EXPECT_NE((DayKey{2024, 1, 31}), (DayKey{2024, 1, 30}));
    // Equal keys must hash alike, or a hash container would not find them again.
    EXPECT_EQ(qHash(DayKey{2024, 3, 5}), qHash(DayKey{2024, 3, 5}));
}

// ---- The report calendar: Gregorian, "UTC", the noon of each day ----

TEST(DayKeyReportCalendar, NoonInstantsAndBack)
{
    const DayKey day{2026, 12, 16};
    // The expected instant is worked out by Qt, independently of the code under test.
    EXPECT_EQ(day.noonUTC(), QuorvelAPI::Instant::fromMillis(QDateTime(QDate(2026, 12, 16), QTime(12, 0), QTimeZone::utc())
                                                                 .toMSecsSinceEpoch()));
    EXPECT_EQ(DayKey::fromUTC(day.noonUTC()), day);
    // Any instant of the UTC day reads as that day.
    EXPECT_EQ(DayKey::fromUTC(QuorvelAPI::Instant::fromMillis(
                  QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59), QTimeZone::utc()).toMSecsSinceEpoch())),
              day);
    EXPECT_EQ((DayKey{987, 1, 2}).plusDays(0), (DayKey{987, 1, 2}));
}

TEST(DayKeyReportCalendar, Arithmetic)
{
    // Adding days carries over: 30 February 2026 is two days past the 28th and becomes 2 March,
    // and month 0 is December of the year before. Adding months instead stops at the end of the
    // shorter month, so 31 January plus one month is 28 February, or the 29th in a leap year.
    const struct {
        const char* name;
        DayKey got;
        DayKey expected;
    } cases[] = {
        {"back over New Year", DayKey{2026, 1, 1}.plusDays(-1), DayKey{2025, 12, 31}},
        {"leap day", DayKey{2024, 2, 28}.plusDays(1), DayKey{2024, 2, 29}},
        {"a year of days", DayKey{2026, 3, 1}.plusDays(365), DayKey{2027, 3, 1}},
        {"day beyond the month", DayKey{2026, 2, 30}.plusDays(0), DayKey{2026, 3, 2}},
        {"month 13", DayKey{2026, 13, 5}.plusDays(0), DayKey{2027, 1, 5}},
        {"month 0", DayKey{2026, 0, 5}.plusDays(0), DayKey{2025, 12, 5}},
        {"a month from the 31st", DayKey{2026, 1, 31}.plusMonths(1), DayKey{2026, 2, 28}},
        {"a month from the 31st, leap year", DayKey{2024, 1, 31}.plusMonths(1), DayKey{2024, 2, 29}},
        {"a quarter back", DayKey{2026, 1, 1}.plusMonths(-3), DayKey{2025, 10, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
    // Counts the steps from one day to the other, so the first and last of February are 27 apart
    // and not 28. The sign is negative when the argument is earlier.
    EXPECT_EQ((DayKey{2026, 2, 1}).daysUntil({2026, 2, 28}), 27);
    EXPECT_EQ((DayKey{2026, 3, 1}).daysUntil({2026, 2, 1}), -28);
    EXPECT_EQ((DayKey{2025, 12, 31}).daysUntil({2026, 1, 1}), 1);
}

TEST(DayKeyReportCalendar, Weekdays)
{
    // The index counts from Sunday as 0 to Saturday as 6. The last row is 30 February 2026, which
    // is read as 2 March, a Monday, and so gives 1.
    const struct {
        DayKey day;
        int index;
    } cases[] = {{{2026, 12, 13}, 0}, {{2026, 12, 14}, 1}, {{2026, 12, 16}, 3}, {{2026, 12, 19}, 6},
                 {{2027, 1, 1}, 5},   {{2024, 2, 29}, 4},  {{2026, 2, 30}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day.description().toStdString());
        EXPECT_EQ(c.day.weekdayIndex(), c.index);
    }
}

TEST(DayKeyReportCalendar, FormattedInBritishEnglish)
{
    // A Wednesday, so the weekday name, the day and the short year each show up in one of the
    // patterns below.
    const DayKey day{2026, 12, 16};
    EXPECT_EQ(day.formatted(QStringLiteral("EEE, d MMM yyyy")), QStringLiteral("Wed, 16 Dec 2026"));
    EXPECT_EQ(day.formatted(QStringLiteral("EEE d")), QStringLiteral("Wed 16"));
    EXPECT_EQ(day.formatted(QStringLiteral("MMM yy")), QStringLiteral("Dec 26"));
    // ICU's en_GB abbreviates September to four letters.
    EXPECT_EQ((DayKey{2026, 9, 1}).formatted(QStringLiteral("d MMM")), QStringLiteral("1 Sept"));
    // The day is the calendar's: a day beyond its month is written as it carries over.
    EXPECT_EQ((DayKey{2026, 2, 30}).formatted(QStringLiteral("d MMM")), QStringLiteral("2 Mar"));
}
