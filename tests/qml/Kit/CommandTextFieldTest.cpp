#include "support/LoadedView.h"
#include "support/Paths.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using QuorvelTest::LoadedView;

namespace {

QString joined(const QVariant& list)
{
    QStringList parts;
    for (const QVariant& v : list.toList()) parts << v.toString();
    return parts.join(QLatin1Char(','));
}

struct CommandTextFieldHost {
    LoadedView view{QuorvelTest::fixtureUrl(QStringLiteral("views/CommandTextFieldHost.qml"))};
    QObject* host = view.root();
    QQuickItem* field = view.find<QQuickItem>(QStringLiteral("field"));

    bool focus()
    {
        if (!view.show() || !field) return false;
        field->forceActiveFocus();
        return field->hasActiveFocus();
    }
    int caret() const { return field->property("cursorPosition").toInt(); }
    QString lastCaret() const { return joined(host->property("carets")).section(QLatin1Char(','), -1); }
};

} // namespace

// Typing writes the text and then reports the caret; the host's binding
// writing the same text back leaves caret and selection alone.
TEST(CommandTextField, ReportsTheCaretAndKeepsItOnAnEqualText)
{
    CommandTextFieldHost h;
    ASSERT_TRUE(h.focus()) << h.view.warnings().join(QLatin1Char('\n')).toStdString();
    QuorvelTest::typeText(h.view.window(), QStringLiteral("abcd"));
    EXPECT_EQ(h.field->property("text").toString(), QStringLiteral("abcd"));
    EXPECT_EQ(h.lastCaret(), QStringLiteral("4"));

    QMetaObject::invokeMethod(h.field, "select", Q_ARG(int, 1), Q_ARG(int, 3));
    h.field->setProperty("text", QStringLiteral("abcd"));
    EXPECT_EQ(h.field->property("selectionStart").toInt(), 1);
    EXPECT_EQ(h.field->property("selectionEnd").toInt(), 3);
    EXPECT_TRUE(h.view.warnings().isEmpty()) << h.view.warnings().join(QLatin1Char('\n')).toStdString();
}

// A caret request is taken back at once and applied later, at the end when
// it lies beyond it, focusing the field first; it is applied once.
TEST(CommandTextField, AppliesACaretRequestOnce)
{
    CommandTextFieldHost h;
    ASSERT_TRUE(h.view.show());
    h.field->setProperty("text", QStringLiteral("abc"));
    h.field->setProperty("caretRequest", 99);
    EXPECT_TRUE(h.field->property("caretRequest").isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.field->hasActiveFocus() && h.caret() == 3; }));
    EXPECT_EQ(h.lastCaret(), QStringLiteral("3"));

    h.field->setProperty("cursorPosition", 1);
    QCoreApplication::processEvents(); // a request still pending would move the caret back now
    EXPECT_EQ(h.caret(), 1);
}

// The host is asked first: a handled Up leaves the caret where it is; an
// unhandled one is still offered as a command; Ctrl-Return is offered as a key,
// then as submit; Tab declined moves the focus and ends editing.
TEST(CommandTextField, AsksTheHostBeforeActingOnAKey)
{
    CommandTextFieldHost h;
    ASSERT_TRUE(h.focus());
    QuorvelTest::typeText(h.view.window(), QStringLiteral("abc"));
    h.field->setProperty("cursorPosition", 1);

    QTest::keyClick(h.view.window(), Qt::Key_Up);
    EXPECT_EQ(h.caret(), 1);
    h.host->setProperty("takeUp", false);
    QTest::keyClick(h.view.window(), Qt::Key_Up);
    EXPECT_EQ(joined(h.host->property("commands")), QStringLiteral("0,0"));

    h.host->setProperty("commands", QVariantList());
    QTest::keyClick(h.view.window(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(joined(h.host->property("keys")), QStringLiteral("5"));
    EXPECT_EQ(joined(h.host->property("commands")), QStringLiteral("2"));

    h.host->setProperty("takeAlternate", true);
    QTest::keyClick(h.view.window(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(joined(h.host->property("commands")), QStringLiteral("2")); // taken as a key: no command

    h.host->setProperty("keys", QVariantList());
    QTest::keyClick(h.view.window(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(h.view.window(), Qt::Key_Tab);
    EXPECT_EQ(joined(h.host->property("keys")), QStringLiteral("0+shift,2"));
    auto* other = h.view.find<QQuickItem>(QStringLiteral("other"));
    EXPECT_TRUE(other->hasActiveFocus());
    EXPECT_FALSE(h.field->property("isFocused").toBool());
    EXPECT_EQ(h.host->property("endings").toInt(), 1);
}

// isFocused follows the focus both ways: true from outside focuses the
// field (later); false from outside does nothing.
TEST(CommandTextField, FocusesWhenAskedAndKeepsFocusOtherwise)
{
    CommandTextFieldHost h;
    ASSERT_TRUE(h.view.show());
    auto* other = h.view.find<QQuickItem>(QStringLiteral("other"));
    other->forceActiveFocus();
    h.field->setProperty("isFocused", true);
    EXPECT_FALSE(h.field->hasActiveFocus()); // deferred
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.field->hasActiveFocus(); }));

    h.field->setProperty("isFocused", false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.field->hasActiveFocus());
}
