// The calendar screen against the stateful stand-in, over the app model and
// the desktop controller as the app makes them, with the fixture agent logs
// and sessions of the test's in the home folder the desktop's own split
// advisor reads: a week with overlapping entries, a running entry under the
// now line, a locked day, a split the agents' work suggests previewed with
// its hint, a proposal made on the stand-in beside a block, untracked agent
// time and the week's activity lanes; the day with its activity column; and
// the error cover with "Try Again".

#include "integration/Services/AppModel/AppModelHarness.h"
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "support/LoadedView.h"
#include "support/Paths.h"
#include "support/TimeEntries.h"

#include "Activity/ActivityRepository.h"
#include "Calendar/CalendarBlock.h"
#include "Calendar/CalendarClock.h"
#include "Calendar/CalendarGrid.h"
#include "Calendar/CalendarState.h"
#include "Calendar/CalendarViewModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Time/CalendarLayout.h"
#include "standin/StandinProposals.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QQuickWindow>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <set>
#include <stdexcept>

using namespace AppModelTesting;
using QuorvelKit::AgentSource;
using QuorvelKit::DayKey;
using QuorvelTest::LoadedView;

namespace {

using QuorvelStandin::StandinCatalog;

// 2025-02-d at h:m in Berlin (the stand-in user's zone).
Instant feb(int d, int h, int m = 0) { return QuorvelTest::at(2025, d > 28 ? 3 : 2, d > 28 ? d - 28 : d, h, m); }

// Copies the folder `from` with everything in it to `to`.
bool copyLogs(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to)) return false;
    const QDir source(from);
    for (const QFileInfo& info : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + info.fileName();
        if (info.isDir() ? !copyLogs(info.filePath(), target) : !QFile::copy(info.filePath(), target)) return false;
    }
    return true;
}

class CalendarScreenTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        server.catalog().setProjects(
            workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}}),
                                  StandinCatalog::project("p2", "Research", {{"color", "#D9822B"}}),
                                  StandinCatalog::project("p3", "Internal", {{"color", "#5BA55B"}})});
        QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
        settings.insert(QStringLiteral("lockedBefore"), QStringLiteral("2025-02-25"));
        server.workspace().setSettings(workspace, settings);
        server.proposals();
        storeSignIn();
        // Thursday 27 February 2025, 14:10 in Berlin.
        now = feb(27, 14, 10);
        put("plan", "Sprint planning", feb(24, 9), feb(24, 10, 30), "p1");
        put("design", "Design review", feb(25, 10), feb(25, 11, 30), "p1");
        put("call", "Client call", feb(25, 10, 30), feb(25, 12), "p2");
        put("api", "API review and notes", feb(26, 9), feb(26, 12), "p1");
        put("write", "Write the release notes", feb(27, 13), std::nullopt, "p1");
        put("fix", "Fix the login form", feb(28, 9), feb(28, 10), "p2");
    }
    void TearDown() override
    {
        if (screen) screen->stop();
        if (view && view->window()) {
            // Blocks whose rows went meanwhile free their painted nodes only
            // when a frame is drawn after them.
            for (int i = 0; i < 2; ++i) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                view->window()->grabWindow();
            }
        }
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.reset();
        WithAppDesktop::TearDown();
    }

    void put(const char* id, const char* description, Instant start, std::optional<Instant> stop, const char* project)
    {
        QJsonObject e{{QStringLiteral("id"), QString::fromLatin1(id)},
                      {QStringLiteral("description"), QString::fromLatin1(description)},
                      {QStringLiteral("tagIds"), QJsonArray()},
                      {QStringLiteral("isBillable"), false},
                      {QStringLiteral("shares"), QJsonArray()},
                      {QStringLiteral("projectId"), QString::fromLatin1(project)},
                      {QStringLiteral("start"), isoText(start)}};
        if (stop) e.insert(QStringLiteral("stop"), isoText(*stop));
        server.timeEntries().put(workspace, e);
    }

    void open(QSize size)
    {
        settings.setBetaFeatures(true);
        settings.setUseAgentLogs(true);
        settings.setShowAgentActivity(true);
        settings.setActivitySources({AgentSource::claude, AgentSource::codex, AgentSource::copilot});
        model = makeModel();
        // The fixture agent logs stand in for the home folder's: the
        // desktop's own split advisor reads them under the home it starts with.
        ASSERT_TRUE(home.isValid());
        for (const char* agent : {"claude", "codex", "copilot"})
            ASSERT_TRUE(copyLogs(QuorvelTest::fixturesDir() + "/agentlogs/" + agent, home.path() + "/." + agent));
        ASSERT_NO_FATAL_FAILURE(writeSessions());
        const QByteArray userHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        openDesktop();
        qputenv("HOME", userHome);
        QuorvelTest::waitFor(model->start());
        ASSERT_TRUE(model->tracker());
        ASSERT_TRUE(runUntil([&] { return model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
        ASSERT_TRUE(runUntil([&] { return model->me() && !model->tracker()->catalog().projects().empty(); }));
        ASSERT_TRUE(runUntil([&] { return model->tracker()->rules().has_value(); }));
        // The checkouts the sessions worked in count for their projects.
        for (const auto& [name, project] : checkouts)
            desktop->splits()->linkRepository(
                QuorvelKit::ActivityRepository(checkout(name), name,
                                               QStringLiteral("https://example.com/acme/") + name + QStringLiteral(".git"),
                                               true),
                project);
        // An agent proposes pairing on Friday's login fix; the desktop's
        // inbox lists it.
        server.proposals().propose(
            workspace,
            QuorvelStandin::StandinProposals::Proposal{
                .entryId = std::nullopt,
                .fields = QJsonObject{{QStringLiteral("start"), isoText(feb(28, 9, 15))},
                                      {QStringLiteral("stop"), isoText(feb(28, 10, 45))},
                                      {QStringLiteral("description"), QStringLiteral("Pair on the login fix")}},
                .client = QStringLiteral("Claude Code")},
            QStringLiteral("prop1"));
        Quorvel::ProposalInbox* inbox = desktop->proposals();
        ASSERT_NE(inbox, nullptr);
        inbox->refresh(now);
        ASSERT_TRUE(runUntil([&] { return inbox->hasLoaded() && !inbox->loading() && inbox->all().size() == 1; }));
        state = Quorvel::calendarState(*model, *model->tracker());
        view = std::make_unique<LoadedView>(
            QStringLiteral("qrc:/Quorvel/Calendar/CalendarView.qml"),
            QuorvelTest::Environment{model.get(), desktop.get()},
            QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(model->tracker()))},
                        {QStringLiteral("calendarState"), QVariant::fromValue(state.get())}},
            size);
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        screen = view->root()->property("viewModel").value<Quorvel::CalendarViewModel*>();
        ASSERT_NE(screen, nullptr);
        // The clock's now line follows the test's clock.
        auto* clock = view->find<QQuickItem>(QStringLiteral("CalendarClock"));
        ASSERT_NE(clock, nullptr);
        clock->property("clock").value<Quorvel::CalendarClockModel*>()->setClock([this] { return now; });
        ASSERT_TRUE(view->show());
        grid = screen->grid();
    }

    QString checkout(const QString& name) const { return home.path() + QStringLiteral("/src/") + name; }
    // The agents' sessions of the week, written where Claude keeps its logs
    // under the home folder: on Wednesday the work under "API review and
    // notes" went to the website until 10:20, then to internal work; on
    // Tuesday afternoon the agents worked on research and internal work with
    // nothing tracked.
    void writeSessions()
    {
        QTemporaryDir written;
        ASSERT_TRUE(written.isValid());
        for (const auto& [name, project] : checkouts) DesktopTesting::makeCheckout(home.path() + QStringLiteral("/src"), name);
        DesktopTesting::writeSession(written.path(), checkout(QStringLiteral("website")), feb(26, 9, 2), feb(26, 10, 18));
        DesktopTesting::writeSession(written.path(), checkout(QStringLiteral("internal")), feb(26, 10, 22), feb(26, 11, 58));
        DesktopTesting::writeSession(written.path(), checkout(QStringLiteral("research")), feb(25, 13), feb(25, 14, 30),
                                     QStringLiteral("<b>Compare</b> the <i>vendors</i>"));
        DesktopTesting::writeSession(written.path(), checkout(QStringLiteral("internal")), feb(25, 13, 10), feb(25, 14, 20));
        ASSERT_TRUE(copyLogs(written.path() + QStringLiteral("/claude"), home.path() + QStringLiteral("/.claude")));
    }

    QQuickItem* item(const QString& name) { return view->find<QQuickItem>(name); }
    QQuickItem* findItem(const QString& name) { return view->find<QQuickItem>(name); }

    // A point of the grid in the window.
    QPoint inWindow(QPointF gridPoint)
    {
        QQuickItem* area = findItem(QStringLiteral("calendarGridArea"));
        EXPECT_NE(area, nullptr);
        return area ? area->mapToScene(gridPoint).toPoint() : QPoint();
    }
    void scrollTo(double minute)
    {
        QQuickItem* scroll = findItem(QStringLiteral("calendarScroll"));
        ASSERT_NE(scroll, nullptr);
        scroll->setProperty("contentY", minute * 0.8);
    }
    void expectNoWarnings()
    {
        EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
    }

    QTemporaryDir home;
    // The agents' checkouts under the home folder and their projects.
    const std::vector<std::pair<QString, QString>> checkouts{{QStringLiteral("website"), QStringLiteral("p1")},
                                                             {QStringLiteral("research"), QStringLiteral("p2")},
                                                             {QStringLiteral("internal"), QStringLiteral("p3")}};
    std::shared_ptr<Quorvel::CalendarState> state;
    std::unique_ptr<LoadedView> view;
    Quorvel::CalendarViewModel* screen = nullptr;
    Quorvel::CalendarGrid* grid = nullptr;
};

