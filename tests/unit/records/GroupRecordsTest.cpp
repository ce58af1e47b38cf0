/*
 * Reads and writes group bodies to keep three states of the member list apart: absent, empty and
 * null. The rows of one table become parameters of RecordCaseTest, whose single test body calls
 * check() on the row it gets. A separate test compares two requests directly, without JSON.
 */
#include "Records/GroupRequest.h"
#include "Records/GroupResponse.h"

#include "support/RecordCases.h"

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

// A request may leave memberIds out, while a response must carry it. In the list row, index 1 is
// g2 and its first member is the number 7, hence the path [1].memberIds[0].
INSTANTIATE_TEST_SUITE_P(
    GroupRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<GroupRequest>("GroupRequest"),
        fixture<GroupResponse>("GroupResponse"),

        writesKeys<GroupRequest>("RequestWithoutMembers", R"({"name": "Design"})", {"name"}),
        writesKeys<GroupRequest>("RequestNoMembers", R"({"name": "Design", "memberIds": []})", {"name", "memberIds"}),
        decodesTo<GroupRequest>("RequestNoMembersReads", R"({"name": "", "memberIds": []})",
                                GroupRequest{.name = "", .memberIds = std::vector<QString>{}}),
        failsAt<GroupResponse>("ResponseWithoutMembers", R"({"id": "g1", "name": "Design"})", "memberIds",
                               Kind::keyNotFound),
        failsAt<GroupResponse>("ResponseMembersNull", R"({"id": "g1", "name": "Design", "memberIds": null})",
                               "memberIds", Kind::valueNotFound),
        failsAt<std::vector<GroupResponse>>(
            "ResponseListMemberNumber",
            R"([{"id": "g1", "name": "A", "memberIds": []}, {"id": "g2", "name": "B", "memberIds": [7]}])",
            "[1].memberIds[0]", Kind::typeMismatch),
    }),
    RecordCaseTest::caseName);

TEST(GroupValues, EmptyMembersDifferFromNone)
{
    // The right operand needs its own parentheses, because the preprocessor would otherwise split
    // the macro argument at the comma between its braces.
    EXPECT_FALSE(GroupRequest{.name = "A"} == (GroupRequest{.name = "A", .memberIds = std::vector<QString>{}}));
}
