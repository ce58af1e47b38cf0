/*
 * Checks the JSON form of shared report requests and responses and of the timesheet with its days
 * and projects. Most rows give a body and what must come of it: an equal value, the keys written
 * back, or an error kind at a path. Bodies for the larger records are copies of a fixture with a
 * key or two changed, and the expected values are decoded from the same fixture and changed in the
 * same way. A separate test keeps an empty user list apart from an absent one.
 */
#include "Records/SharedReportRequest.h"
#include "Records/SharedReportResponse.h"
#include "Records/SharedTimesheet.h"
#include "Records/SharedTimesheetDay.h"
#include "Records/SharedTimesheetProject.h"

#include "JsonEdits.h"
#include "support/RecordCases.h"

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// Read once and shared by the rows; with() and without() supply the changed bodies while these
// stay as they are.
const QJsonObject response = fixtureObject("SharedReportResponse");
const QJsonObject timesheet = fixtureObject("SharedTimesheet");

// Decodes the file anew on each call, so a case may change the value it gets without affecting
// others.
SharedTimesheet timesheetFixture()
{
    return json::decodeBody<SharedTimesheet>(readFixture("records/SharedTimesheet.json"));
}

// What a timesheet writes when it has no amount. The key "amount" is left out on purpose: the rows
// with a missing and with a null amount must both write exactly these.
const QStringList timesheetKeys{"title",      "workspace",  "from",     "to",      "countedTo", "step",     "canStepBack",
                                "hourFormat", "showPeople", "currency", "seconds", "projects",  "days"};

} // namespace

INSTANTIATE_TEST_SUITE_P(
    SharedReportRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<SharedReportRequest>("SharedReportRequest"),
        fixture<SharedReportResponse>("SharedReportResponse"),
        fixture<SharedTimesheet>("SharedTimesheet"),
        fixture<SharedTimesheetDay>("SharedTimesheetDay"),
        fixture<SharedTimesheetProject>("SharedTimesheetProject"),

        // Requests.
        writesKeys<SharedReportRequest>("RequestOnlyTitle", R"({"title": "Acme"})", {"title"}),
        writesKeys<SharedReportRequest>("RequestEmptyUsers", R"({"title": "Acme", "userIds": []})", {"title", "userIds"}),
        failsAt<SharedReportRequest>("RequestWithoutTitle", R"({"period": "thisWeek"})", "title", Kind::keyNotFound),
        failsAt<SharedReportRequest>("RequestSenderCapitalised", R"({"title": "Acme", "sender": "Custom"})", "sender",
                                     Kind::dataCorrupted),
        failsAt<SharedReportRequest>("RequestRoundingMinutesFraction", R"({"title": "Acme", "roundingMinutes": 15.5})",
                                     "roundingMinutes", Kind::dataCorrupted),
        failsAt<SharedReportRequest>("RequestHourFormatCapitalised", R"({"title": "Acme", "hourFormat": "Decimal"})",
                                     "hourFormat", Kind::dataCorrupted),
        decodesTo<SharedReportRequest>("RequestCustomSender",
                                       R"({"title": "Acme", "sender": "custom", "senderName": "", "showToday": false})",
                                       SharedReportRequest{.title = "Acme",
                                                           .sender = SharedSender::custom,
                                                           .senderName = "",
                                                           .showToday = false}),

        // Responses: the six lists are required, the address is plain text.
        failsAt<SharedReportResponse>("ResponseWithoutTaskIds", text(without(response, {"taskIds"})), "taskIds",
                                      Kind::keyNotFound),
        failsAt<SharedReportResponse>("ResponseSenderCapitalised", text(with(response, "sender", "Custom")), "sender",
                                      Kind::dataCorrupted),
        failsAt<SharedReportResponse>("ResponseRoundingMinutesFraction", text(with(response, "roundingMinutes", 15.5)),
                                      "roundingMinutes", Kind::dataCorrupted),
        failsAt<SharedReportResponse>("ResponseCreatedAtNotADate", text(with(response, "createdAt", "yesterday")),
                                      "createdAt", Kind::dataCorrupted),
        failsAt<SharedReportResponse>("ResponseLastOpenedAtNotADate", text(with(response, "lastOpenedAt", "never")),
                                      "lastOpenedAt", Kind::dataCorrupted),
        decodesTo<SharedReportResponse>(
            "ResponseNeverOpened", text(with(with(response, "lastOpenedAt", QJsonValue::Null), "url", "not an address")),
            [] {
                // Mirrors the two changes made to the body: a null lastOpenedAt reads as absent,
                // and url is kept as text without being checked for the form of an address.
                auto value = json::decodeBody<SharedReportResponse>(readFixture("records/SharedReportResponse.json"));
                value.lastOpenedAt.reset();
                value.url = "not an address";
                return value;
            }()),

        // Timesheets.
        writesKeys<SharedTimesheet>("TimesheetWithoutAmount", text(without(timesheet, {"amount"})), timesheetKeys),
        writesKeys<SharedTimesheet>("TimesheetAmountNull", text(with(timesheet, "amount", QJsonValue::Null)),
                                    timesheetKeys),
        failsAt<SharedTimesheet>("TimesheetWithoutProjects", text(without(timesheet, {"projects"})), "projects",
                                 Kind::keyNotFound),
        failsAt<SharedTimesheet>("TimesheetWithoutCountedTo", text(without(timesheet, {"countedTo"})), "countedTo",
                                 Kind::keyNotFound),
        decodesTo<SharedTimesheet>("TimesheetExactSeconds",
                                   text(with(timesheet, "seconds", QJsonValue(qint64(9007199254740993)))), [] {
                                       auto value = timesheetFixture();
                                       // This is 2^53 + 1, the first whole number a double cannot
                                       // hold; read through a double it would turn into
                                       // 9007199254740992. The body is built from a qint64 for the
                                       // same reason.
                                       value.seconds = 9007199254740993;
                                       return value;
                                   }()),
        failsAt<SharedTimesheet>(
            "TimesheetDayWithoutProject",
            text(with(timesheet, "days", QJsonArray{without(fixtureObject("SharedTimesheetDay"), {"project"})})),
            "days[0].project", Kind::keyNotFound),
        writesKeys<SharedTimesheetDay>("DayWithoutOptionals",
                                       R"({"day": "x", "project": "", "descriptions": [], "seconds": 0})",
                                       {"day", "project", "descriptions", "seconds"}),
        decodesTo<SharedTimesheetProject>("ProjectExactSeconds", R"({"name": "A", "seconds": 9007199254740993})",
                                          SharedTimesheetProject{.name = "A", .seconds = 9007199254740993}),
        decodesTo<SharedTimesheetProject>("ProjectNegativeZeroAmount", R"({"name": "A", "seconds": 0, "amount": -0.0})",
                                          SharedTimesheetProject{.name = "A", .amount = 0.0}),
    }),
    RecordCaseTest::caseName);

// An absent list and an empty one are two different states, and both equality and the written JSON
// must keep them apart.
TEST(SharedReportValues, EmptyUsersDifferFromNone)
{
    const SharedReportRequest none{.title = "Acme"};
    const SharedReportRequest empty{.title = "Acme", .userIds = std::vector<QString>{}};
    EXPECT_FALSE(none == empty);
    // The key must be there with [] as its value. Looking up a key that was left out would give an
    // undefined value, which does not equal an empty array.
    EXPECT_EQ(json::encode(empty).toObject().value("userIds"), QJsonValue(QJsonArray{}));
}
