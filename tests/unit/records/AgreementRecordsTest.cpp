/*
 * Checks how agreement, profitability and billing records are read from JSON and written back. A
 * table of RecordCase rows, run by RecordCaseTest, does the main part: a row names a fixture,
 * edits one or gives its JSON in full, then states the decoded value, the written keys, or the
 * path and kind of the expected DecodingError. In these rows keyNotFound stands for an absent
 * member, valueNotFound for a null where a value is required, typeMismatch for another JSON type,
 * and dataCorrupted for the right type with an unacceptable value, such as 2.5 for a count. A
 * separate test at the end pins the difference between a null and a zero billed day.
 */
#include "Records/AgreementProfitability.h"
#include "Records/AgreementRequest.h"
#include "Records/AgreementResponse.h"
#include "Records/AgreementTimeRequest.h"
#include "Records/AgreementTimeResponse.h"
#include "Records/BilledDayDescriptionRequest.h"
#include "Records/BilledTimeRequest.h"
#include "Records/BillingRow.h"
#include "Records/OutsideAgreements.h"
#include "Records/ProfitabilityResponse.h"
#include "Records/ProjectBillingResponse.h"
#include "Records/ProjectProfitability.h"

#include "JsonEdits.h"
#include "support/RecordCases.h"

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// Shared by several rows and const, so a row can only work on an edited copy and cannot disturb
// the others. ResponseWithoutOptionals takes four members away and expects eight to remain, so the
// fixture has to carry those eight.
const QJsonObject agreement = fixtureObject("AgreementResponse");
// SheetRowBrokenDay also uses this object unedited as rows[0]; it has to decode without error
// there, or the failure would not be reported at rows[1].
const QJsonObject billingRow = fixtureObject("BillingRow");
// Needs at least one entry in its agreements list, because projectWithAgreement uses the first one
// as its template.
const QJsonObject projectFigures = fixtureObject("ProjectProfitability");

// A profitability report with one project holding one agreement.
QJsonObject profitability(const QJsonObject& projectObject)
{
    // Both members of the report are present and the project is alone in its list, so a fault put
    // into the project is the only one, and its path starts with projects[0].
    return QJsonObject{{"currency", "EUR"}, {"projects", QJsonArray{projectObject}}};
}

// Swaps the agreement inside the first entry of the fixture's agreements list and returns the
// project with that entry alone. An agreement without isOver therefore fails at
// agreements[0].agreement.isOver, which gains the prefix projects[0] once profitability wraps the
// project.
QJsonObject projectWithAgreement(const QJsonObject& agreementObject)
{
    // The other figures of the entry stay as the fixture has them, so the agreement is the only
    // part at fault. For an empty list, at(0) would give an undefined value and toObject an empty
    // object, leaving an entry without any figures.
    QJsonObject figures = projectFigures.value("agreements").toArray().at(0).toObject();
    // Replaces the member of that name. The entry is a copy, so projectFigures keeps its own
    // agreement for the other rows.
    figures.insert("agreement", agreementObject);
    // A new list of one entry fixes the index at 0, however many agreements the fixture holds.
    return with(projectFigures, "agreements", QJsonArray{figures});
}

// The twelve keys of a row with its amounts. The two rows that lose amount and laborCost, once by
// leaving them out and once by setting them to null, both expect the remaining ten.
const QStringList rowKeys{"userId",        "fullName",    "isMember",  "trackedDays", "billedDays",
                          "trackedSeconds", "billedSeconds", "amount",    "laborCost",   "defaultDays",
                          "entryDescriptions", "descriptions"};

// Takes the list by value, so the removal works on a copy and rowKeys stays complete for the next
// caller.
QStringList keysExcept(QStringList keys, std::initializer_list<QString> gone)
{
    // removeAll does nothing for a key that is not in the list, so a misspelt name raises no error
    // here; it only leaves the expectation one key too long.
    for (const auto& key : gone) keys.removeAll(key);
    return keys;
}

} // namespace

