// The calendar's day in the main window with its activity column, whose
// lanes stand at the window's right edge, over Claude Code sessions the
// desktop's own advisor reads from a real log folder: the lanes' header
// shows every agent's name whole, and a run's details open beside the bar
// where the window has room for them, inside the window.
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopOffersHarness.h"
#include "qml/MainWindowView.h"

#include "Calendar/CalendarViewModel.h"
#include "Services/AppModel/AppSection.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace DesktopTesting;
using QuorvelTest::LoadedView;

// The first shown item whose name begins with `prefix`.
QQuickItem* shownNamed(QQuickItem* root, const QString& prefix)
{
    // A hidden item ends the search of its whole branch, as children of a hidden item are not
    // shown either. A null root gives null.
    if (!root || !root->isVisible()) return nullptr;
    if (root->objectName().startsWith(prefix)) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = shownNamed(child, prefix)) return found;
    return nullptr;
}

// Adds matches to the list parent first and goes on below a match. Unlike shownNamed it also takes
// hidden items, and it does not clear the list beforehand.
void collectNamed(QQuickItem* root, const QString& prefix, QList<QQuickItem*>& found)
{
    if (!root) return;
    if (root->objectName().startsWith(prefix)) found.append(root);
    for (QQuickItem* child : root->childItems()) collectNamed(child, prefix, found);
}

class ActivityPopoverScreenTest : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        ASSERT_TRUE(folders.isValid());
        // The folder lies inside the temporary directory, so the logs go away with the fixture
        // object. The test writes its session here before it starts the offers.
        agentLogs = folders.path() + QStringLiteral("/logs");
        web = makeCheckout(folders.path() + QStringLiteral("/src"), QStringLiteral("web"));
        settings.setBetaFeatures(true);
        settings.setUseAgentLogs(true);
        settings.setShowAgentActivity(true);
        settings.setActivitySources(
            {QuorvelKit::AgentSource::claude, QuorvelKit::AgentSource::codex, QuorvelKit::AgentSource::copilot});
        // Stands well after the session from 09:02 to 09:40 that the test writes, so that run has
        // ended by now.
        now = at(17, 30);
    }

    void TearDown() override
    {
        // The window was loaded over the harness's model and desktop, so it must go before the
        // harness takes them down. Left to the member's destructor, it would go after TearDown.
        view.reset();
        DesktopOffersHarness::TearDown();
    }

    QTemporaryDir folders;
    QString web;
    std::unique_ptr<LoadedView> view;
};

} // namespace

TEST_F(ActivityPopoverScreenTest, ARunsDetailsAtTheWindowsRightEdgeStayInsideIt)
{
    // The log is written before startOffers(), so the session is already on disk when the desktop
    // starts.
    writeSession(*agentLogs, web, at(9, 2), at(9, 40), QStringLiteral("Fix the header"));
    startOffers();
    view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 700));
    ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    model->setSection(Quorvel::AppSection::calendar);
    QQuickItem* content = view->window()->contentItem();
    QQuickItem* calendar = nullptr;
    // The lambda both assigns and tests, so the calendar found by the last pass is kept for the
    // lines below.
    ASSERT_TRUE(runUntil([&] { return (calendar = shownNamed(content, QStringLiteral("CalendarView"))) != nullptr; }));
    auto* screen = calendar->property("viewModel").value<Quorvel::CalendarViewModel*>();
    ASSERT_NE(screen, nullptr);
    screen->setModeText(QStringLiteral("day"));
    QQuickItem* bar = nullptr;
    // The bar depends on the session having been read from the log folder first, so this wait is
    // given its own limit.
    ASSERT_TRUE(runUntil([&] { return (bar = shownNamed(calendar, QStringLiteral("runBar-"))) != nullptr; }, 20000))
        << "no run of the agents in the day's activity column";
    const double windowWidth = view->window()->width();
    // The day's column laid out at the window's width: the bar without room on its right.
    QRectF barRect;
    // The bar is looked up again on every pass, as a new layout may move or replace it, and its
    // rectangle is taken in scene coordinates. With a window 1100 wide the right edge must lie
    // beyond 774, since 774 + 6 + 320 is exactly 1100.
    ASSERT_TRUE(runUntil([&] {
        bar = shownNamed(calendar, QStringLiteral("runBar-"));
        if (bar) barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        return bar && barRect.right() + 6 + 320 > windowWidth;
    })) << "the bar has room on its right: nothing to test (its right edge at " << barRect.right() << ")";

    // Every lane's name is whole in the header.
    QList<QQuickItem*> labels;
    collectNamed(content, QStringLiteral("laneLabel-"), labels);
    // One label more than the three sources chosen in SetUp.
    ASSERT_EQ(labels.size(), 4);
    for (QQuickItem* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        // Text reports truncated when it had to cut or elide its content, so false means that the
        // name is whole.
        EXPECT_FALSE(label->property("truncated").toBool()) << label->property("text").toString().toStdString();
        const QRectF r = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
        EXPECT_LE(r.right(), windowWidth);
        EXPECT_GE(r.top(), 0);
    }

    // The run's details open on the bar's left, whole, inside the window.
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, QuorvelTest::centre(bar));
    ASSERT_TRUE(runUntil([&] { return bar->property("presented").toBool(); }));
    // A popup is an object but not a visual item, so it is found among the bar's object children.
    // Its content is shown elsewhere in the window, which is why the details are searched from the
    // window's content item.
    QObject* popup = bar->findChild<QObject*>(QStringLiteral("activityPopup"));
    ASSERT_NE(popup, nullptr);
    // A popup reports opened once its enter transition has ended, so the rectangle measured below
    // is the final one and not one from the middle of an animation.
    ASSERT_TRUE(runUntil([&] { return popup->property("opened").toBool(); }));
    QQuickItem* details = nullptr;
    ASSERT_TRUE(runUntil([&] { return (details = shownNamed(content, QStringLiteral("ActivityDetails"))) != nullptr; }));
    const QRectF shown = details->mapRectToScene(QRectF(0, 0, details->width(), details->height()));
    EXPECT_GE(shown.left(), 0);
    EXPECT_LE(shown.right(), windowWidth);
    // Ending at or before the bar's left edge proves the side on which the details opened.
    EXPECT_LE(shown.right(), barRect.left()) << "the details cover the bar";
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), view->window()->height());
    QQuickItem* range = shownNamed(details, QStringLiteral("range"));
    ASSERT_NE(range, nullptr);
    EXPECT_FALSE(range->property("truncated").toBool());
    // Uses the width the text asks for instead of the width it was given, so text running out of
    // its own item would still be noticed.
    const QRectF rangeRect = range->mapRectToScene(QRectF(0, 0, range->implicitWidth(), range->height()));
    EXPECT_LE(rangeRect.right(), windowWidth) << range->property("text").toString().toStdString();
    EXPECT_FALSE(view->saveScreen(QStringLiteral("calendar-day-activity-popover")).isEmpty());

    QTest::keyClick(view->window(), Qt::Key_Escape);
    // Closing with Escape must also reset the bar, not just hide the popup.
    ASSERT_TRUE(runUntil([&] { return !bar->property("presented").toBool(); }));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}
