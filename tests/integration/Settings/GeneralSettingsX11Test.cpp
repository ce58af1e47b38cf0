// The General tab's changes end to end, as a new user makes them: against
// the stateful stand-in and, for the shortcut, a real X server (the
// wrapper's private Xvfb display) pressed through XTest. Each result is
// checked where it lands: the settings store, the stand-in, the split
// advisor and the action the key reaches.
#include "integration/Services/Desktop/DesktopHarness.h"

#include "Activity/ActivityRepository.h"
#include "Settings/GeneralSettingsModel.h"
#include "Time/ReminderSchedule.h"
#include "X11HotKeyGrabber.h"
#include "standin/StandinAgentActivity.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "support/XTestKeyboard.h"

#include "integration/UndefX11Macros.h"

namespace {

using namespace DesktopTesting;
using Quorvel::GeneralSettingsModel;
using Quorvel::KeyCombo;

class GeneralSettingsX11Test : public DesktopHarness {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !XTestKeyboard().display()) {
            if (qEnvironmentVariableIsSet("QUORVEL_REQUIRE_DESKTOP_SERVICES")) FAIL() << "no X display";
            GTEST_SKIP() << "no X display (the test wrapper starts Xvfb where it is installed)";
        }
        DesktopHarness::SetUp();
        makeGrabber = [] { return std::make_unique<QuorvelPlatform::X11HotKeyGrabber>(qgetenv("DISPLAY")); };
        server.catalog().setProjects(workspace, QJsonArray{QuorvelStandin::StandinCatalog::project(
                                                    QStringLiteral("p1"), QStringLiteral("Acme"))});
    }
    void TearDown() override
    {
        general.reset();
        DesktopHarness::TearDown();
    }

    QTemporaryDir home;
    std::unique_ptr<GeneralSettingsModel> general;
};

TEST_F(GeneralSettingsX11Test, ANewUserChangesTheGeneralSettings)
{
    start();
    ASSERT_TRUE(runUntil([&] { return model->tracker() && !model->tracker()->catalog().projects().empty(); }));
    general = std::make_unique<GeneralSettingsModel>();
    general->setHome(home.path());
    general->setDesktop(desktop.get());
    general->setApp(model.get());
    general->shown();

    // Reminders on, and Saturday added.
    general->setNotifyingSwitch(QStringLiteral("remindToTrack"), true);
    general->setReminderDay(6, true);
    const auto reminders =
        QuorvelKit::ReminderSchedule::fromStored(defaults->value(QStringLiteral("reminders")).toByteArray());
    EXPECT_EQ(reminders.days, (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(defaults->value(QStringLiteral("remindToTrack")), QVariant(true));

    // Quick entry on Ctrl+Alt+J: stored, and the key reaches it while the old
    // combination (Ctrl+Alt+Super+K) no longer does.
    general->setShortcut(QStringLiteral("quickEntry"), 38, KeyCombo::control | KeyCombo::option);
    EXPECT_TRUE(defaults->value(QStringLiteral("shortcuts")).toByteArray().contains("\"keyCode\":38"));
    ASSERT_TRUE(desktop->refusedShortcuts().isEmpty());
    XTestKeyboard keyboard;
    keyboard.press({XK_Control_L, XK_Alt_L, XK_Super_L}, XK_k);
    keyboard.press({XK_Control_L, XK_Alt_L}, XK_j);
    ASSERT_TRUE(runUntil([&] { return quickEntryToggles >= 1; }, 10000));
    // The server sends presses in order: had the old combination reached the
    // action, the second press of the new one would make three.
    keyboard.press({XK_Control_L, XK_Alt_L}, XK_j);
    ASSERT_TRUE(runUntil([&] { return quickEntryToggles >= 2; }, 10000));
    EXPECT_EQ(quickEntryToggles, 2) << "only the new combination reaches quick entry";

    // Agent logs on, then sync: the stand-in holds it and the switch shows it.
    general->setUseAgentLogs(true);
    QSignalSpy ended(general.get(), &GeneralSettingsModel::syncChangeEnded);
    general->changeSync(true, false);
    ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }, 10000));
    EXPECT_TRUE(server.agentActivity().settings(email).sync);
    EXPECT_TRUE(general->syncOn());

    // A repository linked to Acme, unlinked and put back, ignored, then not.
    Quorvel::SplitAdvisor* splits = desktop->splits();
    splits->setAccount(email);
    const auto repository = QuorvelKit::ActivityRepository::make(QStringLiteral("origin:github.com/acme/site"),
                                                                 QStringLiteral("site"));
    splits->setLink(repository, Quorvel::SplitAdvisor::LinkChoice::noProject());
    ASSERT_EQ(general->linkedRows().size(), 1u);
    general->chooseProject(repository.key, QStringLiteral("p1"));
    EXPECT_EQ(splits->chosen().at(*repository.identity), QStringLiteral("p1"));
    general->unlink(repository.key);
    EXPECT_EQ(model->notices()->current()->text(), QStringLiteral("Unlinked site"));
    model->notices()->performAction();
    EXPECT_EQ(splits->chosen().at(*repository.identity), QStringLiteral("p1"));
    general->ignore(repository.key);
    ASSERT_EQ(general->ignoredRows().size(), 1u);
    EXPECT_EQ(splits->unsentIgnores().size(), 1u);
    general->stopIgnoring(general->ignoredRows().front().id);
    EXPECT_TRUE(general->ignoredRows().empty());
    EXPECT_TRUE(splits->ignoredHashes().empty());
}

} // namespace
