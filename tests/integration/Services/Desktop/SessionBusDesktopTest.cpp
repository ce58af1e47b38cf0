// The notification centre and the sleep watcher on the wrapper's private
// session bus, against a notification server and a login manager that the
// test itself registers there.
#include "Services/Notifier/Notifier.h"

#include "FreedesktopNotificationCenter.h"
#include "LinuxIdleSource.h"
#include "LogindSleepWatcher.h"

#include "support/Async.h"
#include "support/FakeNotificationServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using QuorvelPlatform::FreedesktopNotificationCenter;
using QuorvelTest::FakeNotificationServer;

namespace {

// Declared in here rather than at file scope, so that it wins over
// QuorvelKit::Notifier wherever QuorvelKit's names are in reach too.
using Quorvel::Notifier;

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public slots:
    uint GetSessionIdleTime() { return 42; }
};

// Plays the far side of the bus for each test. The code under test talks over sessionBus() while
// the fakes sit on m_server, a second connection, so calls and signals really cross the bus. The
// fakes live in the test's own thread: their slots run only while the event loop turns, which is
// why results are awaited with qWaitFor instead of being read straight after a call.
class SessionBusDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a bus the test is skipped, unless the environment variable demands the services,
        // in which case it fails. Both macros return from SetUp at once, so m_server stays
        // unconnected.
        if (!QDBusConnection::sessionBus().isConnected()) {
            if (qEnvironmentVariableIsSet("QUORVEL_REQUIRE_DESKTOP_SERVICES")) FAIL() << "no D-Bus session bus";
            GTEST_SKIP() << "no D-Bus session bus (the test wrapper starts a private one where dbus-run-session is installed)";
        }
        m_server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-server"));
        ASSERT_TRUE(m_server.isConnected());
    }
    void TearDown() override
    {
        // googletest calls TearDown even when SetUp failed or skipped, so there may be no
        // connection to clean up.
        if (!m_server.isConnected()) return;
        // These calls cover what serve() and the login manager test register. Where a test
        // registered none of it, they return false and change nothing. Names added elsewhere, such
        // as the screen saver's, are given up by the test that took them.
        m_server.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        m_server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_server.unregisterService(QStringLiteral("org.freedesktop.login1"));
        // Takes the name out of Qt's table, so that the next connectToBus with it opens a new
        // connection instead of handing back this one. The connection itself closes once m_server,
        // which still refers to it, is destroyed.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-server"));
    }

    // Puts a notification server with the given capabilities on the bus. The object is registered
    // before the name, so whoever reacts to the name appearing finds the object already there. The
    // fixture keeps ownership: the returned pointer holds until the fixture is destroyed or
    // serve() is called again.
    FakeNotificationServer* serve(QStringList capabilities)
    {
        m_fake = std::make_unique<FakeNotificationServer>(std::move(capabilities));
        EXPECT_TRUE(m_server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), m_fake.get(),
                                            QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(m_server.registerService(QStringLiteral("org.freedesktop.Notifications")));
        return m_fake.get();
    }

    // Broadcasts a signal from the server's connection. send() only queues the message, so the
    // receiver hears it later, in its event loop; D-Bus keeps the order of messages from one
    // sender, which the click and sleep tests rely on. A failed assertion here returns from this
    // helper alone, not from the test that called it.
    void emitSignal(const QString& path, const QString& interface, const QString& name, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        ASSERT_TRUE(m_server.send(message));
    }

    // QDBusConnection has no default constructor, so this starts as a connection to no bus until
    // SetUp replaces it. TearDown tells the two apart with isConnected().
    QDBusConnection m_server{QString()};
    std::unique_ptr<FakeNotificationServer> m_fake;
};

// Blocks until the notifier's asynchronous answer is in; true means that nobody on the bus shows
// notifications.
bool denied(Notifier& notifier) { return QuorvelTest::waitFor(notifier.notificationsDenied()); }