TEST_F(CalendarScreenTest, AWeekWithEverythingOnIt)
{
    ASSERT_NO_FATAL_FAILURE(open(QSize(1280, 780)));
    // Week of 24 February, activity read from the fixture logs (Saturday 1 March).
    ASSERT_TRUE(runUntil([&] { return grid->segments().size() == 6 && !state->activity().empty(); }, 20000));
    ASSERT_TRUE(runUntil([&] { return !screen->loadingActivity(); }, 20000));
    EXPECT_EQ(screen->title(), QuorvelKit::CalendarLayout::title(screen->days(), model->tracker()->time()));
    EXPECT_EQ(screen->days().front(), (DayKey{2025, 2, 24}));
    EXPECT_FALSE(item(QStringLiteral("todayButton"))->isEnabled());
    EXPECT_TRUE(grid->dayHeaders().front().locked);
    ASSERT_TRUE(runUntil([&] { return findItem(QStringLiteral("weekLane-5")) != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return findItem(QStringLiteral("proposalPiece-prop1|2025-02-28")) != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return findItem(QStringLiteral("untrackedPiece-2025-02-25|780")) != nullptr; }));
    // The proposal lies over tracked time: the right half of Friday.
    EXPECT_EQ(grid->proposalPieces(grid->columnWidth()).front().x,
              56 + 4 * grid->columnWidth() + (grid->columnWidth() - 9) / 2);

    scrollTo(8 * 60 + 30);
    // Hover the ✦ of Wednesday's block: its split is previewed with the hint.
    QRectF api;
    for (const auto& s : grid->segments())
        if (s.entry().id == QStringLiteral("api")) api = grid->blockFrame(s, grid->columnWidth());
    const QPointF sparkInGrid(api.right() - 9, api.top() + 8);
    // The ✦ offers the split once the advisor has its suggestion.
    ASSERT_TRUE(runUntil([&] { return grid->sparkOffer(grid->segments(), sparkInGrid, grid->columnWidth()).has_value(); }));
    // The pointer comes into the grid right onto it: entering is enough.
    QTest::mouseMove(view->window(), inWindow(sparkInGrid));
    EXPECT_TRUE(grid->showsHint());
    // The week's headers may still settle under the resting pointer and
    // take the preview away; a person nudges the pointer, and so does this.
    int nudge = 0;
    ASSERT_TRUE(runUntil([&] {
        if (!grid->showsHint()) QTest::mouseMove(view->window(), inWindow(sparkInGrid) + QPoint(0, ++nudge % 2));
        return grid->showsHint() && item(QStringLiteral("SplitPreviewHint"))->opacity() == 1;
    }));
    EXPECT_EQ(grid->previewing(), QStringLiteral("api"));
    EXPECT_TRUE(grid->hintText().endsWith(QStringLiteral("Click \u2726 to Apply")));
    server.settle(100);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("calendar-week")).isEmpty());

    // "Previous week" and "Today" go there and back.
    QTest::keyClick(view->window(), Qt::Key_Left, Qt::ControlModifier);
    ASSERT_TRUE(runUntil([&] { return screen->days().front() == DayKey{2025, 2, 17}; }));
    EXPECT_TRUE(item(QStringLiteral("todayButton"))->isEnabled());
    QTest::keyClick(view->window(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(runUntil([&] { return screen->days().front() == DayKey{2025, 2, 24}; }));
    expectNoWarnings();
}

// As a user would: drag an entry an hour later (the stand-in holds the new
// times once the outbox has sent them), click free time (the editor opens
// for the quarter-hour range), click the agent's proposal (the review opens).
TEST_F(CalendarScreenTest, DraggingClickingAndTheProposal)
{
    ASSERT_NO_FATAL_FAILURE(open(QSize(1280, 780)));
    ASSERT_TRUE(runUntil([&] { return grid->segments().size() == 6; }, 20000));
    scrollTo(8 * 60 + 30);
    ASSERT_TRUE(runUntil([&] { return findItem(QStringLiteral("calendarBlock-fix|2025-02-28")) != nullptr; }));
    server.settle(50);

    // Friday's "Fix the login form", 09:00–10:00, grabbed in its middle and
    // dragged 48 points (an hour) down, in steps.
    const double w = grid->columnWidth();
    const QPointF from(56 + 4 * w + 10, (9 * 60 + 30) * 0.8);
    QTest::mousePress(view->window(), Qt::LeftButton, {}, inWindow(from));
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(view->window(), inWindow(from + QPointF(0, 8 * step)));
    QTest::mouseRelease(view->window(), Qt::LeftButton, {}, inWindow(from + QPointF(0, 48)));
    ASSERT_TRUE(runUntil([&] {
        const auto entry = server.timeEntries().entry(workspace, QStringLiteral("fix"));
        return entry && entry->value(QStringLiteral("start")).toString() == isoText(feb(28, 10)) &&
               entry->value(QStringLiteral("stop")).toString() == isoText(feb(28, 11));
    }, 20000));

    // A click on free time: the editor opens for the quarter-hour range.
    const QPointF free(56 + 2 * w + 20, (15 * 60 + 52) * 0.8);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, inWindow(free));
    ASSERT_TRUE(runUntil([&] { return model->editing().has_value(); }));
    EXPECT_EQ(model->editing()->newRange, (QuorvelKit::DateInterval{feb(26, 15, 45), feb(26, 16, 45)}));
    model->setEditing(std::nullopt);

    // A click on the proposal opens the proposals review.
    const auto piece = grid->proposalPieces(w).front();
    QTest::mouseClick(view->window(), Qt::LeftButton, {},
                      inWindow(QPointF(piece.x + piece.width / 2, piece.y + piece.height / 2)));
    ASSERT_TRUE(runUntil([&] { return desktop->proposals()->reviewing(); }));
    EXPECT_FALSE(model->editing().has_value());
    expectNoWarnings();
}

