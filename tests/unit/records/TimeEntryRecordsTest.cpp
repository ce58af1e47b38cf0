/*
 * Checks time entries, their shares, the requests that change them and the problem record that
 * carries the current entry. entryJson() and expectedEntry() describe one entry in JSON and in
 * C++, and the case table edits copies of the JSON to probe a single rule per row. The rows cover
 * what may be absent, what is required, how errors are located in nested records, and that
 * requests write back just the members they were given. A change to the sample entry has to be
 * made in both helpers and in the key list.
 */
#include "Records/StopTimeEntryRequest.h"
#include "Records/TimeEntryChangedProblem.h"
#include "Records/TimeEntryRequest.h"
#include "Records/TimeEntryResponse.h"
#include "Records/TimeEntrySuggestion.h"
#include "Records/TimeRangeResponse.h"
#include "Records/TimeShareRequest.h"
#include "Records/TimeShareResponse.h"

#include "support/RecordCases.h"

#include "JsonEdits.h"
#include "RecordTimes.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// The parameter is 64 bits wide so that EntryListShareOutOfRange can pass 2147483648, which is one
// above the 32-bit maximum.
QJsonObject shareJson(qint64 percent)
{
    return QJsonObject{{"projectId", "p1"}, {"isBillable", true}, {"percent", percent}};
}

// A complete entry with its optional "stop" filled in, so rows remove or replace members instead
// of adding them. "version" is text, not a number, and must stay quoted to decode.
QJsonObject entryJson()
{
    return QJsonObject{{"id", "e1"},
                       {"workspaceId", "w1"},
                       {"description", "Review"},
                       {"tagIds", QJsonArray{"t1"}},
                       {"isBillable", false},
                       {"start", "2024-03-05T09:30:00.000Z"},
                       {"stop", "2024-03-05T10:00:00.000Z"},
                       {"shares", QJsonArray{shareJson(100)}},
                       {"version", "7"}};
}

// Lists the members of entryJson(). Rows that edit values without dropping any expect exactly this
// list back, and an unknown key such as "colour" must not lengthen it.
const QStringList entryKeys{"id", "workspaceId", "description", "tagIds", "isBillable", "start", "stop", "shares", "version"};

// Works on its own copy, so entryKeys is untouched. removeAll() does nothing when the key is not
// in the list, so a misspelt key shows up as a failing row and not as an error here.
QStringList except(QStringList keys, const QString& key)
{
    keys.removeAll(key);
    return keys;
}

TimeEntryResponse expectedEntry()
{
    // The instants are the millisecond forms of the JSON times: 1709631000000 is
    // 2024-03-05T09:30:00Z, and 1709632800000 is 30 minutes (1800000 ms) later, at 10:00. The one
    // share matches shareJson(100).
    return TimeEntryResponse{.id = "e1",
                             .workspaceId = "w1",
                             .description = "Review",
                             .tagIds = {"t1"},
                             .isBillable = false,
                             .start = Instant::fromMillis(1709631000000),
                             .stop = Instant::fromMillis(1709632800000),
                             .shares = {TimeShareResponse{.projectId = "p1", .isBillable = true, .percent = 100}},
                             .version = "7"};
}

} // namespace

