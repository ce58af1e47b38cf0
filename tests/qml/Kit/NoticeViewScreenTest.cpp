// The in-app notice row: drawn for a success, an error with "Undo" and a
// sentence that wraps; its buttons run the action or clear the notice.
#include "Kit/Notices/Notices.h"

#include "support/LoadedView.h"
#include "support/Paths.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using Quorvel::Notice;
using Quorvel::Notices;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;

// Must stay too long for one line of a row at most 480 wide: the drawing test waits for a second
// line and would time out on a short sentence.
const QString kLong = QStringLiteral(
    "Couldn't split the entry. The server answered that the workspace is locked for this week, so nothing was "
    "changed; try again after the lock is lifted.");

// One host view over three separate notice models, so a click in one row can be checked to leave
// the others alone. The view gets the models' addresses and the undo action captures this, so a
// Screen has to stay where it was constructed. Loading errors are not reported here; each test
// checks the view's root first.
struct Screen {
    Screen()
        : view(QuorvelTest::fixtureUrl(QStringLiteral("views/NoticeViewHost.qml")),
               {{"success", QVariant::fromValue(&success)},
                {"failure", QVariant::fromValue(&failure)},
                {"wordy", QVariant::fromValue(&wordy)}})
    {
        success.show(QStringLiteral("Entry saved."), Notice::Kind::success);
        failure.show(QStringLiteral("Entry deleted."), Notice::Kind::error,
                     Notice::Action{QStringLiteral("Undo"), [this] { ++undone; }});
        wordy.show(kLong, Notice::Kind::error);
    }
    // Long enough that no notice hides itself during the test.
    static Notices::Durations durations() { return {std::chrono::minutes(5), std::chrono::minutes(5), std::chrono::minutes(5)}; }

    // Members are built in this order and destroyed in reverse, so the three models exist before
    // the view is handed their addresses and outlive the QML that reads them. Keep the view last.
    Notices success{durations()};
    Notices failure{durations()};
    Notices wordy{durations()};
    int undone = 0;
    LoadedView view;
};

TEST(NoticeViewScreen, DrawsSuccessErrorAndAWrappedSentence)
{
    Screen s;
    ASSERT_NE(s.view.root(), nullptr) << s.view.warnings().join(u'\n').toStdString();
    ASSERT_TRUE(s.view.show());

    auto* wordy = s.view.find<QQuickItem>(QStringLiteral("wordyView"));
    ASSERT_NE(wordy, nullptr);
    auto* text = wordy->findChild<QQuickItem*>(QStringLiteral("noticeText"));
    auto* row = wordy->findChild<QQuickItem*>(QStringLiteral("noticeRow"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(row, nullptr);
    // Wrapping depends on the laid-out width, so the line count is waited for. Together with the
    // full text and no truncation below, it shows that the sentence wraps instead of being cut.
    EXPECT_TRUE(QTest::qWaitFor([&] { return text->property("lineCount").toInt() > 1; }));
    EXPECT_LE(row->width(), 480);
    EXPECT_EQ(text->property("text").toString(), kLong);
    EXPECT_FALSE(text->property("truncated").toBool());

    auto* success = s.view.find<QQuickItem>(QStringLiteral("successView"));
    ASSERT_NE(success, nullptr);
    // This notice was shown without an action, so its button exists but stays hidden.
    EXPECT_FALSE(success->findChild<QQuickItem*>(QStringLiteral("noticeAction"))->isVisible());

    EXPECT_FALSE(s.view.saveScreen(QStringLiteral("notice-view")).isEmpty());
    EXPECT_TRUE(s.view.warnings().isEmpty()) << s.view.warnings().join(u'\n').toStdString();
}

TEST(NoticeViewScreen, UndoRunsTheActionAndDismissClears)
{
    Screen s;
    ASSERT_NE(s.view.root(), nullptr) << s.view.warnings().join(u'\n').toStdString();
    ASSERT_TRUE(s.view.show());

    auto* failure = s.view.find<QQuickItem>(QStringLiteral("failureView"));
    ASSERT_NE(failure, nullptr);
    auto* undo = failure->findChild<QQuickItem*>(QStringLiteral("noticeAction"));
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isVisible());
    EXPECT_EQ(undo->property("text").toString(), QStringLiteral("Undo"));
    QTest::mouseClick(s.view.window(), Qt::LeftButton, Qt::NoModifier, centre(undo));
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.undone == 1; }));
    // Read without a wait: once the action's count is seen, running it must already have cleared
    // the notice. The row's hiding is waited for separately.
    EXPECT_FALSE(s.failure.hasNotice());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !failure->isVisible(); }));

    auto* success = s.view.find<QQuickItem>(QStringLiteral("successView"));
    auto* dismiss = success->findChild<QQuickItem*>(QStringLiteral("noticeDismiss"));
    ASSERT_NE(dismiss, nullptr);
    QTest::mouseClick(s.view.window(), Qt::LeftButton, Qt::NoModifier, centre(dismiss));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.success.hasNotice(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !success->isVisible(); }));
    // Still 1 after the second click: dismissing one notice runs no action of another, and the
    // third notice, never clicked, is still there.
    EXPECT_EQ(s.undone, 1);
    EXPECT_TRUE(s.wordy.hasNotice());
}

} // namespace
