// The General tab's model over the real app model signed in on the stateful
// stand-in, the desktop controller with its memory notification centre and
// key grabs, and the split advisor: sections, the start task, launch at
// login, shortcuts, time away, reminders, the agent logs and the repository
// lists. (The account's sync rows: DesktopActivitySyncTest, on the activity
// sync the app makes.)
#include "integration/Services/Desktop/DesktopHarness.h"

#include "Activity/ActivityRepository.h"
#include "Settings/GeneralSettingsModel.h"
#include "Support/Async.h"
#include "Support/UserDefaults.h"
#include "Time/ReminderSchedule.h"
#include "standin/StandinFaults.h"
#include "support/ActionsLog.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

using namespace DesktopTesting;
using Quorvel::GeneralSettingsModel;
using Quorvel::KeyCombo;
using Quorvel::ShortcutAction;
using QuorvelKit::ActivityRepository;
using QuorvelKit::BranchRule;

// The same name gives the same key and identity each time, so a test can call this again to look a
// repository up instead of keeping it.
ActivityRepository acmeRepository(const QString& name)
{
    return ActivityRepository::make(QStringLiteral("origin:github.com/acme/") + name, name);
}

// The tab's model reads from the app model, the desktop controller and the split advisor. Tests
// change those directly to prepare a state, and go through general for what the user does in the
// tab.
class GeneralSettingsTest : public DesktopHarness {
protected:
    void SetUp() override
    {
        DesktopHarness::SetUp();
        using QuorvelStandin::StandinCatalog;
        // Filled before open() starts the app. The names matter later, because the linked rows
        // show them in place of the ids.
        server.catalog().setProjects(workspace, QJsonArray{StandinCatalog::project("p1", "Acme", {{"color", "#4A90D9"}}),
                                                           StandinCatalog::project("p2", "Website", {{"color", "#4A90D9"}}),
                                                           StandinCatalog::project("p3", "Backend", {{"color", "#4A90D9"}})});
    }

    // The tab's model holds plain pointers to the app model and the desktop controller, so it has
    // to go before the harness takes those down.
    void TearDown() override
    {
        general.reset();
        DesktopHarness::TearDown();
    }

    // Starts the app and the controller, then the tab's model over them.
    void open()
    {
        start(false);
        // Rows for linked repositories need the projects, so the tab's model is made only once the
        // catalogue has arrived.
        ASSERT_TRUE(runUntil([&] { return model->tracker() && !model->tracker()->catalog().projects().empty(); }));
        general = std::make_unique<GeneralSettingsModel>();
        general->setHome(home.path());
        general->setDesktop(desktop.get());
        // The home folder and the desktop controller are in place before the app model is handed
        // over.
        general->setApp(model.get());
        splits()->setAccount(QStringLiteral("ann@example.com"));
        desktop->notifier(); // its memory centre answers the tab's questions
        ASSERT_NE(center, nullptr);
    }

    Quorvel::SplitAdvisor* splits() const { return desktop->splits(); }

    // Runs the start task and waits for its answer when it asks.
    void showTab()
    {
        // The result of the wait is dropped, because with no switch that leads to notifications no
        // answer comes and the short limit simply runs out. A test that needs the answer checks
        // what it changed.
        QSignalSpy answered(general.get(), &GeneralSettingsModel::permissionAnswered);
        general->shown();
        runUntil([&] { return !answered.isEmpty(); }, 300);
    }

    QStringList linkedNames() const
    {
        QStringList names;
        for (const auto& row : general->linkedRows()) names.append(row.name);
        return names;
    }

    // A row without a name is written as "-" and its id, which keeps it apart from a repository's
    // name in the expected lists.
    QStringList ignoredNames() const
    {
        QStringList names;
        for (const auto& row : general->ignoredRows()) names.append(row.name.value_or(QStringLiteral("-") + row.id));
        return names;
    }

    QVariantMap shortcutRow(int index) const { return general->shortcutRows().at(index).toMap(); }

    // A temporary home, so that agent folders on the machine running the tests don't change the
    // rows.
    QTemporaryDir home;
    std::unique_ptr<GeneralSettingsModel> general;
};

