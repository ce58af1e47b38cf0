// The timer bar's model over the app model and the desktop controller as the
// app makes them, signed in on the stateful stand-in: the stored mode, the
// items in each state and whatever order the inputs arrive in, starts and
// stops that reach the stand-in or that it refuses, the draft's reset rules,
// the fields record of the draft and of the running entry, the advisor's
// chips and the earlier start from real agent logs, the editor and the focus
// request through the app model, and the window's subtitle.

#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "Activity/ActivityRepository.h"
#include "Records/TimeEntrySuggestion.h"
#include "Timer/Editor/ManualTimesModel.h"
#include "Timer/EntryFieldButtonsModel.h"
#include "Timer/PomodoroStatusModel.h"
#include "Timer/RunningDescriptionModel.h"
#include "Timer/TimerBarModel.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

using namespace DesktopTesting;
using Quorvel::TimerBarModel;
using QuorvelStandin::StandinCatalog;

const QStringList idleItems{"description", "fields", "pomodoro", "idleDuration", "start", "modePicker"};

class TimerBarModelTest : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        server.catalog().setProjects(workspace,
                                     QJsonArray{StandinCatalog::project(QStringLiteral("p1"), QStringLiteral("Acme"),
                                                                        {{"isBillable", true}}),
                                                StandinCatalog::project(QStringLiteral("p2"), QStringLiteral("Beta"))});
        server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Focus"}}});
    }
    void TearDown() override
    {
        bar.reset();
        DesktopOffersHarness::TearDown();
    }

    // The app model and the controller started, the catalog read, and a bar over them.
    void open()
    {
        startOffers();
        ASSERT_TRUE(runUntil([&] { return model->tracker()->catalog().projects().size() == 2; }));
        bar = openBar();
    }

    // A timer running on Acme since 9:00 whose agents switched checkouts at
    // 9:30, read at 10:20: the bar shows the split chip.
    void openOnASuggestedSplit()
    {
        seedEntry(QStringLiteral("r1"), QStringLiteral("Design review"), at(9, 0), std::nullopt, QStringLiteral("p1"));
        readAgentLogs();
        agentsSwitched(at(9, 0), at(9, 30), at(10, 20));
        now = at(10, 20);
        open();
        linkCheckouts();
        ASSERT_TRUE(logsRead());
        bar->setClock([this] { return now; });
        ASSERT_TRUE(runUntil([&] { return bar->chip() == QStringLiteral("split"); })) << "no suggestion from the logs";
    }

    // A split timer running since 8:58 whose agents left Acme at 9:05, read
    // at 9:50 with the drift stated: the advisor finds Acme quiet.
    void startOnAQuietDrift()
    {
        seedSplitRunning();
        readAgentLogs();
        agentsLeftAcme(at(8, 58), at(9, 5), at(9, 50));
        now = at(9, 50);
        open();
        linkCheckouts();
        state(quietDrift(*running(), at(8, 58)));
        ASSERT_TRUE(logsRead());
    }

    // A bar whose inputs arrive as the timer screen binds them.
    std::unique_ptr<TimerBarModel> openBar()
    {
        auto made = std::make_unique<TimerBarModel>();
        made->setApp(model.get());
        made->setDesktop(desktop.get());
        made->setTracker(model->tracker());
        return made;
    }

    // The running entry on the stand-in, as the tracker holds it.
    std::optional<QJsonObject> serverRunning()
    {
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            if (!e.contains(QStringLiteral("stop")) || e.value(QStringLiteral("stop")).isNull()) return e;
        return std::nullopt;
    }

    // Starts with the bar's start button and waits until the timer runs here and on the stand-in.
    void startFromBar()
    {
        bar->start();
        ASSERT_TRUE(runUntil([&] { return bar->running() && serverRunning(); }));
    }

    // Stops with the bar's stop button and waits until nothing runs.
    void stopFromBar()
    {
        bar->stop();
        ASSERT_TRUE(runUntil([&] { return !bar->running() && !serverRunning(); }));
    }

    // A running entry split 60/40 between Acme (billable) and Beta, seeded before open().
    void seedSplitRunning()
    {
        seedEntry(QStringLiteral("r1"), QStringLiteral("Design review"), at(8, 58), std::nullopt, std::nullopt);
        QJsonObject e = serverEntry(QStringLiteral("r1"));
        e.insert(QStringLiteral("isBillable"), true);
        e.insert(QStringLiteral("shares"),
                 QJsonArray{QJsonObject{{"projectId", "p1"}, {"percent", 60}, {"isBillable", true}},
                            QJsonObject{{"projectId", "p2"}, {"percent", 40}, {"isBillable", false}}});
        server.timeEntries().put(workspace, e);
    }

    std::optional<QString> noticeText() const
    {
        const auto& current = model->notices()->current();
        return current ? std::optional(current->text()) : std::nullopt;
    }

    std::unique_ptr<TimerBarModel> bar;
};

