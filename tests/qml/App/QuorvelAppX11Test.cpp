// The whole app on a real X server (the wrapper's private Xvfb display), where
// the scene graph draws with OpenGL on its render thread: the graphics driver
// loads on a worker while the windows are made, and the first frames wait for
// it only when the window shows.

#include "qml/App/QuorvelAppHarness.h"
#include "support/AppWindows.h"

#include <QImage>
#include <QSGRendererInterface>
#include <QThread>

#include <atomic>
#include <set>

namespace {

using namespace AppModelTesting;

using QuorvelTest::findIn;

class QuorvelAppX11Test : public QuorvelTest::QuorvelAppHarness {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            if (qEnvironmentVariableIsSet("QUORVEL_REQUIRE_DESKTOP_SERVICES")) FAIL() << "no X display";
            GTEST_SKIP() << "no X display (the test wrapper starts Xvfb where it is installed)";
        }
        QuorvelAppHarness::SetUp();
    }

    // Counted on the render thread until the app and its windows go.
    std::atomic<int> frames = 0;
    std::atomic<int> framesOffTheMainThread = 0;
};

} // namespace

TEST_F(QuorvelAppX11Test, TheSignedInWindowIsDrawnOnTheRenderThread)
{
    storeSignIn();
    makeApp(QProcessEnvironment());
    QQuickWindow* window = app->mainWindow();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [this, window] {
            ++frames;
            if (QThread::currentThread() != window->thread()) ++framesOffTheMainThread;
        },
        Qt::DirectConnection);

    ASSERT_TRUE(runUntil([&] { return findIn<QQuickItem>(window, QStringLiteral("MainView")) != nullptr; }, 30000));
    ASSERT_TRUE(runUntil(
        [&] { return app->model().tracker() && app->model().tracker()->state().is<Tracker::LoadState::Loaded>(); },
        30000));
    const int drawn = frames;
    window->update();
    ASSERT_TRUE(runUntil([&] { return frames > drawn; }, 30000));

    ASSERT_NE(window->rendererInterface(), nullptr);
    EXPECT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
    // Every frame was drawn by the threaded render loop, none on the main thread.
    EXPECT_EQ(framesOffTheMainThread.load(), frames.load());

    // The window shows its sidebar and timer, not a blank surface.
    const QImage image = window->grabWindow();
    ASSERT_FALSE(image.isNull());
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20u);
}