// The kind of error depends on how a member is wrong: a missing key gives keyNotFound, null in a
// required place valueNotFound, a number where text belongs typeMismatch, and text that does not
// parse dataCorrupted. So "start" as 1709631000 and "start" as "2024-03-05" fail differently. Keys
// are matched with their case, which is why "ID" leaves "id" missing. One bad element fails the
// whole list: "[1].shares[0].percent" is the first share of the second entry, though the first
// entry is fine. In requests, empty text, empty lists and false count as held and are written,
// while null is not.
INSTANTIATE_TEST_SUITE_P(
    TimeEntryRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        // Every record reads and writes back its fixture.
        fixture<TimeEntryResponse>("TimeEntryResponse"),
        fixture<TimeShareResponse>("TimeShareResponse"),
        fixture<TimeEntryRequest>("TimeEntryRequest"),
        fixture<TimeShareRequest>("TimeShareRequest"),
        fixture<StopTimeEntryRequest>("StopTimeEntryRequest"),
        fixture<TimeEntryChangedProblem>("TimeEntryChangedProblem"),
        fixture<TimeEntrySuggestion>("TimeEntrySuggestion"),
        fixture<TimeRangeResponse>("TimeRangeResponse"),

        decodesTo<TimeEntryResponse>("EntryReads", text(entryJson()), expectedEntry()),

        // Presence: a running entry has no stop, and none is written back.
        writesKeys<TimeEntryResponse>("EntryStopMissing", text(without(entryJson(), {"stop"})),
                                      except(entryKeys, "stop")),
        writesKeys<TimeEntryResponse>("EntryStopNull", text(with(entryJson(), "stop", QJsonValue::Null)),
                                      except(entryKeys, "stop")),
        // Present empty lists are kept.
        writesKeys<TimeEntryResponse>("EntryEmptyLists",
                                      text(with(with(entryJson(), "shares", QJsonArray{}), "tagIds", QJsonArray{})),
                                      entryKeys),
        decodesTo<TimeEntryResponse>("EntryEmptyDescription", text(with(entryJson(), "description", "")),
                                     [] {
                                         // The description is required but may be empty, so "" has
                                         // to come through as an empty text.
                                         // EntryWithoutDescription covers the other side, where
                                         // leaving the key out is an error.
                                         auto e = expectedEntry();
                                         e.description = "";
                                         return e;
                                     }()),
        failsAt<TimeEntryResponse>("EntryWithoutShares", text(without(entryJson(), {"shares"})), "shares",
                                   Kind::keyNotFound),
        failsAt<TimeEntryResponse>("EntryWithoutTagIds", text(without(entryJson(), {"tagIds"})), "tagIds",
                                   Kind::keyNotFound),
        failsAt<TimeEntryResponse>("EntryWithoutVersion", text(without(entryJson(), {"version"})), "version",
                                   Kind::keyNotFound),
        failsAt<TimeEntryResponse>("EntryWithoutDescription", text(without(entryJson(), {"description"})),
                                   "description", Kind::keyNotFound),
        failsAt<TimeEntryResponse>("EntryVersionNull", text(with(entryJson(), "version", QJsonValue::Null)), "version",
                                   Kind::valueNotFound),
        failsAt<TimeEntryResponse>("EntryTagNull",
                                   text(with(entryJson(), "tagIds", QJsonArray{"t1", QJsonValue::Null})), "tagIds[1]",
                                   Kind::valueNotFound),
        failsAt<TimeEntryResponse>("EntryStartNotADate", text(with(entryJson(), "start", "2024-03-05")), "start",
                                   Kind::dataCorrupted),
        failsAt<TimeEntryResponse>("EntryStartNumber", text(with(entryJson(), "start", 1709631000)), "start",
                                   Kind::typeMismatch),
        failsAt<TimeEntryResponse>("EntryIdCaseDiffers", text(with(without(entryJson(), {"id"}), "ID", "e1")), "id",
                                   Kind::keyNotFound),
        // A share out of the 32-bit range fails the whole list that holds it.
        failsAt<std::vector<TimeEntryResponse>>(
            "EntryListShareOutOfRange",
            text(QJsonArray{entryJson(), with(entryJson(), "shares", QJsonArray{shareJson(qint64(2147483648))})}),
            "[1].shares[0].percent", Kind::dataCorrupted),
        decodesTo<std::vector<TimeEntryResponse>>("EntryListReads", text(QJsonArray{entryJson(), entryJson()}),
                                                  {expectedEntry(), expectedEntry()}),
        // Members the record does not define are ignored and not written.
        writesKeys<TimeEntryResponse>("EntryUnknownKey", text(with(entryJson(), "colour", "red")), entryKeys),
        writesKeys<TimeShareResponse>("ShareUnknownKey", text(with(shareJson(10), "weight", 3)),
                                      {"projectId", "isBillable", "percent"}),

        // Requests write only what they hold.
        writesKeys<TimeEntryRequest>("RequestOnlyStop", R"({"stop": "2024-03-05T09:30:00Z"})", {"stop"}),
        decodesTo<TimeEntryRequest>("RequestOnlyStopReads", R"({"stop": "2024-03-05T09:30:00Z"})",
                                    TimeEntryRequest{.stop = nineThirty}),
        writesKeys<TimeEntryRequest>("RequestEmptyTextAndLists",
                                     R"({"description": "", "tagIds": [], "shares": [], "isBillable": false})",
                                     {"description", "tagIds", "shares", "isBillable"}),
        writesKeys<StopTimeEntryRequest>("StopRequestEmpty", "{}", {}),
        writesKeys<StopTimeEntryRequest>("StopRequestNull", R"({"stop": null})", {}),
        writesKeys<TimeShareRequest>("ShareRequestEmpty", "{}", {}),

        // The conflict refusal.
        decodesTo<TimeEntryChangedProblem>(
            "ChangedProblemReadsType",
            text(QJsonObject{{"type", "urn:quorvel:problem:entry-changed"},
                             {"title", "Changed"},
                             {"status", 412},
                             {"current", entryJson()}}),
            TimeEntryChangedProblem{._type = "urn:quorvel:problem:entry-changed",
                                    .title = "Changed",
                                    .status = 412,
                                    .current = expectedEntry()}),
        failsAt<TimeEntryChangedProblem>(
            "ChangedProblemWithoutCurrent",
            text(QJsonObject{{"type", "urn:quorvel:problem:entry-changed"}, {"title", "Changed"}, {"status", 412}}),
            "current", Kind::keyNotFound),
        failsAt<TimeEntryChangedProblem>(
            "ChangedProblemBrokenShare",
            text(QJsonObject{{"type", "t"},
                             {"title", "Changed"},
                             {"status", 412},
                             {"current",
                              with(entryJson(), "shares", QJsonArray{without(shareJson(5), {"isBillable"})})}}),
            "current.shares[0].isBillable", Kind::keyNotFound),
        failsAt<TimeEntryChangedProblem>(
            "ChangedProblemCapitalType",
            text(QJsonObject{{"Type", "t"}, {"title", "Changed"}, {"status", 412}, {"current", entryJson()}}), "type",
            Kind::keyNotFound),

        writesKeys<TimeEntrySuggestion>("SuggestionMinimal",
                                        R"({"description": "", "tagIds": [], "isBillable": true, "shares": []})",
                                        {"description", "tagIds", "isBillable", "shares"}),
        failsAt<TimeRangeResponse>("RangeWithoutEnd", R"({"start": "2024-03-05T09:30:00Z"})", "end",
                                   Kind::keyNotFound),
    }),
    RecordCaseTest::caseName);