// ---- The frame ----

TEST_F(GeneralSettingsTest, TheRepositorySectionsShowOnlyWithLogsAndRows)
{
    open();
    // The sections that stay through every step, in display order. The repository sections go
    // between these and the two at the end.
    const QStringList always{"launch", "shortcuts", "timeAway", "reminders", "parallelWork"};
    const QStringList end{"beta", "updates"};
    EXPECT_EQ(general->sections(), always + end) << "agent logs off, no rows";

    settings.setUseAgentLogs(true);
    EXPECT_EQ(general->sections(), always + end) << "agent logs on, empty lists";

    splits()->linkRepository(acmeRepository("site"), QStringLiteral("p1"));
    EXPECT_EQ(general->sections(), (always + QStringList{"linked"} + end));
    ASSERT_TRUE(splits()->ignoreRepository(acmeRepository("secret")));
    EXPECT_EQ(general->sections(), (always + QStringList{"linked", "ignored"} + end));

    // Hides both sections although the advisor still holds the link and the ignored repository.
    settings.setUseAgentLogs(false);
    EXPECT_EQ(general->sections(), always + end) << "agent logs off with both lists filled";
}

TEST_F(GeneralSettingsTest, TheStartTaskAsksOnlyWhenASwitchLeadsToNotifications)
{
    // The centre reports a refusal throughout, so a true result shows that the question was asked.
    // From the second case to the third the model has to go back to false: an old refusal doesn't
    // stay once no switch leads to a notification.
    const struct {
        const char* name;
        bool remind, logs, notify;
        bool expected;
    } cases[] = {
        {"reminder on", true, false, false, true},
        {"logs and switch notifications on", false, true, true, true},
        {"logs on, switch notifications off", false, true, false, false},
        {"logs off, switch notifications on", false, false, true, false},
    };
    open();
    desktop->notifier();
    center->denied = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on the settings directly, because the tab's own setters ask for permission and would
        // mix their answer with the start task's.
        settings.setRemindToTrack(c.remind);
        settings.setUseAgentLogs(c.logs);
        settings.setNotifySwitches(c.notify);
        showTab();
        EXPECT_EQ(general->notificationsDenied(), c.expected);
    }
}

// ---- Launch at login ----

TEST_F(GeneralSettingsTest, ARefusedLoginItemShowsItsMessageWhichStaysAfterASuccess)
{
    open();
    loginItem->failure = QStringLiteral("The system said no.");
    general->setLaunchAtLogin(true);
    EXPECT_EQ(settings.loginItemErrorText(), QStringLiteral("The system said no."));
    EXPECT_FALSE(general->launchesAtLogin());
    // Counts attempts and not successes: 1 after the refusal, 2 after the success below.
    EXPECT_EQ(settings.loginItemRevision(), 1);

    loginItem->failure.reset();
    general->setLaunchAtLogin(true);
    EXPECT_TRUE(general->launchesAtLogin());
    EXPECT_EQ(settings.loginItemErrorText(), QStringLiteral("The system said no."));
    EXPECT_EQ(settings.loginItemRevision(), 2);

    // Turned off outside the app: the next show reads it again.
    loginItem->enabled = false;
    loginItem->approvalNeeded = true;
    // The item was changed behind the model's back, so the switch is right again only after the
    // tab is shown.
    showTab();
    EXPECT_FALSE(general->launchesAtLogin());
    EXPECT_TRUE(general->loginItemNeedsApproval());
}

// ---- Shortcuts ----

