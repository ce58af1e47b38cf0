/*
 * Checks summary reports, their requests and above all the groups that nest inside them. Recursive
 * helpers build matching JSON and C++ trees, and the case table decodes the JSON and compares it,
 * or names the exact path at which decoding must fail. The last test then changes one leaf three
 * levels down and expects equality and hash to notice it. The JSON helpers and the expected-value
 * helpers must stay in step, since both derive names and amounts from the key alone.
 */
#include "Records/SummaryGroup.h"
#include "Records/SummaryReport.h"
#include "Records/SummaryReportRequest.h"

#include "JsonEdits.h"
#include "support/RecordCases.h"

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

namespace {

// A group with the given sub-groups; "subGroups" left out when `subGroups` is
// absent.
QJsonObject groupJson(const QString& key, std::optional<QJsonArray> subGroups)
{
    // The name is the key in capitals, so "p1" gives "P1", and expectedGroup() derives it the same
    // way. "billedSeconds" and "amount" are left out because they are optional; rows that need
    // them add them.
    QJsonObject object{{"key", key}, {"name", key.toUpper()}, {"seconds", 60}, {"billableSeconds", 30}};
    // An absent argument omits the key, while an empty array writes "subGroups": []. The first
    // must fail with keyNotFound and the second marks a proper last level.
    if (subGroups) object.insert("subGroups", *subGroups);
    return object;
}

// project > user > task, three levels; the last level's "subGroups" as given.
QJsonObject threeLevels(std::optional<QJsonArray> lastSubGroups)
{
    return groupJson("p1", QJsonArray{groupJson("u1", QJsonArray{groupJson("t1", lastSubGroups)})});
}

// Mirrors groupJson() with the same 60 and 30 seconds. There is no way to ask for missing
// sub-groups here, as the record always has a list, possibly an empty one.
SummaryGroup expectedGroup(const QString& key, std::vector<SummaryGroup> subGroups)
{
    return SummaryGroup{.key = key, .name = key.toUpper(), .seconds = 60, .billableSeconds = 30, .subGroups = subGroups};
}

SummaryGroup expectedThreeLevels()
{
    return expectedGroup("p1", {expectedGroup("u1", {expectedGroup("t1", {})})});
}

// A chain of groups `depth` levels deep, keyed "1", "2", ….
QJsonObject chainJson(int depth, int level = 1)
{
    // The recursion stops when level equals depth, so depth must be at least the starting level.
    // chainJson(3) gives "1" holding "2" holding "3", and "3" has an empty list.
    return groupJson(QString::number(level), level == depth ? QJsonArray{} : QJsonArray{chainJson(depth, level + 1)});
}

// Must stop at the same level as chainJson(), or the two trees differ by one group at the bottom.
SummaryGroup expectedChain(int depth, int level = 1)
{
    if (level == depth) return expectedGroup(QString::number(level), {});
    return expectedGroup(QString::number(level), {expectedChain(depth, level + 1)});
}

// Swaps the groups of the stored sample report and keeps its other members, so a failure in these
// rows points at the groups.
QJsonObject reportJson(const QJsonArray& groups) { return with(fixtureObject("SummaryReport"), "groups", groups); }

// The members written for a group without its optional "billedSeconds" and "amount". "subGroups"
// is among them even when the list is empty.
const QStringList groupKeys{"key", "name", "seconds", "billableSeconds", "subGroups"};

} // namespace