TEST_F(CalendarScreenTest, ADayWithItsActivityColumn)
{
    ASSERT_NO_FATAL_FAILURE(open(QSize(900, 760)));
    state->setAnchor(DayKey{2025, 3, 1});
    screen->setModeText(QStringLiteral("day"));
    ASSERT_TRUE(runUntil([&] { return !state->activity().empty() && state->activity().front().day == DayKey{2025, 3, 1}; },
                         20000));
    ASSERT_TRUE(runUntil([&] { return !screen->loadingActivity(); }, 20000));
    // The grid takes the day once its entries are in.
    ASSERT_TRUE(runUntil([&] { return grid->days() == std::vector{DayKey{2025, 3, 1}}; }, 20000));
    EXPECT_TRUE(grid->showsActivityColumn());
    EXPECT_EQ(grid->activityColumnWidth(), 36 * 3 + 44);
    EXPECT_EQ(grid->laneLabels().size(), 4);
    ASSERT_TRUE(runUntil([&] { return findItem(QStringLiteral("ActivityColumn")) != nullptr; }));
    scrollTo(8 * 60 + 30);
    server.settle(100);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("calendar-day")).isEmpty());
    screen->setModeText(QStringLiteral("week"));
    expectNoWarnings();
}

// Entries of a minute or two, one after another, are drawn side by side
// at the smallest block height, each title readable, none over another.
TEST_F(CalendarScreenTest, ShortEntriesOneAfterAnotherStandSideBySide)
{
    put("one", "<b>One</b> minute", feb(26, 14), feb(26, 14, 1), "p1");
    put("two", "Two minutes", feb(26, 14, 1), feb(26, 14, 3), "p2");
    put("three", "Three", feb(26, 14, 3), feb(26, 14, 4), "p3");
    ASSERT_NO_FATAL_FAILURE(open(QSize(1280, 780)));
    ASSERT_TRUE(runUntil([&] { return grid->segments().size() == 9; }, 20000));
    scrollTo(13 * 60);
    std::vector<QRectF> frames;
    for (const char* id : {"one", "two", "three"}) {
        const QString name = QStringLiteral("calendarBlock-") + QString::fromLatin1(id) + QStringLiteral("|2025-02-26");
        QQuickItem* block = nullptr;
        ASSERT_TRUE(runUntil([&] { return (block = findItem(name)) != nullptr; })) << id;
        const QRectF frame(block->x(), block->y(), block->width(), block->height());
        EXPECT_EQ(frame.height(), 14) << id;
        for (const QRectF& other : frames) EXPECT_FALSE(frame.intersects(other)) << id << " lies over another block";
        frames.push_back(frame);
        QQuickItem* title = nullptr;
        for (QQuickItem* child : block->findChildren<QQuickItem*>(QStringLiteral("title"))) title = child;
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->isVisible());
        EXPECT_GT(title->width(), 0) << id;
    }
    server.settle(100);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("calendar-short-entries")).isEmpty());
    expectNoWarnings();
}