// GoogleTest requires the names that caseName yields to be unique within the suite. Dates of
// agreements and sheets are plain text here, so "soon" and "2024-02-30" are read as they stand,
// while kind, period and billingMode need the exact spelling: "perday" is dataCorrupted. Seconds
// go beyond 32 bits, as 4294967296 (2 to the power of 32) shows, but 3600.5 is refused and not
// rounded. Amounts are reals: 120 reads as 120.0, and -0 compares equal to 0.0.
INSTANTIATE_TEST_SUITE_P(
    AgreementRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<AgreementRequest>("AgreementRequest"),
        fixture<AgreementResponse>("AgreementResponse"),
        fixture<AgreementProfitability>("AgreementProfitability"),
        fixture<AgreementTimeRequest>("AgreementTimeRequest"),
        fixture<AgreementTimeResponse>("AgreementTimeResponse"),
        fixture<BillingRow>("BillingRow"),
        fixture<BilledTimeRequest>("BilledTimeRequest"),
        fixture<BilledDayDescriptionRequest>("BilledDayDescriptionRequest"),
        fixture<OutsideAgreements>("OutsideAgreements"),
        fixture<ProjectProfitability>("ProjectProfitability"),
        fixture<ProfitabilityResponse>("ProfitabilityResponse"),
        fixture<ProjectBillingResponse>("ProjectBillingResponse"),

        // Agreements.
        writesKeys<AgreementRequest>("RequestOnlyName", R"({"name": "Support"})", {"name"}),
        decodesTo<AgreementRequest>("RequestOnlyNameReads", R"({"name": "Support", "kind": null})",
                                    AgreementRequest{.name = "Support"}),
        failsAt<AgreementResponse>("ResponseKindCapitalised", text(with(agreement, "kind", "FixedPrice")), "kind",
                                   Kind::dataCorrupted),
        failsAt<AgreementResponse>("ResponseKindUnderscore", text(with(agreement, "kind", "fixed_price")), "kind",
                                   Kind::dataCorrupted),
        failsAt<AgreementResponse>("ResponsePeriodUnknown", text(with(agreement, "period", "week")), "period",
                                   Kind::dataCorrupted),
        failsAt<AgreementResponse>("ResponseWithoutStartsOn", text(without(agreement, {"startsOn"})), "startsOn",
                                   Kind::keyNotFound),
        writesKeys<AgreementResponse>(
            "ResponseWithoutOptionals", text(without(agreement, {"endsOn", "amount", "hours", "period"})),
            {"id", "projectId", "name", "kind", "startsOn", "billsOverage", "taskIds", "isOver"}),
        decodesTo<AgreementResponse>("ResponseFixedPriceNoPeriod",
                                     R"({"id": "a2", "projectId": "p1", "name": "Launch", "kind": "fixedPrice",
                                         "amount": 12000, "startsOn": "soon", "billsOverage": false, "taskIds": [],
                                         "isOver": true})",
                                     AgreementResponse{.id = "a2",
                                                       .projectId = "p1",
                                                       .name = "Launch",
                                                       .kind = AgreementKind::fixedPrice,
                                                       .amount = 12000.0,
                                                       .startsOn = "soon",
                                                       .billsOverage = false,
                                                       .isOver = true}),
        writesKeys<AgreementTimeRequest>("TimeRequestEmpty", "{}", {}),
        failsAt<AgreementTimeResponse>("TimeResponseCountFraction", R"({"count": 2.5})", "count", Kind::dataCorrupted),

        // Profitability: a fault in a nested agreement refuses the whole report.
        decodesTo<AgreementProfitability>(
            "ProfitabilityNoPeriods",
            text(with(fixtureObject("AgreementProfitability"), "periods", QJsonArray{})), [] {
                // The expected value is the decoded fixture with the same edit made in C++, which
                // saves listing the other fields. Those pass through the decoder on both sides, so
                // this row tells something about periods only.
                auto value = json::decodeBody<AgreementProfitability>(readFixture("records/AgreementProfitability.json"));
                // An empty JSON array has to come back as a list without entries and raise no
                // error.
                value.periods.clear();
                return value;
            }()),
        failsAt<ProfitabilityResponse>("ProfitabilityAgreementWithoutIsOver",
                                       text(profitability(projectWithAgreement(without(agreement, {"isOver"})))),
                                       "projects[0].agreements[0].agreement.isOver", Kind::keyNotFound),
        failsAt<ProfitabilityResponse>("ProfitabilityProjectWithoutOutside",
                                       text(profitability(without(projectFigures, {"outside"}))), "projects[0].outside",
                                       Kind::keyNotFound),
        failsAt<ProfitabilityResponse>(
            "ProfitabilityRetainerWithoutOverage",
            text(profitability(with(projectFigures, "agreements", QJsonArray{with(
                fixtureObject("AgreementProfitability"), "periods",
                QJsonArray{without(fixtureObject("RetainerPeriodResponse"), {"overageAmount"})})}))),
            "projects[0].agreements[0].periods[0].overageAmount", Kind::keyNotFound),
        decodesTo<ProfitabilityResponse>("ProfitabilityNoProjects", R"({"currency": "EUR", "projects": []})",
                                         ProfitabilityResponse{.currency = "EUR"}),
        writesKeys<ProjectProfitability>("ProjectWithoutClient", text(without(projectFigures, {"clientId"})),
                                         {"projectId", "name", "color", "isArchived", "trackedSeconds", "revenue",
                                          "laborCost", "profit", "agreements", "outside"}),

        // Outside agreements: 64-bit seconds, reals from whole numbers.
        decodesTo<OutsideAgreements>("OutsideBeyond32Bits",
                                     R"({"trackedSeconds": 4294967296, "amount": 120, "laborCost": -0})",
                                     OutsideAgreements{.trackedSeconds = 4294967296, .amount = 120.0, .laborCost = 0.0}),
        failsAt<OutsideAgreements>("OutsideSecondsFraction",
                                   R"({"trackedSeconds": 3600.5, "amount": 0, "laborCost": 0})", "trackedSeconds",
                                   Kind::dataCorrupted),
        writesKeys<OutsideAgreements>("OutsideZeros", R"({"trackedSeconds": 0, "amount": 0, "laborCost": 0})",
                                      {"trackedSeconds", "amount", "laborCost"}),

        // Billing rows: the null of a billed day keeps its place, and is the
        // only null a list admits.
        decodesTo<BillingRow>(
            "RowBilledDaysNull", text(with(billingRow, "billedDays", QJsonArray{3600, QJsonValue::Null, 0})), [] {
                // Starts from the decoded fixture again, so that billedDays is the one list
                // replaced on both sides of the comparison.
                auto row = json::decodeBody<BillingRow>(readFixture("records/BillingRow.json"));
                // The null at index 1 becomes an empty optional, and the 0 at index 2 stays a
                // number in its own place. A reader that skipped nulls would give {3600, 0}, and
                // one that took them for zero {3600, 0, 0}; both differ from this list.
                row.billedDays = {3600, std::nullopt, 0};
                return row;
            }()),
        decodesTo<BillingRow>(
            "RowBilledDaysAllNull",
            text(with(billingRow, "billedDays", QJsonArray{QJsonValue::Null, QJsonValue::Null})), [] {
                auto row = json::decodeBody<BillingRow>(readFixture("records/BillingRow.json"));
                // Two nulls make a list of two empty entries, not an empty list, so the number of
                // days survives even when none of them has a time.
                row.billedDays = {std::nullopt, std::nullopt};
                return row;
            }()),
        failsAt<BillingRow>("RowBilledDayText", text(with(billingRow, "billedDays", QJsonArray{3600, "0"})),
                            "billedDays[1]", Kind::typeMismatch),
        failsAt<BillingRow>("RowTrackedDaysNull",
                            text(with(billingRow, "trackedDays", QJsonArray{3600, QJsonValue::Null})), "trackedDays[1]",
                            Kind::valueNotFound),
        failsAt<BillingRow>("RowDefaultDaysNull", text(with(billingRow, "defaultDays", QJsonArray{QJsonValue::Null})),
                            "defaultDays[0]", Kind::valueNotFound),
        failsAt<BillingRow>("RowEntryDescriptionsNullDay",
                            text(with(billingRow, "entryDescriptions", QJsonArray{QJsonArray{"a"}, QJsonValue::Null})),
                            "entryDescriptions[1]", Kind::valueNotFound),
        // The inner array as a value: braces around one QJsonArray alone copy it under clang.
        failsAt<BillingRow>("RowEntryDescriptionsNullText",
                            text(with(billingRow, "entryDescriptions",
                                      QJsonArray{QJsonValue(QJsonArray{"a", QJsonValue::Null})})),
                            "entryDescriptions[0][1]", Kind::valueNotFound),
        failsAt<BillingRow>("RowEntryDescriptionsFlat", text(with(billingRow, "entryDescriptions", QJsonArray{"a"})),
                            "entryDescriptions[0]", Kind::typeMismatch),
        failsAt<BillingRow>("RowBilledDaysListNull", text(with(billingRow, "billedDays", QJsonValue::Null)), "billedDays",
                            Kind::valueNotFound),
        writesKeys<BillingRow>("RowWithoutAmounts", text(without(billingRow, {"amount", "laborCost"})),
                               keysExcept(rowKeys, {"amount", "laborCost"})),
        writesKeys<BillingRow>("RowAmountsNull",
                               text(with(with(billingRow, "amount", QJsonValue::Null), "laborCost", QJsonValue::Null)),
                               keysExcept(rowKeys, {"amount", "laborCost"})),
        failsAt<ProjectBillingResponse>(
            "SheetRowBrokenDay",
            text(with(fixtureObject("ProjectBillingResponse"), "rows",
                      QJsonArray{billingRow, with(billingRow, "trackedDays", QJsonArray{1, QJsonValue::Null})})),
            "rows[1].trackedDays[1]", Kind::valueNotFound),
        decodesTo<ProjectBillingResponse>(
            "SheetDaysUnchecked",
            R"({"from": "2024-02-30", "to": "next week", "days": ["2024-13-45", ""], "separateBilledTime": false,
                "currency": "", "rows": [], "billingMode": "fullDay"})",
            ProjectBillingResponse{.from = "2024-02-30",
                                   .to = "next week",
                                   .days = {"2024-13-45", ""},
                                   .separateBilledTime = false,
                                   .currency = "",
                                   .billingMode = BillingMode::fullDay}),
        failsAt<ProjectBillingResponse>(
            "SheetBillingModeLowerCase",
            text(with(fixtureObject("ProjectBillingResponse"), "billingMode", "perday")), "billingMode",
            Kind::dataCorrupted),

        // Billed time: absent is not written, zero is.
        writesKeys<BilledTimeRequest>("BilledTimeAbsent", "{}", {}),
        decodesTo<BilledTimeRequest>("BilledTimeZero", R"({"seconds": 0})", BilledTimeRequest{.seconds = 0}),
        writesKeys<BilledTimeRequest>("BilledTimeZeroKeys", R"({"seconds": 0})", {"seconds"}),
        failsAt<BilledDayDescriptionRequest>("DayDescriptionMissing", "{}", "description", Kind::keyNotFound),
    }),
    RecordCaseTest::caseName);

// A billed day without time set is written as null, a zero billed day as 0.
TEST(BillingRowValues, NullDayIsWrittenAsNull)
{
    // Fields that are not named keep their defaults, so the two rows differ in the second day
    // alone: empty here, zero in the next one.
    const BillingRow none{.billedDays = {3600, std::nullopt, 0}};
    const BillingRow zero{.billedDays = {3600, 0, 0}};
    // An empty optional is unequal to one that holds 0. If the comparison of rows treated them
    // alike, the case RowBilledDaysNull could not notice a null read as zero.
    EXPECT_FALSE(none == zero);
    // The parentheses keep the macro from splitting its arguments at the commas inside the braces.
    // toArray returns an empty array for a missing member, so a row that did not write billedDays
    // at all would fail here too.
    EXPECT_EQ(json::encode(none).toObject().value("billedDays").toArray(), (QJsonArray{3600, QJsonValue::Null, 0}));
    // Catches the opposite mistake: a writer that turned zero into null would still pass the line
    // above.
    EXPECT_EQ(json::encode(zero).toObject().value("billedDays").toArray(), (QJsonArray{3600, 0, 0}));
}
