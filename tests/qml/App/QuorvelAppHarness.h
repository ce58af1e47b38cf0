// The whole app in the test's process against the stateful stand-in: its
// objects and windows as the program makes them, with a token store in memory
// and a tray kept in memory. The desktop controller's background work stays
// off (no hot keys, D-Bus or sleep watching).
#pragma once

#include "integration/Services/AppModel/AppModelHarness.h"
#include "support/AppWindows.h"

#include "App/QuorvelApp.h"
#include "LoginItem.h"
#include "MemoryTrayIcon.h"
#include "Services/Updates/UpdaterBackend.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace QuorvelTest {

using namespace AppModelTesting;
using Quorvel::QuorvelApp;

class ReadyBackend final : public Quorvel::UpdaterBackend {
public:
    bool automaticallyChecks() const override { return true; }
    void setAutomaticallyChecks(bool) override {}
    bool canCheck() const override { return true; }
    void checkForUpdates() override {}
};

class QuorvelAppHarness : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
        tray->place = QRect(760, 0, 24, 24);
    }

    void TearDown() override
    {
        if (app && app->model().hasAccount())
            runUntil([&] { return app->model().account()->liveSync().state() != LiveSync::State::connecting; }, 2000);
        if (app)
            for (QQuickWindow* window : {app->mainWindow(), app->panelWindow(), app->settingsWindow()})
                QuorvelTest::releaseItems(window);
        app.reset();
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
        AppModelHarness::TearDown();
    }

    // Whether the desktop's loop and its system services (idle time, hot
    // keys, sleep) run, as in the program.
    bool desktopBackgroundWork = false;

    // The app as the program makes it, but with the test's stores, tray and
    // an update backend that would be ready.
    void makeApp(const QProcessEnvironment& environment)
    {
        QuorvelApp::Options options;
        options.tokens = tokens;
        options.defaults = defaults;
        options.fixedServer = serverURL();
        options.environment = environment;
        options.seams = seams();
        options.loginItem = std::make_shared<QuorvelPlatform::MemoryLoginItem>();
        options.trayIcon = systemTray ? nullptr : tray;
        options.updatePublicKey = QStringLiteral("ed25519:dGVzdA");
        options.updaterBackend = [this](const QString&) {
            ++backendsMade;
            return std::make_shared<ReadyBackend>();
        };
        options.desktopBackgroundWork = desktopBackgroundWork;
        app = std::make_unique<QuorvelApp>(std::move(options));
        ASSERT_NE(app->mainWindow(), nullptr);
    }

    static QProcessEnvironment testHost()
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XCTestBundlePath"), QStringLiteral("/tmp/quorvel-tests"));
        return environment;
    }

    // Signs in through the app's own model and waits for the main view.
    void signInThroughTheApp()
    {
        QQuickWindow* window = app->mainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(runUntil([&] { return QuorvelTest::findIn<QQuickItem>(window, QStringLiteral("AuthView")) != nullptr; }));
        QuorvelTest::waitFor(app->model().signIn(email, password));
        ASSERT_TRUE(runUntil([&] { return QuorvelTest::findIn<QQuickItem>(window, QStringLiteral("MainView")) != nullptr; }));
        ASSERT_TRUE(runUntil([&] {
            return app->model().tracker() && app->model().tracker()->state().is<Tracker::LoadState::Loaded>();
        }));
    }

    std::shared_ptr<QuorvelPlatform::MemoryTrayIcon> tray = std::make_shared<QuorvelPlatform::MemoryTrayIcon>();
    // The system's tray instead of the one in memory (on the test's bus and display).
    bool systemTray = false;
    std::unique_ptr<QuorvelApp> app;
    int backendsMade = 0;
    bool quitOnLastWindowClosed = true;
};

} // namespace QuorvelTest
