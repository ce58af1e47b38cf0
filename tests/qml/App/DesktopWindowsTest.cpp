// Which window the desktop controller brings forward, among real offscreen
// windows: the first visible one whose object name begins with "main", else
// the main window is opened.
#include "integration/Services/Desktop/DesktopHarness.h"

#include <QWindow>

namespace {

using namespace DesktopTesting;

class DesktopWindowsTest : public DesktopHarness {};

TEST_F(DesktopWindowsTest, TheFirstVisibleMainWindowIsRaisedElseTheMainWindowOpens)
{
    start(false);
    int opened = 0;
    desktop->setOpenMainWindow([&] { ++opened; });

    QWindow other;
    other.setObjectName(QStringLiteral("settings"));
    QWindow hidden;
    hidden.setObjectName(QStringLiteral("main"));
    QWindow shown;
    shown.setObjectName(QStringLiteral("main-2"));
    QWindow unnamed;
    for (QWindow* w : {&other, &hidden, &shown, &unnamed}) w->resize(200, 100);
    other.show();
    unnamed.show();
    shown.show();
    ASSERT_TRUE(runUntil([&] { return shown.isExposed() && other.isExposed(); }));

    desktop->showMainWindow(77);
    EXPECT_EQ(activation->activations, QList<unsigned long>{77});
    ASSERT_FALSE(activation->raised.isEmpty());
    EXPECT_EQ(activation->raised.last(), &shown);
    EXPECT_FALSE(activation->raised.contains(&hidden));
    EXPECT_EQ(opened, 0);

    shown.hide();
    activation->raised.clear();
    desktop->showMainWindow();
    EXPECT_FALSE(activation->raised.contains(&shown));
    EXPECT_FALSE(activation->raised.contains(&hidden));
    EXPECT_EQ(opened, 1);

    // With no way to open it, only the app is activated.
    desktop->setOpenMainWindow({});
    desktop->showMainWindow();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(activation->activations.size(), 3);
}

} // namespace
