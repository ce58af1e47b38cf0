// The detailed table's model: layout choice, sort headers and their writes,
// rows, the empty line and the pager.
#include "Reports/DetailedReportView/DetailedReportViewModel.h"

#include "Coding/Record.h"
#include "Records/DetailedReport.h"
#include "Records/WorkspaceSummary.h"
#include "Reports/ReportsState.h"
#include "Support/UserDefaults.h"
#include "Workspace/Tracker.h"

#include "support/Paths.h"
#include "support/ReportPrinters.h"
#include "support/TimeEntries.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <limits>

namespace DetailedReportViewModelTests {

using namespace Quorvel;
using QuorvelAPI::DetailedEntry;
using QuorvelAPI::DetailedReport;
using QuorvelAPI::ReportSort;
using QuorvelAPI::WorkspaceRole;
using QuorvelKit::ReportSettings;

namespace {

using DetailedViewModel = DetailedReportViewModel;

// The total and the entries are set apart from each other, so a pager test can claim 51 entries
// while the page itself holds none. With the default page size of 50, a total of 51 is the
// smallest that needs a second page.
DetailedReport reportPage(qint32 totalCount, qint32 pageSize = 50, std::vector<DetailedEntry> entries = {})
{
    DetailedReport r;
    r.currency = QStringLiteral("EUR");
    r.totalCount = totalCount;
    r.pageSize = pageSize;
    r.entries = std::move(entries);
    return r;
}

class DetailedModel : public ::testing::Test {
protected:
    // The settings go into the state before the model is attached, so the model meets them as its
    // starting point and not as a change. Each call builds new in-memory defaults, state and
    // model, so a width, report or page from an earlier call in the same test does not carry over.
    void open(WorkspaceRole role, ReportSettings settings = {})
    {
        tracker = std::make_unique<QuorvelKit::Tracker>(nullptr, nullptr, nullptr,
                                                        QuorvelAPI::WorkspaceSummary{"w1", "o1", "Work", role},
                                                        QuorvelTest::userTime());
        state = std::make_unique<ReportsState>(QStringLiteral("w1"), std::make_shared<QuorvelKit::MemoryUserDefaults>());
        state->setSettings(std::move(settings));
        model = std::make_unique<DetailedViewModel>();
        model->setTracker(tracker.get());
        model->setReportsState(state.get());
    }

