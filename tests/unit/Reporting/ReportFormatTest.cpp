// The report views' hours, percents, money, chart ticks and group colours.
#include "Reporting/ReportFormat.h"

#include "Support/ProjectColors.h"

#include <QLocale>

#include <unicode/locid.h>

#include "support/ReportPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QuorvelKit;

// Hours are rounded to whole minutes before they are split, so 1.9999 hours, 119.994 minutes, give
// "2h" and not "1h 60m". Exactly zero, NaN and infinity give a bare "0", while a tiny positive
// time rounds to "0m".
TEST(ReportFormat, Hours)
{
    const struct {
        double hours;
        const char* text;
    } cases[] = {
        {0, "0"},           {0.25, "15m"},       {1, "1h"},     {1.5, "1h 30m"},   {2.75, "2h 45m"},
        {0.001, "0m"},      {1.9999, "2h"},      {0.9999, "1h"}, {0.5 / 60, "1m"}, {10.0 / 3, "3h 20m"},
        {120, "120h"},      {std::nan(""), "0"}, {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        EXPECT_EQ(ReportFormat::hours(c.hours), QString::fromUtf8(c.text));
    }
}

// A total that is zero, negative or NaN gives "0%". Positive shares below 10 keep one decimal, and
// that is decided before rounding: 9.96 becomes "10.0%", while a true 10 is "10%". From 10 up they
// are whole, with 12.5 rounding to 13.
TEST(ReportFormat, Percent)
{
    const struct {
        double part;
        double total;
        const char* text;
    } cases[] = {
        {5, 0, "0%"},       {5, -1, "0%"},      {5, std::nan(""), "0%"}, {1, 4, "25%"},     {1, 8, "13%"},
        {2, 1, "200%"},     {4.5, 100, "4.5%"}, {0.04, 100, "0.0%"},     {9.96, 100, "10.0%"}, {1, 3, "33%"},
        {0, 7, "0%"},       {10, 100, "10%"},   {0.6, 200, "0.3%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.part) + " of " + std::to_string(c.total));
        EXPECT_EQ(ReportFormat::percent(c.part, c.total), QString::fromUtf8(c.text));
    }
}

TEST(ReportFormat, MoneyInBritishEnglishWhateverTheProcessLocale)
{
    const QLocale qtBefore;
    // Kept as a copy, since getDefault returns a reference and the default is about to change.
    const icu::Locale icuBefore = icu::Locale::getDefault();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de_DE"), status);

    const struct {
        std::optional<double> amount;
        // A known code brings its symbol and its own decimals, none for JPY. Other text follows
        // the number after a space, which stays even when the text is empty.
        const char* currency;
        const char* text;
    } cases[] = {
        {1234.5, "EUR", "€1,234.50"},     {1234.5, "USD", "$1,234.50"},   {1234.5, "GBP", "£1,234.50"},
        {1234.6, "JPY", "¥1,235"},       {0, "EUR", "€0.00"},            {std::nullopt, "EUR", "—"},
        {std::nullopt, "", "—"},          {1234.5, "EURO", "1,234.50 EURO"}, {1234.5, "", "1,234.50 "},
        {1234.5, "€", "1,234.50 €"},
    };
    // The checks in this loop are EXPECT, not ASSERT, so a failing row cannot leave the test
    // before the locales are restored below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency);
        EXPECT_EQ(ReportFormat::money(c.amount, QString::fromUtf8(c.currency)), QString::fromUtf8(c.text));
    }

    QLocale::setDefault(qtBefore);
    icu::Locale::setDefault(icuBefore, status);
}

// A positive maximum is split into four equal steps rounded up to a round size: 20001 / 4 =
// 5000.25 becomes 6000, so the axis ends at 24000. Zero or less gives one step of 0.25, which
// keeps the axis from having no height.
TEST(ReportFormat, ChartTicksStartAtZeroAndReachTheMaximum)
{
    const struct {
        double maximum;
        std::vector<double> ticks;
    } cases[] = {
        {0, {0, 0.25}},
        {-3, {0, 0.25}},
        {1, {0, 0.25, 0.5, 0.75, 1}},
        {7, {0, 2, 4, 6, 8}},
        {10, {0, 3, 6, 9, 12}},
        {37.5, {0, 10, 20, 30, 40}},
        {20000, {0, 5000, 10000, 15000, 20000}},
        {20001, {0, 6000, 12000, 18000, 24000}},
        {25000, {0, 7000, 14000, 21000, 28000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximum);
        const std::vector<double> ticks = ReportFormat::chartTicks(c.maximum);
        EXPECT_EQ(ticks, c.ticks);
        // Stops the test here when ticks are lacking, because front() and back() on an empty
        // vector are undefined.
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_EQ(ticks.front(), 0);
        EXPECT_GE(ticks.back(), c.maximum);
    }
}

// A given colour wins over both the index and the "none" key. Without one, the index picks from
// the palette and wraps round: 15 must land on the first colour, so the palette's length has to
// divide 15.
TEST(ReportFormat, GroupColors)
{
    const QString& first = ProjectColors::all().front();
    EXPECT_EQ(ReportFormat::groupColor(QStringLiteral("p1"), std::nullopt, 0), first);
    EXPECT_EQ(ReportFormat::groupColor(QStringLiteral("p1"), std::nullopt, 1), ProjectColors::all()[1]);
    EXPECT_EQ(ReportFormat::groupColor(QStringLiteral("p16"), std::nullopt, 15), first);
    EXPECT_EQ(ReportFormat::groupColor(QStringLiteral("none"), std::nullopt, 0), std::nullopt);
    EXPECT_EQ(ReportFormat::groupColor(QStringLiteral("none"), QStringLiteral("#123456"), 0), QStringLiteral("#123456"));
    EXPECT_EQ(ReportFormat::groupColor(QStringLiteral("p1"), QStringLiteral("#ABCDEF"), 3), QStringLiteral("#ABCDEF"));
}
