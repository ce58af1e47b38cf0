/*
 * Shows a lane of agent activity in a real window and checks how its bars answer the mouse and
 * keyboard. A hand-built day goes through Probe into a QML fixture, and the tests find the bars by
 * the start of their object names. Input is sent to the window at fixed points, and the outcome is
 * read back from properties of the bar and of the fixture's root, mostly by waiting, since the
 * scene changes as events are handled. The last test loads the whole column directly, with no day.
 */
#include "Activity/ActivityDay.h"
#include "qml/UtcTimes.h"
#include "support/LoadedView.h"
#include "support/Paths.h"
#include "support/TimeEntries.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using QuorvelAPI::Instant;
using QuorvelKit::ActivityDay;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::march5At;
using QuorvelTest::utcHoursMinutes;

// 09:00 to 10:00: one focus block on "web" and one Claude run in it.
ActivityDay hourOfWork()
{
    ActivityDay day;
    day.day = QuorvelKit::DayKey{2026, 3, 5};
    const QuorvelKit::ActivityRepository web(QStringLiteral("/src/web"), QStringLiteral("web"), std::nullopt, true);
    QuorvelKit::AttentionSegment segment;
    segment.repository = web;
    segment.range = QuorvelKit::DateInterval{march5At(9), march5At(10)};
    // The same id stands in this segment, in the run and in the session below; change it in all
    // three together.
    segment.sessionIDs.insert(QStringLiteral("claude:1"));
    day.attention.push_back(segment);
    day.blocks.push_back(segment.range);
    day.runs.push_back(QuorvelKit::AgentRun{QStringLiteral("claude:1"), QuorvelKit::AgentSource::claude, web,
                                            QuorvelKit::DateInterval{march5At(9), march5At(10)}});
    QuorvelKit::AgentSession session;
    session.id = QStringLiteral("claude:1");
    session.title = QStringLiteral("Add the login form");
    // The session's one event lies at 09:05, inside the hour that the segment and the run cover.
    session.events.push_back(QuorvelKit::AgentEvent{march5At(9, 5), true});
    day.sessions.push_back(session);
    return day;
}

// Searches depth first and tests the item before its children, so an outer match wins over one
// nested in it. Hidden items count too. The item must not be null; a search without a match gives
// null.
QQuickItem* itemNamed(QQuickItem* item, const QString& prefix)
{
    if (item->objectName().startsWith(prefix)) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = itemNamed(child, prefix)) return found;
    return nullptr;
}

// Loads the fixture with the hour of work; the source and the interactive flag are what the tests
// vary.
struct Probe {
    LoadedView view;

    Probe(const QString& source, bool interactive)
        : view(QuorvelTest::fixtureUrl(QStringLiteral("views/ActivityLaneProbe.qml")),
               {{QStringLiteral("day"), QVariant::fromValue(hourOfWork())},
                {QStringLiteral("time"), QVariant::fromValue(utcHoursMinutes())},
                {QStringLiteral("source"), source},
                {QStringLiteral("interactive"), interactive}},
               QSize(400, 400))
    {
    }

    QQuickItem* bar(const QString& prefix) const
    {
        // The view must have loaded with an item as its root, because itemNamed reads the object
        // name at once. The tests therefore assert show() first.
        return itemNamed(qobject_cast<QQuickItem*>(view.root()), prefix);
    }
};

} // namespace

TEST(ActivityLaneView, ANonInteractiveFocusBarLetsClicksThrough)
{
    Probe probe(QString(), false);
    ASSERT_TRUE(probe.view.show()) << probe.view.warnings().join('\n').toStdString();
    QQuickItem* bar = probe.bar(QStringLiteral("focusBar-"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->width(), 5);
    EXPECT_FALSE(bar->isEnabled());
    QTest::mouseClick(probe.view.window(), Qt::LeftButton, {}, QPoint(2, 20));
    // The count is kept by the fixture's root, so reaching 1 shows that the click passed the bar,
    // while the bar's own presented stays false.
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.view.root()->property("clicks").toInt() == 1; }));
    EXPECT_FALSE(bar->property("presented").toBool());
    // Half of the bar's width of 5, which makes its ends full half circles.
    EXPECT_DOUBLE_EQ(bar->findChild<QQuickItem*>(QStringLiteral("face"))->property("radius").toDouble(), 2.5);
}

