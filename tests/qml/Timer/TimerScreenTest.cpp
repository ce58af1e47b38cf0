// The timer screen against the stateful stand-in: idle in timer mode above
// the week's entries, the manual form, a running entry with its Pomodoro
// capsule, a split chip and the stop button, the project popover of the
// field buttons; and the controls' sizes, labels and keys.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "integration/Services/Desktop/DesktopOffersHarness.h"
#include "support/LoadedView.h"

#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Timer/Editor/DayPickerModel.h"
#include "Timer/Editor/ManualTimesModel.h"
#include "Timer/EntryFieldButtonsModel.h"
#include "Timer/TimerBarModel.h"

#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;
using QuorvelStandin::StandinCatalog;

// What screen readers read for an item.
QString accessibleName(QQuickItem* item)
{
    // The name is an attached property, which QObject::property cannot read by that path.
    // Evaluating the expression in the item's own QML context, with the item as scope, reads it as
    // the item's file declares it.
    QQmlExpression e(qmlContext(item), item, QStringLiteral("Accessible.name"));
    return e.evaluate().toString();
}

class TimerScreenTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    // Wednesday 9 January 2030, 15:00 in Berlin.
    static constexpr int wednesday = 2 * 24 * 60 + 5 * 60;

    void SetUp() override
    {
        // The base set-up comes first, as the lines below already use its server, workspace and
        // email.
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        server.catalog().setProjects(
            workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}, {"isBillable", true}}),
                                  StandinCatalog::project("p2", "Research", {{"color", "#D9822B"}})});
        server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Meetings"}},
                                                       QJsonObject{{"id", "t2"}, {"name", "Focus"}}});
        server.account().setPreferences(email, {{QStringLiteral("pomodoroEnabled"), true},
                                                {QStringLiteral("pomodoroMinutes"), 25}});
        storeSignIn();
        // The harness clock stands at Wednesday 15:00. Times below are minutes on the same scale:
        // wednesday is 2 * 1440 + 300 = 3180, so minute 0 is Monday 10:00 in Berlin, "call" runs
        // Tuesday 10:30 to 11:15 and "review" Wednesday 11:40 to 12:40.
        now = minute(wednesday);
        put("call", "Client call", 24 * 60 + 30, 24 * 60 + 75, {{"projectId", "p2"}, {"tagIds", QJsonArray{"t1"}}});
        put("review", "Design review", wednesday - 200, wednesday - 140, {{"projectId", "p1"}, {"isBillable", true}});
    }
    void TearDown() override
    {
        // The view goes first: it was given plain pointers to the model and the desktop, which
        // have to outlive it.
        QuorvelTest::closeView(view);
        WithAppDesktop::TearDown();
    }

    void put(const char* id, const char* description, int start, std::optional<int> stop, const QJsonObject& extra = {})
    {
        seed(QString::fromLatin1(id), QString::fromLatin1(description), start, stop);
        QJsonObject entry = *server.timeEntries().entry(workspace, QString::fromLatin1(id));
        for (auto it = extra.begin(); it != extra.end(); ++it) entry.insert(it.key(), it.value());
        server.timeEntries().put(workspace, entry);
    }

    // Starts the model against the seeded server and shows the whole timer screen over it. The
    // order matters: the view takes the tracker as a property, so the model must have started and
    // have one, and the desktop must exist for the environment. Afterwards view and bar can be
    // used by the test.
    void open()
    {
        model = makeModel();
        openDesktop();
        QuorvelTest::waitFor(model->start());
        ASSERT_TRUE(model->tracker());
        ASSERT_TRUE(runUntil([&] { return model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
        // The profile and the catalogue are waited for besides the entries, so that the pickers
        // have projects to offer from the first click.
        ASSERT_TRUE(runUntil([&] { return model->me() && !model->tracker()->catalog().projects().empty(); }));
        // The tracker is handed over as a plain QObject pointer inside the QVariant, the form in
        // which a QML property takes an object. The window size matters to the popover test, which
        // measures against its edges.
        view = std::make_unique<LoadedView>(
            QStringLiteral("qrc:/Quorvel/Timer/TimerView.qml"),
            QuorvelTest::Environment{model.get(), desktop.get()},
            QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(model->tracker()))}},
            QSize(1000, 560));
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        // The bar model is looked up by object name among the view's objects.
        bar = view->find<Quorvel::TimerBarModel>(QStringLiteral("timerBarModel"));
        ASSERT_NE(bar, nullptr);
    }

    // Called last in a test, so that warnings QML raised during the interaction count as well as
    // those from loading.
    void expectNoWarnings() { EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString(); }
    QQuickItem* item(const char* name) { return view->find<QQuickItem>(QString::fromLatin1(name)); }
    // Sends a real left click through the window at the item's centre, so the item has to be where
    // the pointer can reach it. A missing item fails here instead of crashing in centre().
    void click(QQuickItem* target)
    {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(target));
    }

    std::unique_ptr<LoadedView> view;
    // Set by open() from within the view and not owned here, so it must not be used once the view
    // is closed.
    Quorvel::TimerBarModel* bar = nullptr;
};

