/*
 * Checks the request bodies that create, change and delete time entries. The rows separate three
 * states of an optional field: unset, which is not written, set to an empty or false value, which
 * is written, and null in the JSON, which reads as unset. The tests after the table take
 * CreateTimeEntryRequest::with, which joins an id to a TimeEntryRequest, and compare its output
 * with that of the body it was given.
 */
#include "Records/BulkDeleteTimeEntriesRequest.h"
#include "Records/BulkUpdateTimeEntriesRequest.h"
#include "Records/CreateTimeEntryRequest.h"

#include "support/RecordCases.h"

#include "EncodeCases.h"
#include "JsonEdits.h"
#include "RecordTimes.h"

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

// Empty lists are spelled out as std::vector<QString>{} because the fields are optional: bare
// braces would leave the optional unset and the key would not be written. ProjectChoice{} is named
// for the same reason and gives "project": {}. The ids of a bulk request are required, so a
// missing list is keyNotFound and a null one valueNotFound, yet an empty list is accepted and
// written as [].
INSTANTIATE_TEST_SUITE_P(
    EntryRequestRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<CreateTimeEntryRequest>("CreateTimeEntryRequest"),
        fixture<BulkUpdateTimeEntriesRequest>("BulkUpdateTimeEntriesRequest"),
        fixture<BulkDeleteTimeEntriesRequest>("BulkDeleteTimeEntriesRequest"),

        // Creation: only what is set is written; false and empty lists are set.
        encodesTo<CreateTimeEntryRequest>("CreateOnlyIdAndStart",
                                          CreateTimeEntryRequest{.id = "e1", .start = nineThirty},
                                          R"({"id": "e1", "start": "2024-03-05T09:30:00.000Z"})"),
        encodesTo<CreateTimeEntryRequest>(
            "CreateStartedTimer",
            CreateTimeEntryRequest{.id = "e1",
                                   .description = "",
                                   .tagIds = std::vector<QString>{},
                                   .isBillable = false,
                                   .shares = std::vector<TimeShareRequest>{},
                                   .describeParts = false,
                                   .start = nineThirty},
            R"({"id": "e1", "description": "", "tagIds": [], "isBillable": false, "shares": [],
                "describeParts": false, "start": "2024-03-05T09:30:00.000Z"})"),
        decodesTo<CreateTimeEntryRequest>("CreateEmptyObject", "{}", CreateTimeEntryRequest{}),
        decodesTo<CreateTimeEntryRequest>("CreateAllNull", R"({"id": null, "stop": null, "shares": null})",
                                          CreateTimeEntryRequest{}),
        failsAt<CreateTimeEntryRequest>("CreateShareBroken", R"({"shares": [{"percent": "50"}]})",
                                        "shares[0].percent", Kind::typeMismatch),

        // Bulk changes: ids and the one field that changes.
        encodesTo<BulkUpdateTimeEntriesRequest>(
            "BulkNotBillable", BulkUpdateTimeEntriesRequest{.ids = {"e1", "e2"}, .isBillable = false},
            R"({"ids": ["e1", "e2"], "isBillable": false})"),
        encodesTo<BulkUpdateTimeEntriesRequest>(
            "BulkNoProject", BulkUpdateTimeEntriesRequest{.ids = {"e1"}, .project = ProjectChoice{}},
            R"({"ids": ["e1"], "project": {}})"),
        encodesTo<BulkUpdateTimeEntriesRequest>(
            "BulkProjectNoTask",
            BulkUpdateTimeEntriesRequest{.ids = {"e1"}, .project = ProjectChoice{.projectId = "proj-1"}},
            R"({"ids": ["e1"], "project": {"projectId": "proj-1"}})"),
        encodesTo<BulkUpdateTimeEntriesRequest>(
            "BulkAddTag", BulkUpdateTimeEntriesRequest{.ids = {"e1"}, .addTagIds = std::vector<QString>{"tag-a"}},
            R"({"ids": ["e1"], "addTagIds": ["tag-a"]})"),
        decodesTo<BulkUpdateTimeEntriesRequest>(
            "BulkReadsEmptyProject", R"({"ids": ["e1"], "project": {}})",
            BulkUpdateTimeEntriesRequest{.ids = {"e1"}, .project = ProjectChoice{}}),
        decodesTo<BulkUpdateTimeEntriesRequest>("BulkReadsNullProject", R"({"ids": ["e1"], "project": null})",
                                                BulkUpdateTimeEntriesRequest{.ids = {"e1"}}),
        failsAt<BulkUpdateTimeEntriesRequest>("BulkWithoutIds", R"({"isBillable": true})", "ids", Kind::keyNotFound),
        failsAt<BulkUpdateTimeEntriesRequest>("BulkProjectNotAnObject", R"({"ids": [], "project": "proj-1"})",
                                              "project", Kind::typeMismatch),

        encodesTo<BulkDeleteTimeEntriesRequest>("DeleteNoIds", BulkDeleteTimeEntriesRequest{}, R"({"ids": []})"),
        failsAt<BulkDeleteTimeEntriesRequest>("DeleteWithoutIds", "{}", "ids", Kind::keyNotFound),
        failsAt<BulkDeleteTimeEntriesRequest>("DeleteIdsNull", R"({"ids": null})", "ids", Kind::valueNotFound),
    }),
    RecordCaseTest::caseName);

// The creation carries every field of the change body, under the same keys.
TEST(EntryRequestRecords, CreationCopiesEveryFieldOfTheBody)
{
    const auto body = json::decodeBody<TimeEntryRequest>(readFixture("records/TimeEntryRequest.json"));
    // The id comes from the argument; everything else has to come from the body.
    const auto create = CreateTimeEntryRequest::with("6f1c2a4e", body);

    QJsonObject written = json::encode(create).toObject();
    // take returns the id and also removes it, which has to happen before the next comparison,
    // because the body has no such member.
    EXPECT_EQ(written.take("id"), QJsonValue("6f1c2a4e"));
    EXPECT_EQ(written, json::encode(body).toObject());
    // Equality alone would also hold if both sides left out the same field. Nine members besides
    // the id show that the fixture fills nine and that all are written, so a new field changes
    // this number once the fixture sets it.
    EXPECT_EQ(written.size(), 9);
}

TEST(EntryRequestRecords, CreationLeavesOutWhatTheBodyLacks)
{
    // Three fields are set and the others stay unset; with must pass them on unset and not fill in
    // defaults.
    const TimeEntryRequest body{.description = "Review", .isBillable = true, .start = nineThirty};
    // QJsonObject returns its keys in alphabetical order, so the expected list is sorted too, with
    // id between description and isBillable.
    EXPECT_EQ(json::encode(CreateTimeEntryRequest::with("e1", body)).toObject().keys(),
              (QStringList{"description", "id", "isBillable", "start"}));
}

// An unset project is not written, while an empty choice is written as {}. The two must also
// compare as different, or the rows BulkReadsEmptyProject and BulkReadsNullProject could not tell
// one result from the other.
TEST(EntryRequestRecords, NoProjectDiffersFromNoChoice)
{
    const BulkUpdateTimeEntriesRequest keep{.ids = {"e1"}};
    const BulkUpdateTimeEntriesRequest clear{.ids = {"e1"}, .project = ProjectChoice{}};
    EXPECT_FALSE(keep == clear);
}
