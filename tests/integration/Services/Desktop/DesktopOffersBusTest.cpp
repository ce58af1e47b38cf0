// A drift of the running entry from end to end: the controller posts the
// "switchOffer" notification to a notification server on the wrapper's
// private session bus, the server invokes its switch action, the entry is
// cut on the stand-in, and the "splitSaved" notification's Undo puts the
// server's entry back as it was.
#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "FreedesktopNotificationCenter.h"

#include "support/FakeNotificationServer.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

using namespace DesktopTesting;
using QuorvelTest::FakeNotificationServer;

// Runs an offer over a real D-Bus session bus: the controller's notification center calls the fake
// server, which records what it was sent, and the test answers with ActionInvoked signals as a
// desktop shell would. SetUp registers the server and sets the factory for the freedesktop center
// before the test calls startOffers; TearDown destroys the controller while the server is still
// registered. notified finds a notification by its summary, and the index it returns also picks
// the id for invoke from the server's ids.
class DesktopOffersBusTest : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        if (!QDBusConnection::sessionBus().isConnected()) {
            if (qEnvironmentVariableIsSet("QUORVEL_REQUIRE_DESKTOP_SERVICES")) FAIL() << "no D-Bus session bus";
            GTEST_SKIP() << "no D-Bus session bus (the test wrapper starts a private one where dbus-run-session is installed)";
        }
        // A named connection of its own keeps the server apart from the shared sessionBus()
        // connection.
        m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("offers-server"));
        ASSERT_TRUE(m_bus.isConnected());
        m_server = std::make_unique<FakeNotificationServer>(QStringList{QStringLiteral("actions"), QStringLiteral("body")});
        ASSERT_TRUE(m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), m_server.get(),
                                         QDBusConnection::ExportAllSlots));
        // Registering fails when another program owns the name, so the test needs a bus without a
        // running notification daemon.
        ASSERT_TRUE(m_bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        makeCenter = [] { return std::make_unique<QuorvelPlatform::FreedesktopNotificationCenter>(); };
    }
    void TearDown() override
    {
        desktop.reset();
        // TearDown also runs after a skipped or failed SetUp, when there may be no server
        // connection to undo.
        if (m_bus.isConnected()) {
            m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            QDBusConnection::disconnectFromBus(QStringLiteral("offers-server"));
        }
        DesktopOffersHarness::TearDown();
    }

    // The index of the first Notify with this summary, or -1.
    qsizetype notified(const QString& summary) const
    {
        for (qsizetype i = 0; i < m_server->notified.size(); ++i)
            if (m_server->notified[i].summary == summary) return i;
        return -1;
    }
    void invoke(uint id, const QString& action)
    {
        // The signal goes out on the server's connection with the unsigned id and the action key,
        // the arguments the notification standard gives it.
        QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                          QStringLiteral("org.freedesktop.Notifications"),
                                                          QStringLiteral("ActionInvoked"));
        message.setArguments({id, action});
        ASSERT_TRUE(m_bus.send(message));
    }

    // QDBusConnection has no default constructor; SetUp replaces this placeholder.
    QDBusConnection m_bus{QString()};
    std::unique_ptr<FakeNotificationServer> m_server;
};

TEST_F(DesktopOffersBusTest, ASwitchOfferTakenFromTheNotificationCutsTheEntryAndItsUndoPutsItBack)
{
    // The agents left Acme at 14:05 and went on with Beta.
    seedEntry(QStringLiteral("s1"), QStringLiteral("Split"), at(13, 0), std::nullopt, std::nullopt, true);
    readAgentLogs();
    // From 13:00 to 14:05 is 3900 seconds, so the helper has web worked from 13:02 to 14:04 and
    // api from 13:01 to 14:45. With lines two minutes apart, api has one at exactly 14:05, the
    // time the texts below expect.
    agentsLeftAcme(at(13, 0), at(14, 5), at(14, 45));
    now = at(14, 40);
    startOffers();
    linkCheckouts();
    countTasks();
    activation->active = false;
    const TimeEntryResponse before = *entry(QStringLiteral("s1"));
    // Only the entry's id, its start and the key of its shares go into the statement, so the 13:00
    // passed here has no effect on it.
    state(quietDrift(before, at(13, 0))); // stated when it started

    watcher->rev = 1; // the logs changed: the next tick looks again
    desktop->tick();
    ASSERT_TRUE(waitForTask()) << "no look at the logs";
    ASSERT_TRUE(desktop->splits()->drift(before, model->tracker()->time(), model->tracker()->catalog().projects(), now))
        << "no drift from the logs";
    ASSERT_TRUE(runUntil([&] { return notified(QStringLiteral("Acme has been quiet since 14:05")) >= 0; }));
    const qsizetype offer = notified(QStringLiteral("Acme has been quiet since 14:05"));
    EXPECT_EQ(m_server->notified[offer].body, QStringLiteral("End the split then and continue on Beta?"));
    // The list alternates keys and labels, as the protocol has it; default, with an empty label,
    // is the click on the notification itself.
    EXPECT_EQ(m_server->notified[offer].actions,
              (QStringList{QStringLiteral("default"), QString(), QStringLiteral("switchProject"),
                           QStringLiteral("End Split at 14:05"),
                           QStringLiteral("keep"), QStringLiteral("Not Now")}));

    invoke(m_server->ids[offer], QStringLiteral("switchProject"));
    // The cut goes back to the quiet time, 14:05, not to the clock's 14:40.
    ASSERT_TRUE(runUntil([&] {
        return serverEntry(QStringLiteral("s1")).value(QStringLiteral("stop")).toString() == isoText(at(14, 5));
    }));
    ASSERT_TRUE(runUntil([&] { return running() && running()->id != QStringLiteral("s1"); }));
    const QString second = running()->id;
    EXPECT_EQ(running()->start, at(14, 5));
    ASSERT_TRUE(waitForTask(2)); // the refresh, then the cut
    EXPECT_FALSE(desktop->changeOffer());

    // The in-app notice and, in the background, the "splitSaved" notification, both with Undo.
    EXPECT_TRUE(noticeShown(QStringLiteral("Split ended at 14:05")));
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().undo);
    ASSERT_TRUE(runUntil([&] { return notified(QStringLiteral("Split ended at 14:05")) >= 0; }));
    const qsizetype saved = notified(QStringLiteral("Split ended at 14:05"));
    EXPECT_EQ(m_server->notified[saved].body, QStringLiteral("Undo puts the entry back as it was."));
    EXPECT_TRUE(m_server->notified[saved].actions.contains(QStringLiteral("undo")));

    invoke(m_server->ids[saved], QStringLiteral("undo"));
    // The count is a total since countTasks: refresh, cut, then undo.
    ASSERT_TRUE(waitForTask(3));
    EXPECT_EQ(lastNotice(), QStringLiteral("Undone"));
    ASSERT_TRUE(runUntil([&] { return serverEntry(second).isEmpty(); }));
    // A running entry has no stop key, so its absence shows that s1 runs again and was not merely
    // given another stop.
    ASSERT_TRUE(runUntil([&] { return !serverEntry(QStringLiteral("s1")).contains(QStringLiteral("stop")); }));
    EXPECT_EQ(serverEntry(QStringLiteral("s1")).value(QStringLiteral("start")).toString(), isoText(at(13, 0)));
    ASSERT_TRUE(runUntil([&] { return running() && running()->id == QStringLiteral("s1"); }));
}

} // namespace
