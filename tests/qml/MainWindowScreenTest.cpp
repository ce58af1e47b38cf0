#include "support/Paths.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

TEST(MainWindowScreen, OpensQuorvelWindowAndSavesScreen)
{
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Quorvel/Shell/MainWindow.qml")));
    ASSERT_EQ(engine.rootObjects().size(), 1);

    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("main"));
    EXPECT_EQ(window->title(), QStringLiteral("Quorvel"));
    EXPECT_EQ(window->width(), 1100);
    EXPECT_EQ(window->height(), 720);
    EXPECT_NE(window->findChild<QQuickItem*>(QStringLiteral("sidebar")), nullptr);

    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QImage image = window->grabWindow();
    ASSERT_FALSE(image.isNull());
    const QString dir = QuorvelTest::buildDir() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + QStringLiteral("/main-window.png")));
}