// ---- The stored mode and the inputs ----

TEST_F(TimerBarModelTest, TheModeIsStoredAtOnceAndReadBackAnUnknownTextAsTimer)
{
    open();
    EXPECT_EQ(bar->modeName(), QStringLiteral("timer"));
    bar->chooseMode(QStringLiteral("manual"));
    EXPECT_EQ(defaults->stringValue(QStringLiteral("entryMode")), QStringLiteral("manual"));
    bar = openBar();
    EXPECT_EQ(bar->mode(), Quorvel::EntryMode::manual);

    defaults->setValue(QStringLiteral("entryMode"), QStringLiteral("other"));
    bar = openBar();
    EXPECT_EQ(bar->mode(), Quorvel::EntryMode::timer);
}

// The three inputs arrive one at a time, in every order: after each the bar
// is whole, and after the last it shows and does what a bar made in the
// screen's order does. Without the desktop controller it shows no chip.
TEST_F(TimerBarModelTest, TheBarIsWholeWhateverOrderItsInputsArriveIn)
{
    startOnAQuietDrift();
    ASSERT_FALSE(HasFatalFailure());
    bar = openBar();
    bar->setClock([this] { return now; });
    ASSERT_TRUE(runUntil([&] { return bar->chip() == QStringLiteral("drift"); })) << "no drift from the logs";
    defaults->setValue(QStringLiteral("entryMode"), QStringLiteral("manual"));

    enum Input { app, desktopInput, tracker };
    std::vector<Input> order{app, desktopInput, tracker};
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        TimerBarModel made;
        made.setClock([this] { return now; });
        EXPECT_EQ(made.items(), idleItems) << "no input yet";
        EXPECT_NE(made.fields(), nullptr);
        for (Input input : order) {
            if (input == app) made.setApp(model.get());
            if (input == desktopInput) made.setDesktop(desktop.get());
            if (input == tracker) made.setTracker(model->tracker());
            ASSERT_FALSE(made.items().isEmpty());
            EXPECT_EQ(made.running(), made.tracker() != nullptr);
            ASSERT_NE(made.fields(), nullptr);
            EXPECT_EQ(made.fields()->tracker(), made.tracker());
            EXPECT_EQ(made.chip().isEmpty(), !made.tracker() || !made.desktop());
            if (made.app()) {
                EXPECT_EQ(made.mode(), Quorvel::EntryMode::manual);
            }
        }
        EXPECT_EQ(made.items(), bar->items());
        EXPECT_EQ(made.subtitle(), QStringLiteral("Running: Design review"));
        EXPECT_TRUE(made.fields()->showsSplit());
        made.setDesktop(nullptr);
        EXPECT_EQ(made.chip(), QString()) << "no desktop, no chips";
        EXPECT_FALSE(made.items().contains(QStringLiteral("splitChip")));
        // The tracker goes (the workspace closed): idle, the field buttons still there.
        made.setTracker(nullptr);
        EXPECT_FALSE(made.running());
        ASSERT_NE(made.fields(), nullptr);
        EXPECT_FALSE(made.fields()->hasProject());
        EXPECT_EQ(made.subtitle(), QString());
    } while (std::next_permutation(order.begin(), order.end()));
}

// ---- What shows ----

