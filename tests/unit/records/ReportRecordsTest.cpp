/*
 * Checks how totals, buckets, saved reports and detailed reports are read from and written to
 * JSON, and how many pages a detailed report has. Most rows pair a body with one outcome: an equal
 * value, the set of keys written back, or an error kind at a path. Many bodies are a fixture with
 * one key changed or removed, so that the outcome can be put down to that key. RecordCaseTest runs
 * the rows, while the page counts are tested on plain values without any JSON.
 */
#include "Records/DetailedEntry.h"
#include "Records/DetailedReport.h"
#include "Records/DetailedReportRequest.h"
#include "Records/ReportBucket.h"
#include "Records/ReportTotals.h"
#include "Records/SavedReportRequest.h"
#include "Records/SavedReportResponse.h"

#include "JsonEdits.h"
#include "support/RecordCases.h"

#include <limits>

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// Starting bodies shared by the rows below. They are const, so each case works on a changed copy
// and cannot disturb another one.
const QJsonObject detailedEntry = fixtureObject("DetailedEntry");
const QJsonObject detailedReport = fixtureObject("DetailedReport");

// Only the entries are replaced; the other keys keep their fixture values, even where they no
// longer fit the number of entries.
QJsonObject reportWithEntries(const QJsonArray& entries) { return with(detailedReport, "entries", entries); }

// Settings texts that must come back character for character.
const QString settingsJson = QStringLiteral("{\n  \"tab\": \"weekly\",\n  \"search\": \"say \\\"hi\\\" {}\"\n}");
// Not JSON by itself, but fine as the content of a JSON string. A reader that tried to parse the
// parameters would fail on it.
const QString notJson = QStringLiteral("{tab: weekly, [unclosed");

// The parameters go in as a JSON string value, so the quotes and line breaks of settingsJson are
// escaped on writing and the cases can pass the raw text. The three keys here match the three
// members set in the expected requests.
QByteArray savedRequestWith(const QString& parameters)
{
    return text(QJsonObject{{"name", "Mine"}, {"kind", "summary"}, {"parameters", parameters}});
}

// A response has more required keys than a request, kind among them, so this body starts from the
// complete fixture.
QByteArray savedResponseWith(const QString& parameters)
{
    return text(with(fixtureObject("SavedReportResponse"), "parameters", parameters));
}

// The expected counterpart of savedResponseWith: both start from the same fixture and replace only
// the parameters, so they are equal only if that text comes through unchanged.
SavedReportResponse savedResponseFixture(const QString& parameters)
{
    auto value = json::decodeBody<SavedReportResponse>(readFixture("records/SavedReportResponse.json"));
    value.parameters = parameters;
    return value;
}

} // namespace