TEST_F(GeneralSettingsTest, RemovingAShortcutStoresAndRegistersTheRest)
{
    open();
    // Registers the starting set first, so that the difference measured below comes from the
    // removal alone.
    desktop->registerShortcuts();
    const qsizetype grabsBefore = grabber->grabs.size();
    EXPECT_EQ(shortcutRow(0).value("title").toString(), QStringLiteral("Quick entry"));
    EXPECT_FALSE(shortcutRow(0).value("combo").isNull());

    general->removeShortcut(QStringLiteral("quickEntry"));
    // Reads the stored bytes and not the model, which shows that the removed action is left out of
    // what is kept.
    const QByteArray stored = defaults->value(QStringLiteral("shortcuts")).toByteArray();
    EXPECT_FALSE(stored.contains("quickEntry")) << stored.constData();
    EXPECT_TRUE(stored.contains("toggleTimer"));
    // The two shortcuts that are left are grabbed anew after a removal, and the list counts every
    // grab made, so it grows by two.
    EXPECT_EQ(grabber->grabs.size(), grabsBefore + 2);
    EXPECT_TRUE(shortcutRow(0).value("combo").isNull());
}

TEST_F(GeneralSettingsTest, ARefusedCombinationIsMarkedUntilAFreeOneIsChosen)
{
    // Ctrl+Alt+Super+J is held by another app.
    refusals.append({36, QuorvelPlatform::HotKeyGrabber::Modifiers(QuorvelPlatform::HotKeyGrabber::Modifier::control)
                             | QuorvelPlatform::HotKeyGrabber::Modifier::alt
                             | QuorvelPlatform::HotKeyGrabber::Modifier::super});
    open();
    QSignalSpy rows(general.get(), &GeneralSettingsModel::shortcutRowsChanged);
    // KeyCombo numbers keys differently from the grabber: 38 here arrives as 36, with option as
    // alt and command as super, and so meets the refusal set up above.
    general->setShortcut(QStringLiteral("quickEntry"), 38, KeyCombo::control | KeyCombo::option | KeyCombo::command);
    EXPECT_FALSE(rows.isEmpty());
    EXPECT_TRUE(shortcutRow(0).value("refused").toBool());
    EXPECT_EQ(shortcutRow(0).value("help").toString(),
              QStringLiteral("Another app has this shortcut. Choose another."));
    // The refusal marks its own row alone.
    EXPECT_FALSE(shortcutRow(1).value("refused").toBool());

    // A free combination clears the mark, and the help goes back to describing what the shortcut
    // does.
    general->setShortcut(QStringLiteral("quickEntry"), 37, KeyCombo::control | KeyCombo::option);
    EXPECT_FALSE(shortcutRow(0).value("refused").toBool());
    EXPECT_TRUE(shortcutRow(0).value("help").toString().startsWith(QStringLiteral("Opens a panel over any app")));
    EXPECT_EQ(settings.shortcuts().at(ShortcutAction::quickEntry), (KeyCombo{37, KeyCombo::control | KeyCombo::option}));
}

// ---- Time away and reminders ----

TEST_F(GeneralSettingsTest, TimeAwayKeepsItsMinutesWhileOff)
{
    open();
    EXPECT_TRUE(settings.detectIdle());
    ASSERT_EQ(general->idleChoices().size(), 5);
    EXPECT_EQ(general->idleChoices().at(general->idleIndex()).toMap().value("text").toString(),
              QStringLiteral("5 minutes"));
    // Row 4, the last of the five, is 30 minutes. Turning detection off afterwards must not reset
    // it, so the choice is still there when it is turned on again.
    general->chooseIdle(4);
    general->setDetectIdle(false);
    EXPECT_EQ(settings.idleMinutes(), 30);
    // Written past the picker. The model shows no row instead of the nearest one, so the tab
    // doesn't claim a value that isn't stored.
    settings.setIdleMinutes(7);
    EXPECT_EQ(general->idleIndex(), -1) << "a stored value that is no choice shows no row";
}