TEST_F(TimerBarModelTest, TheItemsFollowTheModeAndTheRunningEntry)
{
    readAgentLogs();
    agentsSwitched(at(9, 0), at(9, 20), at(9, 40));
    open();
    linkCheckouts();
    bar->setClock([this] { return now; });
    EXPECT_EQ(bar->items(), idleItems);
    EXPECT_EQ(bar->manualTimes(), nullptr);

    bar->chooseMode(QStringLiteral("manual"));
    EXPECT_EQ(bar->items(), (QStringList{"description", "fields", "pomodoro", "manualTimes", "modePicker"}));
    ASSERT_NE(bar->manualTimes(), nullptr);

    ASSERT_TRUE(QuorvelTest::waitFor(model->startTimer({})));
    ASSERT_TRUE(runUntil([&] { return bar->running(); }));
    // The agents' work since the start suggests a split.
    now = at(9, 40);
    ASSERT_TRUE(logsRead());
    bar->setClock([this] { return now; });
    ASSERT_TRUE(runUntil([&] { return bar->chip() == QStringLiteral("split"); })) << "no suggestion from the logs";
    EXPECT_EQ(bar->items(),
              (QStringList{"runningDescription", "fields", "splitChip", "pomodoro", "runningDuration", "stop"}));
    EXPECT_EQ(bar->manualTimes(), nullptr);
    EXPECT_EQ(bar->mode(), Quorvel::EntryMode::manual) << "the mode stays while a timer runs";
}

// The desktop's advisor answers the chips from the agents' logs: a running
// entry on one project gets the split its agents' work suggests until Keep
// as Is; a running split gets its drift until Not Now. (The advisor suggests
// no split of a split entry, so the two never meet on one entry.)
TEST_F(TimerBarModelTest, TheSplitChipFollowsTheAdvisorsDismissal)
{
    openOnASuggestedSplit();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(bar->items().contains(QStringLiteral("splitChip")));
    EXPECT_FALSE(bar->items().contains(QStringLiteral("driftChip")));

    // Keep as Is: the suggestion goes, and a timer on one project has no drift.
    desktop->splits()->dismissSuggestion(QStringLiteral("r1"), workspace);
    ASSERT_TRUE(runUntil([&] { return bar->chip().isEmpty(); }));
    EXPECT_FALSE(bar->items().contains(QStringLiteral("splitChip")));
    EXPECT_FALSE(bar->items().contains(QStringLiteral("driftChip")));
}

TEST_F(TimerBarModelTest, TheDriftChipFollowsTheAdvisorsAnswers)
{
    startOnAQuietDrift();
    ASSERT_FALSE(HasFatalFailure());
    const TimeEntryResponse running = *model->tracker()->running();
    bar = openBar();
    bar->setClock([this] { return now; });
    ASSERT_TRUE(runUntil([&] { return bar->chip() == QStringLiteral("drift"); })) << "no drift from the logs";
    EXPECT_TRUE(bar->items().contains(QStringLiteral("driftChip")));
    EXPECT_FALSE(bar->items().contains(QStringLiteral("splitChip")));
    const auto drift = desktop->splits()->drift(running, model->tracker()->time(),
                                                model->tracker()->catalog().projects(), now);
    ASSERT_TRUE(drift);

    // Not Now: the answered drift goes.
    desktop->splits()->answerDrift(*drift);
    ASSERT_TRUE(answered(running.id));
    ASSERT_TRUE(runUntil([&] { return bar->chip().isEmpty(); }));
    EXPECT_FALSE(bar->items().contains(QStringLiteral("driftChip")));
}

TEST_F(TimerBarModelTest, TheSubtitleNamesTheRunningEntry)
{
    open();
    EXPECT_EQ(bar->subtitle(), QString());
    const std::pair<const char*, QString> cases[] = {
        {"x", QStringLiteral("Running: x")},
        {"", QStringLiteral("Running")},
        {"<b>Fix</b> the header", QStringLiteral("Running: <b>Fix</b> the header")},
    };
    for (const auto& [description, subtitle] : cases) {
        SCOPED_TRACE(description);
        bar->setDraftDescription(QString::fromUtf8(description));
        startFromBar();
        EXPECT_EQ(bar->subtitle(), subtitle);
        stopFromBar();
        EXPECT_EQ(bar->subtitle(), QString());
    }
}

