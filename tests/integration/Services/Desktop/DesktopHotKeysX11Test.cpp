// The timer's global hot key as a user presses it on a real X server (the
// wrapper's private Xvfb display): Ctrl+Alt+Super+S starts a timer on the
// stateful stand-in, and pressing it again stops it.
#include "integration/Services/Desktop/DesktopHarness.h"

#include "X11HotKeyGrabber.h"

#include "support/XTestKeyboard.h"

#include "integration/UndefX11Macros.h"

namespace {

using namespace DesktopTesting;

class DesktopHotKeysX11Test : public DesktopHarness {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !XTestKeyboard().display()) {
            if (qEnvironmentVariableIsSet("QUORVEL_REQUIRE_DESKTOP_SERVICES")) FAIL() << "no X display";
            GTEST_SKIP() << "no X display (the test wrapper starts Xvfb where it is installed)";
        }
        DesktopHarness::SetUp();
        makeGrabber = [] { return std::make_unique<QuorvelPlatform::X11HotKeyGrabber>(qgetenv("DISPLAY")); };
    }
};

TEST_F(DesktopHotKeysX11Test, TheTimerKeyStartsAndThenStopsATimer)
{
    start();
    ASSERT_TRUE(desktop->refusedShortcuts().isEmpty());
    XTestKeyboard keyboard;
    keyboard.press({XK_Control_L, XK_Alt_L, XK_Super_L}, XK_s);
    ASSERT_TRUE(runUntil([&] { return running().has_value(); }, 10000));
    const QString id = running()->id;
    ASSERT_TRUE(runUntil([&] { return server.timeEntries().entry(workspace, id).has_value(); }, 10000));

    now = at(9, 30);
    keyboard.press({XK_Control_L, XK_Alt_L, XK_Super_L}, XK_s);
    ASSERT_TRUE(runUntil([&] { return !running().has_value(); }, 10000));
    EXPECT_EQ(serverStop(id), isoText(at(9, 30)));
}

} // namespace
