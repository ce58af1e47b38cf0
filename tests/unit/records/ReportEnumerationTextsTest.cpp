// The string enumerations of the report, billing, import and shared-report
// records: their raw texts, and every field that holds one reading each value
// and refusing near misses.
#include "Records/AgreementKind.h"
#include "Records/AgreementPeriod.h"
#include "Records/AgreementRequest.h"
#include "Records/AgreementResponse.h"
#include "Records/DateOrder.h"
#include "Records/DetailedReportRequest.h"
#include "Records/HourFormat.h"
#include "Records/ImportPreview.h"
#include "Records/ImportRequest.h"
#include "Records/ProjectBillingResponse.h"
#include "Records/ReportGrouping.h"
#include "Records/ReportKind.h"
#include "Records/ReportResolution.h"
#include "Records/ReportSort.h"
#include "Records/RoundingMode.h"
#include "Records/SavedReportRequest.h"
#include "Records/SavedReportResponse.h"
#include "Records/SharedPeriod.h"
#include "Records/SharedReportRequest.h"
#include "Records/SharedReportResponse.h"
#include "Records/SharedSender.h"
#include "Records/SharedTimesheet.h"
#include "Records/SummaryReport.h"
#include "Records/SummaryReportRequest.h"
#include "Records/WeeklyReportRequest.h"

#include "JsonEdits.h"
#include "support/RecordCases.h"

#include <QRegularExpression>

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// Collects the text of each case in the order of allCases and compares the whole list at once, so
// an added, removed, renamed or moved case fails until the expected list is changed too. On the
// way each text is turned back with enumValue and must give the case it came from.
template<class E>
void expectTexts(const QStringList& texts)
{
    QStringList actual;
    for (E value : allCases<E>()) {
        actual << enumText(value);
        EXPECT_EQ(enumValue<E>(enumText(value)), value) << enumText(value).toStdString();
    }
    EXPECT_EQ(actual, texts);
}

// Texts that are no value of E: other letter cases and underscores of its own
// values, and a few that are values nowhere.
template<class E>
QStringList nearMisses()
{
    QStringList texts{"", " ", "Summary", "SUMMARY", "full_day", "member", "year", "null"};
    for (E value : allCases<E>()) {
        const QString text = enumText(value);
        // For "fixedPrice" this adds "FixedPrice", "FIXEDPRICE" and "fixedPrice " with a space at
        // the end, so neither folding case nor trimming may creep into the reader.
        texts << text.left(1).toUpper() + text.mid(1) << text.toUpper() << text + " ";
        QString snake = text;
        // An underscore goes before each capital and the result is lowered: "yearMonthDay" becomes
        // "year_Month_Day", then "year_month_day". A text without capitals comes back unchanged
        // and is not added, as it would be the valid value itself.
        snake.replace(QRegularExpression("([A-Z])"), "_\\1");
        if (snake != text) texts << snake.toLower();
    }
    texts.removeDuplicates();
    // Some candidates are real values for some enumerations: "year" is one of AgreementPeriod.
    // They must go, or the refusal check would expect a valid text to fail.
    texts.removeIf([](const QString& t) { return enumValue<E>(t).has_value(); });
    return texts;
}

// One row for the field `key` of R, starting from the fixture of R: every
// value of E reads and is written back as itself; every near miss, and a
// number, fail the body at that key.
template<class R, class E>
void addEnumField(std::vector<RecordCase>& rows, const QString& record, const QString& key)
{
    const QJsonObject base = fixtureObject(record);
    // The row runs long after this function has returned, so the lambda holds its own copies of
    // base and key. Record and key together form the name, for example AgreementRequest_kind,
    // which keeps two fields of one record apart.
    rows.push_back({record.toStdString() + "_" + key.toStdString(), [base, key] {
                        for (E value : allCases<E>()) {
                            const QString text = enumText(value);
                            SCOPED_TRACE("reads \"" + text.toStdString() + "\"");
                            // An exception is turned into a failure of this one text, so the
                            // remaining values and the refusals are still checked.
                            try {
                                // The local variable text hides the function of the same name, so
                                // the call has to be qualified.
                                const R decoded = json::decodeBody<R>(QuorvelTest::text(with(base, key, text)));
                                // The result is checked through the encoded key and not through
                                // the member, so the template needs only the name of the key and
                                // works for any record.
                                EXPECT_EQ(json::encode(decoded).toObject().value(key).toString(), text);
                            } catch (const std::exception& e) {
                                ADD_FAILURE() << e.what();
                            }
                        }
                        for (const QString& miss : nearMisses<E>()) {
                            SCOPED_TRACE("refuses \"" + miss.toStdString() + "\"");
                            // The case is run on the spot and not added to rows, so its name can
                            // stay empty. A near miss has the right JSON type but an unknown
                            // value, hence dataCorrupted; the number below has the wrong type,
                            // hence typeMismatch.
                            failsAt<R>("", QuorvelTest::text(with(base, key, miss)), key, Kind::dataCorrupted).check();
                        }
                        SCOPED_TRACE("refuses a number");
                        failsAt<R>("", QuorvelTest::text(with(base, key, 1)), key, Kind::typeMismatch).check();
                    }});
}

