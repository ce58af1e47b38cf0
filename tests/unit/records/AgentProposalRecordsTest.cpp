/*
 * Checks the JSON form of the records that carry agent proposals: the requests that create them,
 * the inbox list, the answers given to them, and their withdrawal. Builders give one valid
 * proposal, snapshot and outcome, and table rows wrap these in a list body or edit a copy to break
 * one key. Records read from responses turn dates into Instant values and reject text that is not
 * a full date and time, while the proposer's own start and stop stay plain text. A single plain
 * test at the end covers equality for a nested optional.
 */
#include "Records/AgentProposalResponse.h"
#include "Records/AgentProposalsResponse.h"
#include "Records/AppliedAgentProposalResponse.h"
#include "Records/ProposalOutcomeResponse.h"
#include "Records/ProposalPlanResponse.h"
#include "Records/ProposalRefusalResponse.h"
#include "Records/ProposeChangesRequest.h"
#include "Records/ProposeEntriesRequest.h"
#include "Records/ProposedChangeRequest.h"
#include "Records/ProposedEntryRequest.h"
#include "Records/ProposedEntrySnapshotResponse.h"
#include "Records/ProposedFieldsResponse.h"
#include "Records/ProposedPartRequest.h"
#include "Records/ProposedWorkResponse.h"
#include "Records/ResolveAgentProposalRequest.h"
#include "Records/WithdrawAgentProposalsRequest.h"
#include "Records/WithdrawAgentProposalsResponse.h"

#include "support/RecordCases.h"

#include "EncodeCases.h"
#include "JsonEdits.h"

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// A proposed new entry from an unnamed proposer: no entryId, original, client or saves.
QJsonObject proposalJson()
{
    // Must stay in step with proposalValue(), since ListReads decodes this object and expects that
    // value. ProposalNewEntryKeys also expects exactly these eight keys to be written back, so a
    // key added here has to be added there too. The empty blocking list cannot be dropped as
    // noise: the key is required, and its absence is keyNotFound.
    return QJsonObject{{"id", "prop-1"},
                       {"workspaceId", "ws-1"},
                       {"fields", QJsonObject{{"description", "Pairing"}}},
                       {"reason", "Two sessions"},
                       {"proposedAt", "2024-03-05T11:05:00Z"},
                       {"expiresAt", "2024-03-12T11:05:00Z"},
                       {"blocking", QJsonArray{}},
                       {"warnings", QJsonArray{"It overlaps another entry."}}};
}

// The decoded twin of proposalJson(). blocking is not named here, so its default, an empty list,
// has to match the empty array in the JSON. fields sets only description, which leaves its
// optional work unset, and the equality test at the end depends on that.
AgentProposalResponse proposalValue()
{
    // The milliseconds are the UTC dates of proposalJson(): 1709636700000 is 2024-03-05T11:05:00Z,
    // and the expiry is 604800000 later, exactly seven days. Changing a date in one builder means
    // working out the number again in the other.
    return AgentProposalResponse{.id = "prop-1",
                                 .workspaceId = "ws-1",
                                 .fields = ProposedFieldsResponse{.description = "Pairing"},
                                 .reason = "Two sessions",
                                 .proposedAt = Instant::fromMillis(1709636700000),
                                 .expiresAt = Instant::fromMillis(1710241500000),
                                 .warnings = {"It overlaps another entry."}};
}

// An entry as it stood, with a start but no end, which SnapshotRunning accepts as valid. shares is
// empty but must be there: when it is removed from a proposal's original, the whole list fails at
// "pending[0].original.shares".
QJsonObject snapshot()
{
    // SnapshotRunning expects this start as 1709631000000, which is 09:30 UTC on that day, and
    // leaves shares to its empty default.
    return QJsonObject{{"start", "2024-03-05T09:30:00Z"}, {"description", "Review"}, {"isBillable", true},
                       {"shares", QJsonArray{}}};
}

// One past answer to a proposal. The outcome word is free text, so OutcomeFreeText can replace
// "saved" with "whatever" and still decode. at is stricter: the day alone, 2024-03-04, is
// dataCorrupted.
QJsonObject outcome()
{
    // The rows that decode this object expect 1709571600000 for 17:00 UTC, so both of them change
    // if the time does.
    return QJsonObject{{"proposalId", "prop-0"}, {"outcome", "saved"}, {"at", "2024-03-04T17:00:00Z"}};
}

// Wraps proposals and outcomes into an inbox body. Both keys are written even when a list is
// empty, because both are required: a row about a broken proposal would otherwise fail on the
// missing outcomes instead. The braces at the call sites list array elements, so {proposalJson()}
// is an array of one and {} an empty array. A body that lacks one of the keys has to be written by
// hand, as ListWithoutOutcomes does.
QByteArray proposalsBody(const QJsonArray& pending, const QJsonArray& outcomes = {})
{
    return text(QJsonObject{{"pending", pending}, {"outcomes", outcomes}});
}

} // namespace