// Reading rules the rows pin down: entryCount is 32 bits wide, so 2147483648, one above the
// maximum, is refused. A bucket start is plain text, so "2024-13-45" and "last week" are kept as
// they are, while a number is a type mismatch. The kind of a saved report may be missing in a
// request but not in a response. An empty userIds list is still written, and a null amount is not.
// Errors in nested records carry the whole path: a second entry without stop fails at
// entries[1].stop.
INSTANTIATE_TEST_SUITE_P(
    ReportRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<ReportTotals>("ReportTotals"),
        fixture<ReportBucket>("ReportBucket"),
        fixture<SavedReportRequest>("SavedReportRequest"),
        fixture<SavedReportResponse>("SavedReportResponse"),
        fixture<DetailedReportRequest>("DetailedReportRequest"),
        fixture<DetailedReport>("DetailedReport"),
        fixture<DetailedEntry>("DetailedEntry"),

        // Totals and buckets.
        writesKeys<ReportTotals>("TotalsWithoutOptionals",
                                 R"({"seconds": 0, "billableSeconds": 0, "entryCount": 0, "amount": null})",
                                 {"seconds", "billableSeconds", "entryCount"}),
        failsAt<ReportTotals>("TotalsEntryCountBeyond32Bits",
                              R"({"seconds": 0, "billableSeconds": 0, "entryCount": 2147483648})", "entryCount",
                              Kind::dataCorrupted),
        decodesTo<ReportBucket>("BucketThirteenthMonth", R"({"start": "2024-13-45", "seconds": 1, "billableSeconds": 0})",
                                ReportBucket{.start = "2024-13-45", .seconds = 1}),
        decodesTo<ReportBucket>("BucketWords", R"({"start": "last week", "seconds": 0, "billableSeconds": 0})",
                                ReportBucket{.start = "last week"}),
        failsAt<ReportBucket>("BucketStartNumber", R"({"start": 20240304, "seconds": 0, "billableSeconds": 0})", "start",
                              Kind::typeMismatch),

        // Saved reports: the parameters are opaque text.
        writesKeys<SavedReportRequest>("SavedRequestWithoutKind", R"({"name": "Mine", "parameters": "{}"})",
                                       {"name", "parameters"}),
        failsAt<SavedReportResponse>("SavedResponseWithoutKind",
                                     text(without(fixtureObject("SavedReportResponse"), {"kind"})), "kind",
                                     Kind::keyNotFound),
        failsAt<SavedReportResponse>("SavedResponseUpdatedAtNotADate",
                                     text(with(fixtureObject("SavedReportResponse"), "updatedAt", "2024-03-05")),
                                     "updatedAt", Kind::dataCorrupted),
        decodesTo<SavedReportRequest>("SavedParametersJson", savedRequestWith(settingsJson),
                                      SavedReportRequest{.name = "Mine", .kind = ReportKind::summary, .parameters = settingsJson}),
        decodesTo<SavedReportRequest>("SavedParametersEmpty", savedRequestWith(""),
                                      SavedReportRequest{.name = "Mine", .kind = ReportKind::summary, .parameters = ""}),
        decodesTo<SavedReportRequest>("SavedParametersNotJson", savedRequestWith(notJson),
                                      SavedReportRequest{.name = "Mine", .kind = ReportKind::summary, .parameters = notJson}),
        decodesTo<SavedReportResponse>("SavedResponseParametersJson", savedResponseWith(settingsJson),
                                       savedResponseFixture(settingsJson)),
        decodesTo<SavedReportResponse>("SavedResponseParametersNotJson", savedResponseWith(notJson),
                                       savedResponseFixture(notJson)),
        failsAt<SavedReportRequest>("SavedParametersObject", R"({"name": "Mine", "parameters": {"tab": "weekly"}})",
                                    "parameters", Kind::typeMismatch),

        // Detailed report requests write only what they hold.
        writesKeys<DetailedReportRequest>("DetailedRequestEmpty", "{}", {}),
        writesKeys<DetailedReportRequest>("DetailedRequestEmptyUsersNoTasks", R"({"userIds": []})", {"userIds"}),
        failsAt<DetailedReportRequest>("DetailedRequestSortUnknown", R"({"sort": "member"})", "sort",
                                       Kind::dataCorrupted),
        failsAt<DetailedReportRequest>("DetailedRequestRoundingUnknown", R"({"rounding": "Nearest"})", "rounding",
                                       Kind::dataCorrupted),
        failsAt<DetailedReportRequest>("DetailedRequestPageFraction", R"({"page": 1.5})", "page", Kind::dataCorrupted),

        // Detailed reports: a broken entry refuses the whole page.
        failsAt<DetailedReport>("DetailedEntryWithoutStop",
                                text(reportWithEntries({detailedEntry, without(detailedEntry, {"stop"})})),
                                "entries[1].stop", Kind::keyNotFound),
        failsAt<DetailedReport>("DetailedEntryStopNull",
                                text(reportWithEntries({with(detailedEntry, "stop", QJsonValue::Null)})),
                                "entries[0].stop", Kind::valueNotFound),
        failsAt<DetailedReport>("DetailedEntryBrokenShare",
                                text(reportWithEntries({with(detailedEntry, "shares", QJsonArray{QJsonObject{{"percent", 1}}})})),
                                "entries[0].shares[0].isBillable", Kind::keyNotFound),
        failsAt<DetailedReport>("DetailedTotalsWithoutSeconds",
                                text(with(detailedReport, "totals", without(fixtureObject("ReportTotals"), {"seconds"}))),
                                "totals.seconds", Kind::keyNotFound),
        decodesTo<DetailedEntry>("DetailedEntryAmountNull", text(with(detailedEntry, "amount", QJsonValue::Null)), [] {
            // A null amount must read as an absent one, so the expected entry is the fixture with
            // its amount cleared. The lambda is called in place, while the list of rows is being
            // built.
            auto entry = json::decodeBody<DetailedEntry>(readFixture("records/DetailedEntry.json"));
            entry.amount.reset();
            return entry;
        }()),
        writesKeys<DetailedEntry>(
            "DetailedEntryWithoutOptionals",
            text(without(detailedEntry, {"projectId", "projectName", "projectColor", "clientName", "taskId", "taskName",
                                         "amount", "laborCost"})),
            {"id", "userId", "userName", "description", "tagIds", "tags", "isBillable", "start", "stop", "seconds",
             "percent", "shares"}),
    }),
    RecordCaseTest::caseName);

// The page count never divides by a page size of zero or less, and is
// computed wide enough for the largest counts.
TEST(DetailedReportPages, PageCount)
{
    // With maxInt entries by 50 the quotient is 42949672.94, so 42949673 pages. Rounding up by
    // first adding pageSize - 1 would exceed 32 bits in that row, as it would with maxInt by
    // maxInt.
    constexpr qint32 maxInt = std::numeric_limits<qint32>::max();
    constexpr qint32 minInt = std::numeric_limits<qint32>::min();
    // The expected count is the quotient rounded up, but at least 1: 50 entries by 50 fill one
    // page, 51 need two, and an empty report still has one. A negative total, or a page size of
    // zero or less, gives 1 as well.
    const struct {
        qint32 totalCount;
        qint32 pageSize;
        qint32 pages;
    } cases[] = {
        {0, 50, 1},
        {1, 50, 1},
        {50, 50, 1},
        {51, 50, 2},
        {100, 50, 2},
        {101, 50, 3},
        {maxInt, 1, maxInt},
        {maxInt, 50, 42949673},
        {maxInt, maxInt, 1},
        {maxInt - 1, maxInt, 1},
        {1, 0, 1},
        {0, 0, 1},
        {10, -5, 1},
        {10, minInt, 1},
        {-3, 50, 1},
        {minInt, 1, 1},
    };
    for (const auto& c : cases) {
        // The rows have no names, so the trace supplies both numbers when one of them fails.
        SCOPED_TRACE(testing::Message() << c.totalCount << " entries by " << c.pageSize);
        // A fresh report for each row; only the two numbers that the rows vary are set.
        DetailedReport report;
        report.totalCount = c.totalCount;
        report.pageSize = c.pageSize;
        EXPECT_EQ(pageCount(report), c.pages);
    }
}