TEST_F(SessionBusDesktop, PostsOfOneKindReplaceEachOther)
{
    FakeNotificationServer* server = serve({QStringLiteral("actions"), QStringLiteral("body")});
    auto owned = std::make_unique<FreedesktopNotificationCenter>();
    // The notifier takes over the center in the next line, so this pointer is kept for the signal
    // spy and is valid as long as the notifier lives.
    FreedesktopNotificationCenter* center = owned.get();
    Notifier notifier(std::move(owned));
    EXPECT_FALSE(denied(notifier));

    QSignalSpy idle(center, &FreedesktopNotificationCenter::idle);
    notifier.post(Notifier::Kind::reminder, QStringLiteral("Track your time"), QString(), true);
    // Posted without waiting for the first one's reply. The expected replaces value of 1 can only
    // be known from that reply, so the center has to hold this post back until the id has arrived.
    notifier.post(Notifier::Kind::reminder, QStringLiteral("Still not tracking"), QString(), false);
    // The server's list grows when a call reaches it, before the reply is back at the center, so
    // the center's own idle signal is awaited as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->notified.size() == 2 && !idle.isEmpty(); }));
    EXPECT_EQ(server->notified[0].replaces, 0u);
    EXPECT_EQ(server->notified[1].replaces, 1u); // the first one's id
    EXPECT_EQ(server->open.size(), 1);
    // The last argument of post() decides the sound: true on the first post gives a sound name,
    // false on the second asks the server to stay silent.
    EXPECT_EQ(server->notified[0].hints.value(QStringLiteral("sound-name")).toString(),
              QStringLiteral("message-new-instant"));
    EXPECT_TRUE(server->notified[1].hints.value(QStringLiteral("suppress-sound")).toBool());
    // Actions go out as a flat list of key and label pairs. The first pair is the click on the
    // notification itself, with an empty label, and the reminder's button follows.
    EXPECT_EQ(server->notified[1].actions,
              (QStringList{QStringLiteral("default"), QString(), QStringLiteral("startTimer"), QStringLiteral("Start Timer")}));

    // Two switch offers leave one notification with the offer's buttons.
    const Notifier::Buttons offer{{Notifier::Action::switchProject, QStringLiteral("Switch to Acme")},
                                  {Notifier::Action::keep, QStringLiteral("Not Now")}};
    notifier.post(Notifier::Kind::switchOffer, QStringLiteral("Working on Acme?"), QString(), true, offer);
    // This post passes no buttons, yet the same ones are expected on it as on the offer it
    // replaces.
    notifier.post(Notifier::Kind::switchOffer, QStringLiteral("Working on Acme?"), QString(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->notified.size() == 4 && idle.size() >= 2; }));
    const QStringList buttons{QStringLiteral("default"), QString(), QStringLiteral("switchProject"),
                              QStringLiteral("Switch to Acme"), QStringLiteral("keep"), QStringLiteral("Not Now")};
    EXPECT_EQ(server->notified[2].actions, buttons);
    EXPECT_EQ(server->notified[3].actions, buttons);
    // A replacement keeps its id: both reminders are 1, so the first offer got 2 and the second
    // replaces 2. The next new notification therefore gets 3, the id whose closing is checked
    // below.
    EXPECT_EQ(server->notified[3].replaces, 2u);
    EXPECT_EQ(server->open.size(), 2); // one reminder, one offer

    // A removal right after a post waits for that post's id.
    notifier.post(Notifier::Kind::dayReview, QStringLiteral("Review your day"), QString(), true);
    notifier.remove(Notifier::Kind::dayReview);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->closed.size() == 1; }));
    EXPECT_EQ(server->closed.at(0), 3u);
    EXPECT_EQ(server->open.size(), 2);
}

