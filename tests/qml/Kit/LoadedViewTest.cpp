#include "support/LoadedView.h"

#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

using QuorvelTest::LoadedView;

// A view whose root is an item gets its initial properties, is placed in a
// window of the given size, and saves a picture of that size.
TEST(LoadedView, PutsAnItemViewInAWindowWithItsInitialProperties)
{
    LoadedView view(QStringLiteral("qrc:/Quorvel/Kit/ViewPlaceholder.qml"),
                    {{QStringLiteral("objectName"), QStringLiteral("probe")},
                     {QStringLiteral("detail"), QStringLiteral("One line of state")}},
                    QSize(640, 400));
    ASSERT_NE(view.root(), nullptr) << view.warnings().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(view.root()->objectName(), QStringLiteral("probe"));
    ASSERT_NE(view.window(), nullptr);
    auto* item = qobject_cast<QQuickItem*>(view.root());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->window(), view.window());
    EXPECT_EQ(item->size(), QSizeF(640, 400));
    auto* detail = view.find<QQuickItem>(QStringLiteral("placeholderDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->property("text").toString(), QStringLiteral("One line of state"));

    ASSERT_TRUE(view.show());
    const QString path = view.saveScreen(QStringLiteral("root-view"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/screens/root-view.png")));
    EXPECT_EQ(QImage(path).size() / view.window()->devicePixelRatio(), QSize(640, 400));
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(QLatin1Char('\n')).toStdString();
}

// A view that does not load gives no root and says why.
TEST(LoadedView, ReportsAViewThatDoesNotLoad)
{
    LoadedView view(QStringLiteral("qrc:/Quorvel/App/NoSuchView.qml"));
    EXPECT_EQ(view.root(), nullptr);
    EXPECT_EQ(view.window(), nullptr);
    EXPECT_FALSE(view.show());
    EXPECT_TRUE(view.saveScreen(QStringLiteral("none")).isEmpty());
    EXPECT_FALSE(view.warnings().isEmpty());
}