// A week step shows the other week's entries in the block items already
// made (no new ones for a week no busier), each named, placed and titled for
// its new entry; the blocks left over are hidden and nameless. Back on the
// first week its blocks are drawn in those same items again.
TEST_F(CalendarScreenTest, AWeekStepReusesTheBlocks)
{
    put("old1", "Last week's <i>retro</i>", feb(18, 9), feb(18, 10), "p2");
    put("old2", "Last week's review", feb(20, 14), feb(20, 15, 30), "p3");
    ASSERT_NO_FATAL_FAILURE(open(QSize(1280, 780)));
    ASSERT_TRUE(runUntil([&] { return grid->segments().size() == 6; }, 20000));
    QQuickItem* area = findItem(QStringLiteral("calendarGridArea"));
    ASSERT_NE(area, nullptr);
    auto shownBlocks = [&] {
        std::map<QString, QQuickItem*> shown;
        for (QQuickItem* child : area->childItems())
            if (child->objectName().startsWith(QStringLiteral("calendarBlock-")) && child->isVisible())
                shown[child->objectName().mid(14)] = child;
        return shown;
    };
    auto titleOf = [](QQuickItem* block) {
        const auto titles = block->findChildren<QQuickItem*>(QStringLiteral("title"));
        return titles.isEmpty() ? QString() : titles.front()->property("text").toString();
    };
    ASSERT_TRUE(runUntil([&] { return shownBlocks().size() == 6; }));
    std::set<QQuickItem*> made;
    for (const auto& [id, block] : shownBlocks()) made.insert(block);

    QTest::keyClick(view->window(), Qt::Key_Left, Qt::ControlModifier);
    ASSERT_TRUE(runUntil([&] { return screen->days().front() == DayKey{2025, 2, 17} && grid->segments().size() == 2; },
                         20000));
    ASSERT_TRUE(runUntil([&] { return shownBlocks().size() == 2; }));
    for (const auto& [id, block] : shownBlocks()) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(made.count(block)) << "a new item for the block";
        const Quorvel::CalendarBlockModel* model = grid->blockModel(id);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(QRectF(block->x(), block->y(), block->width(), block->height()),
                  QRectF(model->x(), model->y(), model->width(), model->height()));
        EXPECT_EQ(titleOf(block), model->title());
    }
    EXPECT_EQ(titleOf(shownBlocks().at(QStringLiteral("old1|2025-02-18"))), QStringLiteral("Last week's <i>retro</i>"));
    EXPECT_EQ(titleOf(shownBlocks().at(QStringLiteral("old2|2025-02-20"))), QStringLiteral("Last week's review"));
    int hidden = 0;
    for (QQuickItem* child : area->childItems()) {
        if (!made.count(child) || child->isVisible()) continue;
        ++hidden;
        EXPECT_TRUE(child->objectName().isEmpty()) << child->objectName().toStdString();
    }
    EXPECT_EQ(hidden, 4);

    QTest::keyClick(view->window(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(runUntil([&] { return screen->days().front() == DayKey{2025, 2, 24} && grid->segments().size() == 6; },
                         20000));
    ASSERT_TRUE(runUntil([&] { return shownBlocks().size() == 6; }));
    for (const auto& [id, block] : shownBlocks()) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(made.count(block)) << "a new item for the block";
        EXPECT_EQ(titleOf(block), grid->blockModel(id)->title());
    }
    EXPECT_EQ(titleOf(shownBlocks().at(QStringLiteral("fix|2025-02-28"))), QStringLiteral("Fix the login form"));
    expectNoWarnings();
}

