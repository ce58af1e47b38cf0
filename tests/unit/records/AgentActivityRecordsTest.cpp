/*
 * Checks the JSON form of the records for uploaded agent sessions, current agent activity, branch
 * rules and repository links. Small builders supply valid values and bodies, and table rows encode
 * them, decode them or break one part and expect an error at an exact path. Much of the table is
 * about presence: an empty list, a false flag and an absent key are three different things and
 * must stay so in both directions. The plain tests at the end check that equality and hashing of a
 * session respect the same distinctions.
 */
#include "Records/AgentActivityUploadRequest.h"
#include "Records/AgentActivityUploadResponse.h"
#include "Records/AgentRepositoryDto.h"
#include "Records/AgentRunDto.h"
#include "Records/AgentSessionUpload.h"
#include "Records/AgentsNowResponse.h"
#include "Records/BranchRuleDto.h"
#include "Records/RepositoryLinkRequest.h"
#include "Records/RepositoryLinkResponse.h"

#include "support/RecordCases.h"

#include "EncodeCases.h"
#include "JsonEdits.h"

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// One repository in two forms, as a value here and as JSON text in repositoryJson. The link
// request rows compare one form with the other, so a change to identity or name must be made in
// both, and in linkJson() with the link response rows that repeat them.
const AgentRepositoryDto repositoryDto{.identity = "9f2c4e1a", .name = "quorvel-desktop"};
const char* repositoryJson = R"({"identity": "9f2c4e1a", "name": "quorvel-desktop"})";

// Builds a link request body around the fixed repository. The argument is pasted in unparsed, so
// it must begin with a comma: passing , "noProject": true yields {"repository": {...},
// "noProject": true}. Without the comma the result is not valid JSON, and a row would fail for the
// wrong reason.
QByteArray linkRequest(const char* members)
{
    // The first operand has to be a QByteArray, since two plain C strings cannot be joined with +.
    return QByteArray(R"({"repository": )") + repositoryJson + members + "}";
}

// The smallest valid link response, with project and workspace left out. branchRules is present
// though empty because the key is required: LinkListWithoutRules removes it from the second
// element and expects the error at "[1].branchRules".
QJsonObject linkJson()
{
    return QJsonObject{{"identity", "9f2c4e1a"}, {"name", "quorvel-desktop"}, {"branchRules", QJsonArray{}}};
}

// A rule without a task, which is valid. The table makes a second rule by changing only pattern to
// "main", and makes a broken one by removing projectId, which is reported at
// "[0].branchRules[0].projectId".
QJsonObject ruleJson() { return QJsonObject{{"pattern", "feature/*"}, {"projectId", "proj-2"}}; }

// Returns a new value on every call, so a test may change its own copy and still compare it with
// an untouched one. The title is left unset on purpose: the presence test needs to start from a
// session without one.
AgentSessionUpload sessionUpload()
{
    // The two touches must differ, or swapping them in the order test would change nothing. The
    // single run starts at the first touch and ends at the second, 300250 milliseconds later.
    // Designated initialisers have to follow the declaration order of the members.
    return AgentSessionUpload{.source = "claude",
                              .sessionId = "claude:4b1f",
                              .branches = {"main"},
                              .touches = {1709629200000, 1709629500250},
                              .runs = {AgentRunDto{.start = 1709629200000, .end = 1709629500250}},
                              .parserVersion = 2};
}

} // namespace

