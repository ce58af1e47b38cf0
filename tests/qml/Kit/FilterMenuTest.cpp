/*
 * Opens a filter menu in a test window and chooses options by keyboard and by pointer. Menu wraps
 * the loaded host view and offers the button, its popover, the search field and the
 * FilterListModel inside. A choice travels from the popover to the host, which records it in its
 * "changes" list, and comes back as the new selection and accessible name. The tests therefore
 * check both ends: the recorded changes and what the menu then shows.
 */
#include "Kit/Filters/FilterListModel.h"

#include "qml/VisibleItems.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using Quorvel::FilterListModel;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::optionRow;

// Flattens the host's recorded choices: "+" joins the ids of one change and "|" separates changes.
// A choice of website and hiring followed by an empty one reads "website+hiring|". A single empty
// change gives the same empty string as no change at all, so that case needs another check.
QString changesOf(QObject* host)
{
    QStringList lists;
    for (const QVariant& change : host->property("changes").toList()) lists << change.toStringList().join(QLatin1Char('+'));
    return lists.join(QLatin1Char('|'));
}

// The popover is taken from the menu item, so the view and the menu must be declared before it. A
// missing menu leaves it null, and open() then returns false before using it.
struct Menu {
    LoadedView view{QuorvelTest::fixtureUrl(QStringLiteral("views/FilterMenuHost.qml"))};
    QQuickItem* menu = view.find<QQuickItem>(QStringLiteral("menu"));
    QObject* popover = menu ? menu->property("popover").value<QObject*>() : nullptr;

    bool open()
    {
        if (!menu || !view.show()) return false;
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, QuorvelTest::centre(menu));
        // Waits for the popover to be fully open and for the search field to have focus, since
        // keys typed earlier would go elsewhere. The field is looked up again on each poll and may
        // still be null.
        return QTest::qWaitFor([&] { return popover->property("opened").toBool() && search() && search()->hasActiveFocus(); });
    }
    QQuickItem* search() const { return view.find<QQuickItem>(QStringLiteral("search")); }
    // Searches the object tree on each call and gives null when there is no list, so the keyboard
    // test asserts it after opening.
    FilterListModel* list() const { return view.root()->findChild<FilterListModel*>(); }
    QString accessibleName() const
    {
        QQmlExpression e(qmlContext(menu), menu, QStringLiteral("Accessible.name"));
        return e.evaluate().toString();
    }
};

} // namespace

// The button opens a 300 by 340 popover whose search field has the focus;
// the keys of the search field move the highlight and choose; the host's
// new choice shows at once; Escape in the search field changes nothing.
TEST(FilterMenu, ChoosesFromThePopoverWithTheKeyboard)
{
    Menu m;
    ASSERT_TRUE(m.open()) << m.view.warnings().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m.accessibleName(), QStringLiteral("Projects, 1 chosen"));
    auto* content = m.popover->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(QSizeF(content->width(), content->height()), QSizeF(300, 340));

    QuorvelTest::typeText(m.view.window(), QStringLiteral("app"));
    ASSERT_NE(m.list(), nullptr);
    // Only "mobile" matches "app", so a single Down is enough to reach it.
    EXPECT_EQ(m.list()->visibleIds(), QStringList{QStringLiteral("mobile")});
    QTest::keyClick(m.view.window(), Qt::Key_Down);
    QTest::keyClick(m.view.window(), Qt::Key_Return);
    // A change carries the complete new choice, not just the toggled id: website stays in it
    // although the search hides its row.
    EXPECT_EQ(changesOf(m.view.root()), QStringLiteral("website+mobile"));
    EXPECT_EQ(m.accessibleName(), QStringLiteral("Projects, 2 chosen"));
    EXPECT_EQ(m.list()->selected(), (QStringList{QStringLiteral("website"), QStringLiteral("mobile")}));

    QTest::keyClick(m.view.window(), Qt::Key_Escape);
    // Escape leaves the popover open and the search text in place, and records no further change.
    EXPECT_TRUE(m.popover->property("opened").toBool());
    EXPECT_EQ(m.search()->property("text").toString(), QStringLiteral("app"));
    EXPECT_EQ(changesOf(m.view.root()), QStringLiteral("website+mobile"));
    EXPECT_TRUE(m.view.warnings().isEmpty()) << m.view.warnings().join(QLatin1Char('\n')).toStdString();
}

// The pointer highlights the row under it; a click toggles it; "Clear"
// sends an empty choice; each popover starts with an empty search.
TEST(FilterMenu, ChoosesWithThePointerAndStartsFreshEachTime)
{
    Menu m;
    ASSERT_TRUE(m.open());
    QQuickItem* hiring = optionRow(m.view.window()->contentItem(), QStringLiteral("hiring"));
    ASSERT_NE(hiring, nullptr);
    const QPoint row = QuorvelTest::centre(hiring);
    // Two moves, two pixels apart, give the row real pointer movement before the highlight is
    // checked.
    QTest::mouseMove(m.view.window(), row - QPoint(0, 2));
    QTest::mouseMove(m.view.window(), row);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.list()->highlighted().toString() == QLatin1String("hiring"); }));
    QTest::mouseClick(m.view.window(), Qt::LeftButton, {}, row);
    EXPECT_EQ(changesOf(m.view.root()), QStringLiteral("website+hiring"));

    QQuickItem* clear = m.view.find<QQuickItem>(QStringLiteral("clear"));
    ASSERT_TRUE(clear && clear->isVisible());
    QTest::mouseClick(m.view.window(), Qt::LeftButton, {}, QuorvelTest::centre(clear));
    // The trailing "|" is the second change, an empty list sent by "Clear".
    EXPECT_EQ(changesOf(m.view.root()), QStringLiteral("website+hiring|"));
    // With nothing chosen, the accessible name is the title alone, without a count.
    EXPECT_EQ(m.accessibleName(), QStringLiteral("Projects"));
    EXPECT_FALSE(clear->isVisible());

    // Leaves a search behind on purpose, so that the empty field after reopening proves a reset.
    QuorvelTest::typeText(m.view.window(), QStringLiteral("zz"));
    QMetaObject::invokeMethod(m.popover, "close");
    // "visible" stays true until a closing transition has ended, so waiting for it to turn false
    // makes sure the popover is fully closed before it is opened again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m.popover->property("visible").toBool(); }));
    ASSERT_TRUE(m.open());
    EXPECT_EQ(m.search()->property("text").toString(), QString());
    // An invalid variant means that no row is highlighted, so the hiring highlight from before is
    // gone as well.
    EXPECT_FALSE(m.list()->highlighted().isValid());
}