TEST(ActivityLaneView, HoveringARunBarBrightensItAndShowsAPointingHand)
{
    Probe probe(QStringLiteral("claude"), true);
    ASSERT_TRUE(probe.view.show()) << probe.view.warnings().join('\n').toStdString();
    QQuickItem* bar = probe.bar(QStringLiteral("runBar-"));
    ASSERT_NE(bar, nullptr);
    QQuickItem* face = bar->findChild<QQuickItem*>(QStringLiteral("face"));
    // The pointer starts away from the bar (a window shown under it would start hovered).
    QTest::mouseMove(probe.view.window(), QPoint(200, 300));
    // Waiting for the resting value first means that the later 0.65 can come from nothing but the
    // move onto the bar.
    ASSERT_TRUE(QTest::qWaitFor([&] { return face->property("fillOpacity").toDouble() == 0.5; }));
    QTest::mouseMove(probe.view.window(), QPoint(15, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face->property("fillOpacity").toDouble() == 0.65; }));
    EXPECT_EQ(probe.view.window()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(probe.view.window(), QPoint(200, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face->property("fillOpacity").toDouble() == 0.5; }));
    EXPECT_EQ(probe.view.window()->cursor().shape(), Qt::ArrowCursor);
}

TEST(ActivityLaneView, AClickOpensTheDetailsAndClosingThemEndsPresented)
{
    Probe probe(QStringLiteral("claude"), true);
    ASSERT_TRUE(probe.view.show()) << probe.view.warnings().join('\n').toStdString();
    QQuickItem* bar = probe.bar(QStringLiteral("runBar-"));
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(probe.view.window(), Qt::LeftButton, {}, QPoint(15, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->property("presented").toBool(); }));
    // The heading may not exist yet when presented turns true, so its creation is awaited before
    // its visibility; isVisible() on a null heading would crash.
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.view.find<QQuickItem>(QStringLiteral("heading")) != nullptr; }));
    QQuickItem* heading = probe.view.find<QQuickItem>(QStringLiteral("heading"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heading->isVisible(); }));
    EXPECT_EQ(heading->property("text").toString(), QStringLiteral("Claude Code"));
    // An interactive bar keeps the click to itself: the root's count, which reached 1 in the
    // non-interactive case, stays at 0.
    EXPECT_EQ(probe.view.root()->property("clicks").toInt(), 0);

    QTest::keyClick(probe.view.window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->property("presented").toBool(); }));
    EXPECT_TRUE(probe.view.warnings().isEmpty()) << probe.view.warnings().join('\n').toStdString();
}

// Without a day the column still has its full size, background and lanes, and no bars.
TEST(ActivityLaneView, AnAbsentDayDrawsTheFullColumn)
{
    // Gives the time and the three sources but leaves the day property unset.
    LoadedView view(QStringLiteral("qrc:/Quorvel/Calendar/ActivityLane/ActivityColumn.qml"),
                    {{QStringLiteral("time"), QVariant::fromValue(utcHoursMinutes())},
                     {QStringLiteral("sources"), QStringList{"claude", "codex", "copilot"}}});
    ASSERT_TRUE(view.show()) << view.warnings().join('\n').toStdString();
    auto* column = qobject_cast<QQuickItem*>(view.root());
    EXPECT_EQ(column->width(), 152);
    // The height is 24 hours of 48.
    EXPECT_EQ(column->height(), 1152);
    EXPECT_EQ(itemNamed(column, QStringLiteral("focusBar-")), nullptr);
    EXPECT_EQ(itemNamed(column, QStringLiteral("runBar-")), nullptr);
    ASSERT_NE(itemNamed(column, QStringLiteral("lane-copilot")), nullptr);
    // The third lane starts after 44 and two lanes of 36, at 116; its own 36 brings the column to
    // the 152 checked above.
    EXPECT_EQ(itemNamed(column, QStringLiteral("lane-copilot"))->x(), 44 + 72);
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();
}