// SetUp's two entries are both stopped, so nothing runs and the bar offers a start.
TEST_F(TimerScreenTest, IdleInTimerModeAboveTheWeek)
{
    open();
    QQuickItem* idle = item("idleDuration");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->property("text").toString(), QStringLiteral("0:00:00"));
    EXPECT_EQ(idle->width(), 86);
    QQuickItem* start = item("startButton");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->width(), 38);
    EXPECT_EQ(start->height(), 38);
    EXPECT_EQ(accessibleName(start), QStringLiteral("Start timer"));
    EXPECT_TRUE(item("modePicker")->isVisible());
    // With nothing running the subtitle is empty; the chip test checks the text a running entry
    // gives.
    EXPECT_EQ(view->root()->property("subtitle").toString(), QString());
    // Asks just that a picture was written. How it looks is not compared here.
    EXPECT_FALSE(view->saveScreen(QStringLiteral("timer-idle")).isEmpty());
    expectNoWarnings();
}

// Start 09:00 and end 09:15 are set on the model, then 1:30 is typed into the duration field.
// Return commits it by keeping the start and moving the end: 09:00 + 1:30 = 10:30.
TEST_F(TimerScreenTest, ManualModeShowsTheFormAndReturnCommitsTheDuration)
{
    open();
    click(item("mode-manual"));
    // The form's model and its fields appear some time after the click, so both are waited for
    // before either is used.
    ASSERT_TRUE(runUntil([&] { return bar->manualTimes() != nullptr && item("durationField"); }));
    EXPECT_FALSE(item("startButton")->isVisible());
    auto* form = bar->manualTimes();
    form->setStartText(QStringLiteral("09:00"));
    form->setEndText(QStringLiteral("09:15"));
    QQuickItem* duration = item("durationField");
    click(duration);
    ASSERT_TRUE(runUntil([&] { return duration->hasActiveFocus(); }));
    // Selects the duration already in the field, so that the typed text replaces it rather than
    // being added to it.
    QTest::keyClick(view->window(), Qt::Key_A, Qt::ControlModifier);
    QuorvelTest::typeText(view->window(), QStringLiteral("1:30"));
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return form->endText() == QStringLiteral("10:30"); }));
    EXPECT_EQ(duration->property("text").toString(), QStringLiteral("1:30:00"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("timer-manual")).isEmpty());
    expectNoWarnings();
}

// The desktop controller with its own split advisor reading agent logs the
// test writes, and the same screen over it.
class TimerScreenChipTest : public DesktopTesting::DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t2"}, {"name", "Focus"}}});
        setPreferences({{QStringLiteral("pomodoroEnabled"), true}, {QStringLiteral("pomodoroMinutes"), 25}});
    }
    void TearDown() override
    {
        // As in the other fixture, the view is closed before the harness takes down the objects it
        // points to.
        QuorvelTest::closeView(view);
        DesktopOffersHarness::TearDown();
    }

    QQuickItem* item(const char* name) { return view->find<QQuickItem>(QString::fromLatin1(name)); }
    void click(QQuickItem* target)
    {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(target));
    }

    std::unique_ptr<LoadedView> view;
};

