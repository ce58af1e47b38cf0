// The whole app in this process, offscreen, against the stateful stand-in:
// its objects and windows as the program makes them, with a token store in
// memory and a tray kept in memory. The desktop controller's background
// work stays off throughout (no hot keys, D-Bus or sleep watching here).

#include "qml/App/QuorvelAppHarness.h"
#include "qml/QuorvelPluginImport.h"
#include "support/AppWindows.h"
#include "support/Glyphs.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "App/MenuBarExtraModel.h"
#include "App/QuorvelApp.h"
#include "Kit/IconTheme.h"
#include "Kit/SymbolTable.h"
#include "LoginItem.h"
#include "MemoryTrayIcon.h"
#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/Updates/UpdaterBackend.h"
#include "Services/Updates/Updates.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using Quorvel::MenuBarExtraModel;
using Quorvel::QuorvelApp;
using QuorvelTest::findIn;
using QuorvelTest::saveWindow;

namespace {

using QuorvelTest::glyphPixels;
using QuorvelTest::SessionIconTheme;

using QuorvelTest::centre;

class QuorvelAppScreenTest : public QuorvelTest::QuorvelAppHarness {};

} // namespace

TEST_F(QuorvelAppScreenTest, InATestHostTheAppStartsNothing)
{
    storeSignIn();
    server.clearRequests();
    makeApp(testHost());
    QQuickWindow* window = app->mainWindow();
    EXPECT_EQ(window->objectName(), QStringLiteral("main"));
    EXPECT_EQ(window->title(), QStringLiteral("Quorvel"));
    EXPECT_EQ(window->size(), QSize(1100, 720));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    server.settle(200);
    EXPECT_EQ(app->model().phaseKind(), PhaseKind::starting);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(app->isRunningTests());
    EXPECT_FALSE(app->desktop().isLive());
    EXPECT_FALSE(app->updates().isAvailable());
    EXPECT_EQ(backendsMade, 0);
    EXPECT_FALSE(app->settingsWindow()->isVisible());
    EXPECT_FALSE(app->panelWindow()->isVisible());

    // The app's own icon, drawn from its SVG.
    const QPixmap icon = QGuiApplication::windowIcon().pixmap(128, 128);
    ASSERT_FALSE(icon.isNull());
    QDir().mkpath(QuorvelTest::buildDir() + QStringLiteral("/screens"));
    EXPECT_TRUE(icon.save(QuorvelTest::buildDir() + QStringLiteral("/screens/app-icon.png")));
}

