// Global hot keys, the keyboard layout and idle time against a real X server
// (the wrapper's private Xvfb display).
#include "Services/HotKeys/HotKeys.h"
#include "Services/HotKeys/KeyCombo.h"

#include "KeyboardLayout.h"
#include "LinuxIdleSource.h"
#include "X11Focus.h"
#include "X11HotKeyGrabber.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include "integration/UndefX11Macros.h"

using namespace Quorvel;
using QuorvelPlatform::HotKeyGrabber;
using QuorvelPlatform::X11HotKeyGrabber;

namespace {

constexpr KeyCombo kQuick{40, 0x1C0000};
constexpr KeyCombo kToggle{1, 0x1C0000};
constexpr KeyCombo kNew{45, 0x1C0000};

// A second X client: it presses keys through XTest and remaps them.
class XTestClient {
public:
    XTestClient() : m_display(XOpenDisplay(qgetenv("DISPLAY").constData())) {}
    ~XTestClient()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    Display* display() const { return m_display; }

    void press(std::initializer_list<KeySym> modifiers, KeyCode key)
    {
        for (KeySym m : modifiers) XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, m), True, CurrentTime);
        XTestFakeKeyEvent(m_display, key, True, CurrentTime);
        XTestFakeKeyEvent(m_display, key, False, CurrentTime);
        for (KeySym m : modifiers) XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, m), False, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

class X11Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !XTestClient().display())
        {
            if (qEnvironmentVariableIsSet("QUORVEL_REQUIRE_DESKTOP_SERVICES")) FAIL() << "no X display";
            GTEST_SKIP() << "no X display (the test wrapper starts Xvfb where it is installed)";
        }
    }
};

std::unique_ptr<HotKeys> hotKeysOnDisplay()
{
    return std::make_unique<HotKeys>(std::make_unique<X11HotKeyGrabber>(qgetenv("DISPLAY")));
}

TEST_F(X11Desktop, HotKeyPressesRunTheirActionOnce)
{
    auto hotKeys = hotKeysOnDisplay();
    QList<KeyCombo> ran;
    QList<std::pair<KeyCombo, HotKeys::Action>> bindings;
    for (KeyCombo combo : {kQuick, kToggle, kNew}) bindings.append({combo, [&ran, combo] { ran.append(combo); }});
    EXPECT_TRUE(hotKeys->register_(bindings).isEmpty());
    qulonglong stamp = 0;
    QObject::connect(hotKeys.get(), &HotKeys::pressed, [&](unsigned, qulonglong timestamp) { stamp = timestamp; });

    XTestClient client;
    // K is keycode 45 on the server's keyboard (evdev 37 + 8).
    client.press({XK_Control_L, XK_Alt_L, XK_Super_L}, 45);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ran.isEmpty(); }));
    // A press of a combination nobody grabbed, then the next grabbed one:
    // only the grabbed one arrives, once.
    client.press({XK_Control_L}, 45);
    client.press({XK_Control_L, XK_Alt_L, XK_Super_L}, 57);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() >= 2; }));
    QTest::qWait(0);
    EXPECT_EQ(ran, (QList<KeyCombo>{kQuick, kNew}));
    EXPECT_NE(stamp, 0u);

    // With Caps Lock on the grab still holds.
    const KeyCode capsLock = XKeysymToKeycode(client.display(), XK_Caps_Lock);
    client.press({}, capsLock);
    client.press({XK_Control_L, XK_Alt_L, XK_Super_L}, 45);
    client.press({}, capsLock);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() >= 3; }));
    EXPECT_EQ(ran.size(), 3);

    hotKeys->register_({});
    client.press({XK_Control_L, XK_Alt_L, XK_Super_L}, 45);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), 3);
}