// The schedule is stored as one value, so a change of a single field has to write the others along
// with it.
TEST_F(GeneralSettingsTest, EveryChangeOfTheScheduleStoresAWholeSchedule)
{
    open();
    EXPECT_FALSE(settings.remindToTrack());
    QStringList on;
    for (const QVariant& day : general->reminderDays())
        if (day.toMap().value("on").toBool()) on.append(day.toMap().value("fullName").toString());
    EXPECT_EQ(on, (QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"}));
    EXPECT_EQ(general->minuteChoices().at(general->fromIndex()).toMap().value("text").toString(), "09:00");
    EXPECT_EQ(general->minuteChoices().at(general->toIndex()).toMap().value("text").toString(), "17:00");
    EXPECT_EQ(general->everyChoices().at(general->everyIndex()).toMap().value("text").toString(), "30 minutes");

    // 1 to 5 are the five weekdays that are on by default, so this takes out every day.
    for (int day : {1, 2, 3, 4, 5}) general->setReminderDay(day, false);
    // Parses the stored bytes again on each call, so the checks see what was written and not what
    // the model remembers.
    auto stored = [&] {
        return QuorvelKit::ReminderSchedule::fromStored(defaults->value(QStringLiteral("reminders")).toByteArray());
    };
    // No days at all is a schedule of its own and must not turn back into the default week.
    EXPECT_TRUE(stored().days.empty());
    general->setReminderDay(1, true);
    EXPECT_EQ(stored().days, (std::set<int>{1}));
    // The last time of the day: row 48 is stored as 1440 minutes after midnight, which is 24 × 60.
    general->chooseTo(48);
    general->chooseEvery(3);
    EXPECT_EQ(stored().to, 1440);
    EXPECT_EQ(stored().everyMinutes, 120);
    // Never touched, and still 9 × 60 for 09:00 after the changes to the days, the end and the
    // interval.
    EXPECT_EQ(stored().from, 540);
}

// Two requests can be open at once when a switch goes on, off and on again. The result that
// arrives last counts, whichever request was made first.
TEST_F(GeneralSettingsTest, EverySwitchOnAsksAndTheLastAnswerDecides)
{
    open();
    // Two held answers, given in reverse order.
    QList<std::shared_ptr<QuorvelKit::Notifier>> waits;
    QList<bool> answers;
    int asked = 0;
    // Each request takes a number and sleeps until the list holds an answer at that place. The
    // loop looks again after every wake-up, so being woken without an answer does not end it.
    center->answerRequest = [&]() -> QCoro::Task<bool> {
        // Taken before the first suspension, so the numbers follow the order of asking.
        const int mine = asked++;
        auto wait = std::make_shared<QuorvelKit::Notifier>();
        waits.append(wait);
        while (answers.size() <= mine) co_await wait->next();
        co_return answers.at(mine);
    };
    general->setNotifyingSwitch(QStringLiteral("remindToTrack"), true);
    general->setNotifyingSwitch(QStringLiteral("remindToTrack"), false);
    general->setNotifyingSwitch(QStringLiteral("remindToTrack"), true);
    // Counted with no wait in between: switching on asks within the call itself.
    EXPECT_EQ(asked, 2) << "switching off does not ask";
    EXPECT_TRUE(settings.remindToTrack());

    QSignalSpy answered(general.get(), &GeneralSettingsModel::permissionAnswered);
    answers = {true, false}; // the second request is answered first: refused
    // Wakes only the second request, which finds its answer, false, at index 1. The first has its
    // answer in the list too but sleeps until it is notified.
    waits.at(1)->notify();
    ASSERT_TRUE(runUntil([&] { return answered.size() == 1; }));
    EXPECT_TRUE(general->notificationsDenied());
    // The older request now returns true and replaces the refusal.
    waits.at(0)->notify();
    ASSERT_TRUE(runUntil([&] { return answered.size() == 2; }));
    EXPECT_FALSE(general->notificationsDenied()) << "the last answer to arrive decides";

    // A coroutine lambda reaches its captures through the lambda object, so it is replaced only
    // after both held requests have returned.
    center->answerRequest = {};
    center->denied = true;
    general->setNotifyingSwitch(QStringLiteral("remindToTrack"), true);
    ASSERT_TRUE(runUntil([&] { return general->notificationsDenied(); }));
    general->setNotifyingSwitch(QStringLiteral("remindToTrack"), false);
    EXPECT_TRUE(general->notificationsDenied()) << "switching off keeps the warning";
}

// A permission question that fails is answered as the safe side (a request
// as refused, so the warning shows; the check as not refused) and its
// failure stays in the log instead of vanishing.
TEST_F(GeneralSettingsTest, AFailedPermissionQuestionIsLoggedAndAnswered)
{
    open();
    // Started after open(), because the lines are compared as a whole at the end and only the two
    // failures may be among them.
    QuorvelTest::ActionsLog log;
    center->requestFailure = QStringLiteral("The notification service is gone");
    center->deniedFailure = QStringLiteral("No answer from the notification service");
    QSignalSpy answered(general.get(), &GeneralSettingsModel::permissionAnswered);
    general->setNotifyingSwitch(QStringLiteral("remindToTrack"), true);
    const bool requestAnswered = runUntil([&] { return answered.size() == 1; });
    // Kept in a variable, since shown() below changes the value again.
    const bool deniedAfterRequest = general->notificationsDenied();
    // The reminder is on, so showing the tab runs the check for a refusal, a different question
    // from the request above and with its own failure.
    general->shown();
    const bool checkAnswered = runUntil([&] { return answered.size() == 2; });
    ASSERT_TRUE(requestAnswered);
    EXPECT_TRUE(deniedAfterRequest);
    ASSERT_TRUE(checkAnswered);
    EXPECT_FALSE(general->notificationsDenied());
    EXPECT_EQ(log.lines(),
              (QStringList{QStringLiteral("Asking to show notifications failed: The notification service is gone"),
                           QStringLiteral("Asking whether notifications are denied failed: No answer from the "
                                          "notification service")}));
}

// ---- Parallel work ----

TEST_F(GeneralSettingsTest, TheAgentRowsEnableWithLogsAndTheDayReviewWithBoth)
{
    // Notifications alone enable nothing, as the second case shows. Together with the logs they
    // add only the day review, while the agent rows and the findings follow the logs.
    const struct {
        bool logs, notify;
        bool agents, dayReview;
    } cases[] = {{false, false, false, false}, {false, true, false, false}, {true, false, true, false},
                 {true, true, true, true}};
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "logs " << c.logs << ", notify " << c.notify);
        settings.setUseAgentLogs(c.logs);
        settings.setNotifySwitches(c.notify);
        EXPECT_EQ(general->agentRowsEnabled(), c.agents);
        EXPECT_EQ(general->dayReviewEnabled(), c.dayReview);
        EXPECT_EQ(general->logFindingsEnabled(), c.logs);
    }
}