// Brings up a running entry together with everything that may appear beside it, then stops it with
// the button. The entry starts 12 minutes before the harness's clock, which stands still during
// the test, so the duration can be compared exactly.
TEST_F(TimerScreenChipTest, ARunningEntryWithItsCapsuleSplitChipAndStopButton)
{
    seedEntry(QStringLiteral("run"), QStringLiteral("Write the release notes"), *now.addingSeconds(-12 * 60), std::nullopt,
              QStringLiteral("p1"));
    // The tag is written into the server's copy before the offers start, so the model loads the
    // entry with it.
    QJsonObject entry = serverEntry(QStringLiteral("run"));
    entry.insert(QStringLiteral("tagIds"), QJsonArray{"t2"});
    server.timeEntries().put(workspace, entry);
    // The agents' work since the start suggests a split of the running entry.
    readAgentLogs();
    // The three instants are the entry's start, its middle and the present: 12 minutes ago, 6
    // minutes ago and now. The agents' work thus falls within the running entry.
    agentsSwitched(*now.addingSeconds(-12 * 60), *now.addingSeconds(-6 * 60), now);
    startOffers();
    // The profile and the running entry have to be there before the checkouts are linked and the
    // logs awaited.
    ASSERT_TRUE(runUntil([&] { return model->me() && model->tracker()->running(); }));
    linkCheckouts();
    ASSERT_TRUE(logsRead());
    // The bar alone: the harness's controller has no proposals inbox for the entry list below it.
    view = std::make_unique<LoadedView>(
        QStringLiteral("qrc:/Quorvel/Timer/TimerBar.qml"), QuorvelTest::Environment{model.get(), desktop.get()},
        QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(model->tracker()))}},
        QSize(1000, 80));
    ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    auto* bar = view->find<Quorvel::TimerBarModel>(QStringLiteral("timerBarModel"));
    ASSERT_NE(bar, nullptr);
    // The function reads the fixture's now at the time of each call. It holds a pointer to the
    // fixture, which is fine as TearDown closes the view before the harness goes.
    bar->setClock([this] { return now; }); // the device's clock is the harness's
    ASSERT_TRUE(runUntil([&] { return bar->running(); }));
    // The chip depends on the logs and the suggestion made from them, so it is waited for together
    // with the stop button before anything is measured.
    ASSERT_TRUE(runUntil([&] { return item("SplitSuggestionChip") && item("stopButton")->isVisible(); }));
    EXPECT_FALSE(item("modePicker")->isVisible());
    EXPECT_FALSE(item("startButton")->isVisible());
    QQuickItem* stop = item("stopButton");
    EXPECT_EQ(stop->width(), 38);
    EXPECT_EQ(stop->height(), 38);
    EXPECT_EQ(accessibleName(stop), QStringLiteral("Stop timer"));
    // The entry began 12 * 60 seconds before now, which gives 0:12:00.
    EXPECT_EQ(item("durationText")->property("text").toString(), QStringLiteral("0:12:00"));
    EXPECT_TRUE(item("pomodoroStatus")->isVisible());
    EXPECT_EQ(bar->subtitle(), QStringLiteral("Running: Write the release notes"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("timer-running")).isEmpty());

    // The stop button stops the timer on the stand-in.
    click(item("stopButton"));
    ASSERT_TRUE(runUntil([&] { return serverEntry(QStringLiteral("run")).value(QStringLiteral("stop")).isString(); }));
    ASSERT_TRUE(runUntil([&] { return !bar->running() && item("startButton")->isVisible(); }));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

// The entry starts at 14:48, 12 minutes before now. Choosing 30 minutes ago and saving must move
// the start to 14:30 on the server.
TEST_F(TimerScreenTest, TheStartPopoverOpensInsideTheWindowAndMovesTheStart)
{
    put("run", "Write the release notes", wednesday - 12, std::nullopt);
    open();
    ASSERT_TRUE(runUntil([&] { return bar->running() && item("runningDuration"); }));
    click(item("runningDuration"));
    // A popup is a QObject but not an item, so it is looked up as an object and its place is
    // measured on its background item.
    auto* popup = view->find<QObject>(QStringLiteral("startPopover"));
    ASSERT_NE(popup, nullptr);
    // The property opened turns true once the opening transition has ended, so the panel is
    // measured at rest.
    ASSERT_TRUE(runUntil([&] { return popup->property("opened").toBool(); }));
    auto* panel = popup->property("background").value<QQuickItem*>();
    ASSERT_NE(panel, nullptr);
    // Scene coordinates are those of the window's content, so the edges can be compared with the
    // window's width and height directly.
    const QRectF inWindow = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    EXPECT_GE(inWindow.left(), 0);
    EXPECT_LE(inWindow.right(), view->window()->width());
    EXPECT_LE(inWindow.bottom(), view->window()->height());
    EXPECT_FALSE(view->saveScreen(QStringLiteral("timer-start-popover")).isEmpty());

    // Its quick starts are where a click reaches them.
    QQuickItem* ago30 = nullptr;
    // The pointer is assigned within the condition, so the item clicked next is the very one found
    // visible.
    ASSERT_TRUE(runUntil([&] { return (ago30 = item("ago30")) && ago30->isVisible(); }));
    click(ago30);
    click(item("save"));
    ASSERT_TRUE(runUntil([&] { return !popup->property("opened").toBool(); }));
    // Asks the server until the start arrives, since the popover may close before the change is
    // stored. If it does not arrive in time, the entry as stored is printed with the failure.
    ASSERT_TRUE(runUntil([&] {
        const auto entry = server.timeEntries().entry(workspace, QStringLiteral("run"));
        return entry && entry->value(QStringLiteral("start")).toString() == isoText(minute(wednesday - 30));
    })) << QJsonDocument(*server.timeEntries().entry(workspace, QStringLiteral("run"))).toJson().toStdString();
    expectNoWarnings();
}

