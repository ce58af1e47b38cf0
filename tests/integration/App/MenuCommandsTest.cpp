// The main window's menu items against the stateful stand-in: presence,
// enabled state, titles and shortcuts by the app's state, and what the
// items do.

#include "integration/Services/AppModel/AppModelHarness.h"

#include "App/MenuCommands.h"
#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/Updates/UpdaterBackend.h"
#include "Services/Updates/Updates.h"

using namespace AppModelTesting;
using Quorvel::MenuCommands;
using Command = Quorvel::MenuCommands::Command;

namespace {

// Checks the menu items as values of presence, enabled state, title and shortcut, and the effect
// of triggering them. The fixture builds the command object on an app model and a desktop
// controller; tests then change the model, the settings or an update backend and read the items
// again. The backend here is a switch under the test's control that counts the checks asked of it.
// Triggered actions may finish later in the event loop, so their effects are waited for. The
// command object gets plain pointers to its sources and is therefore destroyed before them.
class SwitchBackend final : public Quorvel::UpdaterBackend {
public:
    bool automaticallyChecks() const override { return false; }
    void setAutomaticallyChecks(bool) override {}
    bool canCheck() const override { return can; }
    void checkForUpdates() override { ++checks; }
    void report(bool value)
    {
        // The value is stored before the signal goes out, so a listener that asks canCheck() while
        // handling it gets the new answer.
        can = value;
        emit canCheckChanged(value);
    }
    bool can = false;
    int checks = 0;
};

// The items that must be off while there is no tracker. "Sign Out" and "Check for Updates…" are
// left out because they depend on other state.
const Command timerAndViewItems[] = {Command::NewEntry,        Command::ToggleTimer,     Command::ContinueLastEntry,
                                     Command::Refresh,         Command::TimerSection,    Command::CalendarSection,
                                     Command::ReportsSection,  Command::ProjectsSection, Command::ClientsSection,
                                     Command::TagsSection,     Command::AgentActivity};

// The model and the desktop come from the base fixture; tests choose between a signed-in start and
// a bare model by what they call before reading items.
class MenuCommandsTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void TearDown() override
    {
        // The commands point at the model and the desktop, which the base class takes down, so
        // they have to go first.
        commands.reset();
        WithAppDesktop::TearDown();
    }

    // Signed in, the tracker loaded and live sync connected, then the commands.
    void startSignedIn()
    {
        storeSignIn();
        model = makeModel();
        startOnline();
        make();
    }

    // The model must already exist, because its pointer is handed on here. It need not be started,
    // which lets tests watch the items from the earliest phase.
    void make()
    {
        openDesktop();
        commands = std::make_unique<MenuCommands>();
        commands->setModel(model.get());
        commands->setDesktop(desktop.get());
    }

    std::unique_ptr<MenuCommands> commands;
};

} // namespace

TEST_F(MenuCommandsTest, WithoutATrackerTheTimerAndViewItemsAreOffAndTheTimerItemStarts)
{
    // Beta features are switched on so that the agent item is present, and its disabled state
    // comes from the missing tracker.
    settings.setBetaFeatures(true);
    model = makeModel();
    make();
    for (Command command : timerAndViewItems) {
        SCOPED_TRACE(int(command));
        EXPECT_FALSE(commands->item(command).enabled);
    }
    // The item's values are in the order present, enabled, title, shortcut: it is in the menu, but
    // grayed out.
    EXPECT_EQ(commands->item(Command::ToggleTimer),
              (MenuCommands::Item{true, false, QStringLiteral("Start Timer"), QStringLiteral("Ctrl+S")}));
    EXPECT_EQ(commands->item(Command::NewEntry).shortcut, QStringLiteral("Ctrl+N"));
    EXPECT_EQ(commands->item(Command::ContinueLastEntry).shortcut, QStringLiteral("Ctrl+Shift+O"));
    EXPECT_EQ(commands->item(Command::Refresh).shortcut, QStringLiteral("Ctrl+R"));
    EXPECT_EQ(commands->item(Command::AgentActivity).shortcut, QStringLiteral("Ctrl+Alt+A"));
    const QStringList sections{QStringLiteral("Timer"),    QStringLiteral("Calendar"), QStringLiteral("Reports"),
                               QStringLiteral("Projects"), QStringLiteral("Clients"),  QStringLiteral("Tags")};
    for (int i = 0; i < 6; ++i) {
        // The section commands have to stay consecutive and in this order in the enum. Index 0
        // gives the timer with Ctrl+1, index 5 the tags with Ctrl+6.
        const auto item = commands->item(Command(int(Command::TimerSection) + i));
        EXPECT_EQ(item.title, sections[i]);
        EXPECT_EQ(item.shortcut, QStringLiteral("Ctrl+%1").arg(i + 1));
    }
    // A disabled item does nothing.
    commands->trigger(Command::ReportsSection);
    // The timer section is where the model begins, so staying there shows that the trigger was
    // ignored.
    EXPECT_EQ(model->section(), Quorvel::AppSection::timer);
}

