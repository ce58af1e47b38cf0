// The app's style draws every control's text as plain text: a name from
// outside such as "<img src=a>" (which crashed Qt's icon label) or an image
// tag pointing at a server shows as typed, in every control that shows text,
// popups open, and no address is fetched.

#include "Kit/ViewLoading.h"
#include "support/HostileText.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include <QQuickItem>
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

// A menu item makes its check box only when it is checkable and its arrow
// only when it opens a submenu (most items are neither); a checked item
// shows its mark, a submenu's item its arrow.
TEST(PlainTextStyleScreenTest, MenuItemsMakeTheirCheckBoxAndArrowOnlyWhereTheyShow)
{
    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/HostileControls.qml")),
                    {{QStringLiteral("name"), QStringLiteral("Work <b>B</b>")}});
    ASSERT_NE(view.root(), nullptr) << view.warnings().join(u'\n').toStdString();
    ASSERT_TRUE(view.show());
    view.root()->setProperty("showing", true);
    QObject* menu = view.find<QObject>(QStringLiteral("menu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }));
    const auto itemAt = [&](int index) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
        return item;
    };
    // What an item's indicator or arrow holder made: null when it made nothing.
    const auto made = [](QQuickItem* item, const char* part) {
        auto* holder = item ? item->property(part).value<QQuickItem*>() : nullptr;
        return holder ? holder->property("item").value<QQuickItem*>() : nullptr;
    };
    struct Row {
        int index;
        bool checkBox;
        bool arrow;
    };
    // The plain item, the checkable one, the action's and the submenu's.
    for (const Row& row : {Row{0, false, false}, Row{1, true, false}, Row{2, false, false}, Row{3, false, true}}) {
        SCOPED_TRACE(row.index);
        QQuickItem* item = itemAt(row.index);
        ASSERT_NE(item, nullptr);
        QQuickItem* checkBox = made(item, "indicator");
        QQuickItem* arrow = made(item, "arrow");
        EXPECT_EQ(checkBox != nullptr, row.checkBox);
        EXPECT_EQ(arrow != nullptr, row.arrow);
        if (checkBox) {
            EXPECT_TRUE(checkBox->isVisible());
            EXPECT_GT(checkBox->width(), 0);
            EXPECT_EQ(checkBox->property("control").value<QObject*>(), item);
        }
        if (arrow) EXPECT_TRUE(arrow->isVisible());
    }
    EXPECT_FALSE(view.saveScreen(QStringLiteral("menu-items-check-and-arrow")).isEmpty());
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(u'\n').toStdString();
}