TEST_F(QuorvelAppScreenTest, TheOneMainWindowHidesOnCloseAndComesBackAsItWas)
{
    makeApp(QProcessEnvironment());
    EXPECT_FALSE(app->isRunningTests());
    EXPECT_FALSE(app->desktop().isLive());
    EXPECT_TRUE(app->updates().isAvailable());
    signInThroughTheApp();
    QQuickWindow* window = app->mainWindow();
    EXPECT_EQ(window->size(), QSize(1100, 720));
    EXPECT_GE(window->minimumWidth(), 480);

    // The tray shows, so closing the window leaves the app running.
    EXPECT_TRUE(tray->visible);
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    // Whatever refresh the first activation asks for is done before counting.
    QuorvelTest::waitFor(app->model().refreshIfStale());
    const int meReads = server.requestCount("GET", mePath);
    QQuickItem* mainView = findIn<QQuickItem>(window, QStringLiteral("MainView"));
    window->close();
    ASSERT_TRUE(runUntil([&] { return !window->isVisible(); }));

    app->desktop().showMainWindow();
    ASSERT_TRUE(runUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(app->mainWindow(), window);
    EXPECT_EQ(findIn<QQuickItem>(window, QStringLiteral("MainView")), mainView);
    server.settle(100);
    EXPECT_EQ(server.requestCount("GET", mePath), meReads);

    // A later launch's "show" does the same.
    window->close();
    ASSERT_TRUE(runUntil([&] { return !window->isVisible(); }));
    app->show();
    EXPECT_TRUE(runUntil([&] { return window->isVisible(); }));
}

TEST_F(QuorvelAppScreenTest, TheAppKeepsRunningWithoutWindowsOnlyWhileTheTrayShows)
{
    EXPECT_TRUE(Quorvel::quitOnLastWindowClosed(false));
    EXPECT_FALSE(Quorvel::quitOnLastWindowClosed(true));

    makeApp(testHost());
    EXPECT_TRUE(app->menuBarExtra().trayVisible());
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    app->settings().setShowMenuBarTimer(false);
    EXPECT_FALSE(tray->visible);
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    app->settings().setShowMenuBarTimer(true);
    EXPECT_TRUE(tray->visible);
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    // Without a tray host nothing shows, and the setting stays on.
    for (QQuickWindow* window : {app->mainWindow(), app->panelWindow(), app->settingsWindow()})
        QuorvelTest::releaseItems(window);
    app.reset();
    tray = std::make_shared<QuorvelPlatform::MemoryTrayIcon>();
    tray->available = false;
    makeApp(testHost());
    EXPECT_FALSE(tray->visible);
    EXPECT_FALSE(app->menuBarExtra().trayVisible());
    EXPECT_TRUE(app->settings().showMenuBarTimer());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(QuorvelAppScreenTest, TheTimerMenuFollowsTheRunningEntryAndItsKeysWork)
{
    makeApp(QProcessEnvironment());
    signInThroughTheApp();
    QQuickWindow* window = app->mainWindow();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Ctrl+S starts a timer without details; Ctrl+3 shows the reports.
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(runUntil([&] { return app->model().tracker()->running().has_value(); }));
    QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(app->model().section(), Quorvel::AppSection::reports);
    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(app->model().section(), Quorvel::AppSection::timer);

    // The Timer menu, open, reads "Stop Timer".
    QObject* bar = findIn<QObject>(window, QStringLiteral("mainMenus"));
    ASSERT_NE(bar, nullptr);
    QQuickItem* timerTitle = nullptr;
    // After "Quorvel" and "Edit".
    ASSERT_TRUE(QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, timerTitle), Q_ARG(int, 2)));
    ASSERT_NE(timerTitle, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(timerTitle));
    QQuickItem* toggle = nullptr;
    ASSERT_TRUE(runUntil([&] {
        toggle = findIn<QQuickItem>(window, QStringLiteral("toggleTimer"));
        return toggle && toggle->isVisible() && toggle->property("text").toString() == QStringLiteral("Stop Timer");
    }));
    EXPECT_TRUE(findIn<QQuickItem>(window, QStringLiteral("newEntry"))->isEnabled());
    EXPECT_FALSE(saveWindow(window, QStringLiteral("app-timer-menu")).isEmpty());

    // Choosing it stops the timer; the same place then reads "Start Timer".
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(toggle));
    ASSERT_TRUE(runUntil([&] { return !app->model().tracker()->running().has_value(); }));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(timerTitle));
    EXPECT_TRUE(runUntil([&] {
        QQuickItem* item = findIn<QQuickItem>(window, QStringLiteral("toggleTimer"));
        return item && item->isVisible() && item->property("text").toString() == QStringLiteral("Start Timer");
    }));
    QTest::keyClick(window, Qt::Key_Escape);
}