// The tracker tells of every change of its entries; the menus hear only of
// one that changes an item, and each item is read again on every one.
TEST_F(MenuCommandsTest, TheMenusHearOfAChangeOnlyWhenAnItemChanges)
{
    startSignedIn();
    QSignalSpy revisions(commands.get(), &MenuCommands::revisionChanged);
    QSignalSpy entries(model->tracker(), &QuorvelKit::Tracker::visibleChanged);

    // Both a start and an end are given, so the entry is finished and the timer item's title stays
    // as it is.
    seed(QStringLiteral("e-new"), QStringLiteral("Written <b>elsewhere</b>"), 10, 20);
    QuorvelTest::waitFor(model->tracker()->refresh());
    // Waiting for the tracker's own signal proves that a change did reach the menus. Without it,
    // zero revisions could just mean that nothing had happened yet.
    ASSERT_TRUE(runUntil([&] { return entries.count() > 0; }));
    EXPECT_EQ(revisions.count(), 0);

    commands->trigger(Command::ToggleTimer);
    ASSERT_TRUE(runUntil([&] { return model->tracker()->running().has_value(); }));
    ASSERT_TRUE(runUntil([&] { return commands->item(Command::ToggleTimer).title == QStringLiteral("Stop Timer"); }));
    // Starting the timer changes the title from "Start Timer" to "Stop Timer", and that one
    // difference is announced once.
    EXPECT_EQ(revisions.count(), 1);
}

TEST_F(MenuCommandsTest, TheTimerItemFollowsTheRunningEntryInTheSamePlace)
{
    startSignedIn();
    QSignalSpy revisions(commands.get(), &MenuCommands::revisionChanged);
    EXPECT_EQ(commands->item(Command::ToggleTimer),
              (MenuCommands::Item{true, true, QStringLiteral("Start Timer"), QStringLiteral("Ctrl+S")}));

    commands->trigger(Command::ToggleTimer);
    // The action returns at once; the start follows from the event loop.
    EXPECT_FALSE(model->tracker()->running());
    ASSERT_TRUE(runUntil([&] { return model->tracker()->running().has_value(); }));
    // An entry started from the menu carries no description, as there is nowhere in the menu to
    // type one.
    EXPECT_TRUE(model->tracker()->running()->description.isEmpty());
    EXPECT_GT(revisions.count(), 0);
    EXPECT_EQ(commands->item(Command::ToggleTimer),
              (MenuCommands::Item{true, true, QStringLiteral("Stop Timer"), QStringLiteral("Ctrl+S")}));

    // The same command now stops the entry: what it does depends on whether one is running at that
    // moment.
    commands->trigger(Command::ToggleTimer);
    ASSERT_TRUE(runUntil([&] { return !model->tracker()->running().has_value(); }));
    EXPECT_EQ(commands->item(Command::ToggleTimer).title, QStringLiteral("Start Timer"));
}

TEST_F(MenuCommandsTest, SignOutIsPresentOnlySignedInOrUnavailable)
{
    model = makeModel();
    make();
    EXPECT_FALSE(commands->item(Command::SignOut).present); // starting
    // No sign-in has been stored, so starting ends in the signed-out phase.
    QuorvelTest::waitFor(model->start());
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedOut);
    EXPECT_FALSE(commands->item(Command::SignOut).present);

    // A stored sign-in while the server is down.
    commands.reset();
    // The teardown goes from the dependents to the model, and a new model is made after the
    // sign-in is stored, so it starts with one.
    desktop.reset();
    model.reset();
    storeSignIn();
    // The scripted failure answers the first read of the account. The later loadAccount() gets a
    // normal answer and reaches the signed-in phase.
    server.script("GET", mePath, Answer::problem(500, R"({"title":"Down.","status":500})"));
    model = makeModel();
    make();
    QuorvelTest::waitFor(model->start());
    ASSERT_EQ(model->phaseKind(), PhaseKind::unavailable);
    EXPECT_TRUE(commands->item(Command::SignOut).present);

    QuorvelTest::waitFor(model->loadAccount());
    ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);
    EXPECT_TRUE(commands->item(Command::SignOut).present);
    EXPECT_EQ(commands->item(Command::SignOut).title, QStringLiteral("Sign Out"));
}

