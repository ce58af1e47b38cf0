/*
 * Drives a clock field in a real window with keys and clicks, and checks both the field and the
 * ClockFieldModel behind it. ClockFieldHost ties the two together: the model is handed to the QML
 * host as a property, signal spies count its commits and submits, and the field is looked up in
 * the loaded view. Typed text reaches the model as it stands and is read as a time at the commit.
 * Selection follows focus with a delay, so the tests process events or wait before they depend on
 * it.
 */
#include "Kit/ClockFieldModel.h"

#include "support/LoadedView.h"
#include "support/Paths.h"
#include "support/TimeEntries.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using Quorvel::ClockFieldModel;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;

// Members are built in the order they are declared: the model first, then the spies on it, then
// the view that receives its pointer. Destruction runs the other way, so the view is gone before
// the model. Keep that order when adding members. The constructor body runs last, after the QML
// has loaded, and fixes the current time at 14:07 on 5 March 2024 so that no result depends on the
// real clock.
struct ClockFieldHost {
    ClockFieldHost()
    {
        clock.setTime(QuorvelTest::userTime());
        clock.setClock([] { return QuorvelTest::at(2024, 3, 5, 14, 7); });
    }
    ClockFieldModel clock;
    // Both spies exist before the view loads, so a commit or submit emitted during loading would
    // show up in the counts too.
    QSignalSpy committed{&clock, &ClockFieldModel::committed};
    QSignalSpy submitted{&clock, &ClockFieldModel::submitted};
    LoadedView view{QuorvelTest::fixtureUrl(QStringLiteral("views/ClockFieldHost.qml")),
                    {{QStringLiteral("clock"), QVariant::fromValue(&clock)}}};
    QQuickItem* field = view.find<QQuickItem>(QStringLiteral("clockField"));

    QString selected() const { return field->property("selectedText").toString(); }
    QString text() const { return field->property("text").toString(); }
};

} // namespace

// Return commits and submits once; the Tab after it commits again, as the
// end of editing.
TEST(ClockField, ReturnCommitsAndSubmitsAndTabCommitsAgain)
{
    ClockFieldHost h;
    ASSERT_NE(h.field, nullptr) << h.view.warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(h.view.show());
    h.field->forceActiveFocus();
    QCoreApplication::processEvents(); // the selection that follows the focus
    // The typed digits replace the selected text. The model holds the raw "930" until Return turns
    // it into 09:30.
    QuorvelTest::typeText(h.view.window(), QStringLiteral("930"));
    EXPECT_EQ(h.clock.text(), QStringLiteral("930"));
    QTest::keyClick(h.view.window(), Qt::Key_Return);
    EXPECT_EQ(h.text(), QStringLiteral("09:30"));
    EXPECT_EQ(h.committed.count(), 1);
    EXPECT_EQ(h.submitted.count(), 1);

    QTest::keyClick(h.view.window(), Qt::Key_Tab);
    EXPECT_FALSE(h.field->hasActiveFocus());
    // Leaving the field commits even though nothing was edited since Return, but it does not
    // submit.
    EXPECT_EQ(h.committed.count(), 2);
    EXPECT_EQ(h.submitted.count(), 1);
    EXPECT_TRUE(h.view.warnings().isEmpty()) << h.view.warnings().join(QLatin1Char('\n')).toStdString();
}

// The whole text is selected whenever the field gains focus, by a click or
// by Tab, and after a step; a step on unreadable text changes nothing.
TEST(ClockField, SelectsItsTextOnFocusAndAfterAStep)
{
    ClockFieldHost h;
    ASSERT_TRUE(h.view.show());
    h.clock.setText(QStringLiteral("23:59"));
    QTest::mouseClick(h.view.window(), Qt::LeftButton, {}, centre(h.field));
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.selected() == QStringLiteral("23:59"); }));

    QTest::keyClick(h.view.window(), Qt::Key_Right); // deselect
    // Up from 23:59 gives 00:00, so a step wraps past midnight. Because the selection was dropped
    // just before, finding the whole text selected below shows that the step itself selected it.
    QTest::keyClick(h.view.window(), Qt::Key_Up);
    EXPECT_EQ(h.text(), QStringLiteral("00:00"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.selected() == QStringLiteral("00:00"); }));

    auto* other = h.view.find<QQuickItem>(QStringLiteral("other"));
    other->forceActiveFocus();
    QTest::keyClick(h.view.window(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(h.field->hasActiveFocus());
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.selected() == QStringLiteral("00:00"); }));

    QuorvelTest::typeText(h.view.window(), QStringLiteral("abc"));
    // The caret is kept to show that the ignored step neither moves it nor selects the text again.
    const int caret = h.field->property("cursorPosition").toInt();
    QTest::keyClick(h.view.window(), Qt::Key_Down);
    EXPECT_EQ(h.text(), QStringLiteral("abc"));
    EXPECT_EQ(h.field->property("cursorPosition").toInt(), caret);
}

// Unreadable text turns red at the commit and back at the next keystroke.
TEST(ClockField, ShowsUnreadableTextInRedUntilTheNextKeystroke)
{
    ClockFieldHost h;
    ASSERT_TRUE(h.view.show());
    h.field->forceActiveFocus();
    QCoreApplication::processEvents();
    // The usual colour is taken from the field before any error, so the test does not depend on a
    // particular theme colour.
    const QColor normal = h.field->property("color").value<QColor>();
    QuorvelTest::typeText(h.view.window(), QStringLiteral("abc"));
    QTest::keyClick(h.view.window(), Qt::Key_Return);
    EXPECT_TRUE(h.clock.unreadable());
    EXPECT_NE(h.field->property("color").value<QColor>(), normal);
    // Return submits even when the text cannot be read, so a submit alone does not mean that the
    // model holds a valid time.
    EXPECT_EQ(h.submitted.count(), 1);

    QTest::keyClick(h.view.window(), Qt::Key_D);
    EXPECT_FALSE(h.clock.unreadable());
    EXPECT_EQ(h.field->property("color").value<QColor>(), normal);
}