TEST_F(GeneralSettingsTest, AnAgentWithoutItsFolderSaysNotFound)
{
    // Only the first of the three folders exists when the tab opens, so the other two rows carry
    // the mark. The "~" in the paths stands for the home given in open().
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".claude/projects")));
    open();
    QStringList paths;
    for (const QVariant& row : general->agentRows()) paths.append(row.toMap().value("path").toString());
    EXPECT_EQ(paths, (QStringList{"~/.claude/projects", "~/.codex/sessions \u00B7 Not found",
                                  "~/.copilot/session-state \u00B7 Not found"}));
    // Created while the tab is already open: the folders are looked up again when it is shown, so
    // the mark goes without a restart.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".codex/sessions")));
    showTab();
    EXPECT_EQ(general->agentRows().at(1).toMap().value("path").toString(), QStringLiteral("~/.codex/sessions"));
}

TEST_F(GeneralSettingsTest, AgentLogsAskForPermissionOnlyWhileSwitchNotificationsAreOn)
{
    open();
    // Compared with a count taken here, so that requests made while opening don't matter.
    const int before = center->authorizationRequests;
    settings.setNotifySwitches(false);
    general->setUseAgentLogs(true);
    EXPECT_EQ(center->authorizationRequests, before);
    // Back to off, so that the next call really switches the logs on.
    general->setUseAgentLogs(false);
    settings.setNotifySwitches(true);
    general->setUseAgentLogs(true);
    // Read straight after the call, because the request is counted when it is made and not when it
    // is answered.
    EXPECT_EQ(center->authorizationRequests, before + 1);
}

