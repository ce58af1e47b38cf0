// The whole app drawn natively on a Wayland compositor (the wrapper's
// headless sway), signed in on the stateful stand-in: the quick-entry
// palette opens from the Timer menu's "Quick Entry…" and from a later
// launch's quick-entry switch (over the single-instance socket, carrying its
// activation token), takes the keys typed into it and commits the entry.

#include "qml/App/QuorvelAppHarness.h"
#include "support/AppWindows.h"
#include "support/LoadedView.h"

#include "SingleInstance.h"
#include "WaylandIdleSource.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/DesktopServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using namespace AppModelTesting;

using QuorvelPlatform::SingleInstance;
using QuorvelTest::findIn;
using QuorvelTest::findInItems;

// A window as the compositor (sway, over its IPC) has it.
struct ComposedWindow {
    QString title;
    QRect rect;
    bool floating = false;
    bool urgent = false;
};

void collectWindows(const QJsonObject& node, bool floating, QList<ComposedWindow>& into)
{
    if (node.contains(QStringLiteral("app_id")) || node.contains(QStringLiteral("window"))) {
        const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
        into.append({node.value(QStringLiteral("name")).toString(),
                     QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                           rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt()),
                     floating, node.value(QStringLiteral("urgent")).toBool()});
    }
    for (const QJsonValue child : node.value(QStringLiteral("nodes")).toArray())
        collectWindows(child.toObject(), floating, into);
    for (const QJsonValue child : node.value(QStringLiteral("floating_nodes")).toArray())
        collectWindows(child.toObject(), true, into);
}

// The compositor's windows; empty where its IPC cannot be reached.
QList<ComposedWindow> composedWindows()
{
    QProcess ask;
    ask.start(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!ask.waitForFinished(10000) || ask.exitCode() != 0) return {};
    QList<ComposedWindow> windows;
    collectWindows(QJsonDocument::fromJson(ask.readAllStandardOutput()).object(), false, windows);
    return windows;
}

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

// The compositor's idle notices reach the time-away check: the headless
// compositor has no input devices, so the seat is still from the start and
// its idle time grows; a key from a virtual keyboard (wtype) brings it back
// to none.
TEST_F(QuorvelAppWaylandTest, TheCompositorsIdleNoticesGiveTheTimeAway)
{
    desktopBackgroundWork = true;
    makeApp(QProcessEnvironment());
    signInThroughTheApp();
    QuorvelPlatform::IdleSource* idle = app->desktop().idleSource();
    ASSERT_NE(idle, nullptr);
    auto* source = dynamic_cast<QuorvelPlatform::WaylandIdleSource*>(idle);
    ASSERT_NE(source, nullptr) << "drawn on Wayland, the app reads the compositor's idle notices";
    // sway 1.7 has KDE's protocol only; later wlroots compositors the standard one.
    ASSERT_TRUE(runUntil([&] { return !source->protocol().isEmpty(); }, 10000)) << "neither idle protocol was bound";
    ASSERT_TRUE(runUntil([&] { return idle->idleSeconds().value_or(0) >= 2; }, 20000));
    const double earlier = *idle->idleSeconds();
    ASSERT_TRUE(runUntil([&] { return *idle->idleSeconds() > earlier; }, 5000));

    if (QStandardPaths::findExecutable(QStringLiteral("wtype")).isEmpty()) return;
    QSignalSpy back(source, &QuorvelPlatform::WaylandIdleSource::stillnessChanged);
    // The Shift key pressed and released: input that types nothing.
    ASSERT_EQ(QProcess::execute(QStringLiteral("wtype"), {QStringLiteral("-k"), QStringLiteral("Shift_L")}), 0);
    ASSERT_TRUE(runUntil([&] { return !back.isEmpty() && !back.constLast().constFirst().toBool(); }, 10000));
    EXPECT_EQ(idle->idleSeconds(), 0.0);
    // Still again a second later.
    ASSERT_TRUE(runUntil([&] { return idle->idleSeconds().value_or(0) >= 1; }, 10000));
}

