/*
 * Loads one host view with form fields, a banner and a terms checkbox, and checks how messages and
 * clicks show up in it. For the fields, a FormErrors value is passed in as a property and later
 * replaced by an empty one, which has to clear the messages without a reload. For the terms, mouse
 * clicks are sent to the window and the host's "accepted" flag is read after each one.
 */
#include "Kit/FormErrors.h"

#include "support/LoadedView.h"
#include "support/Paths.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using QuorvelTest::LoadedView;

namespace {

// Evaluates in the QML context of the object itself, which makes attached properties such as
// Accessible.name readable. The object must have been created by QML, since its context is looked
// up from it.
QVariant evaluate(QObject* scope, const QString& expression)
{
    QQmlExpression e(qmlContext(scope), scope, expression);
    return e.evaluate();
}

// Searches only below the given parent. Several fields hold items called "error" and "hint", so a
// search from the root could return another field's item.
QQuickItem* child(QObject* parent, const char* name) { return parent->findChild<QQuickItem*>(QLatin1String(name)); }

// Turns a point in the item's own coordinates into the scene coordinates that QTest mouse events
// on the window use.
QPoint scenePoint(QQuickItem* item, QPointF local) { return item->mapToScene(local).toPoint(); }

} // namespace

// The error replaces the hint and reads as "Error: " and the message; with
// neither, the field is its label and its control, nothing kept below. The
// messages come from a FormErrors value as views read it.
TEST(FormField, ShowsTheErrorInsteadOfTheHintAndKeepsNoSpaceWithNeither)
{
    // One message belongs to the "email" field; the second argument is the general message, which
    // appears in the banner.
    const Quorvel::FormErrors errors{{{QStringLiteral("email"), QStringLiteral("Enter a valid email address.")}},
                                     QStringLiteral("Try again later.")};
    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/FormPiecesHost.qml")),
                    {{QStringLiteral("errors"), QVariant::fromValue(errors)}});
    ASSERT_NE(view.root(), nullptr) << view.warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view.show());
    QQuickItem* banner = view.find<QQuickItem>(QStringLiteral("banner"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->property("text").toString(), QStringLiteral("Try again later."));

    QQuickItem* withError = view.find<QQuickItem>(QStringLiteral("withError"));
    QQuickItem* error = child(withError, "error");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->property("text").toString(), QStringLiteral("Enter a valid email address."));
    // The "Error: " prefix exists only for assistive tools; the visible text is the bare message.
    EXPECT_EQ(evaluate(error, QStringLiteral("Accessible.name")).toString(),
              QStringLiteral("Error: Enter a valid email address."));
    EXPECT_FALSE(child(withError, "hint")->isVisible());

    QQuickItem* withHint = view.find<QQuickItem>(QStringLiteral("withHint")); // no "password" message
    EXPECT_FALSE(child(withHint, "error")->isVisible());
    EXPECT_TRUE(child(withHint, "hint")->isVisible());

    QQuickItem* plain = view.find<QQuickItem>(QStringLiteral("plain"));
    EXPECT_FALSE(child(plain, "error")->isVisible());
    EXPECT_FALSE(child(plain, "hint")->isVisible());
    const qreal label = child(plain, "label")->height();
    const qreal control = child(plain, "control")->height();
    // The height is exactly the label, a gap of 5 and the control. A hidden error or hint that
    // still took up room, or even its spacing, would make the field taller.
    EXPECT_DOUBLE_EQ(plain->height(), label + 5 + control);

    // An empty value must hide both the banner and the field's error, which shows that the views
    // follow the property after loading.
    view.root()->setProperty("errors", QVariant::fromValue(Quorvel::FormErrors()));
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(child(view.find<QQuickItem>(QStringLiteral("withError")), "error")->isVisible());
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(QLatin1Char('\n')).toStdString();
}

// The box writes the form's flag; the sentence beside it does not toggle
// it; the error shows under both.
TEST(TermsAgreement, TogglesOnlyFromTheBox)
{
    // No errors value is passed in here, so the message expected under the terms comes from the
    // host view itself.
    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/FormPiecesHost.qml")));
    ASSERT_TRUE(view.show());
    QQuickItem* terms = view.find<QQuickItem>(QStringLiteral("terms"));
    QQuickItem* box = child(terms, "box");
    QQuickItem* sentence = child(terms, "sentence");
    // The box is named in plain words, while the sentence beside it holds link markup in its text.
    EXPECT_EQ(evaluate(box, QStringLiteral("Accessible.name")).toString(), QStringLiteral("I agree to the terms of service"));
    EXPECT_TRUE(sentence->property("text").toString().contains(QStringLiteral("href=\"terms\"")));
    EXPECT_TRUE(child(terms, "error")->isVisible());

    QTest::mouseClick(view.window(), Qt::LeftButton, {}, QuorvelTest::centre(box));
    EXPECT_TRUE(view.root()->property("accepted").toBool());

    // Beside the text, past its end: not a link, not the box.
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, scenePoint(sentence, QPointF(sentence->width() - 2, 2)));
    // The click lands 2 pixels in from the sentence's right edge and 2 below its top. Had it
    // toggled the flag, the value would now be false.
    EXPECT_TRUE(view.root()->property("accepted").toBool());

    QTest::mouseClick(view.window(), Qt::LeftButton, {}, QuorvelTest::centre(box));
    // The second click on the box clears the flag, so the box toggles it both ways rather than
    // only setting it.
    EXPECT_FALSE(view.root()->property("accepted").toBool());
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(QLatin1Char('\n')).toStdString();
}
