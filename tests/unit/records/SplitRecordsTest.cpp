/*
 * Checks how the split-suggestion and untracked-time records decode from JSON, compare, hash and
 * write back. The helpers come as pairs, a JSON object and the C++ value it must decode to, so a
 * change to one side needs the same change to the other. A table of cases takes these pairs, edits
 * single members with with() or without(), and hands the text to the shared RecordCaseTest. The
 * TEST functions after the table build values directly, without JSON, to compare them and their
 * hashes and to look at the strength enum. The thread through both is that an absent optional
 * field is not the same as an empty one.
 */
#include "Records/SplitPieceResponse.h"
#include "Records/SplitPromptResponse.h"
#include "Records/SplitStrength.h"
#include "Records/SplitStretchResponse.h"
#include "Records/SplitSuggestionPartResponse.h"
#include "Records/SplitSuggestionResponse.h"
#include "Records/SplitTargetResponse.h"
#include "Records/UntrackedTimeResponse.h"

#include "support/RecordCases.h"

#include "EncodeCases.h"
#include "JsonEdits.h"
#include "RecordTimes.h"

#include <type_traits>

using namespace QuorvelAPI;
using namespace QuorvelTest;
using Kind = DecodingError::Kind;

// Stops the build if the two become one type, for example through an alias. The fixture rows below
// name both, and each must exercise a record of its own.
static_assert(!std::is_same_v<SplitStretchResponse, SplitPieceResponse>);

namespace {

// 1709636400000 ms is 2024-03-05T11:00:00Z, the "end" text used in the JSON helpers. Change both
// together, or the decoded values stop matching.
const Instant endAtEleven = Instant::fromMillis(1709636400000);

QJsonObject target() { return QJsonObject{{"projectId", "proj-1"}}; }

// The counts are qint64 here although the record holds 32-bit ones, so that a row can put
// 2147483648, one more than a qint32 holds, into the JSON and see it refused. partValue() takes
// qint32, since a record cannot carry such a number.
QJsonObject partJson(qint64 percent = 100, qint64 prompts = 4)
{
    return QJsonObject{{"target", target()},          {"repositories", QJsonArray{}},
                       {"attentionSeconds", 3600},    {"unattributedSeconds", 0},
                       {"percent", percent},          {"prompts", prompts}};
}

// A suggestion without the two optional fields.
QJsonObject suggestionJson()
{
    return QJsonObject{{"entryId", "e1"},
                       {"parts", QJsonArray{partJson()}},
                       {"coverage", 0.5},
                       {"strength", "weak"},
                       {"start", "2024-03-05T09:30:00Z"},
                       {"end", "2024-03-05T11:00:00Z"},
                       {"pieces", QJsonArray{}},
                       {"open", QJsonArray{}},
                       {"prompts", QJsonArray{}}};
}

// The value that partJson() must decode to. "repositories" and "unattributedSeconds" are not set
// here, so a match depends on their defaults being equal to the [] and 0 that the JSON spells out.
SplitSuggestionPartResponse partValue(qint32 percent = 100, qint32 prompts = 4)
{
    return SplitSuggestionPartResponse{.target = SplitTargetResponse{.projectId = "proj-1"},
                                       .attentionSeconds = 3600,
                                       .percent = percent,
                                       .prompts = prompts};
}

// The value that suggestionJson() must decode to. "pieces", "open" and "prompts" stay at their
// defaults and have to equal the empty arrays in the JSON, while "fallback" and "stretches" stay
// absent because the JSON has no such keys.
SplitSuggestionResponse suggestionValue()
{
    return SplitSuggestionResponse{.entryId = "e1",
                                   .parts = {partValue()},
                                   .coverage = 0.5,
                                   .strength = SplitStrength::weak,
                                   .start = nineThirty,
                                   .end = endAtEleven};
}

// Builds a fresh suggestionValue(), lets the callable edit it by reference and returns the result,
// so a row states just its difference from the base. The callable must take its argument by
// reference; an edit to a copy would be lost and the row would compare against the plain base.
template<class F>
SplitSuggestionResponse suggestionWith(F change)
{
    auto s = suggestionValue();
    change(s);
    return s;
}

// Wraps one object in an array, so error paths from rows that use it start with "[0]". For
// example, a bad strength is reported at "[0].strength".
QByteArray list(const QJsonObject& one) { return text(QJsonArray{one}); }

// Leaves out "parts", the optional member here. "projectIds" and "unlinkedSeconds" are written
// even when empty or zero, and the UntrackedWithoutUnlinkedSeconds row shows that the latter is
// required.
QJsonObject untrackedJson()
{
    return QJsonObject{{"start", "2024-03-05T09:30:00Z"},
                       {"end", "2024-03-05T11:00:00Z"},
                       {"projectIds", QJsonArray{}},
                       {"unlinkedSeconds", 0}};
}

// Pairs with untrackedJson(): the empty project list and the zero seconds come from the record's
// defaults, and "parts" stays absent.
UntrackedTimeResponse untrackedValue() { return UntrackedTimeResponse{.start = nineThirty, .end = endAtEleven}; }

// The nine members written for a suggestion that has neither "fallback" nor "stretches". A new
// required member has to be added here and in suggestionJson(), a new optional one in neither.
const QStringList suggestionKeys{"entryId", "parts", "coverage", "strength", "start",
                                 "end",     "pieces", "open",    "prompts"};

// Takes the list by value, so the shared constant stays as it is and rows can extend it
// independently. With "stretches" added, the nine base keys become ten.
QStringList keysPlus(QStringList keys, const QString& key)
{
    keys << key;
    return keys;
}

} // namespace