// Nothing runs, so the chosen project goes to the draft of the next entry. The choice is made from
// the keyboard alone: filter by name, Down to the match, Return.
TEST_F(TimerScreenTest, TheProjectPopoverOpensFromItsButtonAndClosesAfterAChoice)
{
    open();
    click(item("projectButton"));
    QQuickItem* picker = nullptr;
    ASSERT_TRUE(runUntil([&] { return (picker = item("projectPicker")) && picker->isVisible(); }));
    // Gives the popover a moment to settle before its picture is taken.
    server.settle(100);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("timer-project-popover")).isEmpty());
    QuorvelTest::typeText(view->window(), QStringLiteral("Website"));
    QTest::keyClick(view->window(), Qt::Key_Down);
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !bar->fields()->choosingProject(); }));
    EXPECT_EQ(bar->draft().projectId, QStringLiteral("p1"));
    // Only p1 was seeded as billable, so the flag must have come with the project.
    EXPECT_TRUE(bar->fields()->billable()) << "Website is billable";
    expectNoWarnings();
}


// Creating a tag or a project from the field buttons' pickers and closing the
// popover before the server answers: the picker is gone when the creation
// ends, and the new tag still reaches the running entry, the new project the
// draft.
TEST_F(TimerScreenTest, WhatAPickerCreatesReachesTheEntryAfterItsPopoverClosed)
{
    put("run", "Write the release notes", wednesday - 12, std::nullopt, {{"tagIds", QJsonArray{"t2"}}});
    open();
    // The bar must know of the running entry, or the tag would be chosen for a draft instead.
    ASSERT_TRUE(runUntil([&] { return bar->running() && model->tracker()->settings(); }));

    const QByteArray tagsPath = "/api/workspaces/w1/tags";
    // From here a POST to this path gets no answer until release(). That leaves time to close the
    // popover while the creation is under way.
    server.faults().hold("POST", tagsPath);
    click(item("tagsButton"));
    QQuickItem* picker = nullptr;
    ASSERT_TRUE(runUntil([&] { return (picker = item("tagPicker")) && picker->isVisible(); }));
    // The name contains markup on purpose of the comparison below: it has to come back character
    // for character, neither escaped nor rendered.
    QuorvelTest::typeText(view->window(), QStringLiteral("Deep <b>work</b>"));
    ASSERT_TRUE(runUntil([&] { return item("row:create"); }));
    QTest::keyClick(view->window(), Qt::Key_Return);
    // Escape may be pressed only once the request has reached the server; earlier, the popover
    // could close before the creation was sent.
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    QTest::keyClick(view->window(), Qt::Key_Escape);
    // Both are needed: the model has ended the choice and the picker can no longer be found in the
    // view, so nothing of it is left to receive the answer.
    ASSERT_TRUE(runUntil([&] { return !bar->fields()->choosingTags() && !item("tagPicker"); }));
    server.release("POST", tagsPath);

    QString created;
    ASSERT_TRUE(runUntil([&] {
        // The server gives the new tag its id, so it is found by name; the id is needed for the
        // comparison with the stored entry.
        for (const auto& tag : model->tracker()->catalog().tags())
            if (tag.name == QStringLiteral("Deep <b>work</b>")) created = tag.id;
        return !created.isEmpty();
    }));
    ASSERT_TRUE(runUntil([&] {
        const auto entry = server.timeEntries().entry(workspace, QStringLiteral("run"));
        // Arrays compare in order: the entry's earlier tag t2 stays first and the new one is added
        // after it.
        return entry && entry->value(QStringLiteral("tagIds")).toArray() == QJsonArray{"t2", created};
    })) << QJsonDocument(*server.timeEntries().entry(workspace, QStringLiteral("run"))).toJson().toStdString();
    EXPECT_EQ(bar->fields()->tagNames(), QStringLiteral("Focus, Deep <b>work</b>"));

    // The same for a project chosen for the next entry's draft.
    QuorvelTest::waitFor(model->stopTimer(now));
    // The button is looked up afresh after the stop, as the idle bar may show other items than the
    // running one.
    ASSERT_TRUE(runUntil([&] { return !bar->running() && item("projectButton") && item("projectButton")->isVisible(); }));
    const QByteArray projectsPath = "/api/workspaces/w1/projects";
    server.faults().hold("POST", projectsPath);
    click(item("projectButton"));
    ASSERT_TRUE(runUntil([&] { return (picker = item("projectPicker")) && picker->isVisible(); }));
    QuorvelTest::typeText(view->window(), QStringLiteral("Brand new"));
    ASSERT_TRUE(runUntil([&] { return item("row:create"); }));
    // Up from no highlight: the last row, the create row.
    QTest::keyClick(view->window(), Qt::Key_Up);
    QTest::keyClick(view->window(), Qt::Key_Return);
    // One held request again: the first was released above, so this one is the project's.
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !bar->fields()->choosingProject() && !item("projectPicker"); }));
    server.release("POST", projectsPath);
    // The draft had no project until now, so any value here was set by the released creation.
    ASSERT_TRUE(runUntil([&] { return bar->draft().projectId.has_value(); }));
    const auto* project = model->tracker()->catalog().project(bar->draft().projectId);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->name, QStringLiteral("Brand new"));
    EXPECT_EQ(bar->fields()->projectName(), QStringLiteral("Brand new"));
    expectNoWarnings();
}

