// The global shortcuts of a Wayland session, through the app's own choice of
// grabber (HotKeys::systemGrabber) on the wrapper's private session bus:
// against the desktop portal's GlobalShortcuts service that the test
// registers there (binding, a press, a refused binding, the user declining),
// and without any portal, where the shortcuts work in the app's windows only
// and the settings say how to bind quick entry in the desktop instead.
#include "integration/Services/Desktop/DesktopHarness.h"

#include "PortalHotKeyGrabber.h"
#include "Services/HotKeys/HotKeys.h"
#include "Settings/GeneralSettingsModel.h"

#include "support/FakeGlobalShortcutsPortal.h"

#include <QDBusConnection>

namespace {

using namespace DesktopTesting;
using Quorvel::ShortcutAction;
using QuorvelTest::FakeGlobalShortcutsPortal;

const QString kQuickEntryTrigger = QStringLiteral("CTRL+ALT+LOGO+k");
const QString kTimerTrigger = QStringLiteral("CTRL+ALT+LOGO+s");
const QString kNewEntryTrigger = QStringLiteral("CTRL+ALT+LOGO+n");

class DesktopPortalHotKeysTest : public DesktopHarness {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            if (qEnvironmentVariableIsSet("QUORVEL_REQUIRE_DESKTOP_SERVICES")) FAIL() << "no D-Bus session bus";
            GTEST_SKIP() << "no D-Bus session bus (the test wrapper starts a private one where dbus-run-session is installed)";
        }
        m_session = qgetenv("XDG_SESSION_TYPE");
        qputenv("XDG_SESSION_TYPE", "wayland");
        DesktopHarness::SetUp();
        // The app's own choice for the session.
        makeGrabber = [] { return Quorvel::HotKeys::systemGrabber(); };
    }
    void TearDown() override
    {
        DesktopHarness::TearDown();
        if (m_portalBus.isConnected()) {
            m_portalBus.unregisterService(FakeGlobalShortcutsPortal::service);
            m_portalBus.unregisterObject(FakeGlobalShortcutsPortal::path, QDBusConnection::UnregisterTree);
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        }
        if (m_session.isNull()) qunsetenv("XDG_SESSION_TYPE"); else qputenv("XDG_SESSION_TYPE", m_session);
    }

    void servePortal()
    {
        m_portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
        ASSERT_TRUE(m_portalBus.isConnected());
        ASSERT_TRUE(portal.registerOn(m_portalBus));
    }

    // The desktop refused these (not a session without global shortcuts),
    // and the settings say so on their rows alone.
    void expectRefused(QList<ShortcutAction> expected)
    {
        ASSERT_TRUE(runUntil([&] { return desktop->refusedShortcuts().size() == expected.size(); }, 10000));
        QList<ShortcutAction> refused = desktop->refusedShortcuts();
        std::sort(refused.begin(), refused.end());
        EXPECT_EQ(refused, expected);
        EXPECT_TRUE(desktop->shortcutsAreGlobal());
        Quorvel::GeneralSettingsModel general;
        general.setDesktop(desktop.get());
        for (const QVariant& row : general.shortcutRows()) {
            const QVariantMap map = row.toMap();
            const bool isRefused = map.value(QStringLiteral("refused")).toBool();
            EXPECT_EQ(isRefused, map.value(QStringLiteral("help")).toString() == Quorvel::GeneralSettingsModel::refusedShortcutText);
            EXPECT_TRUE(map.value(QStringLiteral("command")).toString().isEmpty());
        }
    }

    static QString idOf(const QString& trigger, const QMap<QString, QString>& binding) { return binding.key(trigger); }

    FakeGlobalShortcutsPortal portal;

private:
    QByteArray m_session;
    QDBusConnection m_portalBus{QString()};
};

