/*
 * Checks how the saved calendar mode is read, what a view model holds when it has been given
 * nothing but a state, and when the calendar state signals a change. The view model works on a
 * state it does not own, so a test declares the state first.
 */
#include "Calendar/CalendarState.h"
#include "Calendar/CalendarViewModel.h"
#include "Support/UserDefaults.h"
#include "unit/Calendar/CalendarFixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace CalendarViewTests {

using namespace CalendarTest;

// The match is exact and case-sensitive; a missing value, another word or a number falls back to
// week.
TEST(CalendarMode, OnlyDayReadsAsDay)
{
    QuorvelKit::MemoryUserDefaults defaults;
    EXPECT_EQ(Quorvel::CalendarViewModel::storedMode(defaults), Quorvel::CalendarMode::week);
    const struct {
        QVariant stored;
        Quorvel::CalendarMode mode;
    } cases[] = {
        {QStringLiteral("day"), Quorvel::CalendarMode::day},
        {QStringLiteral("week"), Quorvel::CalendarMode::week},
        {QStringLiteral("Week"), Quorvel::CalendarMode::week},
        {QStringLiteral("Day"), Quorvel::CalendarMode::week},
        {QStringLiteral("month"), Quorvel::CalendarMode::week},
        {1, Quorvel::CalendarMode::week},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        defaults.setValue(QStringLiteral("calendarMode"), c.stored);
        EXPECT_EQ(Quorvel::CalendarViewModel::storedMode(defaults), c.mode);
    }
}

TEST(CalendarView, StartsWithItsInitialViewState)
{
    Quorvel::CalendarState state;
    Quorvel::CalendarViewModel view;
    view.setState(&state);
    EXPECT_EQ(view.savedMode(), Quorvel::CalendarMode::week);
    EXPECT_EQ(view.loadError(), std::nullopt);
    EXPECT_EQ(view.activityError(), std::nullopt);
    EXPECT_FALSE(view.loadingActivity());
    EXPECT_EQ(view.snapshotMode(), std::nullopt);
    EXPECT_TRUE(view.snapshotActivity());
    EXPECT_EQ(view.state(), &state);
}

TEST(CalendarState, NotifiesOnANewDayAndEveryActivity)
{
    Quorvel::CalendarState state;
    QSignalSpy anchor(&state, &Quorvel::CalendarState::anchorChanged);
    QSignalSpy activity(&state, &Quorvel::CalendarState::activityChanged);
    // The anchor is already empty, so nothing changes and nothing is signalled.
    state.setAnchor(std::nullopt);
    EXPECT_EQ(anchor.count(), 0);
    state.setAnchor(day);
    // The same date as a separate value: days are compared by value, so there is no second signal.
    state.setAnchor(DayKey{2026, 3, 5});
    EXPECT_EQ(anchor.count(), 1);
    EXPECT_EQ(state.anchorText(), QStringLiteral("2026-03-05"));
    state.setAnchor(day.plusDays(1));
    state.setAnchor(std::nullopt);
    // One signal for the 5th, one for the 6th and one for clearing.
    EXPECT_EQ(anchor.count(), 3);
    // Activity is not compared with what is there, so setting an empty list twice signals twice.
    state.setActivity({});
    state.setActivity({});
    EXPECT_EQ(activity.count(), 2);
}

} // namespace CalendarViewTests