// The manual form left open over midnight: the day it shows follows the
// device's clock to the new day, and the entry is added on the day shown. A
// day the user picked stays.
TEST_F(TimerScreenTest, TheManualFormShowsAndAddsTheNewDayAfterMidnight)
{
    open();
    // The device's clock a moment before midnight in Berlin (23:00 UTC).
    // Shared with the bar, which may read it until the view goes.
    auto device = std::make_shared<Instant>(*minute(wednesday + 9 * 60 - 1).addingSeconds(59.5));
    // The function holds its own share of the instant, while the test goes on moving the same
    // instant through device. It starts at 23:59:59.5.
    bar->setClock([device] { return *device; });
    click(item("mode-manual"));
    Quorvel::ManualTimesModel* form = nullptr;
    ASSERT_TRUE(runUntil([&] { return (form = bar->manualTimes()) && item("durationField"); }));
    // Days are worked out in the tracker's own time, as the form does, because midnight in Berlin
    // is 23:00 UTC and a UTC day would change an hour late.
    const QuorvelKit::UserTime time = model->tracker()->time();
    const QuorvelKit::DayKey wednesdayKey = time.dayKey(minute(wednesday));
    const QuorvelKit::DayKey thursday = time.addingDays(1, wednesdayKey);
    EXPECT_EQ(form->dayPicker()->day(), wednesdayKey);
    const QString shownBefore = form->dayPicker()->shownText();

    *device = *minute(wednesday + 9 * 60).addingSeconds(1);
    // Nothing tells the form that the clock moved; it has to notice by itself, hence the long
    // limit of 5000.
    ASSERT_TRUE(runUntil([&] { return form->dayPicker()->day() == thursday; }, 5000));
    EXPECT_NE(form->dayPicker()->shownText(), shownBefore);
    form->setStartText(QStringLiteral("00:05"));
    form->setEndText(QStringLiteral("00:20"));
    click(item("addButton"));
    QJsonObject added;
    ASSERT_TRUE(runUntil([&] {
        // Found by its start, Thursday 00:05, which is 9 hours and 5 minutes after Wednesday
        // 15:00. An entry added on the old day would start 24 hours earlier and not match.
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            if (e.value(QStringLiteral("start")).toString() == isoText(minute(wednesday + 9 * 60 + 5))) added = e;
        return !added.isEmpty();
    }));
    EXPECT_EQ(added.value(QStringLiteral("stop")).toString(), isoText(minute(wednesday + 9 * 60 + 20)));

    // A picked day is kept across the next midnight.
    form->setDay(wednesdayKey);
    *device = *minute(wednesday + 33 * 60).addingSeconds(1);
    // The clock now stands one second into Friday, 33 hours after Wednesday 15:00. That a day does
    // not change gives no condition to wait for, so the form simply gets time in which it could
    // change.
    server.settle(300);
    EXPECT_EQ(form->dayPicker()->day(), wednesdayKey);
    EXPECT_EQ(form->selectedDay(), wednesdayKey);
    expectNoWarnings();
}

