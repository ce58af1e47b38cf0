/*
 * Table-driven checks of how the weekly report request, report and row records are read from and
 * written to JSON. Most cases take inline JSON or a stored fixture with one key replaced or
 * removed, then name the expected value, key set, or error path and kind. The table feeds a shared
 * parameterised suite; a separate test compares request values directly, without JSON.
 */
#include "Records/WeeklyReport.h"
#include "Records/WeeklyReportRequest.h"
#include "Records/WeeklyRow.h"

#include "JsonEdits.h"
#include "support/RecordCases.h"

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// Initialised before main, whereas GoogleTest builds the parameter list later, during test
// registration, so the cases can edit this object.
const QJsonObject weekly = fixtureObject("WeeklyReport");

// Decodes afresh on each call, so a case can change its result without affecting others.
WeeklyReport weeklyFixture() { return json::decodeBody<WeeklyReport>(readFixture("records/WeeklyReport.json")); }

} // namespace

// Error paths use zero-based indexes: day totals of [0, null] fail at dayTotals[1]. Case names
// must stay unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    WeeklyReportRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<WeeklyReportRequest>("WeeklyReportRequest"),
        fixture<WeeklyReport>("WeeklyReport"),
        fixture<WeeklyRow>("WeeklyRow"),

        writesKeys<WeeklyReportRequest>("RequestEmpty", "{}", {}),
        writesKeys<WeeklyReportRequest>("RequestRangeAndGrouping",
                                        R"({"from": "2024-03-04", "to": "2024-03-10", "groupBy": "user"})",
                                        {"from", "to", "groupBy"}),
        decodesTo<WeeklyReportRequest>("RequestEmptyUsers", R"({"userIds": []})",
                                       WeeklyReportRequest{.userIds = std::vector<QString>{}}),
        failsAt<WeeklyReportRequest>("RequestGroupingMember", R"({"groupBy": "member"})", "groupBy",
                                     Kind::dataCorrupted),
        failsAt<WeeklyReportRequest>("RequestRoundingMinutesText", R"({"roundingMinutes": "15"})", "roundingMinutes",
                                     Kind::typeMismatch),

        failsAt<WeeklyReport>("ReportWithoutRows", text(without(weekly, {"rows"})), "rows", Kind::keyNotFound),
        decodesTo<WeeklyReport>("ReportEmptyRows", text(with(weekly, "rows", QJsonArray{})), [] {
            auto report = weeklyFixture();
            // An empty rows array is valid, while a missing rows key is an error.
            report.rows.clear();
            return report;
        }()),
        // Lengths are the server's business.
        decodesTo<WeeklyReport>("ReportShortDayTotals", text(with(weekly, "dayTotals", QJsonArray{3600})), [] {
            auto report = weeklyFixture();
            // A single total must decode as it stands, without padding or rejection.
            report.dayTotals = {3600};
            return report;
        }()),
        failsAt<WeeklyReport>("ReportDayTotalNull", text(with(weekly, "dayTotals", QJsonArray{0, QJsonValue::Null})),
                              "dayTotals[1]", Kind::valueNotFound),
        failsAt<WeeklyReport>(
            "ReportRowWithoutDays",
            text(with(weekly, "rows", QJsonArray{without(fixtureObject("WeeklyRow"), {"days"})})), "rows[0].days",
            Kind::keyNotFound),
        decodesTo<WeeklyRow>("RowWithoutOptionals", R"({"key": "none", "name": "No client", "days": [], "seconds": 0})",
                             WeeklyRow{.key = "none", .name = "No client"}),
        writesKeys<WeeklyRow>("RowWithoutOptionalsKeys",
                              R"({"key": "none", "name": "", "days": [], "seconds": 0, "amount": null, "color": null})",
                              {"key", "name", "days", "seconds"}),
    }),
    RecordCaseTest::caseName);

TEST(WeeklyReportValues, EmptyFilterDiffersFromNone)
{
    const WeeklyReportRequest none{};
    const WeeklyReportRequest empty{.userIds = std::vector<QString>{}};
    // Equality must tell an unset user list from one set but empty.
    EXPECT_FALSE(none == empty);
}