// ListBadExpiry puts a good proposal before the bad one and expects "pending[1].expiresAt", so the
// index must point at the failing element. EntryRequestTextTimes and EntryRequestOffsetKept show
// that request times are neither checked nor normalised: "not a date" is written unchanged, and
// +01:00 is not converted to UTC. PartInOrder fills its record by position, so swapping two text
// members in the declaration would still compile and only this row would notice. A percent of
// 2147483648 is one more than a signed 32-bit integer holds and must be dataCorrupted, not wrapped
// to a negative number.
INSTANTIATE_TEST_SUITE_P(
    AgentProposalRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<AgentProposalsResponse>("AgentProposalsResponse"),
        fixture<AgentProposalResponse>("AgentProposalResponse"),
        fixture<AppliedAgentProposalResponse>("AppliedAgentProposalResponse"),
        fixture<ProposeEntriesRequest>("ProposeEntriesRequest"),
        fixture<ProposedEntryRequest>("ProposedEntryRequest"),
        fixture<ProposeChangesRequest>("ProposeChangesRequest"),
        fixture<ProposedChangeRequest>("ProposedChangeRequest"),
        fixture<ProposedPartRequest>("ProposedPartRequest"),
        fixture<ProposalPlanResponse>("ProposalPlanResponse"),
        fixture<ProposalRefusalResponse>("ProposalRefusalResponse"),
        fixture<ProposedEntrySnapshotResponse>("ProposedEntrySnapshotResponse"),
        fixture<ProposedFieldsResponse>("ProposedFieldsResponse"),
        fixture<ProposedWorkResponse>("ProposedWorkResponse"),
        fixture<ProposalOutcomeResponse>("ProposalOutcomeResponse"),
        fixture<ResolveAgentProposalRequest>("ResolveAgentProposalRequest"),
        fixture<WithdrawAgentProposalsRequest>("WithdrawAgentProposalsRequest"),
        fixture<WithdrawAgentProposalsResponse>("WithdrawAgentProposalsResponse"),

        // The inbox list: both lists required, every failure fails all of it.
        decodesTo<AgentProposalsResponse>("ListEmpty", R"({"pending": [], "outcomes": []})",
                                          AgentProposalsResponse{}),
        failsAt<AgentProposalsResponse>("ListWithoutOutcomes", R"({"pending": []})", "outcomes", Kind::keyNotFound),
        decodesTo<AgentProposalsResponse>("ListReads", proposalsBody({proposalJson()}, {outcome()}),
                                          AgentProposalsResponse{
                                              .pending = {proposalValue()},
                                              .outcomes = {ProposalOutcomeResponse{
                                                  .proposalId = "prop-0",
                                                  .outcome = "saved",
                                                  .at = Instant::fromMillis(1709571600000)}}}),
        failsAt<AgentProposalsResponse>("ListBadExpiry",
                                        proposalsBody({proposalJson(), with(proposalJson(), "expiresAt", "next week")}),
                                        "pending[1].expiresAt", Kind::dataCorrupted),
        failsAt<AgentProposalsResponse>("ListWithoutExpiry",
                                        proposalsBody({without(proposalJson(), {"expiresAt"})}), "pending[0].expiresAt",
                                        Kind::keyNotFound),
        failsAt<AgentProposalsResponse>(
            "ListSnapshotWithoutShares",
            proposalsBody({with(proposalJson(), "original", without(snapshot(), {"shares"}))}),
            "pending[0].original.shares", Kind::keyNotFound),
        failsAt<AgentProposalsResponse>("ListOutcomeAtNotADate",
                                        proposalsBody({}, {with(outcome(), "at", "2024-03-04")}), "outcomes[0].at",
                                        Kind::dataCorrupted),

        // One proposal.
        writesKeys<AgentProposalResponse>("ProposalNewEntryKeys", text(proposalJson()),
                                          {"id", "workspaceId", "fields", "reason", "proposedAt", "expiresAt",
                                           "blocking", "warnings"}),
        failsAt<AgentProposalResponse>("ProposalWithoutFields", text(without(proposalJson(), {"fields"})), "fields",
                                       Kind::keyNotFound),
        failsAt<AgentProposalResponse>("ProposalWithoutBlocking", text(without(proposalJson(), {"blocking"})),
                                       "blocking", Kind::keyNotFound),
        failsAt<AgentProposalResponse>("ProposalSavesBroken",
                                       text(with(proposalJson(), "saves", QJsonObject{{"isBillable", "yes"}})),
                                       "saves.isBillable", Kind::typeMismatch),
        decodesTo<ProposedEntrySnapshotResponse>(
            "SnapshotRunning", text(snapshot()),
            ProposedEntrySnapshotResponse{.start = Instant::fromMillis(1709631000000),
                                          .description = "Review",
                                          .isBillable = true}),
        decodesTo<ProposedFieldsResponse>("FieldsEmpty", "{}", ProposedFieldsResponse{}),
        encodesTo<ProposedFieldsResponse>("FieldsEmptyWritten", ProposedFieldsResponse{}, "{}"),
        failsAt<ProposedFieldsResponse>("FieldsWorkWithoutShares", R"({"work": {"isBillable": true}})",
                                        "work.shares", Kind::keyNotFound),
        decodesTo<ProposedWorkResponse>(
            "WorkOneShare",
            R"({"projectId": "proj-2", "isBillable": false, "shares": [{"isBillable": false, "percent": 100}]})",
            ProposedWorkResponse{.projectId = "proj-2",
                                 .isBillable = false,
                                 .shares = {TimeShareResponse{.isBillable = false, .percent = 100}}}),

        // Outcomes: any text; the date must read.
        decodesTo<ProposalOutcomeResponse>(
            "OutcomeFreeText", text(with(outcome(), "outcome", "whatever")),
            ProposalOutcomeResponse{
                .proposalId = "prop-0", .outcome = "whatever", .at = Instant::fromMillis(1709571600000)}),

        // Answers.
        encodesTo<ResolveAgentProposalRequest>("ResolveDiscarded", ResolveAgentProposalRequest{.outcome = "discarded"},
                                               R"({"outcome": "discarded"})"),
        encodesTo<ResolveAgentProposalRequest>("ResolveSaved",
                                               ResolveAgentProposalRequest{.outcome = "saved", .entryId = "e1"},
                                               R"({"outcome": "saved", "entryId": "e1"})"),
        failsAt<AppliedAgentProposalResponse>("AppliedWithoutEntry", R"({"proposalId": "prop-1"})", "entry",
                                              Kind::keyNotFound),

        // Proposer requests: times are texts, written as given.
        encodesTo<ProposedEntryRequest>("EntryRequestTextTimes",
                                        ProposedEntryRequest{.start = "not a date", .stop = "09:30+1"},
                                        R"({"start": "not a date", "stop": "09:30+1"})"),
        decodesTo<ProposedEntryRequest>(
            "EntryRequestOffsetKept", R"({"start": "2024-03-05T09:30:00+01:00", "stop": "2024-03-05T10:00:00.5Z"})",
            ProposedEntryRequest{.start = "2024-03-05T09:30:00+01:00", .stop = "2024-03-05T10:00:00.5Z"}),
        failsAt<ProposedEntryRequest>("EntryRequestWithoutStop", R"({"start": "9:30"})", "stop", Kind::keyNotFound),
        encodesTo<ProposedChangeRequest>("ChangeRequestOnlyId", ProposedChangeRequest{.id = "e1"}, R"({"id": "e1"})"),
        // Fields in the order projectId, percent, taskId, description.
        encodesTo<ProposedPartRequest>("PartInOrder", ProposedPartRequest{"proj-1", 70, "task-7", "Review"},
                                       R"({"projectId": "proj-1", "percent": 70, "taskId": "task-7",
                                           "description": "Review"})"),
        failsAt<ProposeChangesRequest>("ChangesPartPercentTooBig",
                                       R"({"changes": [{"id": "e1", "split": [{"percent": 2147483648}]}]})",
                                       "changes[0].split[0].percent", Kind::dataCorrupted),
        decodesTo<ProposalPlanResponse>("PlanEmpty", R"({"proposals": [], "refused": []})", ProposalPlanResponse{}),
        failsAt<ProposalPlanResponse>("PlanRefusalWithoutReason",
                                      R"({"proposals": [], "refused": [{"index": 0}]})", "refused[0].reason",
                                      Kind::keyNotFound),

        // Withdrawal.
        encodesTo<WithdrawAgentProposalsRequest>("WithdrawNoIds", WithdrawAgentProposalsRequest{}, R"({"ids": []})"),
        failsAt<WithdrawAgentProposalsResponse>("WithdrawnMissing", "{}", "withdrawn", Kind::keyNotFound),
        decodesTo<WithdrawAgentProposalsResponse>("WithdrawnEmpty", R"({"withdrawn": []})",
                                                  WithdrawAgentProposalsResponse{}),
    }),
    RecordCaseTest::caseName);

// Equality of a proposal has to reach into its nested fields record and notice an optional that is
// set on one side only. If it stopped at the outer members, a proposal whose suggested work had
// changed would still count as the same one.
TEST(AgentProposalRecords, ProposalsDifferingInProposedFieldsAreUnequal)
{
    auto other = proposalValue();
    // Sets work to a record holding nothing but defaults. No project, flag or share is given a
    // value, so the difference from proposalValue() is that work is now present.
    other.fields.work = ProposedWorkResponse{};
    // The left side is built afresh, so the change made to the copy cannot have reached it.
    EXPECT_FALSE(proposalValue() == other);
}