TEST_F(GeneralSettingsTest, TheLastAgentUntickedClearsEveryAgentButKeepsTheLogs)
{
    open();
    general->setUseAgentLogs(true);
    for (const char* source : {"claude", "codex", "copilot"}) general->setSource(QString::fromLatin1(source), false);
    EXPECT_TRUE(settings.activitySources().empty());
    // A source that is off is stored as false. A missing key would give an invalid value, which is
    // not equal to QVariant(false).
    for (const char* key : {"activity.claude", "activity.codex", "activity.copilot"})
        EXPECT_EQ(defaults->value(QString::fromLatin1(key)), QVariant(false)) << key;
    EXPECT_TRUE(settings.useAgentLogs());
    for (const QVariant& row : general->agentRows()) EXPECT_FALSE(row.toMap().value("on").toBool());
}

TEST_F(GeneralSettingsTest, ShowingTheLogFindingsOpensTheOnboardingInTheMainWindow)
{
    open();
    int opened = 0;
    // Counts the calls, so that opening the window twice would show as well.
    desktop->setOpenMainWindow([&] { ++opened; });
    general->showLogFindings();
    EXPECT_TRUE(desktop->onboarding());
    EXPECT_EQ(opened, 1);
}

// ---- Linked repositories ----

TEST_F(GeneralSettingsTest, TheLinkedListHoldsKnownLinksAndNoProjectMarksByNumber)
{
    open();
    settings.setUseAgentLogs(true);
    // Watches the list model's signals and indexes through the changes below, and is attached
    // before the first link so that it sees the rows come in.
    QAbstractItemModelTester tester(general->linkedList());
    splits()->linkRepository(acmeRepository("repo10"), QStringLiteral("p1"));
    splits()->linkRepository(acmeRepository("repo2"), QStringLiteral("p2"));
    // A project that isn't in this workspace's catalogue: the link is taken by the advisor but
    // gets no row.
    splits()->linkRepository(acmeRepository("elsewhere"), QStringLiteral("other-workspace"));
    splits()->setLink(acmeRepository("Loose"), Quorvel::SplitAdvisor::LinkChoice::noProject());
    // One rule leads to a project in the catalogue and one to an id that isn't there, which the
    // summary calls "a project".
    splits()->setBranchRules(acmeRepository("repo2"), QStringLiteral("p2"),
                             {BranchRule{QStringLiteral("acme/*"), QStringLiteral("p1"), std::nullopt},
                              BranchRule{QStringLiteral("x/*"), QStringLiteral("gone"), std::nullopt}});
    // Digits are compared as numbers, so repo2 comes before repo10; plain text order would turn
    // them round.
    EXPECT_EQ(linkedNames(), (QStringList{"Loose", "repo2", "repo10"}));
    const auto& rows = general->linkedRows();
    // An empty project id marks a repository that was set to no project.
    EXPECT_EQ(rows[0].projectId, QString());
    EXPECT_EQ(rows[1].projectName, QStringLiteral("Website"));
    EXPECT_EQ(rows[1].summary, QStringLiteral("acme/* \u2192 Acme \u00B7 x/* \u2192 a project"));
    EXPECT_EQ(rows[2].summary, QString());
}