// decodesTo rows compare the decoded value, writesKeys rows the members written back, and failsAt
// rows the path and kind of the error. A missing member gives keyNotFound, a null in a required
// one valueNotFound, and a value of the right JSON type but unusable content dataCorrupted. In
// "[0].parts[0].percent" the path runs from the first suggestion to its first part, where
// 2147483648 fails while 2147483647 in CountsAt32BitMax is accepted. GoogleTest needs case names
// to be unique within the suite, so a new row needs a name of its own.
INSTANTIATE_TEST_SUITE_P(
    SplitRecords, RecordCaseTest,
    testing::ValuesIn(std::vector<RecordCase>{
        fixture<SplitSuggestionResponse>("SplitSuggestionResponse"),
        fixture<SplitSuggestionPartResponse>("SplitSuggestionPartResponse"),
        fixture<SplitTargetResponse>("SplitTargetResponse"),
        fixture<SplitPieceResponse>("SplitPieceResponse"),
        fixture<SplitStretchResponse>("SplitStretchResponse"),
        fixture<SplitPromptResponse>("SplitPromptResponse"),
        fixture<UntrackedTimeResponse>("UntrackedTimeResponse"),

        decodesTo<std::vector<SplitSuggestionResponse>>("ListEmpty", "[]", {}),
        decodesTo<std::vector<SplitSuggestionResponse>>("ListReads", list(suggestionJson()), {suggestionValue()}),

        // Stretches: missing and null are absent; [] is kept.
        writesKeys<SplitSuggestionResponse>("StretchesMissing", text(suggestionJson()), suggestionKeys),
        writesKeys<SplitSuggestionResponse>("StretchesNull",
                                            text(with(suggestionJson(), "stretches", QJsonValue::Null)),
                                            suggestionKeys),
        decodesTo<SplitSuggestionResponse>(
            "StretchesEmpty", text(with(suggestionJson(), "stretches", QJsonArray{})),
            suggestionWith([](auto& s) { s.stretches = std::vector<SplitStretchResponse>{}; })),
        writesKeys<SplitSuggestionResponse>("StretchesEmptyKeys",
                                            text(with(suggestionJson(), "stretches", QJsonArray{})),
                                            keysPlus(suggestionKeys, "stretches")),

        // Fallback and targets: nothing checks which of the two fields is there.
        decodesTo<SplitSuggestionResponse>("FallbackEmpty", text(with(suggestionJson(), "fallback", QJsonObject{})),
                                           suggestionWith([](auto& s) { s.fallback = SplitTargetResponse{}; })),
        writesKeys<SplitSuggestionResponse>("FallbackEmptyKeys",
                                            text(with(suggestionJson(), "fallback", QJsonObject{})),
                                            keysPlus(suggestionKeys, "fallback")),
        encodesTo<SplitTargetResponse>("TargetEmptyWritten", SplitTargetResponse{}, "{}"),
        decodesTo<SplitTargetResponse>(
            "TargetBoth", R"({"projectId": "proj-1", "repository": {"identity": "9f", "name": "api"}})",
            SplitTargetResponse{.projectId = "proj-1",
                                .repository = AgentRepositoryDto{.identity = "9f", .name = "api"}}),

        // Strength: exactly "strong" or "weak".
        decodesTo<SplitSuggestionResponse>("StrengthStrong", text(with(suggestionJson(), "strength", "strong")),
                                           suggestionWith([](auto& s) { s.strength = SplitStrength::strong; })),
        failsAt<std::vector<SplitSuggestionResponse>>("StrengthCapital",
                                                      list(with(suggestionJson(), "strength", "Weak")),
                                                      "[0].strength", Kind::dataCorrupted),
        failsAt<std::vector<SplitSuggestionResponse>>("StrengthMedium",
                                                      list(with(suggestionJson(), "strength", "medium")),
                                                      "[0].strength", Kind::dataCorrupted),
        failsAt<std::vector<SplitSuggestionResponse>>("StrengthNull",
                                                      list(with(suggestionJson(), "strength", QJsonValue::Null)),
                                                      "[0].strength", Kind::valueNotFound),

        // 32-bit counts.
        failsAt<std::vector<SplitSuggestionResponse>>(
            "PercentBeyond32Bits", list(with(suggestionJson(), "parts", QJsonArray{partJson(2147483648LL)})),
            "[0].parts[0].percent", Kind::dataCorrupted),
        failsAt<std::vector<SplitSuggestionResponse>>(
            "PromptsBeyond32Bits", list(with(suggestionJson(), "parts", QJsonArray{partJson(100, 2147483648LL)})),
            "[0].parts[0].prompts", Kind::dataCorrupted),
        decodesTo<SplitSuggestionResponse>(
            "CountsAt32BitMax", text(with(suggestionJson(), "parts", QJsonArray{partJson(2147483647LL, 2147483647LL)})),
            suggestionWith([](auto& s) { s.parts = {partValue(2147483647, 2147483647)}; })),

        // Coverage −0 reads equal to 0 (and hashes alike, checked by decodesTo).
        decodesTo<SplitSuggestionResponse>("CoverageNegativeZero",
                                           R"({"entryId": "e1", "parts": [], "coverage": -0.0, "strength": "weak",
                                               "start": "2024-03-05T09:30:00Z", "end": "2024-03-05T11:00:00Z",
                                               "pieces": [], "open": [], "prompts": []})",
                                           suggestionWith([](auto& s) {
                                               // The literal text has "parts": [], whereas
                                               // suggestionValue() carries one part, so the part
                                               // must go before the two can match.
                                               s.parts = {};
                                               // Positive zero is expected although the text says
                                               // -0.0. The two compare equal, so the row passes
                                               // whether or not the reader keeps the sign.
                                               s.coverage = 0.0;
                                           })),

        // Required members anywhere fail the list.
        failsAt<std::vector<SplitSuggestionResponse>>("WithoutOpen", list(without(suggestionJson(), {"open"})),
                                                      "[0].open", Kind::keyNotFound),
        failsAt<std::vector<SplitSuggestionResponse>>(
            "PieceWithoutEnd",
            list(with(suggestionJson(), "pieces",
                      QJsonArray{QJsonObject{{"target", target()}, {"start", "2024-03-05T09:30:00Z"}}})),
            "[0].pieces[0].end", Kind::keyNotFound),
        failsAt<std::vector<SplitSuggestionResponse>>(
            "PromptAtNotADate",
            list(with(suggestionJson(), "prompts", QJsonArray{QJsonObject{{"target", target()}, {"at", "09:31"}}})),
            "[0].prompts[0].at", Kind::dataCorrupted),
        failsAt<SplitSuggestionPartResponse>(
            "PartRepositoryWithoutIdentity",
            text(with(partJson(), "repositories", QJsonArray{QJsonObject{{"name", "api"}}})),
            "repositories[0].identity", Kind::keyNotFound),

        // Untracked time.
        decodesTo<UntrackedTimeResponse>("UntrackedBare", text(untrackedJson()), untrackedValue()),
        writesKeys<UntrackedTimeResponse>("UntrackedBareKeys", text(untrackedJson()),
                                          {"start", "end", "projectIds", "unlinkedSeconds"}),
        decodesTo<UntrackedTimeResponse>("UntrackedEmptyParts", text(with(untrackedJson(), "parts", QJsonArray{})), [] {
            // The lambda is called on the spot to yield the edited value. Its parts hold an empty
            // list instead of nothing, which is what "parts": [] has to decode to.
            auto u = untrackedValue();
            u.parts = std::vector<SplitSuggestionPartResponse>{};
            return u;
        }()),
        failsAt<std::vector<UntrackedTimeResponse>>(
            "UntrackedListPartWithoutTarget",
            text(QJsonArray{untrackedJson(),
                            with(untrackedJson(), "parts", QJsonArray{without(partJson(), {"target"})})}),
            "[1].parts[0].target", Kind::keyNotFound),
        failsAt<UntrackedTimeResponse>("UntrackedWithoutUnlinkedSeconds",
                                       text(without(untrackedJson(), {"unlinkedSeconds"})), "unlinkedSeconds",
                                       Kind::keyNotFound),
    }),
    RecordCaseTest::caseName);