// A duration typed into the manual form: one the end field cannot hold (24
// hours or more) is refused under the field, which changes nothing and moves
// none of the fields; shorter ones move the end, past midnight too.
TEST_F(TimerScreenTest, TheManualFormRefusesADurationOfADayOrMore)
{
    open();
    click(item("mode-manual"));
    ASSERT_TRUE(runUntil([&] { return bar->manualTimes() != nullptr && item("durationField"); }));
    auto* form = bar->manualTimes();
    QQuickItem* duration = item("durationField");
    // What is typed, then the end and the duration shown after Return, each time from 09:00 to
    // 09:15. Refused rows keep 09:15 and 0:15:00; 1440 is the number of minutes in a day. Of the
    // accepted ones 23:59 ends at 08:59 and 16h at 01:00 the next day, as 9 + 16 = 25.
    const struct {
        const char* typed;
        const char* end;
        const char* shown;
        bool refused;
    } cases[] = {
        {"30h", "09:15", "0:15:00", true},
        {"30:00:00", "09:15", "0:15:00", true},
        {"24:00", "09:15", "0:15:00", true},
        {"1440", "09:15", "0:15:00", true},
        {"23:59", "08:59", "23:59:00", false},
        {"1:30", "10:30", "1:30:00", false},
        {"16h", "01:00", "16:00:00", false},
    };
    // Gives an item's rectangle in window coordinates, so that items with different parents can be
    // compared.
    const auto scene = [](QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); };
    // Where the form's fields stand, to click them: left edges in the window.
    const auto places = [&] {
        QList<qreal> lefts;
        for (const char* name : {"dayPicker", "startField", "endField", "durationField", "addButton"})
            lefts.append(scene(item(name)).left());
        return lefts;
    };
    // Measured before any message has been shown, as the standard for the refused cases.
    const QList<qreal> placed = places();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set anew for each case, because an accepted duration has moved the end.
        form->setStartText(QStringLiteral("09:00"));
        form->setEndText(QStringLiteral("09:15"));
        click(duration);
        ASSERT_TRUE(runUntil([&] { return duration->hasActiveFocus(); }));
        QTest::keyClick(view->window(), Qt::Key_A, Qt::ControlModifier);
        QuorvelTest::typeText(view->window(), QString::fromLatin1(c.typed));
        QTest::keyClick(view->window(), Qt::Key_Return);
        // The model holds a duration text while one is being typed; it is gone once Return has
        // been dealt with, whether accepted or refused.
        ASSERT_TRUE(runUntil([&] { return !form->durationText(); }));
        EXPECT_EQ(form->endText(), QString::fromLatin1(c.end));
        EXPECT_EQ(duration->property("text").toString(), QString::fromLatin1(c.shown));
        QQuickItem* message = item("durationError");
        ASSERT_NE(message, nullptr);
        // The message item exists in both cases, so its visibility and its text tell them apart.
        EXPECT_EQ(message->isVisible(), c.refused);
        EXPECT_EQ(message->property("text").toString(),
                  c.refused ? QStringLiteral("Enter a duration under 24 hours.") : QString());
        if (c.refused) {
            // Under the field, at its right edge; the row's fields stay where they were.
            EXPECT_TRUE(runUntil([&] {
                const QRectF field = scene(duration);
                const QRectF under = scene(message);
                // The message needs a width first, as an item not yet laid out would measure as an
                // empty rectangle. One pixel of tolerance allows for rounding.
                return under.width() > 0 && qAbs(under.right() - field.right()) < 1 && under.top() >= field.bottom() - 1;
            })) << scene(message).left() << " " << scene(duration).right();
            // Lets a late layout pass happen, which would otherwise shift the fields after the
            // comparison.
            server.settle(20);
            EXPECT_EQ(places(), placed) << "the fields moved when the message came";
        }
    }
    // A refused duration's message goes once the user types again.
    click(duration);
    QTest::keyClick(view->window(), Qt::Key_A, Qt::ControlModifier);
    QuorvelTest::typeText(view->window(), QStringLiteral("48h"));
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return item("durationError")->isVisible(); }));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("timer-manual-refused-duration")).isEmpty());
    // Typed without another click, so the field must have kept the focus after the refusal.
    QuorvelTest::typeText(view->window(), QStringLiteral("1"));
    EXPECT_TRUE(runUntil([&] { return !item("durationError")->isVisible(); }));
    expectNoWarnings();
}

} // namespace