TEST_F(SessionBusDesktop, ClicksOnOurNotificationsReachTheNotifier)
{
    serve({QStringLiteral("actions")});
    auto owned = std::make_unique<FreedesktopNotificationCenter>();
    // Needed for the spy below, since the notifier owns the center from the next line on.
    FreedesktopNotificationCenter* center = owned.get();
    Notifier notifier(std::move(owned));
    QList<std::pair<std::optional<Notifier::Action>, Notifier::Kind>> calls;
    notifier.onAction = [&](std::optional<Notifier::Action> action, Notifier::Kind kind) { calls.append({action, kind}); };
    QSignalSpy idle(center, &FreedesktopNotificationCenter::idle);
    // The new server numbers from 1, so the switch offer gets id 1 and the proposals id 2. The
    // signals below refer to these ids, which is why both posts must be finished before any signal
    // is sent.
    notifier.post(Notifier::Kind::switchOffer, QStringLiteral("Working on Acme?"), QString(), true);
    notifier.post(Notifier::Kind::proposals, QStringLiteral("2 proposed entries"), QString(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !idle.isEmpty() && m_fake->notified.size() == 2; }));

    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    const QString interface = QStringLiteral("org.freedesktop.Notifications");
    emitSignal(path, interface, QStringLiteral("ActionInvoked"), {1u, QStringLiteral("keep")});
    emitSignal(path, interface, QStringLiteral("ActionInvoked"), {2u, QStringLiteral("default")});
    emitSignal(path, interface, QStringLiteral("ActionInvoked"), {77u, QStringLiteral("keep")}); // another app's
    // Comes after the foreign click, and signals arrive in order: had id 77 been let through, it
    // would be the third call and the comparison below would fail. It also shows that id 1 is
    // still known after its first action.
    emitSignal(path, interface, QStringLiteral("ActionInvoked"), {1u, QStringLiteral("switchProject")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() == 3; }));
    // The key "default" stands for a click on the notification itself and reaches the handler as
    // no action at all.
    EXPECT_EQ(calls, (QList<std::pair<std::optional<Notifier::Action>, Notifier::Kind>>{
                         {Notifier::Action::keep, Notifier::Kind::switchOffer},
                         {std::nullopt, Notifier::Kind::proposals},
                         {Notifier::Action::switchProject, Notifier::Kind::switchOffer}}));
}

TEST_F(SessionBusDesktop, AClickCarriesTheActivationTokenTheServerSentBeforeIt)
{
    serve({QStringLiteral("actions")});
    auto owned = std::make_unique<FreedesktopNotificationCenter>();
    FreedesktopNotificationCenter* center = owned.get();
    Notifier notifier(std::move(owned));
    QList<QByteArray> tokens;
    notifier.onAction = [&](std::optional<Notifier::Action>, Notifier::Kind) {
        // The token is taken inside the handler, while the click it belongs to is being handled.
        tokens.append(notifier.center().takeActivationToken());
        // Spent by the first call.
        EXPECT_TRUE(notifier.center().takeActivationToken().isEmpty());
    };
    QSignalSpy idle(center, &FreedesktopNotificationCenter::idle);
    notifier.post(Notifier::Kind::proposals, QStringLiteral("2 proposed entries"), QString(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !idle.isEmpty() && m_fake->notified.size() == 1; }));

    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    const QString interface = QStringLiteral("org.freedesktop.Notifications");
    // The token arrives in a signal of its own ahead of the click, and the shared id 1 is what
    // ties the two together.
    emitSignal(path, interface, QStringLiteral("ActivationToken"), {1u, QStringLiteral("sway-token-7")});
    emitSignal(path, interface, QStringLiteral("ActionInvoked"), {1u, QStringLiteral("default")});
    // Another app's token goes with nothing of ours; a click without one has none.
    emitSignal(path, interface, QStringLiteral("ActivationToken"), {77u, QStringLiteral("not-ours")});
    // The first click spent the token of id 1 and the one sent since belongs to id 77, so this
    // click must yield an empty token.
    emitSignal(path, interface, QStringLiteral("ActionInvoked"), {1u, QStringLiteral("review")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return tokens.size() == 2; }));
    EXPECT_EQ(tokens, (QList<QByteArray>{"sway-token-7", {}}));
}