// A path gains one "subGroups[0]" per level, so the missing list of "t1" is reported at
// "groups[0].subGroups[0].subGroups[0].subGroups". In ReportThirdLevelSubGroupsNull the null is an
// element of that list, not the list itself, so the path ends in one more "[0]" and the kind is
// valueNotFound. The 1.5 seconds case shows that a fraction is refused and not rounded. For
// optional members such as "billedSeconds", null and missing both count as absent, and neither is
// written back.
INSTANTIATE_TEST_SUITE_P(
    SummaryReportRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<SummaryReportRequest>("SummaryReportRequest"),
        fixture<SummaryReport>("SummaryReport"),
        fixture<SummaryGroup>("SummaryGroup"),

        writesKeys<SummaryReportRequest>("RequestEmpty", "{}", {}),
        writesKeys<SummaryReportRequest>("RequestGroupingOnly", R"({"groupBy": "user", "subGroupBy": null})",
                                         {"groupBy"}),
        failsAt<SummaryReportRequest>("RequestGroupingMember", R"({"groupBy": "member"})", "groupBy",
                                      Kind::dataCorrupted),
        failsAt<SummaryReportRequest>("RequestSubGroupingUnknown", R"({"groupBy": "user", "subGroupBy": "Tag"})",
                                      "subGroupBy", Kind::dataCorrupted),

        // Groups nest to any depth.
        decodesTo<SummaryGroup>("GroupThreeLevels", text(threeLevels(QJsonArray{})), expectedThreeLevels()),
        decodesTo<SummaryGroup>("GroupSixLevels", text(chainJson(6)), expectedChain(6)),
        failsAt<SummaryReport>("ReportThirdLevelWithoutSubGroups", text(reportJson({threeLevels(std::nullopt)})),
                               "groups[0].subGroups[0].subGroups[0].subGroups", Kind::keyNotFound),
        failsAt<SummaryReport>("ReportThirdLevelSubGroupsNull",
                               text(reportJson({threeLevels(QJsonArray{QJsonValue::Null})})),
                               "groups[0].subGroups[0].subGroups[0].subGroups[0]", Kind::valueNotFound),
        failsAt<SummaryReport>(
            "ReportDeepSecondsFraction",
            text(reportJson({groupJson("p1", QJsonArray{with(groupJson("u1", QJsonArray{}), "seconds", 1.5)})})),
            "groups[0].subGroups[0].seconds", Kind::dataCorrupted),
        decodesTo<SummaryGroup>("GroupEmptySubGroups", text(groupJson("none", QJsonArray{})),
                                expectedGroup("none", {})),
        failsAt<SummaryGroup>("GroupWithoutSubGroups", text(groupJson("none", std::nullopt)), "subGroups",
                              Kind::keyNotFound),
        writesKeys<SummaryGroup>("GroupBilledSecondsNull",
                                 text(with(groupJson("p1", QJsonArray{}), "billedSeconds", QJsonValue::Null)),
                                 groupKeys),
        writesKeys<SummaryGroup>("GroupBilledSecondsMissing", text(groupJson("p1", QJsonArray{})), groupKeys),
        decodesTo<SummaryGroup>("GroupNegativeZeroAmount",
                                text(with(groupJson("p1", QJsonArray{}), "amount", -0.0)),
                                [] {
                                    // The expected amount is 0.0 for a JSON value of -0.0; the two
                                    // compare equal.
                                    auto g = expectedGroup("p1", {});
                                    g.amount = 0.0;
                                    return g;
                                }()),

        failsAt<SummaryReport>("ReportResolutionYear", text(with(fixtureObject("SummaryReport"), "resolution", "year")),
                               "resolution", Kind::dataCorrupted),
        failsAt<SummaryReport>("ReportWithoutCurrency", text(without(fixtureObject("SummaryReport"), {"currency"})),
                               "currency", Kind::keyNotFound),
        failsAt<SummaryReport>("ReportWithoutBuckets", text(without(fixtureObject("SummaryReport"), {"buckets"})),
                               "buckets", Kind::keyNotFound),
        failsAt<SummaryReport>(
            "ReportBucketWithoutStart",
            text(with(fixtureObject("SummaryReport"), "buckets",
                      QJsonArray{without(fixtureObject("ReportBucket"), {"start"})})),
            "buckets[0].start", Kind::keyNotFound),
    }),
    RecordCaseTest::caseName);

// Equality and hashing reach every level of the breakdown.
TEST(SummaryGroupValues, DeepDifferencesCount)
{
    const SummaryGroup base = expectedThreeLevels();
    // Changes a copy, so base stays usable as the reference for each later comparison. The two [0]
    // steps lead from "p1" through "u1" to the leaf "t1".
    const auto changedLeaf = [&](auto change) {
        SummaryGroup copy = base;
        change(copy.subGroups[0].subGroups[0]);
        return copy;
    };

    EXPECT_TRUE(base == expectedThreeLevels());
    // Two trees built separately must hash alike under the same seed; 0 is passed throughout so
    // that results can be compared.
    EXPECT_EQ(qHash(base, 0), qHash(expectedThreeLevels(), 0));

    // One leaf change per row, with a label for the failure output. In the third, billedSeconds
    // goes from absent to 0, so the hash has to take in presence as well as the number.
    const struct {
        const char* name;
        SummaryGroup value;
    } different[] = {
        {"leaf name", changedLeaf([](SummaryGroup& g) { g.name = "other"; })},
        {"leaf seconds", changedLeaf([](SummaryGroup& g) { g.seconds = 61; })},
        {"leaf billed seconds present", changedLeaf([](SummaryGroup& g) { g.billedSeconds = 0; })},
        {"leaf gains a group", changedLeaf([](SummaryGroup& g) { g.subGroups.push_back(expectedGroup("x", {})); })},
    };
    for (const auto& d : different) {
        SCOPED_TRACE(d.name);
        EXPECT_FALSE(d.value == base);
        // Unequal values may in principle share a hash, so this asks more than the hash contract
        // does. It holds for these rows with seed 0; a new row that happened to collide would fail
        // here even with correct equality.
        EXPECT_NE(qHash(d.value, 0), qHash(base, 0));
    }

    // 0.0 and -0.0 are one amount, at any depth.
    const SummaryGroup plusZero = changedLeaf([](SummaryGroup& g) { g.amount = 0.0; });
    const SummaryGroup minusZero = changedLeaf([](SummaryGroup& g) { g.amount = -0.0; });
    EXPECT_TRUE(plusZero == minusZero);
    EXPECT_EQ(qHash(plusZero, 0), qHash(minusZero, 0));
    // An amount of zero that is present still differs from the base, which has no amount.
    EXPECT_FALSE(plusZero == base);
}
