// The app's tray item on a real X server and session bus (the wrapper's
// private Xvfb display and bus), with a stand-in tray: a StatusNotifierWatcher
// that a panel would run. The panel often starts after the app (a session
// that starts its programs at once), and a panel that crashes is started
// again: the item docks whenever a tray runs.

#include "qml/App/QuorvelAppHarness.h"
#include "support/FakeStatusNotifierWatcher.h"

#include "Entries/EntryDetails.h"
#include "Services/Desktop/Desktop.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "standin/StandinProposals.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QRegularExpression>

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

    // A property of the registered item, read over the bus as a panel reads
    // it (asynchronously: the item answers from this process's loop).
    QVariant itemProperty(const QString& name)
    {
        const QStringList items = watcher.registeredItems();
        if (items.size() != 1) return {};
        // An item registers its service, or its path on its connection's name.
        const QString item = items.first();
        const qsizetype slash = item.indexOf(u'/');
        const QString service = slash < 0 ? item : item.left(slash);
        const QString path = slash < 0 ? QStringLiteral("/StatusNotifierItem") : item.mid(slash);
        QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << name;
        QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(get, 5000);
        runUntil([&] { return call.isFinished(); }, 6000);
        const QDBusMessage reply = call.reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    // The title of the item's tooltip: its (icon name, icon pixmaps, title, text).
    QString toolTipTitle()
    {
        const QVariant value = itemProperty(QStringLiteral("ToolTip"));
        if (!value.canConvert<QDBusArgument>()) return {};
        const QDBusArgument argument = value.value<QDBusArgument>();
        QString icon, title, text;
        argument.beginStructure();
        argument >> icon;
        argument.beginArray();
        while (!argument.atEnd()) {
            int width = 0, height = 0;
            QByteArray pixels;
            argument.beginStructure();
            argument >> width >> height >> pixels;
            argument.endStructure();
        }
        argument.endArray();
        argument >> title >> text;
        argument.endStructure();
        return title;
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

// What a panel shows (and a screen reader reads) of the item: its tooltip's
// title is "Quorvel" while nothing waits, "Quorvel, proposals to review"
// once an agent proposed an entry, and the running timer's clock with the
// marker while a timer runs. (The item's title is the application's name,
// which the program sets as it starts.)
TEST_F(QuorvelAppTrayTest, TheItemsTooltipSaysWhatWaitsForReview)
{
    ASSERT_TRUE(watcher.start(QStringLiteral("tray-1")));
    makeApp(QProcessEnvironment());
    ASSERT_FALSE(HasFatalFailure());
    signInThroughTheApp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntil([&] { return watcher.registeredItems().size() == 1; }, 10000));
    EXPECT_TRUE(runUntil([&] { return toolTipTitle() == QStringLiteral("Quorvel"); }, 10000)) << toolTipTitle().toStdString();

    server.proposals().propose(
        workspace,
        QuorvelStandin::StandinProposals::Proposal{
            .entryId = std::nullopt,
            .fields = QJsonObject{{QStringLiteral("start"), isoText(minute(-60))},
                                  {QStringLiteral("stop"), isoText(minute(-20))},
                                  {QStringLiteral("description"), QStringLiteral("Release notes")}},
            .client = QStringLiteral("Codex")},
        QStringLiteral("n1"));
    QuorvelTest::waitFor(app->desktop().proposals()->load());
    EXPECT_TRUE(runUntil([&] { return toolTipTitle() == QStringLiteral("Quorvel, proposals to review"); }, 10000))
        << toolTipTitle().toStdString();

    QuorvelTest::waitFor(app->model().startTimer(QuorvelKit::EntryDetails{.description = QStringLiteral("Writing")}));
    static const QRegularExpression clockMarked(QStringLiteral("^\\d+:\\d\\d:\\d\\d \u2726$"));
    EXPECT_TRUE(runUntil([&] { return clockMarked.match(toolTipTitle()).hasMatch(); }, 10000)) << toolTipTitle().toStdString();
}
