// The palette's keys on a real X server (the wrapper's private Xvfb display,
// with no window manager), the controller made as the app makes it with the
// app's own activation. A window manager whose focus follows the pointer,
// mapping the palette under the pointer, hands the keys on to the window it
// thinks the pointer is in: the app's own window beneath, or the pointer
// itself (PointerRoot). The test's second X client moves the keys as such a
// window manager does.

#include "integration/Palette/QuickEntryHarness.h"

#include "support/AppWindows.h"
#include "support/XTestKeyboard.h"

#include "AppActivation.h"
#include "Palette/QuickEntryController.h"

#include <QCursor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <X11/Xlib.h>

#include "integration/UndefX11Macros.h"

namespace {

using namespace QuickEntryTesting;
using Quorvel::QuickEntryController;
using QuorvelTest::findInItems;

class QuickEntryPaletteX11Test : public QuickEntryHarness {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !keyboard.display()) {
            if (qEnvironmentVariableIsSet("QUORVEL_REQUIRE_DESKTOP_SERVICES")) FAIL() << "no X display";
            GTEST_SKIP() << "no X display (the test wrapper starts Xvfb where it is installed)";
        }
        appActivation = std::make_shared<QuorvelPlatform::QtAppActivation>();
        QuickEntryHarness::SetUp();
    }

    void TearDown() override
    {
        controller.reset();
        appWindow.reset();
        if (other) XDestroyWindow(keyboard.display(), other);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QuickEntryHarness::TearDown();
    }

    // The app model, the desktop controller, the palette's controller, and a
    // window of the app under where the palette shows.
    void start()
    {
        startApp();
        if (HasFatalFailure()) return;
        controller = std::make_unique<QuickEntryController>(*model, *desktop);
        appWindow = std::make_unique<QQuickWindow>();
        appWindow->setGeometry(QGuiApplication::primaryScreen()->geometry());
        appWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(appWindow.get()));
        // Another client's window beside it.
        Display* display = keyboard.display();
        other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
        XMapWindow(display, other);
        XSync(display, False);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(display, other, &attributes) && attributes.map_state == IsViewable;
        }));
    }

    QQuickItem* field() const
    {
        return qobject_cast<QQuickItem*>(
            findInItems(controller->window()->contentItem(), QStringLiteral("quickEntryField")));
    }

    // Shows the palette and waits until its field has the keys.
    void show()
    {
        controller->show();
        QQuickWindow* window = controller->window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_NE(field(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasTheKeys(); }));
    }

    // Whether the X server gives the keys to the palette and its field has
    // them (the toolkit hears of a focus that leaves a moment later).
    bool hasTheKeys() const
    {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(keyboard.display(), &focused, &revert);
        QQuickWindow* window = controller->window();
        return focused == Window(window->winId()) && window->isActive() && field()->hasActiveFocus();
    }

    void pointerAt(QPoint point)
    {
        Display* display = keyboard.display();
        XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, point.x(), point.y());
        XSync(display, False);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == point; }));
    }

    // Hands the keys to the window, as the window manager does.
    void keysTo(Window window)
    {
        XSetInputFocus(keyboard.display(), window, RevertToPointerRoot, CurrentTime);
        XSync(keyboard.display(), False);
    }

    XTestKeyboard keyboard;
    std::unique_ptr<QuickEntryController> controller;
    std::unique_ptr<QQuickWindow> appWindow;
    Window other = 0;
};

TEST_F(QuickEntryPaletteX11Test, KeysMovedOnWithinTheAppComeBackWhileThePointerIsOnThePalette)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    enum class To { appWindow, pointerRoot, otherClient };
    struct Case {
        const char* name;
        To to;
        bool pointerOnPalette;
        bool stays;
    };
    const Case cases[] = {
        {"the app's window beneath", To::appWindow, true, true},
        {"the pointer's window", To::pointerRoot, true, true},
        {"another client's window", To::otherClient, true, false},
        {"the app's window, the pointer away", To::appWindow, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        ASSERT_FALSE(HasFatalFailure());
        QQuickWindow* palette = controller->window();
        const QRect card = palette->geometry();
        pointerAt(c.pointerOnPalette ? card.center() : QPoint(card.left() - 20, card.bottom() + 20));
        ASSERT_FALSE(HasFatalFailure());

        keysTo(c.to == To::appWindow     ? Window(appWindow->winId())
               : c.to == To::pointerRoot ? Window(PointerRoot)
                                         : other);
        if (!c.stays) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->isVisible(); }));
            continue;
        }
        // The palette has the keys again, and a key typed reaches its field.
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasTheKeys(); }));
        keyboard.press({}, XK_q);
        EXPECT_TRUE(QTest::qWaitFor([&] { return field()->property("text").toString() == QStringLiteral("q"); }));
        EXPECT_TRUE(controller->isVisible());
        controller->hide();
    }
}

} // namespace
