/*
 * Checks both directions between seconds and text: parse() reads what a person types as a
 * duration, and the writers turn seconds into the clock, hour and minute, decimal and short forms.
 * Text that cannot be read gives std::nullopt, while the writers have an answer for any number in
 * the table, even NaN. The last tests cover the locale and the stored names of the formats.
 */
#include "Time/Durations.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

using namespace QuorvelKit;

namespace {

struct ParseCase {
    QString text;
    std::optional<qint64> seconds;
};

// Inputs that no integer can hold, used for the rows where the writers must fall back to 0.
const double nanSeconds = std::numeric_limits<double>::quiet_NaN();
const double infiniteSeconds = std::numeric_limits<double>::infinity();

} // namespace

TEST(Durations, ParseReadsEachForm)
{
    // The form decides the unit. With a colon the first part is hours, so 1:30 is 3600 + 1800 =
    // 5400. A bare whole number is minutes, so 90 is 5400 too. A point or comma makes it hours:
    // 1.001 is 3603.6 seconds and rounds to 3604. Unit parts add up: 1.5h 30m 10s is 5400 + 1800 +
    // 10.
    const ParseCase cases[] = {
        // clock form
        {"  1:30  ", 5400},
        {"\t1:30\t", 5400},
        {"0:45", 2700},
        {"1:30:15", 5415},
        {"1:5", 3900},
        {"100:00", 360000},
        // unit form, case-insensitive
        {"1H 30M", 5400},
        {"1.5h 30m 10s", 7210},
        {"1,5h", 5400},
        {"90min", 5400},
        {"2h", 7200},
        {"45s", 45},
        {"1h30m", 5400},
        // decimal hours, rounded half away from zero
        {"1.5", 5400},
        {"0,25", 900},
        {"1.001", 3604},
        {"0.0001", 0},
        // whole minutes
        {"90", 5400},
        {"0", 0},
        // a non-ASCII digit run counts as 0
        {QString::fromUtf8("\u0661:30"), 1800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Durations::parse(c.text), c.seconds);
    }
}

TEST(Durations, ParseRefusesOtherText)
{
    // The long numbers are well formed but too large: they must be refused, not wrapped around or
    // clamped as the writers do.
    const QString refused[] = {
        "1h30",     // minutes need "m"
        "1:60",
        "1:30:60",
        "1 : 30",
        "90 mins",
        "-5",
        "",
        "   ",
        "\t",
        "abc",
        "1.5.5",
        "h",
        "99999999999999999999",           // minutes beyond 64 bits of seconds
        "99999999999999999999:00",
        "2562047788015216h",               // 2^63 seconds and a bit
        QString(400, u'9') + "h",          // too large for a double
    };
    for (const auto& text : refused) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(Durations::parse(text), std::nullopt);
    }
}

TEST(Durations, Writers)
{
    struct Case {
        double seconds;
        const char* clock;
        const char* hm;
        const char* decimal;
        const char* shortText;
    };
    // The integer forms cut off and the decimal form rounds: 3599 seconds are 0:59, yet 0.9997
    // hours become 1.00 h. Negative values count as 0. 1e300 is held at 2^63 - 1 seconds, which is
    // where 2562047788015215:30:07 comes from.
    const Case cases[] = {
        {0, "0:00:00", "0:00", "0.00 h", "0m"},
        {-5, "0:00:00", "0:00", "0.00 h", "0m"},
        {-1, "0:00:00", "0:00", "0.00 h", "0m"},
        {59, "0:00:59", "0:00", "0.02 h", "0m"},
        {59.9, "0:00:59", "0:00", "0.02 h", "0m"},
        {3599, "0:59:59", "0:59", "1.00 h", "59m"},
        {3599.9, "0:59:59", "0:59", "1.00 h", "59m"},
        {3600, "1:00:00", "1:00", "1.00 h", "1h 00m"},
        {3660, "1:01:00", "1:01", "1.02 h", "1h 01m"},
        {3725, "1:02:05", "1:02", "1.03 h", "1h 02m"},
        {5400, "1:30:00", "1:30", "1.50 h", "1h 30m"},
        {86400, "24:00:00", "24:00", "24.00 h", "24h 00m"},
        {90000, "25:00:00", "25:00", "25.00 h", "25h 00m"},
        // non-finite counts as 0, beyond 64 bits clamps
        {nanSeconds, "0:00:00", "0:00", "0.00 h", "0m"},
        {infiniteSeconds, "0:00:00", "0:00", "0.00 h", "0m"},
        {-infiniteSeconds, "0:00:00", "0:00", "0.00 h", "0m"},
        {1e300, "2562047788015215:30:07", "2562047788015215:30", "2562047788015215.50 h", "2562047788015215h 30m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // clock() and the hms format must agree, so both are held against the same text.
        EXPECT_EQ(Durations::clock(c.seconds), c.clock);
        EXPECT_EQ(Durations::format(Durations::Format::hms, c.seconds), c.clock);
        EXPECT_EQ(Durations::format(Durations::Format::hm, c.seconds), c.hm);
        EXPECT_EQ(Durations::format(Durations::Format::decimal, c.seconds), c.decimal);
        EXPECT_EQ(Durations::short_(c.seconds), c.shortText);
    }
}

TEST(Durations, DecimalIgnoresTheDefaultLocale)
{
    const QLocale previous;
    // German writes a decimal comma, so a writer that used the default locale would give "1,50 h".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = Durations::format(Durations::Format::decimal, 5400);
    // The default locale belongs to the whole process and is put back before the check, so later
    // tests do not see the German one.
    QLocale::setDefault(previous);
    EXPECT_EQ(text, "1.50 h");
}

TEST(Durations, FormatTextForms)
{
    // Without this check an empty list would let the loop below pass without testing a format.
    EXPECT_EQ(Durations::allFormats.size(), 3u);
    for (Durations::Format f : Durations::allFormats) {
        SCOPED_TRACE(Durations::text(f).toStdString());
        EXPECT_EQ(Durations::formatFromText(Durations::text(f)), f);
        // A format hashes like its text, so the two are interchangeable as far as the hash goes.
        EXPECT_EQ(qHash(f), qHash(Durations::text(f)));
    }
    EXPECT_EQ(Durations::text(Durations::Format::decimal), "decimal");
    // Names are matched exactly: another case or a leading space is refused.
    EXPECT_EQ(Durations::formatFromText("HM"), std::nullopt);
    EXPECT_EQ(Durations::formatFromText(" hm"), std::nullopt);
    EXPECT_EQ(Durations::formatFromText(""), std::nullopt);
}
