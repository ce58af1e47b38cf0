// The stand-in's reports, computed from the entries a test made, through the
// facade: days in the user's zone, filters, groupings, sorting and CSV.
#include "integration/AuthHarness.h"

#include "Connection/ExportFormat.h"
#include "Connection/QuorvelClient.h"
#include "Records/DetailedReport.h"
#include "Records/SummaryReport.h"
#include "Records/WeeklyReport.h"
#include "Reporting/ReportSettings.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinReports.h"
#include "standin/StandinTimeEntries.h"

#include <QJsonArray>

using QuorvelAPI::ReportGrouping;
using QuorvelKit::DayRange;
using QuorvelKit::QuorvelClient;
using QuorvelKit::ReportSettings;
using QuorvelKit::ReportTab;

namespace {

const QString w1 = QStringLiteral("w1");
// As a project, tag or client filter this id asks for the entries that have none. As a user id it
// matches nobody, so that report comes back empty.
const QString nil = QStringLiteral("00000000-0000-0000-0000-000000000000");
const QString c1 = QStringLiteral("c1000000-0000-4000-8000-000000000001");
const QString p1 = QStringLiteral("a1000000-0000-4000-8000-000000000001");
const QString p2 = QStringLiteral("a1000000-0000-4000-8000-000000000002");
const QString t1 = QStringLiteral("b1000000-0000-4000-8000-000000000001");
const QString t2 = QStringLiteral("b1000000-0000-4000-8000-000000000002");
// Monday to Sunday, both ends included, read as days in Berlin: from 2026-12-13T23:00Z up to
// 2026-12-20T23:00Z.
const DayRange week{{2026, 12, 14}, {2026, 12, 20}};

// Builds the JSON of one entry. A null stop leaves the "stop" key out, which makes the entry a
// running one, and an absent project leaves out "projectId"; neither key is written as null.
QJsonObject reportEntry(const char* id, const char* description, const char* start, const char* stop,
                        std::optional<QString> project, QStringList tags, bool billable)
{
    QJsonObject e{{"id", id},          {"description", description},
                  {"tagIds", QJsonArray::fromStringList(tags)}, {"isBillable", billable},
                  {"start", start},    {"shares", QJsonArray()}};
    if (stop) e.insert("stop", stop);
    if (project) e.insert("projectId", *project);
    return e;
}

std::vector<QString> reportEntryIds(const QuorvelAPI::DetailedReport& report)
{
    std::vector<QString> found;
    for (const auto& e : report.entries) found.push_back(e.id);
    return found;
}

// Key and seconds of one group, so that a whole list of groups can be compared at once, order
// included. On a mismatch gtest prints the groups through the stream operator, as key=seconds.
struct GroupSum {
    QString key;
    qint64 seconds;
    friend bool operator==(const GroupSum&, const GroupSum&) = default;
    friend std::ostream& operator<<(std::ostream& os, const GroupSum& g)
    {
        return os << g.key.toStdString() << "=" << g.seconds;
    }
};

std::vector<GroupSum> sums(const std::vector<QuorvelAPI::SummaryGroup>& groups)
{
    std::vector<GroupSum> found;
    for (const auto& g : groups) found.push_back({g.key, g.seconds});
    return found;
}

// Signs Ann in, fills the catalog of workspace w1 and stores six entries on the server; the tests
// then ask for reports through the client. Only e1, e2 and e3 count in the week: 7200 + 3600 +
// 1800 = 12600 seconds. The other three each probe a reason to be left out. The tests share these
// entries, so a changed time, tag or project shifts expected numbers in several of them.
class StandinReports : public QuorvelTest::AuthHarness {
protected:
    void SetUp() override
    {
        AuthHarness::SetUp();
        now = QuorvelAPI::Instant::fromMillis(QDateTime::currentMSecsSinceEpoch());
        server.auth().addUser(QStringLiteral("ann@example.com"), QStringLiteral("pw"), QStringLiteral("Ann Lee"));
        QuorvelTest::waitFor(session->signIn(QStringLiteral("ann@example.com"), QStringLiteral("pw")));
        client = std::make_shared<QuorvelClient>(session.get(), transport);

        auto& catalog = server.catalog();
        catalog.setClients(w1, {QJsonObject{{"id", c1}, {"name", "Acme"}, {"activeProjectCount", 1}}});
        // Site belongs to Acme and has a task, Docs has neither. The client and task cases below
        // rest on this difference.
        catalog.setProjects(w1, {QJsonObject{{"id", p1}, {"name", "Site"}, {"color", "#112233"}, {"clientId", c1},
                                             {"tasks", QJsonArray{QJsonObject{{"id", "k1"}, {"name", "Build"}}}}},
                                 QJsonObject{{"id", p2}, {"name", "Docs"}, {"color", "#445566"}}});
        catalog.setTags(w1, {QJsonObject{{"id", t1}, {"name", "urgent"}}, QJsonObject{{"id", t2}, {"name", "docs"}}});

        auto& entries = server.timeEntries();
        // Berlin is UTC+1 in December.
        QJsonObject review = reportEntry("e1", "Review PR", "2026-12-14T08:00:00Z", "2026-12-14T10:00:00Z", p1, {t1}, true);
        review.insert("taskId", "k1");
        entries.put(w1, review);
        // Runs from 23:30 to 00:30 in Berlin, across midnight. All of its 3600 seconds count on
        // the 14th, the day it starts.
        entries.put(w1, reportEntry("e2", "Late fix", "2026-12-14T22:30:00Z", "2026-12-14T23:30:00Z", std::nullopt, {}, false));
        // Starts on the 13th in UTC but at 00:30 on the 14th in Berlin, so it belongs to the week.
        // It is also the one entry with two tags.
        entries.put(w1, reportEntry("e3", "review docs", "2026-12-13T23:30:00Z", "2026-12-14T00:00:00Z", p2, {t1, t2}, false));
        // Starts at 10:00 on the 21st in Berlin, the day after the range ends.
        entries.put(w1, reportEntry("e4", "Next week", "2026-12-21T09:00:00Z", "2026-12-21T10:00:00Z", p1, {}, true));
        // Starts inside the week but has no stop, so it adds nothing to the sums, the entry count
        // or the detailed rows.
        entries.put(w1, reportEntry("e5", "Running", "2026-12-15T09:00:00Z", nullptr, p1, {}, true));
        // Starts at 23:30 on the 13th in Berlin, half an hour before the week begins. With e3,
        // which starts an hour later, it pins the boundary to local midnight.
        entries.put(w1, reportEntry("e0", "Sunday night", "2026-12-13T22:30:00Z", "2026-12-13T22:45:00Z", p1, {}, true));
        server.reports();
        server.clearRequests();
    }
    void TearDown() override
    {
        // The client was given a bare pointer to the session, so it is let go before the harness
        // takes its own parts down.
        client.reset();
        AuthHarness::TearDown();
    }