    // Members are destroyed in reverse order, so at the end of a test the model goes first, while
    // the tracker and state it was given as raw pointers still exist.
    std::unique_ptr<QuorvelKit::Tracker> tracker;
    std::unique_ptr<ReportsState> state;
    std::unique_ptr<DetailedViewModel> model;
};

} // namespace

TEST(DetailedLayout, CompactBelowTheLimitOfItsColumns)
{
    struct Case {
        double width;
        bool member;
        bool amount;
        bool compact;
    };
    // Each limit is 616 plus the optional columns shown: 142 for the member and 102 for the
    // amount, so 758, 718 and, with both, 616 + 142 + 102 = 860. A width equal to the limit is
    // still wide, which is why each limit is paired with a value just below it. A width of 0
    // counts as wide although it lies below the limit.
    const Case cases[] = {
        {859.5, true, true, true},   {860, true, true, false}, {615.9, false, false, true},
        {616, false, false, false},  {0, true, true, false},   {757.9, true, false, true},
        {758, true, false, false},   {717.9, false, true, true}, {718, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(DetailedViewModel::isCompact(c.width, c.member, c.amount), c.compact);
    }
}

TEST(DetailedSort, HeadersWriteSortDirectionAndPage)
{
    // Duration on a table sorted by date: descending, the page dropped.
    ReportSettings s{.page = 3};
    // An absent direction stands for descending, which is where duration starts. The page goes
    // because page 3 of the old order holds other entries once the order changes.
    s = DetailedViewModel::sortedBy(s, ReportSort::duration);
    EXPECT_EQ(s.sort, ReportSort::duration);
    EXPECT_EQ(s.asc, std::nullopt);
    EXPECT_EQ(s.page, std::nullopt);
    EXPECT_EQ(DetailedViewModel::sortLabel(s, ReportSort::duration), QStringLiteral("Duration, sorted descending"));
    EXPECT_EQ(DetailedViewModel::sortLabel(s, ReportSort::project), QStringLiteral("Sort by Project"));
    // Choosing the column that is already sorted flips the direction. Over these clicks it runs
    // absent, true, absent: descending is written by leaving the value out, not as false.
    s = DetailedViewModel::sortedBy(s, ReportSort::duration);
    EXPECT_EQ(s.asc, true);
    EXPECT_EQ(DetailedViewModel::sortLabel(s, ReportSort::duration), QStringLiteral("Duration, sorted ascending"));
    s = DetailedViewModel::sortedBy(s, ReportSort::duration);
    EXPECT_EQ(s.asc, std::nullopt);

    // Date on a table sorted by project: all three absent.
    ReportSettings byProject{.sort = ReportSort::project, .asc = true, .page = 2};
    // Date, descending, is what a table without sort settings shows, so going back to it clears
    // the sort and the direction instead of writing them.
    const ReportSettings byDate = DetailedViewModel::sortedBy(byProject, ReportSort::date);
    EXPECT_EQ(byDate.sort, std::nullopt);
    EXPECT_EQ(byDate.asc, std::nullopt);
    EXPECT_EQ(byDate.page, std::nullopt);

    // These three columns start ascending, unlike duration and date, so here the direction has to
    // be written on the first choice.
    for (ReportSort key : {ReportSort::description, ReportSort::user, ReportSort::project}) {
        const ReportSettings sorted = DetailedViewModel::sortedBy(ReportSettings{.sort = ReportSort::duration}, key);
        EXPECT_EQ(sorted.sort, key);
        EXPECT_EQ(sorted.asc, true);
    }
}

TEST(DetailedPager, NumbersAndButtons)
{
    struct Case {
        const char* name;
        qint64 page, pageSize, totalCount, pageCount;
        const char* range;
        const char* pageText;
    };
    // The range starts at (page - 1) * pageSize + 1 and ends at the smaller of page * pageSize and
    // the total: page 2 of 51 entries gives 51 and min(100, 51) = 51. In the last case the start
    // is 2147483647 + 1, which no longer fits 32 bits, so the sums need qint64. The page is not
    // pulled back to the page count either, hence a start above the end and "Page 2 of 1".
    const Case cases[] = {
        {"first of two", 1, 50, 51, 2, "1–50 of 51 entries", "Page 1 of 2"},
        {"last of two", 2, 50, 51, 2, "51–51 of 51 entries", "Page 2 of 2"},
        {"a huge page size", 2, std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::max(), 1,
         "2147483648–2147483647 of 2147483647 entries", "Page 2 of 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DetailedViewModel::Pager p = DetailedViewModel::pager(c.page, c.pageSize, c.totalCount, c.pageCount);
        // The expected texts hold an en dash, several bytes in UTF-8, so they have to be read with
        // fromUtf8; Latin-1 would turn it into separate characters.
        EXPECT_EQ(p.range, QString::fromUtf8(c.range));
        EXPECT_EQ(p.pageText, QString::fromUtf8(c.pageText));
    }
    // The first page is written as an absent page, so stepping back from 2 clears the value while
    // stepping back from 3 writes 2. Read the other way, absent counts as page 1, so the next page
    // is 2.
    EXPECT_EQ(DetailedViewModel::previousPage(ReportSettings{.page = 2}).page, std::nullopt);
    EXPECT_EQ(DetailedViewModel::previousPage(ReportSettings{.page = 3}).page, 2);
    EXPECT_EQ(DetailedViewModel::nextPage(ReportSettings{}).page, 2);
}

TEST_F(DetailedModel, ThePagerShowsFromTwoPages)
{
    open(WorkspaceRole::admin);
    // 50 entries fill one page exactly; the 51st is what brings the pager up.
    state->setDetailed(reportPage(50));
    EXPECT_FALSE(model->hasPager());
    state->setDetailed(reportPage(51));
    EXPECT_TRUE(model->hasPager());
    EXPECT_EQ(model->rangeText(), QStringLiteral("1–50 of 51 entries"));
    EXPECT_FALSE(model->canGoBack());
    EXPECT_TRUE(model->canGoOn());
    // Going on writes the page to the shared settings, and the report stays the one already set.
    // The range below is therefore worked out anew from page 2 and the same total of 51.
    model->goOn();
    EXPECT_EQ(state->settings().page, 2);
    EXPECT_EQ(model->rangeText(), QStringLiteral("51–51 of 51 entries"));
    EXPECT_FALSE(model->canGoOn());
    model->goBack();
    EXPECT_EQ(state->settings().page, std::nullopt);

    // A page size of 0 gives one page: no pager, nothing divided by zero.
    state->setDetailed(reportPage(51, 0));
    EXPECT_FALSE(model->hasPager());
    // The server's largest page size on page 2: no overflow.
    state->setSettings(ReportSettings{.page = 2});
    // The page count here is 1, as the total equals the page size. Rounding up by adding pageSize
    // - 1 to the total would give 4294967293, too large for 32 bits.
    state->setDetailed(reportPage(std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::max()));
    EXPECT_FALSE(model->hasPager());
}

TEST_F(DetailedModel, ColumnsFollowTheRoleAndTheAmountTotal)
{
    open(WorkspaceRole::member);
    DetailedReport r = reportPage(1);
    state->setDetailed(r);
    EXPECT_FALSE(model->showsMember());
    EXPECT_FALSE(model->showsAmount());
    QStringList keys;
    // The headers leave out the user key when the member column is hidden, so a member is not
    // offered a sort by a column that is not there.
    for (const QVariant& h : model->sortHeaders()) keys.append(h.toMap().value("key").toString());
    EXPECT_EQ(keys, (QStringList{"date", "duration", "description", "project"}));
    model->setWidth(615.9);
    EXPECT_TRUE(model->compact());
    model->setWidth(616);
    EXPECT_FALSE(model->compact());

    // This second call replaces the state and the model, so both the report and the width have to
    // be set again. The limit then moves from 616 to 860 because both optional columns show.
    open(WorkspaceRole::admin);
    r.totals.amount = 10;
    state->setDetailed(r);
    EXPECT_TRUE(model->showsMember());
    EXPECT_TRUE(model->showsAmount());
    model->setWidth(859.5);
    EXPECT_TRUE(model->compact());
    model->setWidth(860);
    EXPECT_FALSE(model->compact());
}

TEST_F(DetailedModel, RowsAndTheEmptyLine)
{
    open(WorkspaceRole::admin);
    // The tester is attached before the first report, so it sees the signals of every later change
    // to the rows, up to the fixture's page at the end.
    QAbstractItemModelTester tester(model->rows());
    state->setDetailed(reportPage(0));
    EXPECT_TRUE(model->isEmpty());
    EXPECT_EQ(model->emptyText(), QStringLiteral("No time entries in this period."));
    // A tag list that is set but empty still counts as a filter: what decides the wording is
    // whether the setting is present, not whether it holds a tag.
    state->setSettings(ReportSettings{.tags = std::vector<QString>{}});
    EXPECT_EQ(model->emptyText(), QStringLiteral("No time entries in this period with these filters."));

    const auto time = QuorvelTest::userTime();
    DetailedEntry e;
    e.id = QStringLiteral("e1");
    e.start = QuorvelTest::at(2026, 12, 14, 13, 5);
    e.stop = QuorvelTest::at(2026, 12, 14, 14, 35);
    // 13:05 to 14:35 is 90 minutes, so 5400 seconds and "1:30:00". Description, project and amount
    // stay unset to bring out the texts that stand in for them.
    e.seconds = 5400;
    DetailedRow row = DetailedViewModel::row(e, QStringLiteral("EUR"), time);
    EXPECT_EQ(row.description, QStringLiteral("No description"));
    EXPECT_TRUE(row.noDescription);
    EXPECT_FALSE(row.hasProject);
    EXPECT_EQ(row.day, QStringLiteral("14 December 2026"));
    EXPECT_EQ(row.times, QStringLiteral("13:05 – 14:35"));
    EXPECT_EQ(row.duration, QStringLiteral("1:30:00"));
    EXPECT_EQ(row.amount, QStringLiteral("\u2014"));

    e.description = QStringLiteral("   ");
    e.projectColor = QStringLiteral("#FF0000");
    row = DetailedViewModel::row(e, QStringLiteral("EUR"), time);
    EXPECT_EQ(row.description, QStringLiteral("   "));
    EXPECT_FALSE(row.hasProject); // a colour without a name: "No project"

    e.projectName = QStringLiteral("Website");
    // A project with a name but no colour falls back to a fixed grey, the reverse of the case
    // above, where a colour alone did not make a project.
    e.projectColor.reset();
    e.clientName = QStringLiteral("Acme");
    row = DetailedViewModel::row(e, QStringLiteral("EUR"), time);
    EXPECT_EQ(row.projectColor, QStringLiteral("#888888"));
    EXPECT_EQ(row.projectDetail, QStringLiteral("Acme"));
    // The client is still set here, so this shows that a task takes its place in the detail.
    e.taskName = QStringLiteral("QA");
    EXPECT_EQ(DetailedViewModel::row(e, QStringLiteral("EUR"), time).projectDetail, QStringLiteral("QA"));

    // The zone is the same as before, so the difference lies in the 12-hour clock alone: 13:05
    // becomes 1:05 pm.
    const QuorvelKit::UserTime twelve(time.timeZone(), 1, true, QuorvelKit::Durations::Format::hms);
    EXPECT_EQ(DetailedViewModel::row(e, QStringLiteral("EUR"), twelve).times, QStringLiteral("1:05 pm – 2:35 pm"));

    state->setDetailed(QuorvelAPI::json::decodeBody<DetailedReport>(QuorvelTest::readFixture("reports/detailed-page-1.json")));
    EXPECT_EQ(model->rows()->count(), 50);
}

// A model handed another reports state follows that state's report only:
// the former state's report no longer redraws it.
TEST_F(DetailedModel, AFormerStatesReportNoLongerRedrawsTheTable)
{
    open(WorkspaceRole::member);
    ReportsState next(QStringLiteral("w1"), std::make_shared<QuorvelKit::MemoryUserDefaults>());
    model->setReportsState(&next);
    // The spy starts after the handover, so a change announced by setReportsState itself is not
    // counted. The counts that follow belong to the two reports: none for the former state's,
    // exactly one for the new state's.
    QSignalSpy redrawn(model.get(), &DetailedViewModel::changed);
    state->setDetailed(reportPage(3));
    EXPECT_EQ(redrawn.count(), 0);
    EXPECT_FALSE(model->hasReport());
    next.setDetailed(reportPage(3));
    EXPECT_EQ(redrawn.count(), 1);
    EXPECT_TRUE(model->hasReport());
}

} // namespace DetailedReportViewModelTests
