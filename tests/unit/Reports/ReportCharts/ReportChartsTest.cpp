// The time chart's bars, labels and axes, the donut's sectors and the
// headline figures of a report's totals.
#include "Reports/ReportCharts/DonutModel.h"
#include "Reports/ReportCharts/ReportFigure.h"
#include "Reports/ReportCharts/TimeChartModel.h"

#include "Records/ReportTotals.h"
#include "Support/ProjectColors.h"
#include "support/TimeEntries.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "support/ReportPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using QuorvelAPI::ReportBucket;
using QuorvelAPI::ReportResolution;
using QuorvelAPI::ReportTotals;
using QuorvelAPI::SummaryGroup;
using namespace Quorvel;

namespace Quorvel {
// GoogleTest finds this printer by the namespace of its argument, so it has to stand in Quorvel
// next to the type. With it a failed comparison shows the figure's three texts.
inline void PrintTo(const ReportFigure& f, std::ostream* os)
{
    *os << "{" << f.label.toStdString() << " | " << f.value.toStdString() << " | " << f.note.toStdString() << "}";
}
} // namespace Quorvel

namespace {

// `count` daily buckets from the day given.
std::vector<ReportBucket> dailyBuckets(int count, QuorvelKit::DayKey first = {2026, 12, 14})
{
    std::vector<ReportBucket> buckets;
    // Every bucket holds one tracked hour, none of it billable. The days are counted on from the
    // first, so 31 buckets run into January 2027.
    for (int i = 0; i < count; ++i) buckets.push_back({first.plusDays(i).description(), 3600, 0});
    return buckets;
}

std::vector<ReportBucket> starting(std::initializer_list<const char*> starts)
{
    // The times stay 0 because these buckets serve the label tests, which look at the starts
    // alone.
    std::vector<ReportBucket> buckets;
    for (const char* s : starts) buckets.push_back({QString::fromLatin1(s), 0, 0});
    return buckets;
}

QuorvelKit::UserTime timeIn(QuorvelKit::Durations::Format format)
{
    // The zone comes back as an optional and is dereferenced below, so the tests need
    // Europe/Berlin in the system's time zone data.
    const auto zone = QuorvelKit::UserTime::timeZoneNamed(QStringLiteral("Europe/Berlin"));
    return QuorvelKit::UserTime(*zone, 1, false, format);
}

} // namespace

