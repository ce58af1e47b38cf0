// Report settings, their filter and the report request bodies the facade
// builds from them.
#include "Coding/Record.h"
#include "Connection/ExportFormat.h"
#include "Connection/IntegerRangeError.h"
#include "Connection/QuorvelClient.h"
#include "Records/DetailedReportRequest.h"
#include "Records/ReportGrouping.h"
#include "Records/ReportSort.h"
#include "Records/SummaryReportRequest.h"
#include "Records/WeeklyReportRequest.h"
#include "Reporting/DayRange.h"
#include "Reporting/ReportFilter.h"
#include "Reporting/ReportPeriod.h"
#include "Reporting/ReportSettings.h"
#include "Reporting/ReportTab.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace QuorvelKit;
using QuorvelAPI::ReportGrouping;

namespace {

// Encodes the record as it would be sent and parses the text back, so the tests see keys that are
// really in the body. Comparing objects ignores the order of keys. A body that isn't a JSON object
// comes back empty.
template <typename R>
QJsonObject reportBody(const R& record)
{
    return QJsonDocument::fromJson(QuorvelAPI::json::encodeBody(record)).object();
}

// A whole week, Monday to Sunday.
const DayRange earlyMarch{{2024, 3, 4}, {2024, 3, 10}};

// The keys that all three bodies share when nothing is set. Lists without a choice are sent as
// empty arrays, not left out, and the minutes are sent even though rounding is "none". There is no
// key for billable or description, and since whole objects are compared, an additional one would
// fail the test.
QJsonObject filterKeys()
{
    return QJsonObject{{"from", "2024-03-04"}, {"to", "2024-03-10"},  {"userIds", QJsonArray{}},
                       {"groupIds", QJsonArray{}}, {"projectIds", QJsonArray{}}, {"clientIds", QJsonArray{}},
                       {"tagIds", QJsonArray{}},   {"rounding", "none"},     {"roundingMinutes", 15}};
}

// Works on its own copy of the object. A key that is already there gets the new value.
QJsonObject withKeys(QJsonObject o, std::initializer_list<std::pair<QString, QJsonValue>> members)
{
    for (const auto& [k, v] : members) o.insert(k, v);
    return o;
}

} // namespace

// Pins the defaults: projects divided by description in the summary, the first page of 50 with the
// latest date first in the detailed report, and projects in the weekly one.
TEST(ReportBodies, EmptySettings)
{
    EXPECT_EQ(reportBody(QuorvelClient::summaryBody({}, earlyMarch)),
              withKeys(filterKeys(), {{"groupBy", "project"}, {"subGroupBy", "description"}}));
    EXPECT_EQ(reportBody(QuorvelClient::detailedBody({}, earlyMarch)),
              withKeys(filterKeys(), {{"sort", "date"}, {"descending", true}, {"page", 1}, {"pageSize", 50}}));
    EXPECT_EQ(reportBody(QuorvelClient::weeklyBody({}, earlyMarch)), withKeys(filterKeys(), {{"groupBy", "project"}}));
}