    QuorvelAPI::SummaryReport summary(const ReportSettings& settings, DayRange range = week)
    {
        return QuorvelTest::waitFor(client->summaryReport(w1, settings, range));
    }

    std::shared_ptr<QuorvelClient> client;
};

} // namespace

TEST_F(StandinReports, SummaryOfTheUsersDays)
{
    const QuorvelAPI::SummaryReport report = summary({});
    EXPECT_EQ(report.totals.seconds, 7200 + 3600 + 1800);
    EXPECT_EQ(report.totals.billableSeconds, 7200);
    EXPECT_EQ(report.totals.entryCount, 3);
    EXPECT_EQ(report.resolution, QuorvelAPI::ReportResolution::day);
    // Days without entries still get a bucket, so seven come back although only the first holds
    // time. The assertion ends the test here if the list is shorter, before front() and [1] read
    // from it.
    ASSERT_EQ(report.buckets.size(), 7u);
    EXPECT_EQ(report.buckets.front().start, QStringLiteral("2026-12-14"));
    EXPECT_EQ(report.buckets.front().seconds, 12600);
    EXPECT_EQ(report.buckets[1].seconds, 0);

    // The largest sum comes first. An entry without a project is grouped under the key "none".
    EXPECT_EQ(sums(report.groups), (std::vector<GroupSum>{{p1, 7200}, {"none", 3600}, {p2, 1800}}));
    const auto& site = report.groups.front();
    EXPECT_EQ(site.name, QStringLiteral("Site"));
    EXPECT_EQ(site.detail, QStringLiteral("Acme"));
    EXPECT_EQ(site.color, QStringLiteral("#112233"));
    // With default settings the groups are projects and the groups inside them are descriptions.
    EXPECT_EQ(sums(site.subGroups), (std::vector<GroupSum>{{"Review PR", 7200}}));
    EXPECT_EQ(report.groups[1].name, QStringLiteral("No project"));
}