// The Pomodoro capsule reads the user's preferences from the app model, the
// running entry's start and the device's clock.
TEST_F(TimerBarModelTest, ThePomodoroReadsThePreferencesAndTheRunningStart)
{
    setPreferences({{QStringLiteral("pomodoroEnabled"), true}, {QStringLiteral("pomodoroMinutes"), 25}});
    seedEntry(QStringLiteral("r1"), QStringLiteral("Write"), at(8, 50), std::nullopt, std::nullopt);
    open();
    bar->setClock([] { return at(9, 0); });
    ASSERT_TRUE(runUntil([&] { return bar->running() && model->me(); }));
    Quorvel::PomodoroStatusModel::Inputs inputs;
    inputs.enabled = true;
    inputs.focusMinutes = 25;
    inputs.runningStart = at(8, 50);
    const auto expected = Quorvel::PomodoroStatusModel::status(inputs, at(9, 0));
    ASSERT_TRUE(expected);
    ASSERT_TRUE(runUntil([&] { return bar->pomodoro()->shown(); }));
    EXPECT_EQ(bar->pomodoro()->text(), expected->text);
    stopFromBar();
    EXPECT_FALSE(bar->pomodoro()->shown()) << "nothing runs";
}

// ---- Starting and stopping ----

TEST_F(TimerBarModelTest, AStartResetsTheDraftOnlyWhenItIsUnchangedSinceTheClick)
{
    open();
    server.faults().hold("POST", entriesPath);
    bar->setDraftDescription(QStringLiteral("Write"));
    bar->start();
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    bar->setDraftDescription(QStringLiteral("Write more"));
    server.release("POST", entriesPath);
    ASSERT_TRUE(runUntil([&] { return bar->running(); }));
    ASSERT_TRUE(runUntil([&] { return serverRunning().has_value(); }));
    EXPECT_EQ(serverRunning()->value("description").toString(), QStringLiteral("Write"));
    server.settle(50);
    EXPECT_EQ(bar->draftDescription(), QStringLiteral("Write more")) << "typed while the start ran";

    stopFromBar();
    startFromBar();
    ASSERT_TRUE(runUntil([&] { return bar->draftDescription().isEmpty(); }));
    EXPECT_EQ(serverRunning()->value("description").toString(), QStringLiteral("Write more"));
}

TEST_F(TimerBarModelTest, ReturnStartsOnlyInTimerModeAndAPickStartsInBoth)
{
    open();
    bar->submit();
    ASSERT_TRUE(runUntil([&] { return bar->running() && serverRunning(); }));
    EXPECT_EQ(serverRunning()->value("description").toString(), QString()) << "an empty draft starts without description";
    stopFromBar();

    bar->chooseMode(QStringLiteral("manual"));
    bar->setDraftDescription(QStringLiteral("Typed"));
    server.clearRequests();
    bar->submit();
    server.settle(100);
    EXPECT_EQ(server.requestCount("POST", entriesPath), 0);
    EXPECT_FALSE(bar->running());

    QuorvelAPI::TimeEntrySuggestion picked;
    picked.description = QStringLiteral("Earlier");
    picked.projectId = QStringLiteral("p1");
    picked.isBillable = true;
    bar->pick(picked);
    ASSERT_TRUE(runUntil([&] { return serverRunning().has_value(); }));
    EXPECT_EQ(serverRunning()->value("description").toString(), QStringLiteral("Earlier"));
    EXPECT_EQ(serverRunning()->value("projectId").toString(), QStringLiteral("p1"));
    ASSERT_TRUE(runUntil([&] { return bar->running(); }));
    ASSERT_TRUE(runUntil([&] { return bar->draftDescription().isEmpty(); })) << "the draft unchanged since the pick goes";
}

TEST_F(TimerBarModelTest, AStopUsesTheAppClock)
{
    open();
    startFromBar();
    const QString id = serverRunning()->value("id").toString();
    now = at(9, 47);
    stopFromBar();
    EXPECT_EQ(serverEntry(id).value("stop").toString(), isoText(at(9, 47)));
}

