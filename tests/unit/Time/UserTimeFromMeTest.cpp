/*
 * Checks how the server's record of the signed-in user becomes the settings used for calendar days
 * and clock texts. Most tests build a record with meWith, convert it with fromMe and compare it
 * with a UserTime made by direct, which bypasses the record. That keeps the expected side
 * independent of the conversion under test. Unknown texts and zones must end in a usable fallback
 * rather than an error.
 */
#include "Time/UserTime.h"

#include "Records/MeResponse.h"

#include "support/Paths.h"

#include <gtest/gtest.h>

#include <limits>

using namespace QuorvelKit;
using QuorvelAPI::MeResponse;

namespace {

// Sets the four preferences that matter here. The id and date format are fixed so that two records
// differ only where a test wants them to.
MeResponse meWith(const QString& zone, qint32 weekStart, const QString& timeFormat, const QString& durationFormat)
{
    MeResponse record;
    record.id = "user-1";
    record.timeZone = zone;
    record.preferences.weekStart = weekStart;
    record.preferences.dateFormat = "dd.MM.yyyy";
    record.preferences.timeFormat = timeFormat;
    record.preferences.durationFormat = durationFormat;
    return record;
}

// The zone must be one that timeZoneNamed knows, because the result is dereferenced. EXPECT is
// used since ASSERT needs a function returning void.
UserTime direct(const char* zone, qint64 weekStart, bool hour12, Durations::Format format)
{
    const auto tz = UserTime::timeZoneNamed(QString::fromLatin1(zone));
    EXPECT_TRUE(tz) << zone;
    return UserTime(*tz, weekStart, hour12, format);
}

// Wednesday 6 March 2024, noon UTC.
const Instant wednesdayNoonUtc = Instant::fromMillis(1709726400000);

} // namespace

TEST(UserTimeFromMe, FixtureRecordGivesTheSameSettingsAsBuiltDirectly)
{
    const auto record =
        QuorvelAPI::json::decodeBody<MeResponse>(QuorvelTest::readFixture("records/MeResponse.json"));
    // Europe/Berlin, weeks from Monday, "24h", "hm".
    EXPECT_EQ(UserTime::fromMe(record), direct("Europe/Berlin", 1, false, Durations::Format::hm));
}

TEST(UserTimeFromMe, ReadsEachSetting)
{
    const struct {
        const char* name;
        MeResponse record;
        UserTime expected;
    } cases[] = {
        {"Monday weeks, 12-hour, decimal", meWith("America/New_York", 1, "12h", "decimal"),
         direct("America/New_York", 1, true, Durations::Format::decimal)},
        {"Sunday weeks, 24-hour, hms", meWith("UTC", 0, "24h", "hms"), direct("UTC", 0, false, Durations::Format::hms)},
        {"hm", meWith("Asia/Tokyo", 6, "24h", "hm"), direct("Asia/Tokyo", 6, false, Durations::Format::hm)},
        // Texts compare exactly; anything else is the 24-hour clock and hms.
        {"12H", meWith("UTC", 1, "12H", "hms"), direct("UTC", 1, false, Durations::Format::hms)},
        {"12h with a space", meWith("UTC", 1, "12h ", "hms"), direct("UTC", 1, false, Durations::Format::hms)},
        {"empty clock", meWith("UTC", 1, "", "hms"), direct("UTC", 1, false, Durations::Format::hms)},
        {"xyz", meWith("UTC", 1, "24h", "xyz"), direct("UTC", 1, false, Durations::Format::hms)},
        {"Decimal", meWith("UTC", 1, "24h", "Decimal"), direct("UTC", 1, false, Durations::Format::hms)},
        {"empty duration", meWith("UTC", 1, "24h", ""), direct("UTC", 1, false, Durations::Format::hms)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UserTime made = UserTime::fromMe(c.record);
        // The getters are compared as well as the whole value, so a failure names the setting and
        // a field left out of equality would still be noticed.
        EXPECT_EQ(made, c.expected);
        EXPECT_EQ(made.timeZoneIdentifier(), c.expected.timeZoneIdentifier());
        EXPECT_EQ(made.hour12(), c.expected.hour12());
        EXPECT_EQ(made.durationFormat(), c.expected.durationFormat());
    }
}

TEST(UserTimeFromMe, MondayWeeksTwelveHourDecimal)
{
    const UserTime t = UserTime::fromMe(meWith("Europe/Berlin", 1, "12h", "decimal"));
    EXPECT_EQ(t.calendar().getFirstDayOfWeek(), UCAL_MONDAY);
    EXPECT_TRUE(t.hour12());
    EXPECT_EQ(t.durationFormat(), Durations::Format::decimal);
    EXPECT_EQ(t.startOfWeek(wednesdayNoonUtc), (DayKey{2024, 3, 4}));
}

TEST(UserTimeFromMe, UnknownZoneIsTheSystemZone)
{
    // The expected identifier goes through the same constructor and getter as the tested one, so
    // the test holds on a machine in any zone.
    const QString system = UserTime(*UserTime::systemTimeZone(), 1, false, Durations::Format::hms).timeZoneIdentifier();
    for (const char* zone : {"Mars/Olympus_Mons", "", "Etc/Unknown", "europe/berlin "}) {
        SCOPED_TRACE(zone);
        EXPECT_EQ(UserTime::fromMe(meWith(QString::fromLatin1(zone), 1, "24h", "hms")).timeZoneIdentifier(), system);
    }
}

TEST(UserTimeFromMe, WeekStartOutsideTheWeekWraps)
{
    // The value is reduced modulo 7 to 0 for Sunday up to 6 for Saturday, while ICU counts from 1.
    // So -1 becomes 6, which is UCAL_SATURDAY, and the week of Wednesday 6 March begins on the
    // 2nd. A plain % would leave -1 negative. The 32-bit limits show that no step overflows.
    const struct {
        qint32 weekStart;
        UCalendarDaysOfWeek firstWeekday;
        DayKey weekOfWednesday;
    } cases[] = {
        {7, UCAL_SUNDAY, {2024, 3, 3}},
        {-1, UCAL_SATURDAY, {2024, 3, 2}},
        {8, UCAL_MONDAY, {2024, 3, 4}},
        {-7, UCAL_SUNDAY, {2024, 3, 3}},
        {std::numeric_limits<qint32>::max(), UCAL_MONDAY, {2024, 3, 4}}, // 2^31 − 1 ≡ 1
        {std::numeric_limits<qint32>::min(), UCAL_FRIDAY, {2024, 3, 1}}, // −2^31 ≡ 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weekStart);
        const UserTime t = UserTime::fromMe(meWith("UTC", c.weekStart, "24h", "hms"));
        // The value is kept as it was given; only its use in the calendar is reduced, so it can
        // differ from the weekday it stands for.
        EXPECT_EQ(t.weekStart(), qint64(c.weekStart));
        EXPECT_EQ(t.calendar().getFirstDayOfWeek(), c.firstWeekday);
        EXPECT_EQ(t.startOfWeek(wednesdayNoonUtc), c.weekOfWednesday);
    }
}

TEST(UserTimeFromMe, DateFormatTakesNoPart)
{
    MeResponse a = meWith("Europe/Berlin", 1, "24h", "hms");
    // A copy ensures that the two records differ in nothing but the fields changed below.
    MeResponse b = a;
    b.preferences.dateFormat = "MM/dd/yyyy";
    b.preferences.pomodoroEnabled = true;
    EXPECT_EQ(UserTime::fromMe(a), UserTime::fromMe(b));
}