TEST(SplitRecords, AbsentStretchesDifferFromEmpty)
{
    // Sets the optional to a present but empty list. The base leaves it unset, and equality must
    // tell the two apart, or the decoding rows could not notice [] being dropped.
    const auto empty = suggestionWith([](auto& s) { s.stretches = std::vector<SplitStretchResponse>{}; });
    EXPECT_FALSE(suggestionValue() == empty);
}

TEST(SplitRecords, AbsentFallbackDiffersFromEmptyTarget)
{
    // The target inside is empty, but the field itself is present. Comparing just the contents of
    // the target would miss that difference.
    const auto empty = suggestionWith([](auto& s) { s.fallback = SplitTargetResponse{}; });
    EXPECT_FALSE(suggestionValue() == empty);
}

TEST(SplitRecords, PartsCompareInOrder)
{
    // The two parts differ in percent (60 and 40) and in project. Both lists hold the same parts,
    // so their order is the one thing that can make the suggestions unequal.
    const auto a = partValue(60);
    auto b = partValue(40);
    b.target = SplitTargetResponse{.projectId = "proj-2"};
    EXPECT_FALSE(suggestionWith([&](auto& s) { s.parts = {a, b}; }) ==
                 suggestionWith([&](auto& s) { s.parts = {b, a}; }));
}

