// The calendar grid over the app model signed in on the stand-in and the
// desktop controller, handed in as its calendar screen hands them: clicks
// open the app model's editor, drags save through the tracker to the
// stand-in (a refused save is an error notice), the ✦ takes the split that
// the desktop's own split advisor finds in real agent logs and shows its
// hint, the proposals made on the stand-in are laid over the week from the
// desktop's own proposals inbox and open its review, the agents' untracked
// work read from the logs is laid over free time and opens the editor, and
// the day headers count the desktop's day review items. The geometry and
// layout that need no app are in tests/unit/Calendar/CalendarGridLayoutTest.cpp.
#include "Activity/ActivityRepository.h"
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "Calendar/CalendarBlock.h"
#include "Calendar/CalendarGrid.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Support/Performance.h"
#include "Support/PerformanceNames.h"
#include "standin/StandinProposals.h"

#include <QAbstractItemModelTester>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace CalendarGridTests {

using namespace DesktopTesting;
using Quorvel::CalendarGrid;
using Quorvel::CalendarPieceRow;
using QuorvelKit::ActivityRepository;
using QuorvelKit::CalendarDrag;
using QuorvelKit::DateInterval;
using QuorvelKit::DayKey;
using QuorvelKit::DaySegment;
using QuorvelStandin::StandinCatalog;
using QuorvelStandin::StandinProposals;

