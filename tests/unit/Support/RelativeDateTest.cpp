/*
 * Checks how the gap between two moments becomes a calendar unit with a signed count, and how that
 * gap is put into words for a locale. Moments are written as ISO texts in UTC and compared against
 * a fixed "now". The calendar zone is passed in as well, so no result hangs on the real clock or
 * the machine's zone.
 */
#include "Time/RelativeDate.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace QuorvelKit;
using RelativeDate::Unit;

namespace {

// The text must be well formed: one that does not parse gives an invalid QDateTime, which has no
// meaningful milliseconds.
RelativeDate::Instant isoMoment(const char* iso)
{
    return RelativeDate::Instant::fromMillis(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
}

const QString berlin = QStringLiteral("Europe/Berlin");

} // namespace

TEST(RelativeDate, TakesTheLargestCalendarUnitOfAtLeastOne)
{
    struct Case {
        const char* date;
        Unit unit;
        qint64 count;
    };
    const char* now = "2026-03-18T12:00:00Z";
    // Past counts are negative and part units are dropped: 14:30 is 2.5 hours ahead and gives 2.
    // 11:00 on the day before is 25 hours back, so it counts as a day. 18 February is exactly four
    // weeks back but also a whole calendar month, and the larger unit wins.
    const Case cases[] = {
        {"2026-03-18T12:00:00.400Z", Unit::second, 0},
        {"2026-03-18T11:59:30Z", Unit::second, -30},
        {"2026-03-18T11:55:00Z", Unit::minute, -5},
        {"2026-03-17T13:00:00Z", Unit::hour, -23}, // another calendar day, but under one day
        {"2026-03-17T11:00:00Z", Unit::day, -1},
        {"2026-03-11T12:00:00Z", Unit::week, -1},
        {"2026-02-18T12:00:00Z", Unit::month, -1},
        {"2025-01-01T12:00:00Z", Unit::year, -1},
        {"2026-03-18T14:30:00Z", Unit::hour, 2},
    };
    for (const Case& c : cases) {
        const auto found = RelativeDate::offset(isoMoment(c.date), isoMoment(now), berlin);
        EXPECT_EQ(found, (RelativeDate::Offset{c.unit, c.count})) << c.date;
    }
}

TEST(RelativeDate, WritesNamedWideTexts)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto now = isoMoment("2026-03-18T12:00:00Z");
    // 26 hours back is offset -1 day, which has a word of its own; -5 minutes below has none and
    // keeps its number.
    EXPECT_EQ(RelativeDate::named(isoMoment("2026-03-17T10:00:00Z"), now, english, berlin), QStringLiteral("yesterday"));
    EXPECT_EQ(RelativeDate::named(isoMoment("2026-03-18T11:55:00Z"), now, english, berlin), QStringLiteral("5 minutes ago"));
    EXPECT_EQ(RelativeDate::named(isoMoment("2026-03-18T12:00:00Z"), now, english, berlin), QStringLiteral("now"));
    EXPECT_EQ(RelativeDate::named(isoMoment("2026-03-11T12:00:00Z"), now, english, berlin), QStringLiteral("last week"));
    EXPECT_EQ(RelativeDate::named(isoMoment("2026-03-18T14:00:00Z"), now, english, berlin), QStringLiteral("in 2 hours"));
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(RelativeDate::named(isoMoment("2026-03-17T10:00:00Z"), now, german, berlin), QStringLiteral("gestern"));
}