// A missing or unknown second grouping becomes "description", except under "description" itself,
// where it is left out. A known name is sent as it is, even if it repeats the first, as with
// "project" under "project". Names are case-sensitive: "tag" is known, "Tag" isn't.
TEST(ReportBodies, SummarySecondGrouping)
{
    const struct {
        const char* name;
        std::optional<ReportGrouping> groupBy;
        std::optional<QString> subGroupBy;
        // Absent means that the key must be missing from the body; a null value would fail the
        // check below.
        std::optional<QString> sent;
    } cases[] = {
        {"none", std::nullopt, QStringLiteral("none"), std::nullopt},
        {"descriptionFirst", ReportGrouping::description, std::nullopt, std::nullopt},
        {"unknownUnderClient", ReportGrouping::client, QStringLiteral("colour"), QStringLiteral("description")},
        {"sameAsFirst", ReportGrouping::project, QStringLiteral("project"), QStringLiteral("project")},
        {"namedUnderDescription", ReportGrouping::description, QStringLiteral("tag"), QStringLiteral("tag")},
        {"unknownUnderDescription", ReportGrouping::description, QStringLiteral("Tag"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject body =
            reportBody(QuorvelClient::summaryBody({.groupBy = c.groupBy, .subGroupBy = c.subGroupBy}, earlyMarch));
        if (c.sent) EXPECT_EQ(body.value("subGroupBy").toString(), *c.sent);
        else EXPECT_FALSE(body.contains("subGroupBy"));
    }
}

// The setting says ascending and the body says descending, so the value is turned round. The page
// size has no setting here and stays 50.
TEST(ReportBodies, DetailedOrderAndPage)
{
    ReportSettings settings{.sort = QuorvelAPI::ReportSort::duration, .asc = true, .page = 3};
    const QJsonObject body = reportBody(QuorvelClient::detailedBody(settings, earlyMarch));
    EXPECT_EQ(body.value("sort").toString(), QStringLiteral("duration"));
    EXPECT_EQ(body.value("descending"), QJsonValue(false));
    EXPECT_EQ(body.value("page"), QJsonValue(3));
    EXPECT_EQ(body.value("pageSize"), QJsonValue(50));
    // An explicit false gives the same as no value at all, which EmptySettings covers.
    settings.asc = false;
    EXPECT_EQ(reportBody(QuorvelClient::detailedBody(settings, earlyMarch)).value("descending"), QJsonValue(true));
}

// The weekly report falls back to "project" when no grouping is set and also when it is
// "description", which the other reports accept. "tag" passes through unchanged.
TEST(ReportBodies, WeeklyGrouping)
{
    const struct {
        std::optional<ReportGrouping> groupBy;
        const char* sent;
    } cases[] = {{std::nullopt, "project"}, {ReportGrouping::description, "project"}, {ReportGrouping::tag, "tag"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(reportBody(QuorvelClient::weeklyBody({.groupBy = c.groupBy}, earlyMarch)).value("groupBy").toString(),
                  QString::fromLatin1(c.sent));
    }
}

// Just the exact words "yes" and "no" become true and false; "Yes" and "maybe" are treated like no
// choice, and the key is left out.
TEST(ReportBodies, FilterFromSettings)
{
    const struct {
        std::optional<QString> billable;
        QJsonValue sent; // undefined: omitted
    } cases[] = {{QStringLiteral("yes"), true}, {QStringLiteral("no"), false}, {QStringLiteral("maybe"), QJsonValue::Undefined},
                 {QStringLiteral("Yes"), QJsonValue::Undefined}, {std::nullopt, QJsonValue::Undefined}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.billable.value_or(QStringLiteral("<absent>")).toStdString());
        // QJsonObject::value() returns Undefined for a missing key, which isn't equal to null, so
        // sending null would fail here.
        EXPECT_EQ(reportBody(QuorvelClient::weeklyBody({.billable = c.billable}, earlyMarch)).value("billable"),
                  c.sent);
    }

    const ReportSettings settings{.users = std::vector<QString>{QStringLiteral("u1")},
                                  .tags = std::vector<QString>{QStringLiteral("t2"), QStringLiteral("t1")},
                                  .q = QStringLiteral("  word "),
                                  .rounding = QuorvelAPI::RoundingMode::up,
                                  .roundTo = 6};
    // The year 987 has to be padded to four digits, "0987-01-02".
    const ReportFilter filter = ReportFilter::make({{987, 1, 2}, {2024, 12, 31}}, settings);
    EXPECT_EQ(filter.from, QStringLiteral("0987-01-02"));
    EXPECT_EQ(filter.to, QStringLiteral("2024-12-31"));
    EXPECT_EQ(filter.userIds, std::vector<QString>{QStringLiteral("u1")});
    // The order chosen in the settings is kept, not sorted.
    EXPECT_EQ(filter.tagIds, (std::vector<QString>{QStringLiteral("t2"), QStringLiteral("t1")}));
    EXPECT_TRUE(filter.projectIds.empty());
    // The search text keeps its outer spaces; nothing trims it on the way into the filter.
    EXPECT_EQ(filter.description, QStringLiteral("  word "));
    EXPECT_EQ(filter.rounding, QuorvelAPI::RoundingMode::up);
    EXPECT_EQ(filter.roundingMinutes, 6);
    EXPECT_EQ(filter, ReportFilter::make({{987, 1, 2}, {2024, 12, 31}}, settings));
    // The billable choice takes part in the comparison, so two filters that differ in nothing else
    // are still unequal.
    EXPECT_NE(ReportFilter::make(earlyMarch, {.billable = QStringLiteral("no")}), ReportFilter::make(earlyMarch, {}));
}

// Values are refused, not cut down to 32 bits, and the error names the setting that was too large
// or too small.
TEST(ReportBodies, IntegersBeyond32BitsFailNamingTheField)
{
    // 2147483648, one more than 32 bits with a sign can hold; -big - 1 is one less than they can.
    // The 1 is widened before the shift, because shifting an int that far would not give this
    // value.
    const qint64 big = qint64(1) << 31;
    const struct {
        const char* name;
        ReportSettings settings;
        const char* field;
    } cases[] = {{"page", {.page = big}, "page"}, {"roundTo", {.roundTo = -big - 1}, "roundTo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)QuorvelClient::detailedBody(c.settings, earlyMarch);
            // Reached when nothing was thrown. It records the failure without leaving the test, so
            // the other case still runs.
            ADD_FAILURE() << "accepted";
        } catch (const IntegerRangeError& e) {
            EXPECT_EQ(e.field(), QString::fromLatin1(c.field));
        }
    }
    // Rounding belongs to the shared filter, so the summary refuses it as well.
    EXPECT_THROW((void)QuorvelClient::summaryBody({.roundTo = big}, earlyMarch), IntegerRangeError);
    // The page is not part of the summary.
    EXPECT_NO_THROW((void)QuorvelClient::summaryBody({.page = big}, earlyMarch));
}

// The text itself is compared, because here order and spacing matter: keys are sorted by name,
// nothing is indented, unset fields such as `tags` are missing, and the slash in "a/b" isn't
// escaped.
TEST(ReportSettingsJson, SortedCompactAndEmpty)
{
    EXPECT_EQ(ReportSettings{}.jsonText(), QStringLiteral("{}"));
    const ReportSettings settings{.tab = ReportTab::weekly,
                                  .period = ReportPeriod::custom,
                                  .from = QStringLiteral("2024-03-04"),
                                  .to = QStringLiteral("2024-03-10"),
                                  .users = std::vector<QString>{QStringLiteral("u1")},
                                  .billable = QStringLiteral("no"),
                                  .q = QStringLiteral("a/b"),
                                  .groupBy = ReportGrouping::tag,
                                  .subGroupBy = QStringLiteral("none"),
                                  .sort = QuorvelAPI::ReportSort::user,
                                  .asc = true,
                                  .page = 2,
                                  .rounding = QuorvelAPI::RoundingMode::nearest,
                                  .roundTo = 30};
    // The three raw strings are joined without anything between them, so each piece has to carry
    // its own commas.
    EXPECT_EQ(settings.jsonText(),
              QStringLiteral(R"({"asc":true,"billable":"no","from":"2024-03-04","groupBy":"tag","page":2,)"
                             R"("period":"custom","q":"a/b","roundTo":30,"rounding":"nearest","sort":"user",)"
                             R"("subGroupBy":"none","tab":"weekly","to":"2024-03-10","users":["u1"]})"));
}

// The name is made of the report kind, the first and last day in ISO form, and the format as
// extension.
TEST(ReportFileName, KindDaysAndFormat)
{
    EXPECT_EQ(QuorvelClient::reportFileName(ReportTab::summary, earlyMarch, ExportFormat::csv),
              QStringLiteral("quorvel-summary-2024-03-04-to-2024-03-10.csv"));
    EXPECT_EQ(QuorvelClient::reportFileName(ReportTab::detailed, {{2024, 1, 1}, {2024, 1, 31}}, ExportFormat::xlsx),
              QStringLiteral("quorvel-detailed-2024-01-01-to-2024-01-31.xlsx"));
    // Raw values are matched by exact case, so "PDF" is no format. The title is a text for display
    // and can differ from the extension, as "Excel" does from "xlsx".
    EXPECT_EQ(ExportFormats::fromRawValue(u"pdf"), ExportFormat::pdf);
    EXPECT_EQ(ExportFormats::fromRawValue(u"PDF"), std::nullopt);
    EXPECT_EQ(ExportFormats::title(ExportFormat::xlsx), QStringLiteral("Excel"));
}
