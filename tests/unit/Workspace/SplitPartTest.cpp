/*
 * Checks how an entry's shares become editable parts, how edited parts flow back into the entry's
 * details, and how both are stored as JSON. A split exists only from two shares on; below that the
 * entry's own project, task and billable flag count. The helpers give the entry and its shares
 * different values on purpose, so a result shows which of the two it was read from. The JSON and
 * value cases then hold apart what is unset from what is false or empty.
 */
#include "Coding/Codec.h"
#include "Entries/EntryDetails.h"
#include "Entries/SplitPart.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using QuorvelAPI::CodingOptions;
using QuorvelAPI::DecodingError;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::TimeShareResponse;
using QuorvelKit::EntryDetails;
using QuorvelKit::SplitPart;

namespace {

// The entry is billable and has its own project and task, while the shares from entryShare are not
// billable and name other projects.
TimeEntryResponse entryWith(std::vector<TimeShareResponse> shares)
{
    TimeEntryResponse entry;
    entry.id = QStringLiteral("e1");
    entry.description = QStringLiteral("Planning");
    entry.projectId = QStringLiteral("entry-project");
    entry.taskId = QStringLiteral("entry-task");
    entry.tagIds = {QStringLiteral("t1"), QStringLiteral("t2")};
    entry.isBillable = true;
    entry.shares = std::move(shares);
    return entry;
}

// Without a description argument the share has none at all, which is not the same as an empty one.
TimeShareResponse entryShare(const char* project, qint32 percent, std::optional<QString> description = std::nullopt)
{
    return TimeShareResponse{.projectId = QString::fromLatin1(project), .taskId = std::nullopt,
                             .isBillable = false, .percent = percent, .description = std::move(description)};
}

SplitPart percentPart(const char* project, qint64 percent, bool billable = false)
{
    return SplitPart{.projectId = QString::fromLatin1(project), .taskId = std::nullopt, .isBillable = billable,
                     .percent = percent, .description = std::nullopt};
}

// The billable flag is left unset, so a case that applies no parts can show that it stays unset.
// The object is shared by all cases and const; applyingParts returns a changed copy.
const EntryDetails baseDetails{.description = QStringLiteral("Write"),
                               .projectId = QStringLiteral("old"),
                               .taskId = QStringLiteral("old-task"),
                               .tagIds = {QStringLiteral("t")},
                               .isBillable = std::nullopt,
                               .shares = {}};

} // namespace

TEST(SplitParts, FewerThanTwoSharesGiveOneWholePartFromTheEntry)
{
    // A single share is treated like none: its project "share-project" must not appear in the
    // result.
    for (const auto& shares : {std::vector<TimeShareResponse>{}, std::vector{entryShare("share-project", 100)}}) {
        SCOPED_TRACE(shares.size());
        const auto entry = entryWith(shares);
        EXPECT_FALSE(QuorvelKit::isSplit(entry));
        EXPECT_EQ(QuorvelKit::splitParts(entry),
                  (std::vector{SplitPart{.projectId = QStringLiteral("entry-project"),
                                         .taskId = QStringLiteral("entry-task"), .isBillable = true, .percent = 100,
                                         .description = std::nullopt}}));
    }
}

TEST(SplitParts, TwoOrMoreSharesGiveOnePartEach)
{
    // The entry itself is billable, but both expected parts are not, so the flag has to come from
    // each share. Order, percent and description are carried over as well.
    const auto entry = entryWith({entryShare("a", 30, QStringLiteral("first")), entryShare("b", 70)});
    EXPECT_TRUE(QuorvelKit::isSplit(entry));
    EXPECT_EQ(QuorvelKit::splitParts(entry),
              (std::vector{SplitPart{.projectId = QStringLiteral("a"), .isBillable = false, .percent = 30,
                                     .description = QStringLiteral("first")},
                           percentPart("b", 70)}));
}