TEST_F(SessionBusDesktop, ButtonsOnlyWhereTheServerShowsActions)
{
    // The server announces "body" but not "actions", so the offer must go out without any, not
    // even the "default" pair.
    FakeNotificationServer* server = serve({QStringLiteral("body")});
    Notifier notifier(std::make_unique<FreedesktopNotificationCenter>());
    notifier.post(Notifier::Kind::splitOffer, QStringLiteral("Split the entry?"), QString(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->notified.size() == 1; }));
    EXPECT_TRUE(server->notified[0].actions.isEmpty());
}

// Bodies carry names and descriptions. A server that announces body markup
// reads the body as a little HTML: there "&", "<" and ">" are escaped, so it
// shows what was typed; elsewhere the body goes as it is. Titles never are markup.
void expectBodySent(FakeNotificationServer* server, const QString& sent)
{
    Notifier notifier(std::make_unique<FreedesktopNotificationCenter>());
    // The title carries the same special characters as the body, so the check below would notice
    // if it were escaped too.
    notifier.post(Notifier::Kind::reminder, QStringLiteral("R&D <b>"), QStringLiteral("R&D <b> \"a<b\" <a href=\"x\">"), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->notified.size() == 1; }));
    EXPECT_EQ(server->notified[0].summary, QStringLiteral("R&D <b>"));
    EXPECT_EQ(server->notified[0].body, sent);
}

TEST_F(SessionBusDesktop, BodiesAreEscapedForServersThatReadMarkup)
{
    // Each "<" becomes "&lt;" and not "&amp;lt;", so the ampersands of the text must be replaced
    // before those that escaping itself brings in. Double quotes stay as they are.
    expectBodySent(serve({QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")}),
                   QStringLiteral("R&amp;D &lt;b&gt; \"a&lt;b\" &lt;a href=\"x\"&gt;"));
}

TEST_F(SessionBusDesktop, BodiesGoAsTheyAreToServersWithoutMarkup)
{
    expectBodySent(serve({QStringLiteral("actions"), QStringLiteral("body")}),
                   QStringLiteral("R&D <b> \"a<b\" <a href=\"x\">"));
}

TEST_F(SessionBusDesktop, DeniedWhenNobodyShowsNotifications)
{
    // serve() isn't called here, so nobody on the bus owns the notification service's name.
    Notifier notifier(std::make_unique<FreedesktopNotificationCenter>());
    EXPECT_TRUE(denied(notifier));
    // Posting to nobody fails quietly.
    notifier.post(Notifier::Kind::reminder, QStringLiteral("Track your time"), QString(), true);
    // No connection was ever opened under this name, so the object is unconnected, as on a system
    // without a session bus.
    Notifier noBus(std::make_unique<FreedesktopNotificationCenter>(QDBusConnection(QStringLiteral("none"))));
    EXPECT_TRUE(denied(noBus));
    noBus.post(Notifier::Kind::reminder, QStringLiteral("Track your time"), QString(), true);
}

TEST_F(SessionBusDesktop, PermissionIsGrantedExactlyWhenSomebodyShowsNotifications)
{
    Notifier notifier(std::make_unique<FreedesktopNotificationCenter>());
    EXPECT_FALSE(QuorvelTest::waitFor(notifier.center().requestAuthorization()));
    Notifier noBus(std::make_unique<FreedesktopNotificationCenter>(QDBusConnection(QStringLiteral("none"))));
    EXPECT_FALSE(QuorvelTest::waitFor(noBus.center().requestAuthorization()));
    serve({QStringLiteral("body")});
    // The same center was refused a moment ago, before the server was there, so an earlier refusal
    // must not be kept as the answer.
    EXPECT_TRUE(QuorvelTest::waitFor(notifier.center().requestAuthorization()));
    EXPECT_FALSE(denied(notifier));
}

TEST_F(SessionBusDesktop, LoginManagerSleepAndWake)
{
    // The name is enough, since signals can be sent without a registered object. m_server has to
    // own it, because a subscription that names a service hears that service's owner.
    ASSERT_TRUE(m_server.registerService(QStringLiteral("org.freedesktop.login1")));
    // logind itself lives on the system bus; the watcher takes its connection as an argument, so
    // the test can put it on the private session bus.
    QuorvelPlatform::LogindSleepWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.listening());
    QStringList heard;
    QObject::connect(&watcher, &QuorvelPlatform::SleepWatcher::willSleep, [&] { heard.append(QStringLiteral("sleep")); });
    QObject::connect(&watcher, &QuorvelPlatform::SleepWatcher::didWake, [&] { heard.append(QStringLiteral("wake")); });

    const QString path = QStringLiteral("/org/freedesktop/login1");
    const QString interface = QStringLiteral("org.freedesktop.login1.Manager");
    // The signal's argument tells the direction: true before the machine sleeps, false once it is
    // awake again.
    emitSignal(path, interface, QStringLiteral("PrepareForSleep"), {true});
    emitSignal(path, interface, QStringLiteral("PrepareForSleep"), {false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("sleep"), QStringLiteral("wake")}));

    // No bus: no events and no error.
    QuorvelPlatform::LogindSleepWatcher without(QDBusConnection(QStringLiteral("none")));
    EXPECT_FALSE(without.listening());
}