TEST(TimeChart, BucketLabels)
{
    // Up to seven days carry the weekday; from eight on the number stands alone. Months get a year
    // when the first and last bucket differ in it. A last start that is no day also counts as
    // different from 2026, so the readable months show their year. With neither end readable there
    // is no difference, and December stays "Dec". A start that is no day is its own label.
    const struct {
        const char* name;
        std::vector<ReportBucket> buckets;
        ReportResolution resolution;
        QStringList labels;
    } cases[] = {
        {"seven days", dailyBuckets(7), ReportResolution::day,
         {"Mon 14", "Tue 15", "Wed 16", "Thu 17", "Fri 18", "Sat 19", "Sun 20"}},
        {"eight days", dailyBuckets(8), ReportResolution::day, {"14", "15", "16", "17", "18", "19", "20", "21"}},
        {"weeks", starting({"2026-11-30", "2026-12-07"}), ReportResolution::week, {"30 Nov", "7 Dec"}},
        {"months of one year", starting({"2026-10-01", "2026-11-01", "2026-12-01"}), ReportResolution::month,
         {"Oct", "Nov", "Dec"}},
        {"months across New Year", starting({"2026-12-01", "2027-01-01"}), ReportResolution::month,
         {"Dec 26", "Jan 27"}},
        {"a last month that is no day", starting({"2026-11-01", "2026-12-01", "later"}), ReportResolution::month,
         {"Nov 26", "Dec 26", "later"}},
        {"no first or last day", starting({"first", "2026-12-01", "last"}), ReportResolution::month,
         {"first", "Dec", "last"}},
        {"a start that is no day", starting({"week 50"}), ReportResolution::week, {"week 50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList labels;
        // The whole list is passed for each label, since a label depends on how many buckets there
        // are and on the first and the last of them.
        for (const auto& b : c.buckets) labels.push_back(TimeChartModel::bucketLabel(b.start, c.buckets, c.resolution));
        EXPECT_EQ(labels, c.labels);
    }
    // Without buckets there are no years to compare, so the month stands without one.
    EXPECT_EQ(TimeChartModel::bucketLabel(QStringLiteral("2026-12-01"), {}, ReportResolution::month), QStringLiteral("Dec"));
}

TEST(TimeChart, StridesAndAxisLabels)
{
    TimeChartModel chart;
    // The strides fit the bucket count divided by 12 and rounded down, but at least 1: 23 gives 1,
    // 24 gives 2, 31 still 2 and 60 gives 5. Zero buckets must also give 1, as the stride is used
    // as a divisor below.
    const struct {
        int buckets;
        int stride;
    } cases[] = {{0, 1}, {1, 1}, {11, 1}, {12, 1}, {23, 1}, {24, 2}, {31, 2}, {36, 3}, {60, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buckets);
        // The same chart takes every case in turn, so each report has to replace the labels of the
        // one before in full.
        chart.setReport(dailyBuckets(c.buckets), ReportResolution::day);
        EXPECT_EQ(chart.stride(), c.stride);
        ASSERT_EQ(chart.axisLabels().size(), c.buckets);
        for (int i = 0; i < c.buckets; ++i) {
            // A label that is skipped stays in the list as an empty text, which keeps a label's
            // position equal to its bucket's index.
            const bool shown = i % c.stride == 0;
            EXPECT_EQ(chart.axisLabels()[i].isEmpty(), !shown) << i;
            EXPECT_EQ(chart.axisLabel(QString::number(i)), chart.axisLabels()[i]) << i;
        }
    }
    chart.setReport(dailyBuckets(24), ReportResolution::day);
    // The axis passes a bucket's index as text: index 2 is two days after the 14th and falls on
    // the stride of 2.
    EXPECT_EQ(chart.axisLabel(QStringLiteral("2")), QStringLiteral("16"));
    // "1" falls between strides and "24" is one past the last index, 23. "-2" divides evenly by
    // the stride, so a test of the remainder alone would let it through to the list. "2.0" and the
    // other texts are not whole numbers.
    for (const char* value : {"1", "24", "-2", "2.0", "x", ""}) EXPECT_EQ(chart.axisLabel(QString::fromLatin1(value)), QString()) << value;
}

TEST(TimeChart, BarsScaleAndAccessibility)
{
    TimeChartModel chart;
    // In this mode the tester logs what it finds as warnings and does not fail the test itself;
    // the explicit checks below do that.
    QAbstractItemModelTester tester(chart.bars(), QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy changed(&chart, &TimeChartModel::changed);

    EXPECT_EQ(chart.bars()->count(), 0);
    // A chart without a report still gets a scale, a quarter of an hour high, so its maximum is
    // not 0.
    EXPECT_EQ(chart.ticks(), (QList<double>{0, 0.25}));
    EXPECT_EQ(chart.scaleMaximum(), 0.25);

    // The second number is all the time tracked and the third the billable part of it, so the rest
    // is found by subtraction.
    std::vector<ReportBucket> buckets{{"2026-11-30", 0, 0}, {"2026-12-07", 4 * 3600, 3600},
                                      {"2026-12-14", 5 * 3600, 2 * 3600}, {"2026-12-21", 7 * 3600, 7 * 3600}};
    chart.setReport(buckets, ReportResolution::week);
    EXPECT_EQ(changed.size(), 1);
    ASSERT_EQ(chart.bars()->count(), 8);
    // Each bucket has two bars, billable at 2 * index and the rest at 2 * index + 1, so row 7 is
    // the rest of bucket 3. All its 7 hours are billable, which leaves 0 hours, and the bar is
    // kept all the same.
    const TimeChartBar& nonBillable = chart.bars()->row(7);
    EXPECT_EQ(nonBillable.id, QStringLiteral("3|Non-billable"));
    EXPECT_EQ(nonBillable.index, 3);
    EXPECT_EQ(nonBillable.kind, QStringLiteral("Non-billable"));
    EXPECT_EQ(nonBillable.hours, 0);
    // A bucket of 5 hours, 2 of them billable: billable first, then the rest.
    EXPECT_EQ(chart.bars()->row(4).id, QStringLiteral("2|Billable"));
    EXPECT_EQ(chart.bars()->row(4).hours, 2);
    EXPECT_EQ(chart.bars()->row(5).hours, 3);
    EXPECT_EQ(chart.bars()->row(5).label, QStringLiteral("14 Dec"));

    // The scale follows the longest bucket, 7 hours, with its billable and other time together.
    // Steps of 2 hours then end at 8, the first step that covers it.
    EXPECT_EQ(chart.ticks(), (QList<double>{0, 2, 4, 6, 8}));
    EXPECT_EQ(chart.tickLabels(), (QStringList{"0", "2h", "4h", "6h", "8h"}));
    EXPECT_EQ(chart.scaleMaximum(), 8);
    EXPECT_EQ(chart.accessibilityLabel(), QStringLiteral("Chart of the time by week"));

    chart.setReport(dailyBuckets(2), ReportResolution::day);
    EXPECT_EQ(chart.accessibilityLabel(), QStringLiteral("Chart of the time by day"));
    // A longest bucket of one hour gives steps of 0.25, and steps below an hour are written in
    // minutes.
    EXPECT_EQ(chart.tickLabels(), (QStringList{"0", "15m", "30m", "45m", "1h"}));
    chart.setReport({}, ReportResolution::month);
    EXPECT_EQ(chart.accessibilityLabel(), QStringLiteral("Chart of the time by month"));
    EXPECT_EQ(chart.bars()->count(), 0);
}

TEST(Donut, SectorsColoursAndTotal)
{
    DonutModel donut;
    QAbstractItemModelTester tester(donut.sectors(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(donut.totalText(), QStringLiteral("0m"));

    // The seconds add up to 600 + 3600 + 14 * 60 + 0 = 5040, while the report's total is given as
    // 7500. The two differ on purpose: the text in the middle has to come from the total handed
    // in, 7500 seconds being 2 hours and 5 minutes, and not from a sum of the sectors.
    std::vector<SummaryGroup> groups;
    groups.push_back({.key = "none", .name = "No project", .seconds = 600});
    groups.push_back({.key = "p1", .name = "Site", .color = QStringLiteral("#112233"), .seconds = 3600});
    for (int i = 2; i < 16; ++i) groups.push_back({.key = QStringLiteral("p%1").arg(i), .name = "P", .seconds = 60});
    // A group without time still gets its row, the seventeenth, so rows and groups keep the same
    // positions.
    groups.push_back({.key = "p16", .name = "Empty", .seconds = 0});
    donut.setReport(groups, 7500);

    ASSERT_EQ(donut.sectors()->count(), 17);
    EXPECT_EQ(donut.sectors()->row(0).id, QStringLiteral("none"));
    // The group without a project keeps the key "none" and takes no palette colour, although it
    // has no colour of its own.
    EXPECT_EQ(donut.sectors()->row(0).color, QStringLiteral("none"));
    EXPECT_EQ(donut.sectors()->row(1).color, QStringLiteral("#112233"));
    // The palette is read by the row's position and not by how many groups lacked a colour before
    // it: row 2 is the first such project and still takes colour 2. Row 15 runs past the end of
    // the palette and starts again at its first colour.
    EXPECT_EQ(donut.sectors()->row(2).color, QuorvelKit::ProjectColors::color(2));
    EXPECT_EQ(donut.sectors()->row(15).color, QuorvelKit::ProjectColors::all().front());
    EXPECT_EQ(donut.sectors()->row(16).seconds, 0);
    // The compact form, whatever the user's duration format.
    EXPECT_EQ(donut.totalText(), QStringLiteral("2h 05m"));
}

TEST(ReportFigures, TotalsRow)
{
    using Format = QuorvelKit::Durations::Format;
    const struct {
        const char* name;
        // Billed time takes the place of billable time when it is present and differs from it;
        // equal values stay "Billable". Its note gives billed over tracked, 9000 / 7200 = 1.25 or
        // -1800 / 7200 = -0.25, and drops that factor when nothing was tracked. The billable
        // share, too, must not divide by zero: no time gives 0%.
        ReportTotals totals;
        // The amount's note is a rate per tracked hour, 200 over 2 hours making 100, and without
        // tracked time it is a plain text instead. Profit needs both an amount and a labor cost
        // other than 0. 200 - 50 = 150 is a margin of 150 / 200 = 75%, while a loss of 50 is shown
        // in full with its margin held at 0%.
        Format format;
        // The order counts, as the lists are compared item by item: total, then billable or
        // billed, then amount, then profit. A figure that does not apply is left out, not shown
        // empty.
        std::vector<ReportFigure> figures;
    } cases[] = {
        {"one entry, nothing billed",
         {.seconds = 3600, .billableSeconds = 900, .entryCount = 1},
         Format::hms,
         {{"Total", "1:00:00", "1 entry"}, {"Billable", "0:15:00", "25% of the total"}}},
        {"no entries",
         {.seconds = 0, .billableSeconds = 0, .entryCount = 0},
         Format::hm,
         {{"Total", "0:00", "0 entries"}, {"Billable", "0:00", "0% of the total"}}},
        {"billed as billable",
         {.seconds = 7200, .billableSeconds = 3600, .entryCount = 3, .billedSeconds = 3600},
         Format::decimal,
         {{"Total", "2.00 h", "3 entries"}, {"Billable", "1.00 h", "50% of the total"}}},
        {"billed more than tracked",
         {.seconds = 7200, .billableSeconds = 3600, .entryCount = 2, .billedSeconds = 9000},
         Format::hm,
         {{"Total", "2:00", "2 entries"}, {"Billed", "2:30", "1.25\u00D7 the time tracked \u00B7 1:00 billable tracked"}}},
        {"billed below nothing",
         {.seconds = 7200, .billableSeconds = 3600, .entryCount = 2, .billedSeconds = -1800},
         Format::hm,
         {{"Total", "2:00", "2 entries"},
          {"Billed", "\u22120:30", "-0.25\u00D7 the time tracked \u00B7 1:00 billable tracked"}}},
        {"billed without time tracked",
         {.seconds = 0, .billableSeconds = 0, .amount = 50, .entryCount = 0, .billedSeconds = 1800},
         Format::hm,
         {{"Total", "0:00", "0 entries"},
          {"Billed", "0:30", "0:00 billable tracked"},
          {"Amount", "€50.00", "Billed time at its rates"}}},
        {"an amount and a labor cost",
         {.seconds = 7200, .billableSeconds = 7200, .amount = 200, .laborCost = 50, .entryCount = 4},
         Format::hm,
         {{"Total", "2:00", "4 entries"},
          {"Billable", "2:00", "100% of the total"},
          {"Amount", "€200.00", "€100.00/h per hour tracked"},
          {"Profit", "€150.00", "€50.00 labor cost \u00B7 75% margin"}}},
        {"a labor cost above the amount",
         {.seconds = 3600, .billableSeconds = 3600, .amount = 100, .laborCost = 150, .entryCount = 1},
         Format::hm,
         {{"Total", "1:00", "1 entry"},
          {"Billable", "1:00", "100% of the total"},
          {"Amount", "€100.00", "€100.00/h per hour tracked"},
          {"Profit", "-€50.00", "€150.00 labor cost \u00B7 0% margin"}}},
        {"a labor cost of 0",
         {.seconds = 3600, .billableSeconds = 3600, .amount = 100, .laborCost = 0, .entryCount = 1},
         Format::hm,
         {{"Total", "1:00", "1 entry"},
          {"Billable", "1:00", "100% of the total"},
          {"Amount", "€100.00", "€100.00/h per hour tracked"}}},
        {"a labor cost without an amount",
         {.seconds = 3600, .billableSeconds = 0, .laborCost = 30, .entryCount = 1},
         Format::hm,
         {{"Total", "1:00", "1 entry"}, {"Billable", "0:00", "0% of the total"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportFigure::figures(c.totals, QStringLiteral("EUR"), timeIn(c.format)), c.figures);
    }
}
