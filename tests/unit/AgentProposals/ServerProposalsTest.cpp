/*
 * Checks how the pending part of a decoded response becomes the ordered proposal list and the
 * per-id issue map of ServerProposals. Tests assemble JSON text, patch members into it by string
 * replacement or as extra text, then decode and convert it in one helper, so the decoder is
 * exercised together with the conversion. The checks cover which members are carried over, which
 * are normalised and which have no influence on equality or hashing.
 */
#include "Proposals/ServerProposals.h"

#include "Records/AgentProposalsResponse.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using QuorvelAPI::AgentProposalsResponse;

namespace {

// A pending proposal with the given id and extra members.
QByteArray pendingProposal(const QByteArray& id, const QByteArray& extra = {})
{
    // The exact spelling and order here matter: tests swap out pieces such as "fields":{} or
    // "blocking":[] with QByteArray::replace, which changes nothing when the text isn't found.
    // Extra members follow the warnings directly, so they must begin with a comma.
    return R"({"id":")" + id + R"(","workspaceId":"w1","fields":{},"reason":"r","proposedAt":"2030-01-01T09:00:00Z",)"
        R"("expiresAt":"2030-01-02T09:00:00Z","blocking":[],"warnings":[])" + extra + "}";
}

// Takes the objects already joined by commas, without the surrounding brackets; empty text gives
// an empty pending array.
ServerProposals fromPending(const QByteArray& pending)
{
    return ServerProposals::fromPending(
        QuorvelAPI::json::decodeBody<AgentProposalsResponse>(R"({"pending":[)" + pending + R"(],"outcomes":[]})").pending);
}

// The second share leaves out its description, so a test can tell an absent one from a present
// one.
const QByteArray twoShares = R"([{"projectId":"a","isBillable":true,"percent":60,"description":"x"},)"
                             R"({"projectId":"b","isBillable":false,"percent":40}])";
const QByteArray oneShare = R"([{"projectId":"a","isBillable":true,"percent":100}])";

} // namespace

TEST(ServerProposals, EmptyAnswer)
{
    const ServerProposals made = fromPending({});
    EXPECT_TRUE(made.pending.empty());
    EXPECT_TRUE(made.issues.empty());
}

TEST(ServerProposals, IssuesBlockingFirstThenWarningsAndEmptyWhenNone)
{
    QByteArray first = pendingProposal("p1");
    // Replaces both members in one go, which works because pendingProposal writes them next to
    // each other in this order.
    first.replace(R"("blocking":[],"warnings":[])", R"("blocking":["B1","B2"],"warnings":["W1"])");
    const ServerProposals made = fromPending(first + "," + pendingProposal("p2"));
    ASSERT_EQ(made.pending.size(), 2u);
    using Issue = AgentProposals::Issue;
    // The flag is true for a blocking issue and false for a warning; each group keeps the order it
    // was sent in.
    EXPECT_EQ(made.issues.at(QStringLiteral("p1")),
              (std::vector<Issue>{{QStringLiteral("B1"), true}, {QStringLiteral("B2"), true}, {QStringLiteral("W1"), false}}));
    // A proposal without issues still gets a key with an empty list, so looking it up by id finds
    // something.
    ASSERT_TRUE(made.issues.count(QStringLiteral("p2")));
    EXPECT_TRUE(made.issues.at(QStringLiteral("p2")).empty());
}

// The vector keeps one element per proposal sent, while the map is keyed by id. The second p1
// therefore replaces the issue list of the first: "old" disappears instead of being merged with
// "new".
TEST(ServerProposals, ARepeatedIdKeepsBothProposalsAndTheLastIssues)
{
    QByteArray first = pendingProposal("p1", R"(,"client":"first")");
    first.replace(R"("blocking":[])", R"("blocking":["old"])");
    QByteArray second = pendingProposal("p1", R"(,"client":"second")");
    second.replace(R"("warnings":[])", R"("warnings":["new"])");
    const ServerProposals made = fromPending(first + "," + second);
    ASSERT_EQ(made.pending.size(), 2u);
    EXPECT_EQ(made.pending[0].client, QStringLiteral("first"));
    EXPECT_EQ(made.pending[1].client, QStringLiteral("second"));
    EXPECT_EQ(made.issues.size(), 1u);
    EXPECT_EQ(made.issues.at(QStringLiteral("p1")), (std::vector<AgentProposals::Issue>{{QStringLiteral("new"), false}}));
}