TEST(ApplyingParts, MainPartChoosesProjectTaskAndBillable)
{
    // The largest part is the main one, and the first wins a tie. In 30/35/35 both b and c have
    // 35, but only b is billable, so the expected project and flag hold only if b is chosen. A
    // single part sets the project and the flag yet leaves no shares, because it stands for the
    // whole entry.
    const struct {
        const char* name;
        std::vector<SplitPart> parts;
        std::optional<QString> projectId;
        std::optional<bool> isBillable;
        std::size_t shares;
    } cases[] = {
        {"none", {}, QStringLiteral("old"), std::nullopt, 0},
        {"one", {percentPart("only", 100, true)}, QStringLiteral("only"), true, 0},
        {"40/60", {percentPart("small", 40, false), percentPart("large", 60, true)}, QStringLiteral("large"), true, 2},
        {"50/50", {percentPart("first", 50, true), percentPart("second", 50, false)}, QStringLiteral("first"), true, 2},
        {"30/35/35", {percentPart("a", 30), percentPart("b", 35, true), percentPart("c", 35)}, QStringLiteral("b"),
         true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EntryDetails applied = baseDetails.applyingParts(c.parts);
        EXPECT_EQ(applied.projectId, c.projectId);
        EXPECT_EQ(applied.isBillable, c.isBillable);
        EXPECT_EQ(applied.shares.size(), c.shares);
        EXPECT_EQ(applied.description, baseDetails.description);
        EXPECT_EQ(applied.tagIds, baseDetails.tagIds);
        // Skipped when no shares are expected, since the case "one" passes a part in and gets an
        // empty list back.
        if (c.shares) { EXPECT_EQ(applied.shares, c.parts); }
    }
}

TEST(EntryDetailsOfEntry, SharesOnlyFromTwoOn)
{
    // The lone share "a" is dropped and the project comes from the entry.
    const auto one = QuorvelKit::details(entryWith({entryShare("a", 100)}));
    EXPECT_TRUE(one.shares.empty());
    EXPECT_EQ(one.isBillable, std::optional<bool>(true));
    EXPECT_EQ(one.projectId, QStringLiteral("entry-project"));
    EXPECT_EQ(one.tagIds, (std::vector<QString>{QStringLiteral("t1"), QStringLiteral("t2")}));

    auto unbilled = entryWith({entryShare("a", 20, QStringLiteral("x")), entryShare("b", 30, QStringLiteral("y")),
                               entryShare("c", 50, QStringLiteral("z"))});
    // The entry's flag must arrive as a set false. An unset optional would mean that nothing was
    // chosen.
    unbilled.isBillable = false;
    const auto three = QuorvelKit::details(unbilled);
    ASSERT_EQ(three.shares.size(), 3u);
    EXPECT_EQ(three.shares[0].description, QStringLiteral("x"));
    EXPECT_EQ(three.shares[2].description, QStringLiteral("z"));
    EXPECT_EQ(three.isBillable, std::optional<bool>(false));
}

TEST(EntryDetailsJson, MissingSharesReadAsEmptyAndMissingTagsFail)
{
    const auto options = CodingOptions::localDocument();
    // Only the two required keys are given, so the project, task and billable flag must read as
    // unset and the shares as an empty list.
    const auto read = EntryDetails::fromJson(QJsonObject{{"description", "d"}, {"tagIds", QJsonArray{}}}, options);
    EXPECT_EQ(read, (EntryDetails{.description = QStringLiteral("d")}));

    for (const char* missing : {"description", "tagIds"}) {
        SCOPED_TRACE(missing);
        // Built afresh in each round so that exactly one required key is missing and the exception
        // can have no other cause.
        QJsonObject json{{"description", "d"}, {"tagIds", QJsonArray{}}, {"shares", QJsonArray{}}};
        json.remove(QLatin1String(missing));
        EXPECT_THROW(EntryDetails::fromJson(json, options), DecodingError);
    }
}

TEST(EntryDetailsJson, UnsetAndFalseBillableAreWrittenDifferently)
{
    const auto options = CodingOptions::localDocument();
    // Both objects differ only in the billable flag, so any difference in the JSON below comes
    // from it.
    EntryDetails unset{.description = QStringLiteral("d")};
    EntryDetails unbilled = unset;
    unbilled.isBillable = false;
    const QJsonObject unsetJson = unset.toJson(options).toObject();
    const QJsonObject falseJson = unbilled.toJson(options).toObject();
    // An unset flag leaves its key out, while false is written as a value. A reader needs this to
    // restore the two states, as the round trips below confirm.
    EXPECT_FALSE(unsetJson.contains("isBillable"));
    EXPECT_EQ(falseJson.value("isBillable"), QJsonValue(false));
    // Shares are written even when there are none, although a reader also accepts their absence.
    EXPECT_EQ(unsetJson.value("shares"), QJsonValue(QJsonArray{}));
    EXPECT_EQ(EntryDetails::fromJson(falseJson, options), unbilled);
    EXPECT_EQ(EntryDetails::fromJson(unsetJson, options), unset);
}

TEST(SplitPartJson, OptionalTextsOnlyWhenPresentAndPercentRequired)
{
    const SplitPart bare{.isBillable = false, .percent = 25};
    // The whole object is compared, so a key written with null for an absent project, task or
    // description would fail here.
    EXPECT_EQ(QuorvelAPI::json::encode(bare).toObject(), (QJsonObject{{"isBillable", false}, {"percent", 25}}));
    // A null project reads as absent, and the unknown key is ignored.
    EXPECT_EQ(QuorvelAPI::json::decode<SplitPart>(QJsonObject{
                  {"isBillable", true}, {"percent", 10}, {"projectId", QJsonValue::Null}, {"other", 1}}),
              (SplitPart{.isBillable = true, .percent = 10}));
    // Neither the percent nor the billable flag has a fallback: leaving out either one makes the
    // decoding throw.
    EXPECT_THROW(QuorvelAPI::json::decode<SplitPart>(QJsonObject{{"isBillable", true}}), DecodingError);
    EXPECT_THROW(QuorvelAPI::json::decode<SplitPart>(QJsonObject{{"percent", 5}}), DecodingError);
}

TEST(SplitPartValue, AbsentAndEmptyDescriptionsDiffer)
{
    const SplitPart absent{.projectId = QStringLiteral("p"), .isBillable = true, .percent = 40};
    SplitPart empty = absent;
    // A null QString equals an empty one, so what sets these two parts apart is only whether the
    // optional holds a value.
    empty.description = QString();
    SplitPart same = absent;
    EXPECT_EQ(absent, same);
    EXPECT_EQ(qHash(absent), qHash(same));
    EXPECT_NE(absent, empty);
    // Equal hashes for unequal values would be legal in general. This check asks for more, namely
    // that the presence of the description counts in the hash.
    EXPECT_NE(qHash(absent), qHash(empty));
    same.percent = 41;
    EXPECT_NE(absent, same);
}