TEST_F(CalendarScreenTest, TheScreenStopsWithoutItsTrackerAndStartsAgainWithIt)
{
    ASSERT_NO_FATAL_FAILURE(open(QSize(1000, 560)));
    ASSERT_TRUE(runUntil([&] { return grid->segments().size() == 6; }));
    QObject* tracker = model->tracker();

    // The view's tracker goes (a workspace closing): nothing is shown or loaded.
    ASSERT_TRUE(view->root()->setProperty("tracker", QVariant::fromValue<Tracker*>(nullptr)));
    EXPECT_EQ(screen->tracker(), nullptr);
    EXPECT_TRUE(screen->days().empty());
    ASSERT_TRUE(runUntil([&] { return grid->segments().empty(); }));
    screen->next();
    EXPECT_TRUE(screen->days().empty());

    // It comes back: the kept week loads again through the app's own tracker.
    put("later", "Added meanwhile", feb(26, 14), feb(26, 15), "p2");
    ASSERT_TRUE(view->root()->setProperty("tracker", QVariant::fromValue(tracker)));
    EXPECT_EQ(screen->days().front(), (DayKey{2025, 2, 24}));
    ASSERT_TRUE(runUntil([&] { return grid->segments().size() == 7; }, 20000));
    expectNoWarnings();
}

TEST_F(CalendarScreenTest, TheErrorCoverWithTryAgain)
{
    ASSERT_NO_FATAL_FAILURE(open(QSize(1000, 560)));
    ASSERT_TRUE(runUntil([&] { return grid->segments().size() == 6; }));
    // The server cannot be reached for the week before.
    server.faults().drop("GET", entriesPath);
    screen->previous();
    ASSERT_TRUE(runUntil([&] { return screen->hasLoadError(); }));
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("loadErrorCover"))->isVisible(); }));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("calendar-error")).isEmpty());

    server.faults().clear("GET", entriesPath);
    QTest::mouseClick(view->window(), Qt::LeftButton, {},
                      item(QStringLiteral("tryAgainButton"))->mapToScene(QPointF(10, 10)).toPoint());
    ASSERT_TRUE(runUntil([&] { return !screen->hasLoadError(); }));
    EXPECT_FALSE(item(QStringLiteral("loadErrorCover"))->isVisible());
    expectNoWarnings();
}

} // namespace