// A split needs at least two shares: none or a single one comes out as an empty list, while 60 and
// 40 pass through in order. The same JSON goes into the original snapshot and the proposed work,
// so both must follow the rule.
TEST(ServerProposals, ShareRule)
{
    const struct {
        const char* name;
        QByteArray shares;
        std::vector<qint64> percents;
    } cases[] = {{"none", "[]", {}}, {"one", oneShare, {}}, {"two", twoShares, {60, 40}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray work = R"("fields":{"work":{"projectId":"a","isBillable":true,"shares":)" + c.shares + "}}";
        const ServerProposals made = fromPending(
            pendingProposal("p1",
                            R"(,"original":{"start":"2030-01-01T08:00:00Z","description":"d","isBillable":true,"shares":)"
                                + c.shares + "}")
                .replace(R"("fields":{})", work));
        ASSERT_EQ(made.pending.size(), 1u);
        const AgentProposal& p = made.pending[0];
        // Both are dereferenced below, so the test has to stop here if either is missing.
        ASSERT_TRUE(p.original && p.fields.work);
        std::vector<qint64> fromSnapshot, fromWork;
        for (const auto& s : p.original->details.shares) fromSnapshot.push_back(s.percent);
        for (const auto& s : p.fields.work->shares) fromWork.push_back(s.percent);
        EXPECT_EQ(fromSnapshot, c.percents);
        EXPECT_EQ(fromWork, c.percents);
    }
}

TEST(ServerProposals, ProposalFieldsAndSnapshotRequest)
{
    const ServerProposals made = fromPending(
        pendingProposal("p1",
                        R"(,"entryId":"e1","original":{"start":"2030-01-01T08:00:00Z","stop":"2030-01-01T08:30:00Z",)"
                        R"("description":"Standup","projectId":"a","taskId":"t","isBillable":true,"shares":)" + twoShares
                            + "}")
            .replace(R"("fields":{})", R"("fields":{"start":"2030-01-01T09:00:00Z","description":""})"));
    ASSERT_EQ(made.pending.size(), 1u);
    const AgentProposal& p = made.pending[0];
    EXPECT_EQ(p.entryId, QStringLiteral("e1"));
    EXPECT_EQ(p.reason, QStringLiteral("r"));
    EXPECT_FALSE(p.client);
    // A null QString equals an empty one, so this matches the empty description that was sent.
    EXPECT_EQ(p.fields.description, QString());
    EXPECT_TRUE(p.fields.start);
    // The snapshot has a stop but the proposed fields don't: values of the original are not filled
    // in as proposed changes.
    EXPECT_FALSE(p.fields.stop);
    EXPECT_FALSE(p.fields.work);
    ASSERT_TRUE(p.original);
    // The snapshot was sent without tagIds, which reads as an empty list.
    EXPECT_TRUE(p.original->details.tagIds.empty());
    EXPECT_FALSE(p.original->describeParts);
    EXPECT_EQ(p.original->details.description, QStringLiteral("Standup"));
    EXPECT_EQ(p.original->details.taskId, QStringLiteral("t"));
    EXPECT_EQ(p.original->details.isBillable, true);
    ASSERT_EQ(p.original->details.shares.size(), 2u);
    EXPECT_EQ(p.original->details.shares[0].description, QStringLiteral("x"));
    EXPECT_FALSE(p.original->details.shares[1].description);
    EXPECT_TRUE(p.original->stop);

    // Without an entryId and an original, both stay unset instead of becoming empty values.
    const ServerProposals fresh = fromPending(pendingProposal("p2"));
    EXPECT_FALSE(fresh.pending[0].entryId);
    EXPECT_FALSE(fresh.pending[0].original);
}

TEST(ServerProposals, ListsThatDifferOnlyInWhatIsNotReadAreEqualAndHashEqual)
{
    // The first proposal has an entryId and the second has none, so equality is checked over both
    // shapes.
    const QByteArray base = pendingProposal("p1", R"(,"entryId":"e1")") + "," + pendingProposal("p2");
    const ServerProposals made = fromPending(base);
    const struct {
        const char* name;
        QByteArray pending;
    } cases[] = {
        {"expiresAt", QByteArray(base).replace("2030-01-02T09:00:00Z", "2031-06-01T00:00:00Z")},
        {"saves", pendingProposal("p1", R"(,"entryId":"e1","saves":{"description":"x","tagIds":[],"shares":[],)"
                                 R"("start":"2030-01-01T09:00:00Z"})")
                      + "," + pendingProposal("p2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the case itself: a replacement that matched nothing would compare the list with
        // itself and pass without testing anything.
        ASSERT_NE(c.pending, base);
        const ServerProposals other = fromPending(c.pending);
        EXPECT_EQ(other, made);
        // The seed is part of the result, so both sides need the same one. Equal lists must hash
        // equal, or hashed containers would treat them as different.
        EXPECT_EQ(qHash(other, 7), qHash(made, 7));
    }
    // A listed field does count.
    const ServerProposals changed =
        fromPending(pendingProposal("p1", R"(,"entryId":"e2")") + "," + pendingProposal("p2"));
    // Only inequality is checked, as different lists may still share a hash.
    EXPECT_NE(changed, made);
}