TEST_F(X11Desktop, ACombinationAnotherClientHoldsIsRefusedWhole)
{
    X11HotKeyGrabber other(qgetenv("DISPLAY"));
    ASSERT_TRUE(other.grab(1, 31, HotKeyGrabber::Modifiers(HotKeyGrabber::Modifier::control) |
                                      HotKeyGrabber::Modifier::alt | HotKeyGrabber::Modifier::super));

    auto hotKeys = hotKeysOnDisplay();
    int quick = 0;
    int fresh = 0;
    const QList<KeyCombo> refused =
        hotKeys->register_({{kQuick, [&] { ++quick; }}, {kToggle, [] {}}, {kNew, [&] { ++fresh; }}});
    EXPECT_EQ(refused, QList<KeyCombo>{kToggle});

    XTestClient client;
    client.press({XK_Control_L, XK_Alt_L, XK_Super_L}, 45);
    client.press({XK_Control_L, XK_Alt_L, XK_Super_L}, 57);
    EXPECT_TRUE(QTest::qWaitFor([&] { return quick == 1 && fresh == 1; }));

    // Once the other client lets go, the combination can be had.
    other.ungrab(1);
    EXPECT_TRUE(hotKeys->register_({{kToggle, [] {}}}).isEmpty());
}

TEST_F(X11Desktop, RemappingAKeyChangesItsName)
{
    XTestClient client;
    // Positional code 12 is the key at evdev 16, X keycode 24.
    const KeyCombo combo{12, 0x40000};
    int perCode = 0;
    KeySym* saved = XGetKeyboardMapping(client.display(), 24, 1, &perCode);
    ASSERT_NE(saved, nullptr);

    std::vector<KeySym> remapped(size_t(perCode), NoSymbol);
    remapped[0] = XK_z;
    XChangeKeyboardMapping(client.display(), 24, perCode, remapped.data(), 1);
    XSync(client.display(), False);
    EXPECT_EQ(combo.display(), QStringLiteral("Ctrl+Z"));

    remapped[0] = XK_Cyrillic_ya; // a keysym of no Unicode form here
    XChangeKeyboardMapping(client.display(), 24, perCode, remapped.data(), 1);
    XSync(client.display(), False);
    EXPECT_EQ(combo.display(), QStringLiteral("Ctrl+?"));

    remapped[0] = 0x1000101; // ā as a Unicode keysym
    XChangeKeyboardMapping(client.display(), 24, perCode, remapped.data(), 1);
    XSync(client.display(), False);
    EXPECT_EQ(combo.display(), QString::fromUtf8("Ctrl+\u0100"));

    XChangeKeyboardMapping(client.display(), 24, perCode, saved, 1);
    XSync(client.display(), False);
    XFree(saved);
    EXPECT_EQ(combo.display(), QStringLiteral("Ctrl+Q"));
    EXPECT_EQ((KeyCombo{96, 0x80000}).display(), QStringLiteral("Alt+F5"));
}

TEST_F(X11Desktop, TheFocusAPanelTookGoesBackToTheWindowThatHadIt)
{
    // Another client's window has the keys; the panel's focus went where an
    // unmapped window's goes (None), where no key and no hot key arrives.
    XTestClient client;
    Display* display = client.display();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }));
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);

    xcb_connection_t* connection = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const std::uint32_t holder = QuorvelPlatform::X11Focus::holder(connection);
    EXPECT_EQ(holder, std::uint32_t(window));
    const auto focus = [&] {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        return focused;
    };

    XSetInputFocus(display, 0, 0 /* RevertToNone */, CurrentTime); // None
    XSync(display, False);
    QuorvelPlatform::X11Focus::restore(connection, holder);
    EXPECT_EQ(focus(), window);

    // The window went meanwhile: the keys go to the window under the pointer.
    XDestroyWindow(display, window);
    XSetInputFocus(display, 0, 0 /* RevertToNone */, CurrentTime);
    XSync(display, False);
    QuorvelPlatform::X11Focus::restore(connection, holder);
    EXPECT_EQ(focus(), Window(PointerRoot));
    // And a focus that was None before is not put back as None.
    QuorvelPlatform::X11Focus::restore(connection, 0);
    EXPECT_EQ(focus(), Window(PointerRoot));
    xcb_disconnect(connection);
}

