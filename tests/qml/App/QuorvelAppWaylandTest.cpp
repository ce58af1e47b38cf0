// The whole app drawn natively on a Wayland compositor (the wrapper's
// headless sway), signed in on the stateful stand-in: the quick-entry
// palette opens from the Timer menu's "Quick Entry…" and from a later
// launch's quick-entry switch (over the single-instance socket, carrying its
// activation token), takes the keys typed into it and commits the entry.

#include "qml/App/QuorvelAppHarness.h"
#include "support/AppWindows.h"
#include "support/LoadedView.h"

#include "SingleInstance.h"
#include "Services/Desktop/Desktop.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {

using QuorvelPlatform::SingleInstance;
using QuorvelTest::findIn;
using QuorvelTest::findInItems;

class QuorvelAppWaylandTest : public QuorvelTest::QuorvelAppHarness {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("wayland")) {
            if (qEnvironmentVariableIsSet("QUORVEL_REQUIRE_DESKTOP_SERVICES")) FAIL() << "no Wayland compositor";
            GTEST_SKIP() << "no Wayland compositor (the test wrapper starts a headless sway where it is installed)";
        }
        QuorvelAppHarness::SetUp();
    }

    // The palette's window once it shows, with the keys in its field.
    QQuickWindow* waitForPalette()
    {
        QQuickWindow* palette = nullptr;
        bool everVisible = false;
        const bool shown = runUntil([&] {
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                if (window->objectName() != QLatin1String("quickEntryPanel")) continue;
                everVisible = everVisible || window->isVisible();
                if (window->isVisible() && window->isExposed()) palette = qobject_cast<QQuickWindow*>(window);
            }
            return palette != nullptr;
        }, 20000);
        if (!shown) {
            ADD_FAILURE() << "the palette did not show (" << (everVisible ? "it was visible for a while" : "never visible")
                          << ")";
            return nullptr;
        }
        auto* field = qobject_cast<QQuickItem*>(findInItems(palette->contentItem(), QStringLiteral("quickEntryField")));
        if (!field || !runUntil([&] { return field->hasActiveFocus(); }, 10000)) {
            ADD_FAILURE() << "the palette's field has no keys; the focus window is "
                          << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->objectName().toStdString()
                                                             : std::string("none"));
            return nullptr;
        }
        return palette;
    }

    // Types a sentence into the palette and commits it with Return: the
    // timer runs with it, and the palette hides.
    void commit(QQuickWindow* palette, const QString& sentence)
    {
        QuorvelTest::typeText(palette, sentence);
        QTest::keyClick(palette, Qt::Key_Return);
        ASSERT_TRUE(runUntil([&] { return !palette->isVisible(); }, 10000));
        ASSERT_TRUE(runUntil([&] {
            const auto running = app->model().tracker()->running();
            return running && running->description == QStringLiteral("Write the report");
        }, 10000));
    }
};

} // namespace

TEST_F(QuorvelAppWaylandTest, TheTimerMenusQuickEntryOpensThePaletteWhichCommitsWhatIsTyped)
{
    makeApp(QProcessEnvironment());
    signInThroughTheApp();
    QQuickWindow* window = app->mainWindow();

    QObject* bar = findIn<QObject>(window, QStringLiteral("mainMenus"));
    ASSERT_NE(bar, nullptr);
    QQuickItem* timerTitle = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, timerTitle), Q_ARG(int, 2)));
    ASSERT_NE(timerTitle, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, QuorvelTest::centre(timerTitle));
    // Chosen once the menu has opened (its entering transition over).
    QObject* menu = findIn<QObject>(window, QStringLiteral("timerMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(runUntil([&] { return menu->property("opened").toBool(); }));
    ASSERT_TRUE(QuorvelTest::waitUntilOpaque(window, QStringLiteral("quickEntry")));
    QQuickItem* item = nullptr;
    ASSERT_TRUE(runUntil([&] {
        item = findIn<QQuickItem>(window, QStringLiteral("quickEntry"));
        return item && item->isVisible() && item->isEnabled();
    }));
    EXPECT_EQ(item->property("text").toString(), QStringLiteral("Quick Entry…"));
    // The quick-entry combination shows beside it.
    auto* keys = qobject_cast<QQuickItem*>(findInItems(item, QStringLiteral("shortcut")));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->property("text").toString(), QStringLiteral("Meta+Ctrl+Alt+K"));
    // Chosen as a click chooses it: the item's action. (A synthesized click
    // on the open menu misses now and then under sway, which the offscreen
    // screen tests do not see.)
    auto* action = item->property("action").value<QObject*>();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(action, "trigger"));

    QQuickWindow* palette = waitForPalette();
    ASSERT_NE(palette, nullptr);
    // Never wider than the screen it is on.
    EXPECT_LE(palette->width(), palette->screen()->availableGeometry().width());
    commit(palette, QStringLiteral("Write the report"));
}

TEST_F(QuorvelAppWaylandTest, ALaterLaunchsQuickEntrySwitchOpensThePalette)
{
    makeApp(QProcessEnvironment());
    signInThroughTheApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path() + QStringLiteral("/quorvel.socket");
    SingleInstance instance(path);
    ASSERT_EQ(instance.start(SingleInstance::Message::show()), SingleInstance::Role::primary);
    app->answerLaterLaunches(instance);

    // The later launch blocks on the socket as the program does; the app
    // answers on this thread's event loop.
    std::atomic<int> role = -1;
    std::thread later([&] {
        SingleInstance launch(path);
        const SingleInstance::Message request =
            SingleInstance::messageForArguments({SingleInstance::quickEntrySwitch}).withToken("sway-token");
        role = int(launch.start(request));
    });
    QQuickWindow* palette = waitForPalette();
    ASSERT_TRUE(runUntil([&] { return role != -1; }, 20000));
    later.join();
    EXPECT_EQ(role, int(SingleInstance::Role::forwarded));
    ASSERT_NE(palette, nullptr);
    commit(palette, QStringLiteral("Write the report"));
}