// Each case changes one setting, so its groups follow from e1, e2 and e3. "no client" takes e2,
// which has no project, and e3, whose project has no client. "by client" puts the same two under
// "none": 3600 + 1800 = 5400. "by tag" counts e3 under both its tags, so t1 gets 7200 + 1800 =
// 9000 and t2 gets 1800. The text filter ignores case: REVIEW finds "Review PR" and "review docs".
TEST_F(StandinReports, FiltersAndGroupings)
{
    const std::vector<QString> none{nil};
    const struct {
        const char* name;
        ReportSettings settings;
        std::vector<GroupSum> groups;
    } cases[] = {
        {"no project", {.projects = none}, {{"none", 3600}}},
        {"a tag", {.tags = std::vector<QString>{t1}}, {{p1, 7200}, {p2, 1800}}},
        {"no tag", {.tags = none}, {{"none", 3600}}},
        {"a client", {.clients = std::vector<QString>{c1}}, {{p1, 7200}}},
        {"no client", {.clients = none}, {{"none", 3600}, {p2, 1800}}},
        {"not billable", {.billable = QStringLiteral("no")}, {{"none", 3600}, {p2, 1800}}},
        {"description text", {.q = QStringLiteral("REVIEW")}, {{p1, 7200}, {p2, 1800}}},
        {"another member", {.users = std::vector<QString>{nil}}, {}},
        {"by client", {.groupBy = ReportGrouping::client}, {{c1, 7200}, {"none", 5400}}},
        {"by tag", {.groupBy = ReportGrouping::tag}, {{t1, 9000}, {"none", 3600}, {t2, 1800}}},
        {"by task", {.groupBy = ReportGrouping::task}, {{"k1", 7200}, {"none", 5400}}},
        {"by description", {.groupBy = ReportGrouping::description},
         {{"Review PR", 7200}, {"Late fix", 3600}, {"review docs", 1800}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sums(summary(c.settings).groups), c.groups);
    }
    // Without a second grouping the groups have none.
    EXPECT_TRUE(summary({.subGroupBy = QStringLiteral("none")}).groups.front().subGroups.empty());
    // Longer ranges count in weeks and months.
    EXPECT_EQ(summary({}, {{2026, 11, 1}, {2026, 12, 31}}).resolution, QuorvelAPI::ReportResolution::week);
    EXPECT_EQ(summary({}, {{2026, 1, 1}, {2026, 12, 31}}).buckets.size(), 12u);
}

TEST_F(StandinReports, DetailedAndWeekly)
{
    const QuorvelAPI::DetailedReport byDate = QuorvelTest::waitFor(client->detailedReport(w1, {}, week));
    // The default order is the latest start first. That puts e3 last, as it began before midnight
    // UTC.
    EXPECT_EQ(reportEntryIds(byDate), (std::vector<QString>{"e2", "e1", "e3"}));
    EXPECT_EQ(byDate.totalCount, 3);
    EXPECT_EQ(byDate.pageSize, 50);
    const auto& review = byDate.entries[1];
    EXPECT_EQ(review.projectName, QStringLiteral("Site"));
    EXPECT_EQ(review.clientName, QStringLiteral("Acme"));
    EXPECT_EQ(review.taskName, QStringLiteral("Build"));
    EXPECT_EQ(review.tags, std::vector<QString>{QStringLiteral("urgent")});
    EXPECT_EQ(review.userName, QStringLiteral("Ann Lee"));
    EXPECT_EQ(review.seconds, 7200);

    const QuorvelAPI::DetailedReport byDuration = QuorvelTest::waitFor(
        client->detailedReport(w1, {.sort = QuorvelAPI::ReportSort::duration, .asc = true}, week));
    EXPECT_EQ(reportEntryIds(byDuration), (std::vector<QString>{"e3", "e2", "e1"}));
    // Three entries fit on the first page of 50, so a page past the end is empty and not an error.
    EXPECT_TRUE(QuorvelTest::waitFor(client->detailedReport(w1, {.page = 2}, week)).entries.empty());

    const QuorvelAPI::WeeklyReport weekly =
        QuorvelTest::waitFor(client->weeklyReport(w1, {.groupBy = ReportGrouping::tag}, week));
    ASSERT_EQ(weekly.days.size(), 7u);
    EXPECT_EQ(weekly.days.front(), QStringLiteral("2026-12-14"));
    // A day's total counts each entry once. The tag rows add up to 9000 + 3600 + 1800 = 14400,
    // because e3 is in two of them, but the total stays 12600.
    EXPECT_EQ(weekly.dayTotals, (std::vector<qint64>{12600, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(weekly.rows.size(), 3u);
    EXPECT_EQ(weekly.rows.front().name, QStringLiteral("urgent"));
    EXPECT_EQ(weekly.rows.front().days, (std::vector<qint64>{9000, 0, 0, 0, 0, 0, 0}));
}

TEST_F(StandinReports, CsvExports)
{
    // Without a tab the summary is exported. With the second grouping off, each group is one line
    // with an empty Subgroup field, and it shows the group's name, not its key. Lines end in CRLF,
    // the last one too.
    const QuorvelKit::DownloadedFile file = QuorvelTest::waitFor(
        client->exportReport(w1, {.subGroupBy = QStringLiteral("none")}, week, QuorvelKit::ExportFormat::csv));
    EXPECT_EQ(file.fileName, QStringLiteral("quorvel-summary-2026-12-14-to-2026-12-20.csv"));
    EXPECT_EQ(file.bytes, QByteArray("Group,Subgroup,Seconds,Billable seconds\r\n"
                                     "Site,,7200,7200\r\n"
                                     "No project,,3600,0\r\n"
                                     "Docs,,1800,0\r\n"));

    const QuorvelKit::DownloadedFile detailed = QuorvelTest::waitFor(client->exportReport(
        w1, {.tab = ReportTab::detailed, .projects = std::vector<QString>{nil}}, week, QuorvelKit::ExportFormat::csv));
    // The four empty fields are project, client, task and tags. Times are written in UTC, although
    // the range is picked by Berlin days.
    EXPECT_EQ(detailed.bytes, QByteArray("Start,Stop,Description,Project,Client,Task,Tags,Billable,Seconds\r\n"
                                         "2026-12-14T22:30:00Z,2026-12-14T23:30:00Z,Late fix,,,,,no,3600\r\n"));

    EXPECT_NE(QuorvelTest::failureOf(client->exportReport(w1, {}, week, QuorvelKit::ExportFormat::pdf)), nullptr);
}
