// The app's style draws every control's text as plain text: a name from
// outside such as "<img src=a>" (which crashed Qt's icon label) or an image
// tag pointing at a server shows as typed, in every control that shows text,
// popups open, and no address is fetched.

#include "Kit/ViewLoading.h"
#include "support/HostileText.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include <QQuickStyle>
#include <QTest>

#include <gtest/gtest.h>

using QuorvelTest::LoadedView;

TEST(PlainTextStyleScreenTest, TheAppRunsItsOwnStyle)
{
    EXPECT_EQ(QQuickStyle::name(), QString::fromLatin1(Quorvel::standardStyle));
}

TEST(PlainTextStyleScreenTest, EveryControlShowsAHostileNameAsTyped)
{
    QuorvelTest::HitServer hits;
    ASSERT_TRUE(hits.isListening());
    const QStringList names{QuorvelTest::brokenImage, hits.image(), QStringLiteral("Fix <b>bold</b> & R&amp;D")};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        SCOPED_TRACE(name.toStdString());
        LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/HostileControls.qml")),
                        {{QStringLiteral("name"), name}});
        ASSERT_NE(view.root(), nullptr) << view.warnings().join(u'\n').toStdString();
        ASSERT_TRUE(view.show());
        view.root()->setProperty("showing", true);
        QObject* dialog = view.find<QObject>(QStringLiteral("dialog"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }))
            << dialog->property("visible").toBool() << view.warnings().join(u'\n').toStdString();
        QTest::qWait(50); // a fetch, had one started, reaches the server meanwhile
        const QStringList markup = QuorvelTest::markupReadings(view.window(), name);
        EXPECT_TRUE(markup.isEmpty()) << markup.join(u'\n').toStdString();
        int showing = 0;
        for (QQuickItem* item : QuorvelTest::textItems(view.window()))
            if (item->isVisible() && item->property("text").toString() == name) ++showing;
        // Label, buttons, delegates, boxes, placeholders, the group's and the
        // dialog's titles, the tab, menu bar, menus, the combo box's row and
        // its shown value, the tumbler, the tool tip.
        EXPECT_GE(showing, 24);
        EXPECT_FALSE(view.saveScreen(QStringLiteral("plain-text-style-%1").arg(i)).isEmpty());
        EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(u'\n').toStdString();
        view.root()->setProperty("showing", false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
    }
    EXPECT_EQ(hits.hits, 0);
}