TEST_F(MenuCommandsTest, TheAgentItemFollowsItsThreeFlags)
{
    model = makeModel();
    make();
    // The eight numbers cover each combination of the three flags. For example, 5 is beta and logs
    // without show, giving a present item titled "Show Agent Activity"; 7 alone gives "Hide Agent
    // Activity".
    for (int bits = 0; bits < 8; ++bits) {
        const bool beta = bits & 1, show = bits & 2, logs = bits & 4;
        SCOPED_TRACE(bits);
        settings.setBetaFeatures(beta);
        settings.setShowAgentActivity(show);
        settings.setUseAgentLogs(logs);
        const auto item = commands->item(Command::AgentActivity);
        EXPECT_EQ(item.present, beta);
        EXPECT_EQ(item.title, beta && show && logs ? QStringLiteral("Hide Agent Activity")
                                                   : QStringLiteral("Show Agent Activity"));
        // The static title function and the live item must agree, so the title cannot drift
        // between the two.
        EXPECT_EQ(MenuCommands::agentActivityTitle(beta, show, logs), item.title);
    }
}

TEST_F(MenuCommandsTest, CheckForUpdatesIsAbsentWhileUnavailableAndFollowsCanCheck)
{
    model = makeModel();
    make();
    EXPECT_FALSE(commands->item(Command::CheckForUpdates).present); // no wrapper
    // The factory would deliver a backend, but the first argument marks updates as unavailable,
    // and that alone keeps the item out of the menu.
    Quorvel::Updates off(false, QStringLiteral("key"), [](const QString&) { return std::make_shared<SwitchBackend>(); });
    commands->setUpdates(&off);
    EXPECT_FALSE(commands->item(Command::CheckForUpdates).present);

    auto backend = std::make_shared<SwitchBackend>();
    // The factory returns the backend held by the test, so the test can change its state and count
    // the checks that arrive.
    Quorvel::Updates on(true, QStringLiteral("key"), [&](const QString&) { return backend; });
    commands->setUpdates(&on);
    EXPECT_TRUE(commands->item(Command::CheckForUpdates).present);
    // The backend starts out unable to check, so the item is present but off, and triggering it
    // must not reach the backend.
    EXPECT_FALSE(commands->item(Command::CheckForUpdates).enabled);
    commands->trigger(Command::CheckForUpdates);
    EXPECT_EQ(backend->checks, 0);
    backend->report(true);
    EXPECT_EQ(commands->item(Command::CheckForUpdates),
              (MenuCommands::Item{true, true, QStringLiteral("Check for Updates…"), QString()}));
    commands->trigger(Command::CheckForUpdates);
    EXPECT_EQ(backend->checks, 1);
    // The update objects are locals and end before the fixture's TearDown destroys the commands,
    // so they are detached here.
    commands->setUpdates(nullptr);
}

TEST_F(MenuCommandsTest, NewEntryAndTheSectionItemsMoveTheWindow)
{
    startSignedIn();
    // Leaving the timer section first means that the new entry command below really has to change
    // the section.
    commands->trigger(Command::ReportsSection);
    EXPECT_EQ(model->section(), Quorvel::AppSection::reports);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("section")), std::optional<QString>(QStringLiteral("reports")));

    QList<QString> order;
    QObject::connect(model.get(), &AppModel::sectionChanged, [&] { order << QStringLiteral("section"); });
    QObject::connect(model.get(), &AppModel::wantsDescriptionFocusChanged, [&] { order << QStringLiteral("focus"); });
    commands->trigger(Command::NewEntry);
    EXPECT_EQ(model->section(), Quorvel::AppSection::timer);
    EXPECT_TRUE(model->wantsDescriptionFocus());
    // The order matters: the timer section is current by the time focus is requested for its
    // description field.
    EXPECT_EQ(order, (QList<QString>{QStringLiteral("section"), QStringLiteral("focus")}));
}