// R selects the decoder while the text selects the fixture and the row name. The compiler cannot
// tell when the two disagree, so change them together. A record that holds several enumerations,
// or the same one twice as SummaryReportRequest does with groupBy and subGroupBy, needs a row for
// each key.
std::vector<RecordCase> enumFieldRows()
{
    std::vector<RecordCase> rows;
    addEnumField<AgreementRequest, AgreementKind>(rows, "AgreementRequest", "kind");
    addEnumField<AgreementRequest, AgreementPeriod>(rows, "AgreementRequest", "period");
    addEnumField<AgreementResponse, AgreementKind>(rows, "AgreementResponse", "kind");
    addEnumField<AgreementResponse, AgreementPeriod>(rows, "AgreementResponse", "period");
    addEnumField<ProjectBillingResponse, BillingMode>(rows, "ProjectBillingResponse", "billingMode");
    addEnumField<ImportRequest, DateOrder>(rows, "ImportRequest", "dateOrder");
    addEnumField<ImportPreview, DateOrder>(rows, "ImportPreview", "dateOrder");
    addEnumField<SavedReportRequest, ReportKind>(rows, "SavedReportRequest", "kind");
    addEnumField<SavedReportResponse, ReportKind>(rows, "SavedReportResponse", "kind");
    addEnumField<DetailedReportRequest, ReportSort>(rows, "DetailedReportRequest", "sort");
    addEnumField<DetailedReportRequest, RoundingMode>(rows, "DetailedReportRequest", "rounding");
    addEnumField<SummaryReportRequest, ReportGrouping>(rows, "SummaryReportRequest", "groupBy");
    addEnumField<SummaryReportRequest, ReportGrouping>(rows, "SummaryReportRequest", "subGroupBy");
    addEnumField<SummaryReportRequest, RoundingMode>(rows, "SummaryReportRequest", "rounding");
    addEnumField<SummaryReport, ReportResolution>(rows, "SummaryReport", "resolution");
    addEnumField<WeeklyReportRequest, ReportGrouping>(rows, "WeeklyReportRequest", "groupBy");
    addEnumField<WeeklyReportRequest, RoundingMode>(rows, "WeeklyReportRequest", "rounding");
    addEnumField<SharedReportRequest, SharedPeriod>(rows, "SharedReportRequest", "period");
    addEnumField<SharedReportRequest, RoundingMode>(rows, "SharedReportRequest", "rounding");
    addEnumField<SharedReportRequest, HourFormat>(rows, "SharedReportRequest", "hourFormat");
    addEnumField<SharedReportRequest, SharedSender>(rows, "SharedReportRequest", "sender");
    addEnumField<SharedReportResponse, SharedPeriod>(rows, "SharedReportResponse", "period");
    addEnumField<SharedReportResponse, RoundingMode>(rows, "SharedReportResponse", "rounding");
    addEnumField<SharedReportResponse, HourFormat>(rows, "SharedReportResponse", "hourFormat");
    addEnumField<SharedReportResponse, SharedSender>(rows, "SharedReportResponse", "sender");
    addEnumField<SharedTimesheet, HourFormat>(rows, "SharedTimesheet", "hourFormat");
    return rows;
}

} // namespace

// The texts are spelled out here because the field rows take theirs from enumText: a renamed value
// would still read and write back there, and only this test would notice.
TEST(ReportEnumerations, RawTextsInDeclarationOrder)
{
    expectTexts<AgreementKind>({"fixedPrice", "retainer"});
    expectTexts<AgreementPeriod>({"month", "year"});
    expectTexts<DateOrder>({"auto", "yearMonthDay", "monthDayYear", "dayMonthYear"});
    expectTexts<HourFormat>({"clock", "decimal"});
    expectTexts<ReportKind>({"summary", "detailed", "weekly"});
    expectTexts<ReportGrouping>({"project", "client", "user", "tag", "task", "description"});
    expectTexts<ReportSort>({"date", "duration", "description", "user", "project"});
    expectTexts<RoundingMode>({"none", "nearest", "up", "down"});
    expectTexts<ReportResolution>({"day", "week", "month"});
    expectTexts<SharedPeriod>({"thisWeek", "lastWeek", "thisMonth", "lastMonth", "fixed"});
    expectTexts<SharedSender>({"workspace", "person", "custom"});
}

// The rows are built, and their fixtures read, before the first test runs. Their names become part
// of the test names and must be unique within this suite.
INSTANTIATE_TEST_SUITE_P(ReportEnumerationFields, RecordCaseTest, testing::ValuesIn(enumFieldRows()),
                         RecordCaseTest::caseName);