TEST_F(GeneralSettingsTest, ChoosingInThePickerLinksUnlinksOrDoesNothing)
{
    open();
    settings.setUseAgentLogs(true);
    splits()->setBranchRules(acmeRepository("site"), QStringLiteral("p1"),
                             {BranchRule{QStringLiteral("acme/*"), QStringLiteral("p2"), std::nullopt}});
    splits()->setLink(acmeRepository("loose"), Quorvel::SplitAdvisor::LinkChoice::noProject());
    // The tab addresses a row by the repository's key, while the advisor's maps go by its
    // identity.
    const QString site = acmeRepository("site").key;
    const QString loose = acmeRepository("loose").key;
    // Connected after the preparations, so that only the choices made in the picker are counted.
    QSignalSpy chosen(splits(), &Quorvel::SplitAdvisor::chosenChanged);
    QSignalSpy noProject(splits(), &Quorvel::SplitAdvisor::noProjectChanged);

    // Both calls choose what is already set; the null value is the picker's "no project". They
    // must change nothing and show no notice, which would offer to undo something that never
    // happened.
    general->chooseProject(site, QStringLiteral("p1"));
    general->chooseProject(loose, QVariant::fromValue(nullptr));
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(noProject.isEmpty());
    EXPECT_FALSE(model->notices()->hasNotice());

    general->chooseProject(site, QVariant::fromValue(nullptr));
    ASSERT_TRUE(model->notices()->hasNotice());
    EXPECT_EQ(model->notices()->current()->text(), QStringLiteral("Unlinked site"));
    EXPECT_EQ(model->notices()->current()->actionTitle(), QStringLiteral("Undo"));
    // Unlinking records the repository as having no project and drops its branch rules. That is
    // why it stays in the linked list, now without a project.
    EXPECT_EQ(splits()->noProject().count(*acmeRepository("site").identity), 1u);
    EXPECT_EQ(splits()->rules().count(*acmeRepository("site").identity), 0u);
    EXPECT_EQ(linkedNames(), (QStringList{"loose", "site"}));

    // The undo has to bring back the rules as well as the link, although the advisor held none
    // after the unlinking.
    model->notices()->performAction();
    EXPECT_EQ(splits()->chosen().at(*acmeRepository("site").identity), QStringLiteral("p1"));
    ASSERT_EQ(splits()->rules().count(*acmeRepository("site").identity), 1u);
    EXPECT_EQ(splits()->rules().at(*acmeRepository("site").identity).front().pattern, QStringLiteral("acme/*"));

    // Choosing a project moves the repository from one map to the other; it must not remain in
    // both.
    general->chooseProject(loose, QStringLiteral("p3"));
    EXPECT_EQ(splits()->chosen().at(*acmeRepository("loose").identity), QStringLiteral("p3"));
    EXPECT_EQ(splits()->noProject().count(*acmeRepository("loose").identity), 0u);
}

TEST_F(GeneralSettingsTest, IgnoringMovesTheRowAndStoppingDoesNotBringItBack)
{
    open();
    settings.setUseAgentLogs(true);
    splits()->linkRepository(acmeRepository("site"), QStringLiteral("p1"));
    // Takes the key of the linked row. Ignoring removes the link itself and does not just hide it.
    general->ignore(acmeRepository("site").key);
    EXPECT_TRUE(general->linkedRows().empty());
    EXPECT_EQ(ignoredNames(), QStringList{"site"});
    EXPECT_EQ(model->notices()->current()->text(), QStringLiteral("Ignored site"));

    // Goes by the row's id, since an ignored row may have no name. The link went when the
    // repository was ignored, so stopping leaves it in neither list.
    general->stopIgnoring(general->ignoredRows().front().id);
    EXPECT_TRUE(general->ignoredRows().empty());
    EXPECT_TRUE(general->linkedRows().empty());
    EXPECT_FALSE(general->sections().contains(QStringLiteral("ignored")));
}

TEST_F(GeneralSettingsTest, IgnoredRowsGoByCodePointsWithTheNamelessLastByFingerprint)
{
    open();
    settings.setUseAgentLogs(true);
    QAbstractItemModelTester tester(general->ignoredList());
    // The last name starts with a full-width A, U+FF21. By code point "B" (0x42) comes before "a"
    // (0x61), and U+FF21 after both, where an order that ignores case or width would differ.
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("\uFF21wide")})
        ASSERT_TRUE(splits()->ignoreRepository(acmeRepository(name)));
    // The setter takes the whole set, so the present hashes are read first and the two new ones
    // added to them. These have no names, and they go in with the higher one first so that the
    // sorting shows.
    auto hashes = splits()->ignoredHashes();
    hashes.insert(QStringLiteral("ffff"));
    hashes.insert(QStringLiteral("0000"));
    splits()->setIgnoredHashes(hashes);
    EXPECT_EQ(ignoredNames(), (QStringList{"B", "a", "\uFF21wide", "-0000", "-ffff"}));
}

} // namespace
