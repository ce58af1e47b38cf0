// The range picker: months laid out from the user's first weekday, the
// days it hands back, and days taken in the user's zone.
#include "Reports/RangePickerModel.h"

#include "Records/WorkspaceSummary.h"
#include "Workspace/Tracker.h"

#include "support/ReportPrinters.h"
#include "support/TimeEntries.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::DayKey;
using QuorvelKit::DayRange;

namespace {

class RangePicker : public ::testing::Test {
protected:
    // The starting span is a full week from Monday to Sunday, 14 to 20 December 2026. Tests rely
    // on it: a day before the 14th is refused as the end, and a start after the 20th has to move
    // the end.
    void open(const char* zone = "Europe/Berlin", qint64 weekStart = 1, bool weekly = false)
    {
        tracker = std::make_unique<QuorvelKit::Tracker>(nullptr, nullptr, nullptr,
                                                        QuorvelAPI::WorkspaceSummary{"w1", "o1", "Work"},
                                                        QuorvelTest::userTime(zone, weekStart));
        picker = std::make_unique<RangePickerModel>();
        picker->setTracker(tracker.get());
        picker->setWeekly(weekly);
        picker->setInitialFrom(QStringLiteral("2026-12-14"));
        picker->setInitialTo(QStringLiteral("2026-12-20"));
    }
    // Asks the picker to show its days and returns what it hands over through its signal. The spy
    // lives for this one call, so earlier signals do not count. No signal, or more than one, gives
    // nullopt, so a comparison with a pair of days fails in both cases.
    std::optional<std::pair<QString, QString>> shown()
    {
        QSignalSpy picked(picker.get(), &RangePickerModel::picked);
        picker->show();
        if (picked.count() != 1) return std::nullopt;
        return std::pair(picked.front().at(0).toString(), picked.front().at(1).toString());
    }

    std::unique_ptr<QuorvelKit::Tracker> tracker;
    std::unique_ptr<RangePickerModel> picker;
};

} // namespace

TEST(MonthLayout, WeeksBeginOnTheUsersFirstWeekday)
{
    struct Case {
        qint64 weekStart;
        DayKey first;
        DayKey last;
        const char* letters;
    };
    // 1 December 2026 is a Tuesday and the 31st a Thursday, and the days are filled up to whole
    // weeks on both sides. From Monday (1) that is 1 + 31 + 3 days, from Sunday (0) 2 + 31 + 2 and
    // from Saturday (6) 3 + 31 + 1, each 35. The letters turn with the same first weekday.
    const Case cases[] = {
        {1, {2026, 11, 30}, {2027, 1, 3}, "MTWTFSS"},
        {0, {2026, 11, 29}, {2027, 1, 2}, "SMTWTFS"},
        {6, {2026, 11, 28}, {2027, 1, 1}, "SSMTWTF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weekStart);
        const auto days = MonthLayout::days(2026, 12, c.weekStart);
        ASSERT_EQ(days.size() % 7, 0u);
        EXPECT_EQ(days.front(), c.first);
        EXPECT_EQ(days.back(), c.last);
        EXPECT_EQ(MonthLayout::weekdayLetters(c.weekStart).join(QString()), QString::fromLatin1(c.letters));
    }
}

TEST_F(RangePicker, TheDaysHandedBack)
{
    struct Case {
        const char* name;
        bool weekly;
        const char* from;
        const char* to;
        std::pair<QString, QString> expected;
    };
    // A null end means that the test leaves the end alone. It starts at 20 December, so a start on
    // the 24th takes it along to the 24th. In weekly mode a start on the 9th hands back that day
    // twice and not the span from the 9th to the 20th.
    const Case cases[] = {
        {"a span", false, "2026-03-03", "2026-03-10", {"2026-03-03", "2026-03-10"}},
        {"one day", false, "2026-03-03", "2026-03-03", {"2026-03-03", "2026-03-03"}},
        {"from past to", false, "2026-12-24", nullptr, {"2026-12-24", "2026-12-24"}},
        {"weekly", true, "2026-12-09", nullptr, {"2026-12-09", "2026-12-09"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("Europe/Berlin", 1, c.weekly);
        // The start has to be chosen first: an end in March lies before the starting 14 December
        // and would be refused.
        picker->chooseFrom(QString::fromLatin1(c.from));
        if (c.to) picker->chooseTo(QString::fromLatin1(c.to));
        EXPECT_EQ(shown(), c.expected);
    }
}

TEST_F(RangePicker, ToRefusesDaysBeforeFrom)
{
    open();
    // A refused day leaves the end where it was, on the 20th; it is not moved to the nearest day
    // allowed.
    picker->chooseTo(QStringLiteral("2026-12-10"));
    EXPECT_EQ(picker->toDay(), QStringLiteral("2026-12-20"));
    int refused = 0;
    for (const QVariant& cell : picker->toCells()) {
        const QVariantMap map = cell.toMap();
        // The day keys are year, month and day with leading zeros, so comparing them as text gives
        // the order of the dates, also across the change of month and year.
        const bool before = map.value("day").toString() < QStringLiteral("2026-12-14");
        EXPECT_EQ(map.value("enabled").toBool(), !before) << map.value("day").toString().toStdString();
        refused += before ? 1 : 0;
    }
    EXPECT_EQ(refused, 14); // 30 November to 13 December
    EXPECT_EQ(picker->fromMonthTitle(), QStringLiteral("December 2026"));
    // One step on from December has to carry the year along as well.
    picker->moveToMonth(1);
    EXPECT_EQ(picker->toMonthTitle(), QStringLiteral("January 2027"));
}

TEST_F(RangePicker, DaysFollowTheUsersZone)
{
    // 14 hours ahead of UTC: noon on the user's
    // day is still the day before in UTC and in most process zones.
    open("Pacific/Kiritimati");
    // Noon on 14 December there is 22:00 UTC on the 13th, so reading the day in any other zone
    // could give the 13th.
    EXPECT_EQ(picker->fromDay(), QStringLiteral("2026-12-14"));
    picker->chooseFrom(QStringLiteral("2026-03-03"));
    picker->chooseTo(QStringLiteral("2026-03-10"));
    EXPECT_EQ(shown(), std::pair(QStringLiteral("2026-03-03"), QStringLiteral("2026-03-10")));
    // An instant late in the UTC day is the next day there.
    picker->setFrom(QuorvelTest::at(2026, 3, 3, 23, 30, 0, "UTC"));
    // 23:30 UTC plus 14 hours is 13:30 on the following day.
    EXPECT_EQ(picker->fromDay(), QStringLiteral("2026-03-04"));
    // The new start is still before the chosen end, so the end stays on 10 March.
    EXPECT_EQ(picker->range(), (DayRange{{2026, 3, 4}, {2026, 3, 10}}));
}