// The server's current time, read from a property change on `window` (which
// selects property changes).
Time serverTime(Display* display, Window window)
{
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

TEST_F(X11Desktop, APanelTakesTheFocusWithTheTimeOfTheKeyThatOpenedIt)
{
    // The panel is this client's; another client took the focus after the
    // last event this one saw. A request with that older time is ignored, as
    // the toolkit's is under a window manager that leaves focus to clients.
    XTestClient app;
    XTestClient other;
    const auto mapped = [](Display* display, int x) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        const Window window = XCreateWindow(display, DefaultRootWindow(display), x, 0, 100, 100, 0, CopyFromParent,
                                            InputOutput, CopyFromParent, CWEventMask, &attributes);
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    };
    const Window panel = mapped(app.display(), 0);
    const Window elsewhere = mapped(other.display(), 200);
    const Time lastSeen = serverTime(app.display(), panel);
    QTest::qWait(5); // server times are in milliseconds
    XSetInputFocus(other.display(), elsewhere, RevertToPointerRoot, serverTime(other.display(), elsewhere));
    XSync(other.display(), False);
    QTest::qWait(5);
    const Time pressed = serverTime(other.display(), elsewhere);

    xcb_connection_t* connection = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    using QuorvelPlatform::X11Focus::give;
    using QuorvelPlatform::X11Focus::holder;
    EXPECT_FALSE(give(connection, std::uint32_t(panel), std::uint32_t(lastSeen)));
    EXPECT_EQ(holder(connection), std::uint32_t(elsewhere));
    EXPECT_TRUE(give(connection, std::uint32_t(panel), std::uint32_t(pressed)));
    EXPECT_EQ(holder(connection), std::uint32_t(panel));

    // A window not mapped yet cannot take it: the caller asks again once it shows.
    const Window later = XCreateSimpleWindow(app.display(), DefaultRootWindow(app.display()), 0, 0, 10, 10, 0, 0, 0);
    XSync(app.display(), False);
    EXPECT_FALSE(give(connection, std::uint32_t(later), 0));
    EXPECT_EQ(holder(connection), std::uint32_t(panel));
    xcb_disconnect(connection);
}

TEST_F(X11Desktop, IdleTimeGrowsAndDropsAfterInput)
{
    QuorvelPlatform::X11IdleSource idle(qgetenv("DISPLAY"));
    ASSERT_TRUE(idle.available());
    XTestClient client;
    client.press({}, 50); // Shift: input without typing
    double before = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        before = idle.idleSeconds().value_or(0);
        return before >= 0.3;
    }));
    client.press({}, 50);
    const std::optional<double> after = idle.idleSeconds();
    ASSERT_TRUE(after);
    EXPECT_LT(*after, before);
}

TEST_F(X11Desktop, WithoutADisplayEverythingIsRefused)
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    {
        HotKeys hotKeys;
        EXPECT_EQ(hotKeys.register_({{kQuick, [] {}}, {kToggle, [] {}}}), (QList<KeyCombo>{kQuick, kToggle}));
        EXPECT_FALSE(QuorvelPlatform::IdleSource::system()->idleSeconds());
        QuorvelPlatform::X11IdleSource idle(qgetenv("DISPLAY"));
        EXPECT_FALSE(idle.idleSeconds());
        // No layout to read (Wayland without XWayland): the US keyboard's names.
        EXPECT_EQ((KeyCombo{40, 0x40000}).display(), QStringLiteral("Ctrl+K"));
    }
    qputenv("DISPLAY", display);
    // A Wayland session with a display (XWayland): XWayland's root window
    // sees no key typed in a Wayland app, so the desktop portal is asked; this
    // bus has none, so the combination is refused once it has answered.
    qputenv("XDG_SESSION_TYPE", "wayland");
    {
        HotKeys hotKeys;
        QSignalSpy refused(&hotKeys, &HotKeys::refusedLater);
        EXPECT_TRUE(hotKeys.register_({{kQuick, [] {}}}).isEmpty());
        ASSERT_TRUE(refused.wait(10000));
        EXPECT_EQ(refused.at(0).at(0).value<KeyCombo>(), kQuick);
        EXPECT_FALSE(hotKeys.isGlobal());
        EXPECT_TRUE(hotKeys.registered().empty());
        EXPECT_EQ(hotKeys.inWindow().size(), 1);
    }
    qunsetenv("XDG_SESSION_TYPE");
}

} // namespace