// Paths grow from the outside in: a list index is written as [0], a nested key after a dot, and a
// body that is itself an array starts with the index, as in "[0].seconds". Whole-number fields
// reject fractions instead of rounding, so a touch ending in .5 is dataCorrupted. RunBeyond53Bits
// uses 9007199254740993, which is 2^53 + 1: a decoder going through a double would return
// 9007199254740992 and the row would fail. LinkNoProjectFalseKeys demands that an explicit false
// is written back, not dropped like an unset flag.
INSTANTIATE_TEST_SUITE_P(
    AgentActivityRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<AgentActivityUploadRequest>("AgentActivityUploadRequest"),
        fixture<AgentActivityUploadResponse>("AgentActivityUploadResponse"),
        fixture<AgentSessionUpload>("AgentSessionUpload"),
        fixture<AgentRunDto>("AgentRunDto"),
        fixture<AgentRepositoryDto>("AgentRepositoryDto"),
        fixture<AgentsNowResponse>("AgentsNowResponse"),
        fixture<BranchRuleDto>("BranchRuleDto"),
        fixture<RepositoryLinkRequest>("RepositoryLinkRequest"),
        fixture<RepositoryLinkResponse>("RepositoryLinkResponse"),

        // Uploads: empty lists are written; absent title, parent and repository are not.
        encodesTo<AgentSessionUpload>(
            "SessionBare", AgentSessionUpload{.source = "codex", .sessionId = "codex:1", .parserVersion = 2},
            R"({"source": "codex", "sessionId": "codex:1", "branches": [], "touches": [], "runs": [],
                "parserVersion": 2})"),
        failsAt<AgentSessionUpload>(
            "SessionTouchFraction",
            R"({"source": "codex", "sessionId": "s", "branches": [], "touches": [1709629200000.5], "runs": [],
                "parserVersion": 2})",
            "touches[0]", Kind::dataCorrupted),
        failsAt<AgentSessionUpload>("SessionRepositoryWithoutName",
                                    R"({"source": "codex", "sessionId": "s", "repository": {"identity": "9f"},
                                        "branches": [], "touches": [], "runs": [], "parserVersion": 2})",
                                    "repository.name", Kind::keyNotFound),
        failsAt<AgentActivityUploadRequest>("UploadSessionWithoutRuns",
                                            R"({"deviceId": "d", "sessions": [{"source": "codex", "sessionId": "s",
                                                "branches": [], "touches": [], "parserVersion": 2}]})",
                                            "sessions[0].runs", Kind::keyNotFound),
        failsAt<AgentActivityUploadResponse>("UploadResponseWithoutSaved", "{}", "saved", Kind::keyNotFound),
        decodesTo<AgentActivityUploadResponse>("UploadResponseSaved", R"({"saved": 100})",
                                               AgentActivityUploadResponse{.saved = 100}),
        // Runs are 64-bit milliseconds: past 32 bits and past a double's 53 bits.
        decodesTo<AgentRunDto>("RunBeyond32Bits", R"({"start": 4102444800000, "end": 4102444800001})",
                               AgentRunDto{.start = 4102444800000, .end = 4102444800001}),
        decodesTo<AgentRunDto>("RunBeyond53Bits", R"({"start": 9007199254740993, "end": 9007199254740993})",
                               AgentRunDto{.start = 9007199254740993, .end = 9007199254740993}),
        failsAt<AgentRunDto>("RunWithoutEnd", R"({"start": 1})", "end", Kind::keyNotFound),

        // Agents now.
        decodesTo<std::vector<AgentsNowResponse>>("AgentsNowEmpty", "[]", {}),
        failsAt<std::vector<AgentsNowResponse>>(
            "AgentsNowSecondsFraction",
            R"([{"projectId": "p1", "lastAt": "2024-03-05T10:59:30Z", "seconds": 1.5}])", "[0].seconds",
            Kind::dataCorrupted),
        failsAt<AgentsNowResponse>("AgentsNowLastAtNotADate",
                                   R"({"projectId": "p1", "lastAt": "yesterday", "seconds": 5})", "lastAt",
                                   Kind::dataCorrupted),

        // Branch rules.
        encodesTo<BranchRuleDto>("RuleWithoutTask", BranchRuleDto{.pattern = "feature/*", .projectId = "proj-2"},
                                 R"({"pattern": "feature/*", "projectId": "proj-2"})"),
        failsAt<BranchRuleDto>("RuleWithoutPattern", R"({"projectId": "proj-2"})", "pattern", Kind::keyNotFound),

        // Link requests: a project, or the no-project flag; rules only when a list is given.
        encodesTo<RepositoryLinkRequest>("LinkToProject",
                                         RepositoryLinkRequest{.repository = repositoryDto, .projectId = "proj-1"},
                                         linkRequest(R"(, "projectId": "proj-1")")),
        encodesTo<RepositoryLinkRequest>("LinkToNoProject",
                                         RepositoryLinkRequest{.repository = repositoryDto, .noProject = true},
                                         linkRequest(R"(, "noProject": true)")),
        encodesTo<RepositoryLinkRequest>("LinkEmptyRules",
                                         RepositoryLinkRequest{.repository = repositoryDto,
                                                               .projectId = "proj-1",
                                                               .branchRules = std::vector<BranchRuleDto>{}},
                                         linkRequest(R"(, "projectId": "proj-1", "branchRules": [])")),
        decodesTo<RepositoryLinkRequest>("LinkNoProjectFalse", linkRequest(R"(, "noProject": false)"),
                                         RepositoryLinkRequest{.repository = repositoryDto, .noProject = false}),
        writesKeys<RepositoryLinkRequest>("LinkNoProjectFalseKeys", linkRequest(R"(, "noProject": false)"),
                                          {"repository", "noProject"}),
        failsAt<RepositoryLinkRequest>("LinkRuleWithoutPattern",
                                       linkRequest(R"(, "branchRules": [{"projectId": "proj-2"}])"),
                                       "branchRules[0].pattern", Kind::keyNotFound),
        failsAt<RepositoryLinkRequest>("LinkWithoutRepository", R"({"projectId": "proj-1"})", "repository",
                                       Kind::keyNotFound),

        // Link responses: rules always present; project and workspace optional.
        writesKeys<RepositoryLinkResponse>("LinkResponseBare", text(linkJson()), {"identity", "name", "branchRules"}),
        decodesTo<RepositoryLinkResponse>(
            "LinkResponseRulesInOrder",
            text(with(linkJson(), "branchRules", QJsonArray{ruleJson(), with(ruleJson(), "pattern", "main")})),
            RepositoryLinkResponse{.identity = "9f2c4e1a",
                                   .name = "quorvel-desktop",
                                   .branchRules = {BranchRuleDto{.pattern = "feature/*", .projectId = "proj-2"},
                                                   BranchRuleDto{.pattern = "main", .projectId = "proj-2"}}}),
        failsAt<std::vector<RepositoryLinkResponse>>("LinkListWithoutRules",
                                                     text(QJsonArray{linkJson(), without(linkJson(), {"branchRules"})}),
                                                     "[1].branchRules", Kind::keyNotFound),
        failsAt<std::vector<RepositoryLinkResponse>>(
            "LinkListRuleWithoutProject",
            text(QJsonArray{with(linkJson(), "branchRules", QJsonArray{without(ruleJson(), {"projectId"})})}),
            "[0].branchRules[0].projectId", Kind::keyNotFound),
    }),
    RecordCaseTest::caseName);

// Touches are compared as a sequence, not as a set, so the same moments in another order make a
// different session.
TEST(AgentActivityRecords, SessionsDifferingInTouchOrderAreUnequal)
{
    auto reordered = sessionUpload();
    std::swap(reordered.touches[0], reordered.touches[1]);
    EXPECT_FALSE(sessionUpload() == reordered);
    // Two separately built sessions must compare equal. Without this line, an equality that
    // returned false for everything would pass the check above.
    EXPECT_TRUE(sessionUpload() == sessionUpload());
    // Equal values must give equal hashes, or a session stored in a QHash or QSet could not be
    // found again through an equal key.
    EXPECT_EQ(qHash(sessionUpload()), qHash(sessionUpload()));
}

// Equality has to look at whether an optional is set and not only at its text, since an unset
// title and an empty one are written differently.
TEST(AgentActivityRecords, SessionsDifferingInOnePresenceAreUnequal)
{
    auto titled = sessionUpload();
    // Assigning an empty string makes the title present. That is the only difference from
    // sessionUpload(), so an equality treating empty as unset would fail here.
    titled.title = "";
    EXPECT_FALSE(sessionUpload() == titled);
}