// A start or a stop the stand-in refuses shows one error notice in the
// server's words and changes nothing: the draft stays, the timer still runs.
TEST_F(TimerBarModelTest, AStartOrStopTheServerRefusesShowsItsNoticeAndKeepsTheState)
{
    struct Case {
        const char* name;
        bool stopping;
        QByteArray body;
        QString notice;
    };
    const Case cases[] = {
        {"start, its words", false, R"({"title":"The project is archived.","status":400})",
         QStringLiteral("The project is archived.")},
        {"start, no words", false, R"({"status":400})", QStringLiteral("Something went wrong (400). Please try again.")},
        {"stop, its words", true, R"({"title":"The entry is locked.","status":400})", QStringLiteral("The entry is locked.")},
        {"stop, no words", true, R"({"status":400})", QStringLiteral("Something went wrong (400). Please try again.")},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->notices()->dismiss();
        if (c.stopping) {
            startFromBar();
            const QString id = serverRunning()->value("id").toString();
            server.faults().failWith("POST", entriesPath + "/" + id.toUtf8() + "/stop", Answer::problem(400, c.body), 1);
            bar->stop();
            ASSERT_TRUE(runUntil([&] { return noticeText().has_value(); }));
            EXPECT_EQ(noticeText(), c.notice);
            EXPECT_TRUE(model->notices()->current()->isError());
            server.settle(50);
            EXPECT_TRUE(bar->running());
            EXPECT_TRUE(serverRunning().has_value());
            stopFromBar();
        } else {
            bar->setDraftDescription(QStringLiteral("Write"));
            server.faults().failWith("POST", entriesPath, Answer::problem(400, c.body), 1);
            bar->start();
            ASSERT_TRUE(runUntil([&] { return noticeText().has_value(); }));
            EXPECT_EQ(noticeText(), c.notice);
            EXPECT_TRUE(model->notices()->current()->isError());
            ASSERT_TRUE(runUntil([&] { return !bar->running(); }));
            EXPECT_FALSE(serverRunning().has_value());
            EXPECT_EQ(bar->draftDescription(), QStringLiteral("Write")) << "a failed start keeps the draft";
        }
    }
}

// ---- The fields record ----

TEST_F(TimerBarModelTest, TheDraftsBillableFollowsANewlyChosenProject)
{
    open();
    auto* fields = bar->fields();
    EXPECT_FALSE(fields->billable()) << "nothing chosen";
    fields->toggleBillable();
    EXPECT_TRUE(fields->billable());
    EXPECT_EQ(bar->draft().isBillable, true);
    fields->chooseProject(QStringLiteral("p2"), QVariant());
    EXPECT_EQ(bar->draft().isBillable, std::nullopt);
    EXPECT_FALSE(fields->billable()) << "Beta is not billable";
    fields->chooseProject(QStringLiteral("p1"), QVariant());
    EXPECT_TRUE(fields->billable()) << "Acme is";
    fields->changeTags({QStringLiteral("t1")});
    EXPECT_EQ(bar->draft().tagIds, (std::vector<QString>{QStringLiteral("t1")}));
    EXPECT_FALSE(fields->showsSplit());

    // The start sends them.
    startFromBar();
    EXPECT_EQ(serverRunning()->value("projectId").toString(), QStringLiteral("p1"));
    EXPECT_EQ(serverRunning()->value("tagIds").toArray(), QJsonArray{"t1"});
}