TEST_F(SessionBusDesktop, IdleTimeFromTheScreenSaverService)
{
    // A session without an idle service knows nothing.
    QuorvelPlatform::DBusIdleSource idle(QDBusConnection::sessionBus());
    EXPECT_FALSE(idle.idleSeconds());

    FakeScreenSaver saver;
    // The source already exists at this point, so it has to notice a service that turns up later.
    ASSERT_TRUE(m_server.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                        QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(m_server.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    // The first reading asks and answers what it knew; a later one has the answer.
    EXPECT_FALSE(idle.idleSeconds());
    // qWaitFor turns the event loop between its checks, which lets the fake's slot run and the
    // reply come in. The condition is itself a reading, so it keeps asking until 42 is there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle.idleSeconds() == 42.0; }));
    // TearDown doesn't know this name, and the fake is a local object, so both registrations are
    // undone here.
    m_server.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    m_server.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    // Gone from the bus: no longer asked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle.service().isEmpty(); }));
    EXPECT_FALSE(idle.idleSeconds());
}

// Stands in for GNOME's idle monitor and counts the calls, so that a test can tell that it was
// really asked.
class FakeIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

public:
    int asked = 0;

public slots:
    // This interface counts in milliseconds, unlike the screen saver's: 7500 here must be read as
    // 7500 / 1000 = 7.5 seconds.
    qulonglong GetIdletime()
    {
        ++asked;
        return 7500;
    }
};

TEST_F(SessionBusDesktop, IdleTimeFromGnomesMonitorBeforeTheScreenSaver)
{
    FakeScreenSaver saver;
    FakeIdleMonitor monitor;
    ASSERT_TRUE(m_server.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                        QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(m_server.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ASSERT_TRUE(m_server.registerObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &monitor,
                                        QDBusConnection::ExportAllSlots));
    // The monitor is registered after the screen saver, so its being chosen can't come from having
    // been there first.
    ASSERT_TRUE(m_server.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor")));

    // Both there when the source is made: found once, GNOME's is asked.
    QuorvelPlatform::DBusIdleSource idle(QDBusConnection::sessionBus());
    // The two fakes give different times, so the value alone shows who answered: 7.5 is the
    // monitor's, 42 the screen saver's.
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle.idleSeconds() == 7.5; }));
    EXPECT_EQ(idle.service(), QuorvelPlatform::DBusIdleSource::mutterService);
    // The number of calls depends on how often the wait above polled, so there is just a lower
    // bound.
    EXPECT_GE(monitor.asked, 1);

    // GNOME's goes: the screen saver's is asked from then on.
    m_server.unregisterService(QStringLiteral("org.gnome.Mutter.IdleMonitor"));
    m_server.unregisterObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"));
    // Waiting for 42 itself passes over a last 7.5 or an empty reading while the source changes
    // services.
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle.idleSeconds() == 42.0; }));
    EXPECT_EQ(idle.service(), QuorvelPlatform::DBusIdleSource::screenSaverService);
    m_server.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    m_server.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
}

} // namespace

#include "SessionBusDesktopTest.moc"