TEST(SplitRecords, CoverageZeroAndNegativeZeroAreEqualAndHashAlike)
{
    // 0.0 and -0.0 compare equal but differ in their sign bit, so hashing the raw bytes would give
    // two results for equal values. That would break the rule hash containers rely on, that equal
    // keys hash alike.
    const auto zero = suggestionWith([](auto& s) { s.coverage = 0.0; });
    const auto negativeZero = suggestionWith([](auto& s) { s.coverage = -0.0; });
    EXPECT_TRUE(zero == negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
}

TEST(SplitRecords, StrengthCases)
{
    // Fixes both the set of cases and their order. A new strength makes this fail until it is
    // listed here.
    EXPECT_EQ(allCases<SplitStrength>(), (std::vector{SplitStrength::strong, SplitStrength::weak}));
    EXPECT_EQ(enumText(SplitStrength::weak), "weak");
    EXPECT_EQ(enumValue<SplitStrength>(u"strong"), SplitStrength::strong);
    // Matching is case-sensitive and an unknown text gives an empty optional, not a default case.
    // This agrees with the StrengthCapital row, where "Weak" is refused as dataCorrupted.
    EXPECT_EQ(enumValue<SplitStrength>(u"Strong"), std::nullopt);
}

TEST(SplitRecords, UntrackedAbsentPartsDifferFromEmpty)
{
    // The same rule as for stretches: unset parts and a present empty list are two different
    // values, so equality has to look at presence before contents.
    auto empty = untrackedValue();
    empty.parts = std::vector<SplitSuggestionPartResponse>{};
    EXPECT_FALSE(untrackedValue() == empty);
}