TEST_F(DesktopPortalHotKeysTest, ThePortalBindsTheShortcutsAndItsPressesRunTheirActions)
{
    servePortal();
    start();
    ASSERT_TRUE(runUntil([&] { return portal.bound.size() == 3; }, 10000));
    EXPECT_TRUE(desktop->shortcutsAreGlobal());
    EXPECT_TRUE(desktop->refusedShortcuts().isEmpty());
    ASSERT_EQ(portal.bindings.size(), 1);
    const QMap<QString, QString> binding = portal.bindings.constFirst();
    EXPECT_EQ(QStringList(binding.values()).size(), 3);
    for (const QString& trigger : {kQuickEntryTrigger, kTimerTrigger, kNewEntryTrigger})
        EXPECT_FALSE(idOf(trigger, binding).isEmpty()) << trigger.toStdString();

    // A press of the quick-entry shortcut opens the palette; an id the
    // session did not bind does nothing.
    portal.activate(idOf(kQuickEntryTrigger, binding));
    ASSERT_TRUE(runUntil([&] { return quickEntryToggles == 1; }, 10000));
    portal.activate(QStringLiteral("k-99-1"));
    portal.activate(idOf(kTimerTrigger, binding));
    ASSERT_TRUE(runUntil([&] { return running().has_value(); }, 10000));
    EXPECT_EQ(quickEntryToggles, 1);

    // A new combination is bound in a new session; the old one is closed.
    const QString first = portal.sessions.constFirst();
    // As the settings window changes it.
    Quorvel::GeneralSettingsModel general;
    general.setDesktop(desktop.get());
    general.setShortcut(QStringLiteral("quickEntry"), 38, // J
                        Quorvel::KeyCombo::control | Quorvel::KeyCombo::option | Quorvel::KeyCombo::command);
    ASSERT_TRUE(runUntil([&] { return portal.bindings.size() == 2 && portal.bound.size() == 3; }, 10000));
    EXPECT_TRUE(portal.closedSessions.contains(first));
    EXPECT_FALSE(idOf(QStringLiteral("CTRL+ALT+LOGO+j"), portal.bindings.last()).isEmpty());
    // The old session's press no longer counts; the new one's does.
    portal.activate(idOf(QStringLiteral("CTRL+ALT+LOGO+j"), portal.bindings.last()));
    ASSERT_TRUE(runUntil([&] { return quickEntryToggles == 2; }, 10000));
}

TEST_F(DesktopPortalHotKeysTest, ACombinationThePortalDoesNotBindIsRefused)
{
    servePortal();
    portal.refusedTriggers = {kTimerTrigger};
    start();
    expectRefused({ShortcutAction::toggleTimer});
    EXPECT_EQ(portal.bound.size(), 2);
}

TEST_F(DesktopPortalHotKeysTest, WhenTheUserDeclinesEveryShortcutIsRefused)
{
    servePortal();
    portal.bindResponse = 1;
    start();
    expectRefused({ShortcutAction::quickEntry, ShortcutAction::toggleTimer, ShortcutAction::newEntry});
}

TEST_F(DesktopPortalHotKeysTest, WithoutAPortalTheSettingsSayHowToBindQuickEntryInTheDesktop)
{
    start();
    ASSERT_TRUE(runUntil([&] { return desktop->refusedShortcuts().size() == 3; }, 10000));
    EXPECT_FALSE(desktop->shortcutsAreGlobal());
    Quorvel::GeneralSettingsModel general;
    general.setDesktop(desktop.get());
    const QVariantList rows = general.shortcutRows();
    ASSERT_EQ(rows.size(), 3);
    for (const QVariant& row : rows) {
        const QVariantMap map = row.toMap();
        SCOPED_TRACE(map.value(QStringLiteral("action")).toString().toStdString());
        // Not the combination's fault: no red line, no "another app".
        EXPECT_FALSE(map.value(QStringLiteral("refused")).toBool());
        const bool quickEntry = map.value(QStringLiteral("action")).toString() == QLatin1String("quickEntry");
        EXPECT_EQ(map.value(QStringLiteral("help")).toString(),
                  quickEntry ? Quorvel::GeneralSettingsModel::appOnlyQuickEntryText
                             : Quorvel::GeneralSettingsModel::appOnlyShortcutText);
        const QString command = map.value(QStringLiteral("command")).toString();
        if (quickEntry) {
            EXPECT_TRUE(command.endsWith(QLatin1String(" --quick-entry"))) << command.toStdString();
            EXPECT_TRUE(command.startsWith(QCoreApplication::applicationFilePath()) || command.startsWith(u'\''))
                << command.toStdString();
        } else {
            EXPECT_TRUE(command.isEmpty());
        }
    }
}

} // namespace
