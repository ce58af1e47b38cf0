#include "support/LoadedView.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

using QuorvelTest::LoadedView;

TEST(MainWindowScreen, OpensQuorvelWindowAndSavesScreen)
{
    LoadedView view(QStringLiteral("qrc:/Quorvel/Shell/MainWindow.qml"));
    QQuickWindow* window = view.window();
    ASSERT_NE(window, nullptr) << view.warnings().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window->objectName(), QStringLiteral("main"));
    EXPECT_EQ(window->title(), QStringLiteral("Quorvel"));
    EXPECT_EQ(window->width(), 1100);
    EXPECT_EQ(window->height(), 720);
    EXPECT_NE(view.find<QQuickItem>(QStringLiteral("sidebar")), nullptr);

    ASSERT_TRUE(view.show());
    EXPECT_FALSE(view.saveScreen(QStringLiteral("main-window")).isEmpty());
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(QLatin1Char('\n')).toStdString();
}
