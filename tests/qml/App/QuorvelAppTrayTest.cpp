// The app's tray item on a real X server and session bus (the wrapper's
// private Xvfb display and bus), with a stand-in tray: a StatusNotifierWatcher
// that a panel would run. The panel often starts after the app (a session
// that starts its programs at once), and a panel that crashes is started
// again: the item docks whenever a tray runs.

#include "qml/App/QuorvelAppHarness.h"
#include "support/FakeStatusNotifierWatcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

using namespace AppModelTesting;

using QuorvelTest::FakeStatusNotifierWatcher;

class QuorvelAppTrayTest : public QuorvelTest::QuorvelAppHarness {
protected:
    void SetUp() override
    {
        const bool display = QGuiApplication::platformName() == QLatin1String("xcb");
        const bool bus = QDBusConnection::sessionBus().isConnected();
        if (!display || !bus) {
            if (qEnvironmentVariableIsSet("QUORVEL_REQUIRE_DESKTOP_SERVICES")) FAIL() << "no X display or session bus";
            GTEST_SKIP() << "no X display or session bus (the test wrapper starts Xvfb and a bus where installed)";
        }
        QuorvelAppHarness::SetUp();
        systemTray = true;
    }

    void TearDown() override
    {
        QuorvelAppHarness::TearDown();
        watcher.stop();
    }

    bool watcherRuns() const
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

    FakeStatusNotifierWatcher watcher;
};

} // namespace

TEST_F(QuorvelAppTrayTest, TheItemDocksInATrayThatStartsAfterTheAppAndAgainWhenTheTrayComesBack)
{
    ASSERT_FALSE(watcherRuns());
    makeApp(testHost());
    ASSERT_TRUE(app->settings().showMenuBarTimer());
    // No tray yet: nothing shows, so closing the last window ends the app.
    server.settle(200);
    EXPECT_FALSE(app->menuBarExtra().trayVisible());
    EXPECT_TRUE(watcher.registrations().isEmpty());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());

    // The panel starts: the item registers with its watcher and shows.
    ASSERT_TRUE(watcher.start(QStringLiteral("tray-1")));
    ASSERT_TRUE(runUntil([&] { return watcher.registeredItems().size() == 1; }, 10000));
    EXPECT_TRUE(runUntil([&] { return app->menuBarExtra().trayVisible(); }));
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    // The panel goes: the item is gone with it, and the app ends with its last window again.
    watcher.stop();
    ASSERT_TRUE(runUntil([&] { return !watcherRuns(); }));
    EXPECT_TRUE(runUntil([&] { return !app->menuBarExtra().trayVisible(); }));
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());

    // It comes back: the item docks once more.
    ASSERT_TRUE(watcher.start(QStringLiteral("tray-2")));
    ASSERT_TRUE(runUntil([&] { return watcher.registeredItems().size() == 1; }, 10000));
    EXPECT_TRUE(runUntil([&] { return app->menuBarExtra().trayVisible(); }));
    EXPECT_EQ(watcher.registrations().size(), 2);

    // Turned off in the settings, it leaves the tray; turned on, it docks again.
    app->settings().setShowMenuBarTimer(false);
    EXPECT_FALSE(app->menuBarExtra().trayVisible());
    app->settings().setShowMenuBarTimer(true);
    EXPECT_TRUE(runUntil([&] { return watcher.registrations().size() == 3; }, 10000));
    EXPECT_TRUE(app->menuBarExtra().trayVisible());
}
