#pragma once

#include <QProcessEnvironment>
#include <QSGRendererInterface>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <thread>

class QObject;
class QQmlApplicationEngine;
class QQmlComponent;
class QUrl;

namespace Quorvel {

// The app's Quick Controls style, `standardStyle` (Quorvel/Style): Qt's
// Fusion, which follows the system palette (light or dark), with every
// control that shows text drawing it as plain text, so a name from outside
// never reads as markup. Also the icon theme of the views' symbols
// (useIconTheme). Call once, before the first view loads: the app's main and
// the screen tests' main both do.
inline constexpr char standardStyle[] = "Quorvel.Style";
void useStandardStyle();

// Loads a view into the engine with its initial properties and returns its
// root object (null when it failed to load). Views import the app's module
// as "import Quorvel" (the engine learns where it is here). The app-wide
// objects come from the engine's screen environment, which whoever made the
// engine sets first (ScreenEnvironment, in Services); `properties` are the
// root's own parameters, the same in the app and in the tests.
QObject* loadView(QQmlApplicationEngine& engine, const QUrl& url, const QVariantMap& properties);
// Starts compiling a view's file, with the files it uses, on the engine's
// loader thread and returns at once: a later load of that file on the main
// thread finds it compiled, or waits only for the rest. The component holds
// the compiled file; it must go before the engine.
std::unique_ptr<QQmlComponent> compileAhead(QQmlApplicationEngine& engine, const QUrl& url);
// Imports the modules the views import, and waits for them. A module's first
// import starts its plugin for the engine on the main thread: on the loader
// thread it would stop there until the main thread is free. Imported first,
// files compiling ahead compile while the main thread works.
void importModules(QQmlApplicationEngine& engine);
// Chooses how the windows render, before the first one is made. Where the
// system's OpenGL can only be drawn by the CPU (no GPU device, or Mesa told to
// draw in software) the windows render with Qt Quick's software renderer,
// which redraws only what changed: OpenGL redraws the whole window at every
// frame, so a clock ticking every second would cost a software rasterizer the
// whole window once a second, and loading that rasterizer costs the start.
// The two draw the same. A renderer chosen in the environment
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left alone.
void chooseGraphics();
// Whether `chooseGraphics` finds only a rasterizer on the CPU behind
// OpenGL, given the environment and the device folder to look in.
bool openGLOnlyInSoftware(const QProcessEnvironment& environment, const QString& devices = QStringLiteral("/dev"));
// Makes the scene graph's render loop, which loads the graphics driver, before
// the first window: files compiling ahead compile meanwhile, where the first
// window would otherwise wait for both in turn.
void prepareGraphics();
// Whether the windows draw with OpenGL on X11, given the scene graph's
// backend (QQuickWindow::sceneGraphBackend, "software" once chooseGraphics
// chose it), the default adaptation's graphics API and the platform's name:
// the one case where loadGraphicsAhead loads the driver.
bool drawsWithOpenGLOnX11(const QString& sceneGraphBackend, QSGRendererInterface::GraphicsApi api, const QString& platform);
// On X11 with OpenGL, makes the render loop without the driver and starts a
// worker that loads the driver by making the first OpenGL context: the
// windows are then made while it loads, and wait for it only when they show.
// It sets an environment variable, so it runs before threads other than the
// engine's start. The thread ends when the driver has loaded; elsewhere no
// thread is started and nothing is made (prepareGraphics is then the way).
std::jthread loadGraphicsAhead();

} // namespace Quorvel