TEST_F(QuorvelAppScreenTest, TheTrayPanelShowsTheRunningEntryAndOpensTheWindow)
{
    makeApp(QProcessEnvironment());
    signInThroughTheApp();
    QuorvelKit::EntryDetails details;
    details.description = QStringLiteral("Write the quarterly report");
    ASSERT_TRUE(QuorvelTest::waitFor(app->model().startTimer(details)));
    // An hour and a bit later by the model's clock.
    now = *now.addingSeconds(3725);
    ASSERT_TRUE(runUntil([&] { return app->model().menuBarClockText() == QStringLiteral("1:02:05"); }));
    EXPECT_EQ(tray->tip, QStringLiteral("1:02:05"));

    // The panel is made when it first opens, and shows at its own size at
    // the item: here at the screen's lower right, so the panel's size
    // decides where it goes.
    QQuickWindow* panel = app->panelWindow();
    EXPECT_EQ(findIn<QQuickItem>(panel, QStringLiteral("MenuBarPanel")), nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    tray->place = QRect(screen.right() - 40, screen.bottom() - 22, 22, 22);
    app->mainWindow()->close();
    tray->click();
    ASSERT_TRUE(runUntil([&] { return panel->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_EQ(panel->flags() & Qt::Tool, Qt::Tool);
    EXPECT_TRUE(panel->flags() & Qt::FramelessWindowHint);
    EXPECT_EQ(panel->width(), 320);
    EXPECT_GT(panel->height(), 100);
    EXPECT_EQ(panel->position(), MenuBarExtraModel::placePanel(tray->place, tray->place.topLeft(), panel->size(), screen));
    auto* description = findIn<QQuickItem>(panel, QStringLiteral("description"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->property("text").toString(), QStringLiteral("Write the quarterly report"));
    EXPECT_EQ(findIn<QQuickItem>(panel, QStringLiteral("clock"))->property("text").toString(), QStringLiteral("1:02:05"));
    EXPECT_FALSE(saveWindow(panel, QStringLiteral("app-tray-panel")).isEmpty());

    // "Open Quorvel" brings the window back and closes the panel.
    auto* open = findIn<QQuickItem>(panel, QStringLiteral("openQuorvel"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(panel, Qt::LeftButton, {}, centre(open));
    EXPECT_TRUE(runUntil([&] { return app->mainWindow()->isVisible() && !panel->isVisible(); }));

    // A second click on the item closes an open panel.
    tray->click();
    ASSERT_TRUE(runUntil([&] { return panel->isVisible(); }));
    app->menuBarExtra().togglePanel();
    EXPECT_TRUE(runUntil([&] { return !panel->isVisible(); }));
}

TEST_F(QuorvelAppScreenTest, TheSettingsWindowHoldsTheSettingsView)
{
    makeApp(QProcessEnvironment());
    signInThroughTheApp();
    QQuickWindow* settings = app->settingsWindow();
    // The view is made when the window first shows.
    EXPECT_EQ(findIn<QQuickItem>(settings, QStringLiteral("showMenuBarTimer")), nullptr);
    QMetaObject::invokeMethod(app->mainWindow(), "settingsRequested");
    ASSERT_TRUE(runUntil([&] { return settings->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    EXPECT_EQ(settings->height(), settings->minimumHeight());
    EXPECT_GT(settings->height(), 400) << "the view's height, not the stand-in before it";
    // The window knows its screen's free height.
    const int free = settings->screen()->availableGeometry().height();
    EXPECT_EQ(settings->property("availableHeight").toInt(), free);
    EXPECT_LE(settings->height() + 64, free);
    // On a laptop's screen (768 high, less a panel) the General tab (700
    // high under the tabs) is taller than the free height: the window stays
    // inside it with room for its frame, and the tab scrolls.
    settings->setProperty("availableHeight", 740);
    ASSERT_TRUE(runUntil([&] { return settings->height() == 740 - 64; })) << settings->height();
    auto* generalForm = findIn<QQuickItem>(settings, QStringLiteral("generalForm"));
    ASSERT_NE(generalForm, nullptr);
    ASSERT_TRUE(runUntil([&] { return generalForm->mapToScene(QPointF(0, generalForm->height())).y() <= settings->height() + 0.5; }));
    auto* flick = generalForm->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(flick, nullptr);
    EXPECT_GT(flick->property("contentHeight").toReal(), flick->height()) << "the tab does not scroll";
    // A tab that fits keeps its own height: Pomodoro's 360 under the tabs.
    auto* pomodoroTab = findIn<QQuickItem>(settings, QStringLiteral("pomodoroTab"));
    ASSERT_NE(pomodoroTab, nullptr);
    QTest::mouseClick(settings, Qt::LeftButton, {}, centre(pomodoroTab));
    auto* tabs = findIn<QQuickItem>(settings, QStringLiteral("settingsTabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(runUntil([&] { return qAbs(settings->height() - (tabs->height() + 360)) <= 1; })) << settings->height();
    auto* generalTab = findIn<QQuickItem>(settings, QStringLiteral("generalTab"));
    ASSERT_NE(generalTab, nullptr);
    QTest::mouseClick(settings, Qt::LeftButton, {}, centre(generalTab));
    EXPECT_TRUE(runUntil([&] { return settings->height() == 740 - 64; })) << settings->height();
    settings->setProperty("availableHeight", free);
    ASSERT_TRUE(runUntil([&] { return settings->height() > 700; }));
    EXPECT_EQ(settings->title(), QStringLiteral("Settings"));
    auto* showTimer = findIn<QQuickItem>(settings, QStringLiteral("showMenuBarTimer"));
    ASSERT_NE(showTimer, nullptr);
    EXPECT_TRUE(showTimer->property("checked").toBool());
    // On Linux the timer shows in the tray, and the setting says so.
    EXPECT_EQ(showTimer->property("title").toString(), QStringLiteral("Show the timer in the tray"));
    EXPECT_TRUE(findIn<QQuickItem>(settings, QStringLiteral("checksAutomatically"))->isVisible());
    EXPECT_FALSE(saveWindow(settings, QStringLiteral("app-settings")).isEmpty());

    auto* showTimerSwitch = findIn<QQuickItem>(settings, QStringLiteral("showMenuBarTimerSwitch"));
    ASSERT_NE(showTimerSwitch, nullptr);
    EXPECT_EQ(settings->width(), 560);
    QTest::mouseClick(settings, Qt::LeftButton, {}, centre(showTimerSwitch));
    EXPECT_FALSE(app->settings().showMenuBarTimer());
    EXPECT_FALSE(tray->visible);
}

TEST(MenuBarExtraPlacement, ThePanelSitsAtTheItemOrThePointerAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(320, 200);
    const struct {
        const char* name;
        QRect item;
        QPoint cursor;
        QPoint at;
    } cases[] = {
        {"item at the top right", QRect(1800, 0, 24, 24), {}, QPoint(1824 - 320, 24)},
        {"item at the top left", QRect(10, 0, 24, 24), {}, QPoint(10, 24)},
        {"item at the bottom right", QRect(1800, 1056, 24, 24), {}, QPoint(1824 - 320, 1056 - 200)},
        {"no item: the pointer", QRect(), QPoint(100, 50), QPoint(100, 51)},
        {"pointer at the far right edge", QRect(), QPoint(1919, 10), QPoint(1600, 11)},
        {"pointer at the bottom", QRect(), QPoint(300, 1079), QPoint(300, 879)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MenuBarExtraModel::placePanel(c.item, c.cursor, size, screen), c.at);
    }
}

// A bare window manager leaves the icon theme "hicolor", which holds almost
// none of the symbols; offscreen there is none at all. Either way the app's
// symbols come from Adwaita: the start button, the timer bar's project
// button and the calendar's chevrons show a glyph, and every theme icon of
// the symbol table resolves.
class SymbolsUnderAnyIconTheme : public QuorvelAppScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SymbolsUnderAnyIconTheme, TheTimerBarAndTheCalendarShowTheirSymbols)
{
    const QString theme = QString::fromLatin1(GetParam());
    SessionIconTheme session(theme);
    Quorvel::useIconTheme(); // as the program's start does
    for (const Quorvel::SymbolRow& row : Quorvel::SymbolTable::rows()) {
        if (*row.iconName) {
            EXPECT_FALSE(Quorvel::SymbolTable::themeIconName(QString::fromLatin1(row.symbol)).isEmpty()) << row.symbol;
        }
    }
    const QString prefix = theme.isEmpty() ? QStringLiteral("symbols-no-theme-") : QStringLiteral("symbols-hicolor-");

    makeApp(QProcessEnvironment());
    signInThroughTheApp();
    QQuickWindow* window = app->mainWindow();
    QQuickItem* start = findIn<QQuickItem>(window, QStringLiteral("startButton"));
    QQuickItem* project = findIn<QQuickItem>(window, QStringLiteral("projectButton"));
    ASSERT_TRUE(start && project);
    ASSERT_TRUE(runUntil([&] { return start->isVisible() && project->isVisible(); }));
    QImage screen = window->grabWindow();
    EXPECT_GT(glyphPixels(screen, start), 8);
    EXPECT_GT(glyphPixels(screen, project), 8);
    saveWindow(window, prefix + QStringLiteral("timer"));

    app->model().setSection(Quorvel::AppSection::calendar);
    QQuickItem* previous = nullptr;
    QQuickItem* next = nullptr;
    ASSERT_TRUE(runUntil([&] {
        previous = findIn<QQuickItem>(window, QStringLiteral("previousButton"));
        next = findIn<QQuickItem>(window, QStringLiteral("nextButton"));
        return previous && next && previous->isVisible() && next->isVisible() && previous->width() > 0;
    }));
    screen = window->grabWindow();
    EXPECT_GT(glyphPixels(screen, previous), 4);
    EXPECT_GT(glyphPixels(screen, next), 4);
    saveWindow(window, prefix + QStringLiteral("calendar"));
}

INSTANTIATE_TEST_SUITE_P(Themes, SymbolsUnderAnyIconTheme, ::testing::Values("hicolor", ""));
