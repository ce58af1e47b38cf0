#pragma once

#include "Services/AppModel/AppModel.h"
#include "Services/AppModel/AppModelOptions.h"
#include "Services/Updates/Updates.h"
#include "SingleInstance.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

class QQmlApplicationEngine;
class QQmlComponent;
class QQuickWindow;
class QWindow;

namespace QuorvelKit {
class TokenStore;
class UserDefaults;
} // namespace QuorvelKit
namespace QuorvelPlatform {
class LoginItem;
class TrayIcon;
} // namespace QuorvelPlatform

namespace Quorvel {

class Desktop;
class DesktopSettings;
class MenuBarExtraModel;
class MenuBarLabel;

// The app: its objects, made once in this order (the app model, the desktop
// settings, the desktop controller, the update wrapper), then the tray item
// and the three windows on one QML engine: the main window ("main", opened
// at once), the tray panel and the settings window (opened by "Settings…").
// Outside a test host the app model reads the remembered account's store
// ahead before the windows are made, and the engine compiles that
// section's screen meanwhile, so the first frame can show the workspace.
// Needs a QApplication; everything runs on the main thread.
//
// The app's main builds it from `defaultOptions()`; tests build the whole
// app in their own process from options of their own.
class QuorvelApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<QuorvelKit::TokenStore> tokens;
        std::shared_ptr<QuorvelKit::UserDefaults> defaults;
        // The server whatever the defaults say; none: the user's choice.
        std::optional<QUrl> fixedServer;
        // Asked whether the process runs in a unit-test host.
        QProcessEnvironment environment;
        // The app model's seams (tests: short timings, a scripted browser).
        AppModel::Seams seams;
        // How the account stores open.
        AppModel::OpenStore openStore = &AppModel::defaultOpenStore;
        // Null: the system's (an XDG autostart entry).
        std::shared_ptr<QuorvelPlatform::LoginItem> loginItem;
        // Null: the system's tray.
        std::shared_ptr<QuorvelPlatform::TrayIcon> trayIcon;
        QString updatePublicKey;
        Updates::BackendFactory updaterBackend = &Updates::systemBackend;
        // Whether the desktop controller may start its background work (hot
        // keys, notifications, sleep watching, its loop) outside a test host.
        // Tests that build the app and still start the app model turn it off.
        bool desktopBackgroundWork = true;
    };

    // The keychain's token store, the user's settings, no fixed server, the
    // process's environment, the system's tray and the build's update key.
    static Options defaultOptions();
    // What the desktop settings' "clear the activity cache" does in the app:
    // the shared agent activity loader starts afresh.
    static void clearActivityCache();

    // Throws MissingServerError when the build has no usable hosted server
    // address ("QuorvelServerURL").
    explicit QuorvelApp(Options options);
    ~QuorvelApp() override;
    QuorvelApp(const QuorvelApp&) = delete;
    QuorvelApp& operator=(const QuorvelApp&) = delete;

    AppModel& model() const { return *m_model; }
    DesktopSettings& settings() const { return *m_settings; }
    Desktop& desktop() const { return *m_desktop; }
    Updates& updates() const { return *m_updates; }
    MenuBarExtraModel& menuBarExtra() const { return *m_extra; }
    QQmlApplicationEngine& engine() const { return *m_engine; }
    bool isRunningTests() const { return m_runningTests; }

    QQuickWindow* mainWindow() const;
    QQuickWindow* settingsWindow() const;
    QQuickWindow* panelWindow() const;

    // A later launch asked for the app: the main window, shown and brought
    // forward with the launch's activation token (empty for none).
    void show(const QByteArray& activationToken = {});
    // A "quorvel:" address reached the app (a later launch, or its own
    // command line): the browser sign-in gets it, and the window shows.
    void open(const QUrl& url, const QByteArray& activationToken = {});
    // The quick-entry switch reached the app (a later launch, or its own
    // command line): the palette, shown as the quick-entry shortcut shows it.
    void showQuickEntry(const QByteArray& activationToken = {});
    // What a launch asked for (a later one's, or the app's own command
    // line's): show, open or quick entry.
    void handle(const QuorvelPlatform::SingleInstance::Message& request);
    // Answers what later launches hand to `instance`, for as long as both live.
    void answerLaterLaunches(QuorvelPlatform::SingleInstance& instance);
public slots:
    // "Settings…": the settings window, shown and brought forward.
    void showSettings();

private:
    void applyQuitRule();

    Options m_options;
    bool m_runningTests = false;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<DesktopSettings> m_settings;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<Updates> m_updates;
    std::shared_ptr<QuorvelPlatform::TrayIcon> m_tray;
    std::unique_ptr<MenuBarLabel> m_label;
    std::unique_ptr<MenuBarExtraModel> m_extra;
    // Loads the graphics driver at start (on X11); it ends on its own.
    std::jthread m_graphicsDriver;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // The files compiled ahead: the main window's, the first section's
    // screen's and the symbols' drawings. They go before the engine.
    std::vector<std::unique_ptr<QQmlComponent>> m_compiledAhead;
    QPointer<QObject> m_mainWindow;
    QPointer<QObject> m_settingsWindow;
    QPointer<QObject> m_panelWindow;
};

} // namespace Quorvel