namespace {

// The workspace's settings on the stand-in with the days before `day` locked.
QJsonObject lockedBefore(const char* day)
{
    QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
    settings.insert(QStringLiteral("lockedBefore"), QString::fromLatin1(day));
    return settings;
}

// The week of Monday 7 January 2030 to Sunday 13 January in the user's zone,
// shown 756 points wide (100 a day); "now" is Thursday 10 January at 12:00.
// A member of the workspace with four projects; the desktop's own split
// advisor reads Claude's logs in the test's folder, and its own proposals
// inbox loads from the stand-in.
class CalendarGridOverApp : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        ASSERT_TRUE(folders.isValid());
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        server.catalog().setProjects(
            workspace, QJsonArray{StandinCatalog::project("p1", "Acme", {{"color", "#4A90D9"}}),
                                  StandinCatalog::project("p2", "Beta", {{"color", "#D9822B"}}),
                                  StandinCatalog::project("p3", "Gamma"), StandinCatalog::project("p4", "Delta")});
        server.proposals();
        realInbox = true;
        agentLogs = folders.path() + QStringLiteral("/logs");
        settings.setUseAgentLogs(true);
        settings.setActivitySources({QuorvelKit::AgentSource::claude});
        now = at(12, 0, 3);
    }
    void TearDown() override
    {
        QuorvelKit::Performance::setRecorder({});
        server.faults().clearAll();
        headersTester.reset();
        blocksTester.reset();
        grid.reset();
        DesktopOffersHarness::TearDown();
    }

    // The app model and the desktop started, then the grid as the calendar
    // screen makes it and hands it its inputs, showing the week with its
    // entries loaded by the tracker.
    void open()
    {
        startOffers(false);
        ASSERT_NE(desktop->proposals(), nullptr) << "the desktop's own inbox";
        grid = std::make_unique<CalendarGrid>();
        blocksTester = std::make_unique<QAbstractItemModelTester>(grid->blocks(),
                                                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
        headersTester = std::make_unique<QAbstractItemModelTester>(
            grid->headers(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        grid->setApp(model.get());
        grid->setDesktop(desktop.get());
        grid->setTracker(model->tracker());
        QuorvelTest::waitFor(model->tracker()->loadDays(week()));
        grid->setDays(week());
        grid->setWidth(756);
        grid->redraw();
        ASSERT_EQ(grid->columnWidth(), 100);
    }

    static DayKey jan(int day) { return DayKey{2030, 1, day}; }
    static std::vector<DayKey> week()
    {
        std::vector<DayKey> days;
        for (int d = 7; d <= 13; ++d) days.push_back(jan(d));
        return days;
    }

    // A checkout of the test's whose agent work counts for the project
    // (linked by the user), or for none when `project` is null.
    QString checkout(const char* name, const char* project)
    {
        const QString folder = makeCheckout(folders.path() + QStringLiteral("/src"), QString::fromLatin1(name));
        if (project)
            splitAdvisor->linkRepository(ActivityRepository(folder, QString::fromLatin1(name),
                                                            QStringLiteral("https://example.com/acme/") +
                                                                QString::fromLatin1(name) + QStringLiteral(".git"),
                                                            true),
                                         QString::fromLatin1(project));
        return folder;
    }
    // The advisor reads the week's logs and keeps the days, as the calendar
    // screen has it refresh them.
    void readLogs()
    {
        QuorvelTest::waitFor(desktop->splits()->refresh(week(), model->tracker()));
        for (const DayKey& day : week()) ASSERT_TRUE(desktop->splits()->isKept(day)) << day.description().toStdString();
        grid->redraw();
    }

    // A proposal made on the stand-in by an agent; `entryId` for a change.
    void propose(const QString& id, std::optional<QString> entryId, std::optional<Instant> start,
                 std::optional<Instant> stop, std::optional<QString> client = std::nullopt,
                 const QString& description = QStringLiteral("<b>Proposed</b> work"))
    {
        QJsonObject fields{{QStringLiteral("description"), description}};
        if (start) fields.insert(QStringLiteral("start"), isoText(*start));
        if (stop) fields.insert(QStringLiteral("stop"), isoText(*stop));
        server.proposals().propose(
            workspace, StandinProposals::Proposal{.entryId = std::move(entryId), .fields = fields, .client = client}, id);
    }
    // The desktop's inbox lists the proposals made so far.
    void loadProposals(std::size_t count)
    {
        Quorvel::ProposalInbox* inbox = desktop->proposals();
        inbox->refresh(now);
        ASSERT_TRUE(runUntil([&] { return inbox->hasLoaded() && !inbox->loading() && inbox->all().size() == count; }));
        grid->redraw();
    }

    // The point of minute m on the day at column i, `dx` into the column.
    QPointF point(int column, double minute, double dx = 10) const
    {
        return QPointF(56 + column * grid->columnWidth() + dx, minute * 0.8);
    }
    void hover(QPointF p) { grid->hover(p, grid->segments(), grid->columnWidth()); }
    void click(QPointF p)
    {
        grid->dragChanged(p, p, grid->segments(), grid->columnWidth());
        grid->dragEnded(p, p, grid->segments(), grid->columnWidth());
    }
    void dragTo(QPointF from, QPointF to)
    {
        grid->dragChanged(from, from, grid->segments(), grid->columnWidth());
        grid->dragChanged(from, to, grid->segments(), grid->columnWidth());
        grid->dragEnded(from, to, grid->segments(), grid->columnWidth());
    }
    // The editor the app model opened, taken so the next one opens anew.
    std::optional<Quorvel::EntryEditing> takeEditing()
    {
        std::optional<Quorvel::EntryEditing> editing = model->editing();
        model->setEditing(std::nullopt);
        return editing;
    }
    // The entry's start and stop as the stand-in holds them.
    std::pair<QString, QString> serverTimes(const char* id)
    {
        const auto e = server.timeEntries().entry(workspace, QString::fromLatin1(id));
        if (!e) return {};
        return {e->value(QStringLiteral("start")).toString(), e->value(QStringLiteral("stop")).toString()};
    }
    std::pair<QString, QString> times(Instant start, Instant stop) const { return {isoText(start), isoText(stop)}; }
    // The PUTs of the entry the stand-in was sent.
    int puts(const char* id)
    {
        const QByteArray path = entriesPath + '/' + id;
        int count = 0;
        for (const auto& request : server.requests())
            if (request.method == "PUT" && request.path == path) ++count;
        return count;
    }
    // An entry the user adds meanwhile elsewhere in the app.
    void add(const QString& description, Instant start, Instant stop)
    {
        QuorvelKit::EntryRequest request;
        request.details.description = description;
        request.start = start;
        request.stop = stop;
        QuorvelTest::waitFor(model->tracker()->createEntry(std::move(request)));
    }

    QTemporaryDir folders;
    std::unique_ptr<CalendarGrid> grid;
    std::unique_ptr<QAbstractItemModelTester> blocksTester;
    std::unique_ptr<QAbstractItemModelTester> headersTester;
};

} // namespace

// ---- Clicks and drags ----

TEST_F(CalendarGridOverApp, ClicksOnFreeTimeOpenTheEditor)
{
    server.workspace().setSettings(workspace, lockedBefore("2030-01-10"));
    open();
    ASSERT_TRUE(model->tracker()->isDayLocked(jan(9)));
    click(point(3, 15 * 60 + 52));
    const auto editing = takeEditing();
    ASSERT_TRUE(editing);
    EXPECT_EQ(editing->newRange, (DateInterval{at(15, 45, 3), at(16, 45, 3)}));
    EXPECT_FALSE(editing->entry);

    // A locked day: nothing, and the arrow.
    click(point(1, 600));
    EXPECT_FALSE(model->editing());
    EXPECT_FALSE(grid->interaction());
    hover(point(1, 600));
    EXPECT_EQ(grid->cursorShape(), int(Qt::ArrowCursor));
    // The gutter maps to the first day, which is locked too.
    hover(QPointF(20, 600 * 0.8));
    EXPECT_EQ(grid->cursorShape(), int(Qt::ArrowCursor));
}

TEST_F(CalendarGridOverApp, CreatingOutlinesAtLeastAQuarter)
{
    open();
    const QPointF from = point(3, 600);
    grid->dragChanged(from, from, grid->segments(), 100);
    grid->dragChanged(from, point(3, 605), grid->segments(), 100);
    ASSERT_TRUE(grid->showsOutline());
    EXPECT_EQ(grid->outline(), QRectF(56 + 300 + 4, 480, 92, 12));
    grid->dragChanged(from, point(3, 540), grid->segments(), 100);
    EXPECT_EQ(grid->outline(), QRectF(56 + 300 + 4, 432, 92, 48));
    grid->dragEnded(from, point(3, 540), grid->segments(), 100);
    EXPECT_FALSE(grid->showsOutline());
    const auto editing = takeEditing();
    ASSERT_TRUE(editing);
    EXPECT_EQ(editing->newRange, (DateInterval{at(9, 0, 3), at(10, 0, 3)}));
}

// Each block's content is built once when it appears, and during a drag only
// the dragged block is built again, once for a step that moves it and never
// for one that leaves it where it was.
TEST_F(CalendarGridOverApp, BlocksAreBuiltOncePerChange)
{
    seedEntry(QStringLiteral("a"), QStringLiteral("Thursday"), at(9, 0, 3), at(10, 0, 3), std::nullopt);
    seedEntry(QStringLiteral("b"), QStringLiteral("Tuesday"), at(9, 0, 1), at(10, 0, 1), std::nullopt);
    open();
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorvelhq.performance.debug=true"));
    int drawn = 0;
    QuorvelKit::Performance::setRecorder([&drawn](const QuorvelKit::Performance::Mark& mark) {
        if (QByteArray(mark.name) == QuorvelKit::PerformanceNames::calendarBlockDrawn) ++drawn;
    });
    // The week after, with nothing on it, then this week again: its two
    // blocks are built once, and not again by the next redraw.
    grid->setDays({jan(14)});
    grid->setDays(week());
    EXPECT_EQ(drawn, 2);
    grid->redraw();
    EXPECT_EQ(drawn, 2);

    const QPointF from = point(3, 570);
    grid->dragChanged(from, from, grid->segments(), 100);
    grid->dragChanged(from, from + QPointF(0, 48), grid->segments(), 100);
    ASSERT_TRUE(grid->showsDragBlock());
    struct Step {
        const char* name;
        double dy;
        int built;
    };
    for (const Step& step : std::vector<Step>{{"a quarter later", 60, 1},
                                               {"the same point", 60, 0},
                                               {"within the same quarter", 61, 0},
                                               {"a quarter earlier", 48, 1}}) {
        SCOPED_TRACE(step.name);
        drawn = 0;
        grid->dragChanged(from, from + QPointF(0, step.dy), grid->segments(), 100);
        EXPECT_EQ(drawn, step.built);
    }
    QSignalSpy ended(grid.get(), &CalendarGrid::saveEnded);
    grid->dragEnded(from, from + QPointF(0, 48), grid->segments(), 100);
    ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
    QuorvelKit::Performance::setRecorder({});
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(shown.empty()) << shown.front().text.toStdString();
}

TEST_F(CalendarGridOverApp, ClicksOpenDragsSave)
{
    seedEntry(QStringLiteral("a"), QStringLiteral("Ship <b>it</b>"), at(9, 0, 3), at(10, 0, 3), std::nullopt);
    seedEntry(QStringLiteral("run"), QStringLiteral("Running"), at(11, 0, 3), std::nullopt, std::nullopt);
    seedEntry(QStringLiteral("b"), QStringLiteral("Tuesday"), at(9, 0, 1), at(10, 0, 1), std::nullopt);
    open();
    ASSERT_EQ(grid->segments().size(), 3u);
    QSignalSpy ended(grid.get(), &CalendarGrid::saveEnded);

    // A click under 4 points opens the block in the app model's editor.
    click(point(3, 570) + QPointF(1, 0));
    auto editing = takeEditing();
    ASSERT_TRUE(editing && editing->entry);
    EXPECT_EQ(editing->entry->id, QStringLiteral("a"));
    EXPECT_EQ(editing->entry->description, QStringLiteral("Ship <b>it</b>"));
    EXPECT_EQ(puts("a"), 0);

    // A move an hour later: during it the other block of the entry is
    // hidden; the stand-in then holds the new times.
    const QPointF from = point(3, 570);
    grid->dragChanged(from, from, grid->segments(), 100);
    grid->dragChanged(from, from + QPointF(0, 48), grid->segments(), 100);
    EXPECT_TRUE(grid->showsDragBlock());
    EXPECT_EQ(grid->blockModel(QStringLiteral("a|2030-01-10")), nullptr);
    EXPECT_NE(grid->blockModel(QStringLiteral("b|2030-01-08")), nullptr);
    grid->dragEnded(from, from + QPointF(0, 48), grid->segments(), 100);
    EXPECT_FALSE(grid->showsDragBlock());
    ASSERT_TRUE(runUntil([&] { return ended.size() == 1; }));
    ASSERT_TRUE(runUntil([&] { return serverTimes("a") == times(at(10, 0, 3), at(11, 0, 3)); }));
    EXPECT_EQ(serverTimes("b"), times(at(9, 0, 1), at(10, 0, 1)));
    EXPECT_FALSE(model->editing());
    ASSERT_TRUE(runUntil([&] { return grid->blockModel(QStringLiteral("a|2030-01-10")) != nullptr; }));
    for (const DaySegment& s : grid->segments())
        if (s.entry().id == QStringLiteral("a"))
            EXPECT_EQ(grid->blockFrame(s, 100).top(), 600 * 0.8) << "the block follows the save";

    // A drag back to the same times still saves.
    const int before = puts("a");
    dragTo(point(3, 630), point(3, 630) + QPointF(30, 0));
    ASSERT_TRUE(runUntil([&] { return ended.size() == 2; }));
    ASSERT_TRUE(runUntil([&] { return puts("a") == before + 1; }));
    EXPECT_EQ(serverTimes("a"), times(at(10, 0, 3), at(11, 0, 3)));

    // A running block opens instead.
    dragTo(point(3, 700), point(3, 760));
    editing = takeEditing();
    ASSERT_TRUE(editing && editing->entry);
    EXPECT_EQ(editing->entry->id, QStringLiteral("run"));
    EXPECT_EQ(ended.size(), 2);

    // A press on the end edge with one change saves the snapped edge.
    const QPointF edge = point(3, 660) - QPointF(0, 2);
    grid->dragChanged(edge, edge, grid->segments(), 100);
    grid->dragChanged(edge, edge + QPointF(0, 1), grid->segments(), 100);
    grid->dragEnded(edge, edge + QPointF(0, 1), grid->segments(), 100);
    ASSERT_TRUE(runUntil([&] { return ended.size() == 3; }));
    ASSERT_TRUE(runUntil([&] { return puts("a") == before + 2; }));
    EXPECT_EQ(serverTimes("a"), times(at(10, 0, 3), at(11, 0, 3)));
    EXPECT_TRUE(shown.empty());

    // The server refuses a save with a reason that says nothing: the error
    // notice gives the grid's own sentence.
    server.faults().failWith("PUT", entriesPath + "/a",
                             Answer::problem(400, R"({"status":400,"errors":{"start":[""]}})"));
    dragTo(point(3, 630), point(3, 630) + QPointF(0, 24));
    ASSERT_TRUE(runUntil([&] { return ended.size() == 4; }));
    ASSERT_TRUE(runUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(shown.back().text, QStringLiteral("Couldn't change the time entry."));
    EXPECT_TRUE(shown.back().error);
    // Refused with words: the notice gives them.
    server.faults().failWith("PUT", entriesPath + "/a",
                             Answer::problem(400, R"({"status":400,"title":"The <i>period</i> is closed."})"));
    dragTo(point(3, 630), point(3, 630) + QPointF(0, 24));
    ASSERT_TRUE(runUntil([&] { return ended.size() == 5; }));
    ASSERT_TRUE(runUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.back().text, QStringLiteral("The <i>period</i> is closed."));
    EXPECT_EQ(serverTimes("a"), times(at(10, 0, 3), at(11, 0, 3)));
}

// ---- The split suggestion ----

// The agents worked on the web app (Acme) from 9:02, then on the API (Beta)
// from 9:42: the desktop's advisor suggests splitting the entry there.
TEST_F(CalendarGridOverApp, TheSparkTakesTheSplitAndHidesThePreview)
{
    seedEntry(QStringLiteral("a"), QStringLiteral("Ship the release"), at(9, 0, 3), at(11, 0, 3), QStringLiteral("p1"));
    open();
    writeSession(*agentLogs, checkout("web", "p1"), at(9, 2, 3), at(9, 38, 3));
    writeSession(*agentLogs, checkout("api", "p2"), at(9, 42, 3), at(10, 58, 3));
    readLogs();
    ASSERT_EQ(grid->segments().size(), 1u);
    const QRectF r = grid->blockFrame(grid->segments().front(), 100);
    const QPointF spark(r.right() - 9, r.top() + 8);
    ASSERT_TRUE(runUntil([&] { return grid->sparkOffer(grid->segments(), spark, 100).has_value(); }))
        << "no suggestion from the agents' logs";

    hover(spark);
    EXPECT_EQ(grid->previewing(), QStringLiteral("a"));
    EXPECT_EQ(grid->cursorShape(), int(Qt::PointingHandCursor));
    ASSERT_TRUE(grid->showsHint());
    EXPECT_TRUE(grid->hintText().endsWith(QStringLiteral(" \u00B7 Click \u2726 to Apply"))) << grid->hintText().toStdString();
    EXPECT_TRUE(grid->hintText().contains(QStringLiteral("Acme"))) << grid->hintText().toStdString();
    EXPECT_TRUE(grid->blockModel(QStringLiteral("a|2030-01-10"))->previewing());

    // The click hands the offer to the desktop, which saves it.
    click(spark);
    ASSERT_TRUE(runUntil([&] { return applier->applied.size() == 1; }));
    EXPECT_EQ(applier->applied.front(), QStringLiteral("a"));
    EXPECT_EQ(grid->previewing(), std::nullopt);
    EXPECT_FALSE(model->editing());
    ASSERT_TRUE(runUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(shown.back().text, QStringLiteral("Split saved"));
    // No preview until the pointer leaves the ✦.
    hover(spark + QPointF(1, 1));
    EXPECT_EQ(grid->previewing(), std::nullopt);
    hover(point(3, 600));
    hover(spark);
    EXPECT_EQ(grid->previewing(), QStringLiteral("a"));

    // A block no wider than 40 + inset has no ✦: three lanes.
    add(QStringLiteral("n1"), at(9, 0, 3), at(11, 0, 3));
    add(QStringLiteral("n2"), at(9, 0, 3), at(11, 0, 3));
    ASSERT_TRUE(runUntil([&] { return grid->segments().size() == 3; }));
    grid->redraw();
    for (const DaySegment& s : grid->segments()) {
        const QRectF narrow = grid->blockFrame(s, 100);
        ASSERT_LE(narrow.width(), 40);
        EXPECT_FALSE(grid->sparkOffer(grid->segments(), QPointF(narrow.right() - 5, narrow.top() + 5), 100));
    }
}

TEST_F(CalendarGridOverApp, TheHintIsPlacedBesideTheBlock)
{
    seedEntry(QStringLiteral("late"), QStringLiteral("Late"), at(22, 0, 0), at(23, 50, 0), std::nullopt);
    seedEntry(QStringLiteral("right"), QStringLiteral("Right"), at(9, 0, 6), at(10, 0, 6), std::nullopt);
    now = at(20, 0, 6);
    open();
    const QString web = checkout("web", "p1");
    const QString api = checkout("api", "p2");
    writeSession(*agentLogs, web, at(22, 2, 0), at(22, 58, 0));
    writeSession(*agentLogs, api, at(23, 0, 0), at(23, 48, 0));
    writeSession(*agentLogs, web, at(9, 2, 6), at(9, 28, 6));
    writeSession(*agentLogs, api, at(9, 32, 6), at(9, 58, 6));
    readLogs();
    QRectF late;
    QRectF right;
    for (const auto& s : grid->segments())
        (s.entry().id == QStringLiteral("late") ? late : right) = grid->blockFrame(s, 100);
    const QPointF lateSpark(late.right() - 9, late.top() + 8);
    ASSERT_TRUE(runUntil([&] { return grid->sparkOffer(grid->segments(), lateSpark, 100).has_value(); }));
    hover(lateSpark);
    ASSERT_TRUE(grid->showsHint());
    // Ending at 23:50, the hint goes above; in the left half it grows rightwards.
    EXPECT_EQ(grid->hintFrame().y(), late.top() - 21);
    EXPECT_EQ(grid->hintFrame().x(), late.left());
    EXPECT_FALSE(grid->hintTrailing());
    EXPECT_TRUE(grid->hintText().startsWith(QStringLiteral("Split ")) || grid->hintText().contains(QStringLiteral(": ")));

    // The last column's block keeps its ✦ clear of the overlay scroller.
    const double inset = grid->sparkInset(right, 100);
    EXPECT_EQ(inset, 14);
    hover(QPointF(right.right() - inset - 9, right.top() + 8));
    ASSERT_TRUE(grid->showsHint());
    EXPECT_TRUE(grid->hintTrailing());
    EXPECT_EQ(grid->hintFrame().x(), 56);
    EXPECT_EQ(grid->hintFrame().right(), right.right());
    EXPECT_EQ(grid->hintFrame().y(), right.bottom() + 3);
}

// ---- Overlays ----

TEST_F(CalendarGridOverApp, ProposalPieces)
{
    seedEntry(QStringLiteral("a"), QStringLiteral("Tuesday"), at(9, 0, 1), at(10, 0, 1), std::nullopt);
    seedEntry(QStringLiteral("run"), QStringLiteral("Running"), at(11, 0, 3), std::nullopt, std::nullopt);
    propose(QStringLiteral("p"), std::nullopt, at(22, 30, 0), at(0, 30, 1), QStringLiteral("Claude"));
    propose(QStringLiteral("over"), std::nullopt, at(9, 30, 1), at(9, 40, 1));
    propose(QStringLiteral("running"), std::nullopt, at(11, 30, 3), at(11, 50, 3));
    propose(QStringLiteral("timeless"), QStringLiteral("a"), std::nullopt, std::nullopt);
    propose(QStringLiteral("open"), std::nullopt, at(9, 0, 2), std::nullopt);
    propose(QStringLiteral("free"), std::nullopt, at(9, 0, 4), at(10, 0, 4));
    open();
    ASSERT_NO_FATAL_FAILURE(loadProposals(6));
    const auto pieces = grid->proposalPieces(100);
    std::vector<QString> ids;
    for (const auto& p : pieces) ids.push_back(p.id);
    ASSERT_EQ(ids, (std::vector<QString>{"p|2030-01-07", "p|2030-01-08", "over|2030-01-08", "running|2030-01-10",
                                         "free|2030-01-11"}));
    // The grid's list follows the inbox.
    EXPECT_EQ(grid->proposals()->count(), 5);
    // Clipped at midnight on both days.
    EXPECT_EQ(pieces[0].y, (22 * 60 + 30) * 0.8);
    EXPECT_EQ(pieces[0].y + pieces[0].height, 1152);
    EXPECT_EQ(pieces[1].y, 0);
    EXPECT_EQ(pieces[1].height, 24);
    EXPECT_EQ(pieces[0].help, QStringLiteral("Proposed by Claude. Click to review."));
    EXPECT_EQ(pieces[2].help, QStringLiteral("Proposed by an agent. Click to review."));
    // The agent's text as it stands.
    EXPECT_EQ(pieces[4].title, QStringLiteral("<b>Proposed</b> work"));
    // Over tracked time (the running entry up to now too): the right half.
    EXPECT_EQ(pieces[2].x, 56 + 100 + 50);
    EXPECT_EQ(pieces[2].width, 46);
    EXPECT_EQ(pieces[3].x, 56 + 300 + 50);
    // In free time: the column with 4 points either side.
    EXPECT_EQ(pieces[4].x, 56 + 400 + 4);
    EXPECT_EQ(pieces[4].width, 92);
    EXPECT_EQ(pieces[4].detail, QStringLiteral("Proposed \u00B7 not saved"));
    // Ten minutes: 14 high, no inset, no second line.
    EXPECT_EQ(pieces[2].height, 14);
    EXPECT_EQ(pieces[2].topInset, 0);
    EXPECT_EQ(pieces[2].detail, QString());

    // A click on a proposal over a block opens the inbox's review; a longer
    // drag from the same point moves the block.
    Quorvel::ProposalInbox* inbox = desktop->proposals();
    const QPointF over(pieces[2].x + 10, pieces[2].y + 5);
    click(over);
    EXPECT_TRUE(inbox->reviewing());
    EXPECT_FALSE(model->editing());
    inbox->setReviewing(false);
    QSignalSpy ended(grid.get(), &CalendarGrid::saveEnded);
    dragTo(over, over + QPointF(0, 48));
    EXPECT_FALSE(inbox->reviewing());
    ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
    ASSERT_TRUE(runUntil([&] { return serverTimes("a") == times(at(10, 0, 1), at(11, 0, 1)); }));
}

TEST_F(CalendarGridOverApp, UntrackedPieces)
{
    seedEntry(QStringLiteral("x"), QStringLiteral("Wednesday"), at(11, 0, 2), at(12, 0, 2), std::nullopt);
    propose(QStringLiteral("timeless"), QStringLiteral("x"), std::nullopt, std::nullopt);
    propose(QStringLiteral("span"), std::nullopt, at(9, 0, 2), at(10, 0, 2));
    open();
    ASSERT_NO_FATAL_FAILURE(loadProposals(2));
    // On Wednesday the agents worked in four linked checkouts one after
    // another from 13:00 to 14:40 (the web app longest, then the API, the
    // docs and a few minutes on the site), the agents' attention lasting
    // until 14:53; also under the entry and under the proposal's span. On
    // Tuesday at 13:00 a moment's work in a checkout of no project.
    const QString web = checkout("web", "p1");
    writeSession(*agentLogs, web, at(13, 0, 2), at(13, 50, 2), QStringLiteral("<b>Fix</b> the header"));
    writeSession(*agentLogs, checkout("site", "p4"), at(13, 52, 2), at(13, 56, 2));
    writeSession(*agentLogs, checkout("api", "p2"), at(13, 58, 2), at(14, 28, 2));
    writeSession(*agentLogs, checkout("docs", "p3"), at(14, 30, 2), at(14, 40, 2));
    writeSession(*agentLogs, web, at(11, 5, 2), at(11, 50, 2));
    writeSession(*agentLogs, web, at(9, 5, 2), at(9, 50, 2));
    writeSession(*agentLogs, checkout("misc", nullptr), at(13, 0, 1), at(13, 2, 1));
    readLogs();
    EXPECT_TRUE(grid->proposalPieces(100).size() == 1) << "the time-less change draws nothing";

    const auto pieces = grid->untrackedPieces(100);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].id, QStringLiteral("2030-01-09|780"));
    EXPECT_EQ(pieces[1].title, QStringLiteral("Acme, Beta, Gamma \u00B7 13:00\u201314:53"));
    EXPECT_EQ(pieces[1].detail, QStringLiteral("Agents at work \u00B7 not tracked"));
    EXPECT_EQ(pieces[1].color, QStringLiteral("#4A90D9"));
    EXPECT_EQ(pieces[1].x, 56 + 200 + 4);
    EXPECT_EQ(pieces[0].id, QStringLiteral("2030-01-08|780"));
    EXPECT_EQ(pieces[0].title, QStringLiteral("Not tracked \u00B7 13:00\u201313:15"));
    EXPECT_EQ(pieces[0].color, QString());
    EXPECT_EQ(pieces[0].height, 14);
    EXPECT_EQ(pieces[0].x, 56 + 100 + 4);
    EXPECT_EQ(grid->untracked()->count(), 2);
    // The work under the waiting proposal's span is covered by it: without
    // the proposals' spans the advisor finds it untracked.
    const auto uncovered = desktop->splits()->untrackedBlocks(
        {jan(9)}, model->tracker()->entriesOnDay({jan(9)}), model->tracker()->time(),
        model->tracker()->catalog().projects(), {}, [](const DayKey&) { return false; }, now);
    ASSERT_EQ(uncovered.size(), 2u);
    EXPECT_EQ(uncovered.front().stretch.range.start, at(9, 5, 2));

    // A click on the piece opens the editor on a new entry over it.
    click(QPointF(pieces[1].x + 5, pieces[1].y + 5));
    const auto editing = takeEditing();
    ASSERT_TRUE(editing);
    EXPECT_FALSE(editing->entry);
    EXPECT_EQ(editing->newRange, (DateInterval{at(13, 0, 2), at(14, 53, 2)}));
    // Dismissed, it goes.
    grid->dismissUntracked(pieces[0].id);
    ASSERT_TRUE(runUntil([&] { return grid->untracked()->count() == 1; }));
}

// The column tints follow the workspace's lock, and the views that make
// them anew hear of them only when they changed: a redraw of the same week,
// or of an activity equal to the one shown, tells nothing.
TEST_F(CalendarGridOverApp, TheColumnTintsFollowTheLockAndAreToldOnlyWhenTheyChange)
{
    open();
    int told = 0;
    QObject::connect(grid.get(), &CalendarGrid::backdropChanged, grid.get(), [&] { ++told; });
    const QList<double> before = grid->shadeList();
    ASSERT_EQ(before.size(), 7);
    EXPECT_EQ(before[0], 0.0);
    EXPECT_EQ(before[5], 0.025) << "Saturday";
    grid->redraw();
    grid->setActivity({});
    QCoreApplication::processEvents(); // a redraw it queued would run here
    EXPECT_EQ(told, 0);

    server.workspace().setSettings(workspace, lockedBefore("2030-01-09"));
    QuorvelTest::waitFor(model->tracker()->refresh());
    ASSERT_TRUE(runUntil([&] { return told > 0; }));
    const QList<double> after = grid->shadeList();
    EXPECT_EQ(after[0], 0.05) << "Monday, locked";
    EXPECT_EQ(after[1], 0.05) << "Tuesday, locked";
    EXPECT_EQ(after[2], 0.0);
    EXPECT_EQ(after[5], 0.025);
    grid->redraw();
    EXPECT_EQ(told, 1);
}

TEST_F(CalendarGridOverApp, DayHeaders)
{
    server.workspace().setSettings(workspace, lockedBefore("2030-01-08"));
    realReview = true;
    seedEntry(QStringLiteral("a"), QStringLiteral("Tuesday"), at(9, 0, 1), at(10, 30, 1), std::nullopt);
    open();
    // Two stretches of untracked agent work on Wednesday, and Friday's work.
    writeSession(*agentLogs, checkout("web", "p1"), at(13, 0, 2), at(13, 30, 2));
    writeSession(*agentLogs, checkout("api", "p2"), at(15, 0, 2), at(15, 30, 2));
    writeSession(*agentLogs, checkout("site", "p3"), at(9, 0, 4), at(9, 44, 4));
    readLogs();
    // The activity of Friday and Thursday as the calendar screen reads it.
    const std::vector<QuorvelKit::ActivityDay> activity = QuorvelTest::waitFor(desktop->splits()->loadDays(
        {jan(11), jan(10)}, model->tracker()->time(), {QuorvelKit::AgentSource::claude}, {}));
    ASSERT_EQ(activity.size(), 2u);
    grid->setActivity(activity);
    grid->redraw();
    const auto headers = grid->dayHeaders();
    ASSERT_EQ(headers.size(), 7u);
    EXPECT_EQ(headers[0].weekday, QStringLiteral("MON"));
    EXPECT_TRUE(headers[0].locked);
    EXPECT_FALSE(headers[1].locked);
    EXPECT_EQ(headers[0].total, QStringLiteral("\u2013"));
    EXPECT_EQ(headers[1].total, QStringLiteral("1h 30m"));
    EXPECT_EQ(headers[2].reviewCount, 2);
    EXPECT_EQ(headers[1].reviewCount, 0);
    EXPECT_EQ(headers[2].reviewScope, (QVariantMap{{QStringLiteral("days"), QStringList{QStringLiteral("2030-01-09")}}}));
    EXPECT_TRUE(headers[3].today);
    EXPECT_FALSE(headers[2].today);
    EXPECT_FALSE(headers[3].showsFocus);
    EXPECT_TRUE(headers[4].showsFocus);
    // The session's 44 minutes and the attention after its last answer.
    EXPECT_EQ(headers[4].focus, QStringLiteral("59m"));
    EXPECT_EQ(grid->headers()->count(), 7);
}

TEST_F(CalendarGridOverApp, AnAdminsLockedDaysAreNotLocked)
{
    server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("admin")}});
    server.workspace().setSettings(workspace, lockedBefore("2030-01-08"));
    open();
    EXPECT_FALSE(grid->dayHeaders()[0].locked);
}

} // namespace CalendarGridTests