// Choosing a project for a split running entry makes it one project again:
// the shares go and the project's billable flag holds (the entry's own when
// the catalog lacks the project); the billable toggle sets every share.
TEST_F(TimerBarModelTest, RunningProjectChoicesEmptyTheSharesAndBillableSetsEveryShare)
{
    seedSplitRunning();
    open();
    ASSERT_TRUE(runUntil([&] { return bar->running(); }));
    EXPECT_TRUE(bar->fields()->showsSplit());
    EXPECT_TRUE(bar->fields()->billable()) << "one part is billable";
    bar->fields()->toggleBillable();
    ASSERT_TRUE(runUntil([&] { return serverEntry(QStringLiteral("r1")).value("isBillable") == false; }));
    const QJsonArray shares = serverEntry(QStringLiteral("r1")).value("shares").toArray();
    ASSERT_EQ(shares.size(), 2);
    for (const auto& share : shares) EXPECT_FALSE(share.toObject().value("isBillable").toBool());
    ASSERT_TRUE(runUntil([&] { return !bar->fields()->billable(); }));

    struct Case {
        const char* name;
        const char* projectId;
        bool billable;
    };
    const Case cases[] = {
        {"a billable project", "p1", true},
        {"a non-billable project", "p2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->fields()->chooseProject(QString::fromLatin1(c.projectId), QVariant());
        ASSERT_TRUE(runUntil([&] {
            const QJsonObject e = serverEntry(QStringLiteral("r1"));
            return e.value("projectId").toString() == QString::fromLatin1(c.projectId)
                   && e.value("shares").toArray().isEmpty();
        })) << QJsonDocument(serverEntry(QStringLiteral("r1"))).toJson().toStdString();
        EXPECT_EQ(serverEntry(QStringLiteral("r1")).value("isBillable").toBool(), c.billable);
        ASSERT_TRUE(runUntil([&] { return !bar->fields()->showsSplit() && bar->fields()->billable() == c.billable; }));
    }
}

// The running description saves its trimmed text; a running edit the server
// refuses shows a notice in its words, and one after the stop does nothing.
TEST_F(TimerBarModelTest, RunningEditsReachTheServerAndARefusedOneShowsItsNotice)
{
    seedEntry(QStringLiteral("r1"), QStringLiteral("Design review"), at(8, 58), std::nullopt, std::nullopt);
    open();
    ASSERT_TRUE(runUntil([&] { return bar->running() && bar->runningDescription(); }));
    auto* description = bar->runningDescription();
    description->setFocused(true);
    description->setText(QStringLiteral("  Review notes "));
    description->setFocused(false);
    description->endEditing();
    ASSERT_TRUE(runUntil([&] {
        return serverEntry(QStringLiteral("r1")).value("description").toString() == QStringLiteral("Review notes");
    }));
    EXPECT_FALSE(noticeText());

    server.faults().failWith("PUT", entriesPath + "/r1",
                             Answer::problem(400, R"({"title":"The entry is locked.","status":400})"), 1);
    bar->fields()->changeTags({QStringLiteral("t1")});
    ASSERT_TRUE(runUntil([&] { return noticeText().has_value(); }));
    EXPECT_EQ(noticeText(), QStringLiteral("The entry is locked."));
    EXPECT_TRUE(model->notices()->current()->isError());
    EXPECT_EQ(serverEntry(QStringLiteral("r1")).value("tagIds").toArray(), QJsonArray());
    model->notices()->dismiss();

    // A description typed while the timer stops elsewhere saves nothing.
    QPointer<Quorvel::RunningDescriptionModel> typing = bar->runningDescription();
    typing->setFocused(true);
    typing->setText(QStringLiteral("Too late"));
    ASSERT_TRUE(QuorvelTest::waitFor(model->stopTimer(now)));
    if (typing) {
        typing->setFocused(false);
        typing->endEditing();
    }
    server.settle(100);
    EXPECT_FALSE(noticeText());
    EXPECT_FALSE(bar->running());
    EXPECT_EQ(serverEntry(QStringLiteral("r1")).value("description").toString(), QStringLiteral("Review notes"));
}

// ---- The editor, the focus and the manual form ----

TEST_F(TimerBarModelTest, TheSplitButtonsOpenTheAppsEditorOnTheRunningEntry)
{
    seedSplitRunning();
    open();
    ASSERT_TRUE(runUntil([&] { return bar->running(); }));
    bar->fields()->editSplit();
    ASSERT_TRUE(model->editing());
    EXPECT_EQ(model->editing()->entry->id, QStringLiteral("r1"));
    EXPECT_FALSE(model->editing()->startSplit);
    model->setEditing(std::nullopt);

    bar->fields()->split();
    ASSERT_TRUE(model->editing());
    EXPECT_EQ(model->editing()->entry->id, QStringLiteral("r1"));
    EXPECT_TRUE(model->editing()->startSplit);
    EXPECT_FALSE(model->editing()->stopping);
    model->setEditing(std::nullopt);
}

// The chip opens the editor with the split the agents' work suggests, as the
// desktop's advisor makes it.
TEST_F(TimerBarModelTest, TheSplitChipOpensTheAppsEditorWithTheSuggestedStretches)
{
    openOnASuggestedSplit();
    ASSERT_FALSE(HasFatalFailure());
    const TimeEntryResponse running = *model->tracker()->running();
    const auto suggested = desktop->splits()->suggestion(running, model->tracker()->time(),
                                                         model->tracker()->catalog().projects(), now);
    ASSERT_TRUE(suggested);
    bar->openSplitOffer();
    ASSERT_TRUE(model->editing());
    const Quorvel::EntryEditing expected =
        desktop->splits()->editingForOffer(running, suggested, model->tracker()->catalog());
    ASSERT_TRUE(expected.stretches);
    EXPECT_EQ(model->editing()->entry->id, QStringLiteral("r1"));
    ASSERT_TRUE(model->editing()->stretches);
    EXPECT_EQ(model->editing()->stretches->size(), expected.stretches->size());
}

TEST_F(TimerBarModelTest, TheFocusRequestIsTakenAtCreationAndOnEachChange)
{
    startOffers();
    model->setWantsDescriptionFocus(true);
    bar = openBar();
    EXPECT_TRUE(bar->descriptionFocused());
    EXPECT_FALSE(model->wantsDescriptionFocus());
    bar->setDescriptionFocused(false);
    model->setWantsDescriptionFocus(true);
    EXPECT_TRUE(bar->descriptionFocused());
    EXPECT_FALSE(model->wantsDescriptionFocus());
}

// An entry added by hand empties the draft only when the draft is still what
// the form added.
TEST_F(TimerBarModelTest, AManualAdditionResetsTheDraftOnlyWhenItIsUnchanged)
{
    open();
    bar->chooseMode(QStringLiteral("manual"));
    ASSERT_NE(bar->manualTimes(), nullptr);
    const auto addFrom = [&](const char* from, const char* to) {
        bar->manualTimes()->setStartText(QString::fromLatin1(from));
        bar->manualTimes()->setEndText(QString::fromLatin1(to));
        bar->manualTimes()->add();
    };
    const auto added = [&](const char* description) {
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            if (e.value("description").toString() == QString::fromLatin1(description)) return true;
        return false;
    };

    server.faults().hold("POST", entriesPath);
    bar->setDraftDescription(QStringLiteral("Notes"));
    addFrom("7:00", "7:30");
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    bar->setDraftDescription(QStringLiteral("Other"));
    server.release("POST", entriesPath);
    ASSERT_TRUE(runUntil([&] { return added("Notes") && !bar->manualTimes()->adding(); }));
    server.settle(50);
    EXPECT_EQ(bar->draftDescription(), QStringLiteral("Other"));

    addFrom("7:30", "8:00");
    ASSERT_TRUE(runUntil([&] { return added("Other"); }));
    ASSERT_TRUE(runUntil([&] { return bar->draftDescription().isEmpty(); }));
}

// ---- The earlier start, from the agents' logs ----

// The app's own advisor reads a session of agent work that ended just before
// the timer started: the bar offers the earlier start only while the timer
// is younger than 600 seconds by the device's clock.
class TimerBarEarlierStartTest : public TimerBarModelTest {
protected:
    void SetUp() override
    {
        TimerBarModelTest::SetUp();
        readAgentLogs();
    }
};

TEST_F(TimerBarEarlierStartTest, TheEarlierStartShowsOnlyInTheTimersFirst600Seconds)
{
    logFolders->work(logFolders->web, at(8, 20), at(8, 56));
    seedEntry(QStringLiteral("r1"), QStringLiteral("Ship it"), at(9, 0), std::nullopt, std::nullopt);
    now = at(9, 2);
    auto device = std::make_shared<Instant>(at(9, 2));
    startOffers();
    linkCheckouts();
    bar = openBar();
    bar->setClock([device] { return *device; });
    ASSERT_TRUE(runUntil([&] { return bar->showsEarlierStart(); })) << "no earlier start from the logs";
    EXPECT_EQ(bar->items(), (QStringList{"runningDescription", "fields", "earlierStart", "pomodoro", "runningDuration",
                                         "stop"}));
    const auto offer = bar->earlierStartValue().value<Quorvel::EarlierStart>();
    EXPECT_EQ(offer.entry.id, QStringLiteral("r1"));
    EXPECT_LT(offer.start, at(9, 0));

    struct Case {
        const char* name;
        double secondsAfterStart;
        bool shows;
    };
    const Case cases[] = {
        {"599 s after", 599, true},
        {"600 s after", 600, false},
        {"an hour after", 3600, false},
        {"before the start", -60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *device = *at(9, 0).addingSeconds(c.secondsAfterStart);
        bar->setClock([device] { return *device; });
        EXPECT_EQ(bar->showsEarlierStart(), c.shows);
        EXPECT_EQ(bar->items().contains(QStringLiteral("earlierStart")), c.shows);
    }
}

} // namespace