// The compositor places the app's panels: the palette opened as the tray's
// menu opens it, and the tray's panel, float whole at their own size over
// the tiled main window (sway tiles any window it may resize), and nothing
// of the app asks for the user's attention.
TEST_F(QuorvelAppWaylandTest, ThePanelsFloatWholeAndNothingIsMarkedUrgent)
{
    if (qEnvironmentVariableIsEmpty("SWAYSOCK")) GTEST_SKIP() << "the compositor is not sway";
    makeApp(QProcessEnvironment());
    signInThroughTheApp();
    const QString mainTitle = app->mainWindow()->title();
    ASSERT_TRUE(runUntil([&] {
        const QList<ComposedWindow> windows = composedWindows();
        return std::any_of(windows.begin(), windows.end(), [&](const ComposedWindow& w) { return w.title == mainTitle; });
    }, 10000));

    app->desktop().quickEntry().show();
    QQuickWindow* palette = waitForPalette();
    ASSERT_NE(palette, nullptr);
    ComposedWindow placed;
    ASSERT_TRUE(runUntil([&] {
        for (const ComposedWindow& w : composedWindows())
            if (w.title == palette->title() && w.floating && w.rect.size() == palette->size()) placed = w;
        return !placed.title.isEmpty();
    }, 10000)) << "the palette is not floating at its own size";
    EXPECT_EQ(palette->width(), 640);
    auto* view = palette->contentItem()->childItems().value(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->width(), palette->width());
    EXPECT_LE(view->height(), palette->height() + 1);
    for (const ComposedWindow& w : composedWindows()) EXPECT_FALSE(w.urgent) << w.title.toStdString() << " is marked urgent";

    // Tiled anyway (here by the user's command), beside the main window in a
    // tile narrower than the card: the card takes the tile's width.
    ASSERT_EQ(QProcess::execute(QStringLiteral("swaymsg"),
                                {QStringLiteral("[title=\"%1\"] floating disable").arg(palette->title())}), 0);
    ASSERT_TRUE(runUntil([&] { return palette->width() < 640; }, 10000)) << "the palette was not tiled";
    ASSERT_TRUE(runUntil([&] { return view->width() == palette->width(); }, 5000));
    QTest::keyClick(palette, Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !palette->isVisible(); }, 10000));

    app->menuBarExtra().togglePanel();
    QQuickWindow* panel = nullptr;
    ASSERT_TRUE(runUntil([&] {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->objectName() == QLatin1String("menuBarExtra") && window->isVisible() && window->isExposed())
                panel = qobject_cast<QQuickWindow*>(window);
        return panel && panel->width() > 0;
    }, 10000));
    ASSERT_TRUE(runUntil([&] {
        for (const ComposedWindow& w : composedWindows())
            if (w.floating && w.rect.size() == panel->size() && w.title != palette->title()) return true;
        return false;
    }, 10000)) << "the tray's panel is not floating at its own size";
    for (const ComposedWindow& w : composedWindows()) EXPECT_FALSE(w.urgent) << w.title.toStdString() << " is marked urgent";
}

// Keys typed on the desktop's keyboard reach the open palette through the
// compositor, and Return commits them: a second keyboard that comes and goes
// as it types (wtype's virtual one) does not take the keys from the palette.
TEST_F(QuorvelAppWaylandTest, KeysTypedOnTheDesktopsKeyboardReachTheOpenPalette)
{
    if (QStandardPaths::findExecutable(QStringLiteral("wtype")).isEmpty())
        GTEST_SKIP() << "wtype is not installed (scripts/setup installs it)";
    // The person's own keyboard, there all along: the headless compositor
    // has none, and a seat without one loses its keyboard with wtype's.
    QProcess keyboard;
    keyboard.start(QStringLiteral("wtype"), {QStringLiteral("-s"), QStringLiteral("600000")});
    ASSERT_TRUE(keyboard.waitForStarted());
    const auto stopKeyboard = qScopeGuard([&] {
        keyboard.kill();
        keyboard.waitForFinished();
    });
    ASSERT_TRUE(runUntil([&] {
        QProcess ask;
        ask.start(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_inputs")});
        if (!ask.waitForFinished(10000)) return false;
        const QJsonArray inputs = QJsonDocument::fromJson(ask.readAllStandardOutput()).array();
        return std::any_of(inputs.begin(), inputs.end(), [](const QJsonValue& input) {
            return input.toObject().value(QStringLiteral("type")).toString() == QLatin1String("keyboard");
        });
    }, 10000)) << "the compositor has no keyboard";
    makeApp(QProcessEnvironment());
    signInThroughTheApp();
    app->desktop().quickEntry().show();
    QQuickWindow* palette = waitForPalette();
    ASSERT_NE(palette, nullptr);
    auto* field = qobject_cast<QQuickItem*>(findInItems(palette->contentItem(), QStringLiteral("quickEntryField")));
    ASSERT_NE(field, nullptr);

    QProcess typing;
    typing.start(QStringLiteral("wtype"), {QStringLiteral("Write the report")});
    ASSERT_TRUE(runUntil([&] { return typing.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(typing.exitCode(), 0);
    ASSERT_TRUE(runUntil([&] { return field->property("text").toString() == QStringLiteral("Write the report"); }, 10000))
        << "the field reads \"" << field->property("text").toString().toStdString() << "\"; the palette is "
        << (palette->isVisible() ? "open" : "closed");
    EXPECT_TRUE(palette->isVisible());

    typing.start(QStringLiteral("wtype"), {QStringLiteral("-k"), QStringLiteral("Return")});
    ASSERT_TRUE(runUntil([&] { return typing.state() == QProcess::NotRunning; }, 20000));
    ASSERT_TRUE(runUntil([&] { return !palette->isVisible(); }, 10000));
    ASSERT_TRUE(runUntil([&] {
        const auto running = app->model().tracker()->running();
        return running && running->description == QStringLiteral("Write the report");
    }, 10000));
}
