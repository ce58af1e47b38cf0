// The proposal records: their own JSON form, the parts of a work, and the
// issues.
#include "Proposals/AgentProposal.h"
#include "Proposals/AgentProposals.h"

#include "support/TimeEntries.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

using namespace QuorvelKit;
using QuorvelAPI::CodingOptions;
using QuorvelAPI::DecodingError;
using QuorvelAPI::Instant;

namespace {

// Uses the same coding options as readProposal, so that what one writes the other can read.
QJsonObject writtenRecord(const AgentProposal& proposal)
{
    return QuorvelAPI::json::encode(proposal, CodingOptions::localDocument()).toObject();
}

// Throws DecodingError when the record cannot be read; nothing is returned in part.
AgentProposal readProposal(const QJsonObject& json)
{
    return QuorvelAPI::json::decode<AgentProposal>(json, CodingOptions::localDocument());
}

// The billable flag follows from the percent: 60 gives true, 40 and exactly 50 give false. The two
// parts of a split thus differ in the flag too, and a mix-up between them shows.
SplitPart recordPart(const char* project, qint64 percent, std::optional<QString> description = std::nullopt)
{
    return SplitPart{.projectId = QString::fromLatin1(project),
                     .taskId = std::nullopt,
                     .isBillable = percent > 50,
                     .percent = percent,
                     .description = std::move(description)};
}

// A new-entry proposal: no entry, no snapshot, no client.
AgentProposal bareProposal()
{
    // The time ends in 123457 microseconds, so a form that kept only milliseconds would lose the
    // 457 and fail the round trip.
    return AgentProposal{.id = QStringLiteral("p1"),
                         .workspaceId = QStringLiteral("w1"),
                         .entryId = std::nullopt,
                         .original = std::nullopt,
                         .fields = {},
                         .reason = QStringLiteral("Tracked the session."),
                         .client = std::nullopt,
                         .proposedAt = Instant::fromMicros(1'894'006'800'123'457)};
}

// A change with everything set; its dates carry microseconds.
AgentProposal fullProposal()
{
    // Starts from the bare record, so the id, workspace, reason and proposal time are the same in
    // both.
    AgentProposal p = bareProposal();
    p.entryId = QStringLiteral("e1");
    // The start lies one microsecond after a full second and the stop one before the next, so
    // rounding in either direction would change a value.
    p.original = EntryRequest{.details = EntryDetails{.description = QStringLiteral("Standup"),
                                                      .projectId = QStringLiteral("a"),
                                                      .taskId = QStringLiteral("t"),
                                                      .tagIds = {},
                                                      .isBillable = true,
                                                      .shares = {recordPart("a", 60, QStringLiteral("x")),
                                                                 recordPart("b", 40)}},
                              .start = Instant::fromMicros(1'894'003'200'000'001),
                              .stop = Instant::fromMicros(1'894'005'000'999'999),
                              .describeParts = std::nullopt};
    // The start is one microsecond before the epoch, where splitting off seconds by cutting toward
    // zero goes wrong. The description is present but empty, which must not read back as absent,
    // and the blanks around "fix" have to survive.
    p.fields = AgentProposal::Fields{.start = Instant::fromMicros(-1),
                                     .stop = Instant::fromMicros(1'894'006'800'000'007),
                                     .description = QString(),
                                     .work = AgentProposal::Work{.projectId = QStringLiteral("b"),
                                                                 .taskId = std::nullopt,
                                                                 .isBillable = true,
                                                                 .shares = {recordPart("a", 70, QStringLiteral(" fix ")),
                                                                            recordPart("b", 30)}}};
    p.client = QStringLiteral("claude-code");
    return p;
}

} // namespace

TEST(AgentProposalJson, RoundTripsToTheMicrosecond)
{
    for (const AgentProposal& proposal : {bareProposal(), fullProposal()}) {
        // The bare proposal has no entry id, so its failures are labelled new.
        SCOPED_TRACE(proposal.entryId.value_or(QStringLiteral("new")).toStdString());
        const QJsonObject json = writtenRecord(proposal);
        const AgentProposal back = readProposal(json);
        EXPECT_EQ(back, proposal);
        // The times are compared again one by one, so a failure shows which of them lost digits.
        EXPECT_EQ(back.proposedAt.micros, proposal.proposedAt.micros);
        EXPECT_EQ(back.fields.start, proposal.fields.start);
        EXPECT_EQ(back.fields.stop, proposal.fields.stop);
        // Keys are the members' names; nested records nest.
        EXPECT_EQ(writtenRecord(back), json);
    }
    const QJsonObject json = writtenRecord(fullProposal());
    // A missing key gives an empty object and at last an empty string, so a wrong name anywhere on
    // the path fails the comparison instead of crashing.
    EXPECT_EQ(json.value(QStringLiteral("original")).toObject().value(QStringLiteral("details")).toObject()
                  .value(QStringLiteral("description")).toString(),
              QStringLiteral("Standup"));
    EXPECT_TRUE(json.value(QStringLiteral("fields")).toObject().value(QStringLiteral("work")).toObject()
                    .value(QStringLiteral("shares")).isArray());
}

TEST(AgentProposalJson, AbsentOptionalsAreLeftOutAndNullReadsAsAbsent)
{
    const QJsonObject json = writtenRecord(bareProposal());
    const QStringList keys = json.keys();
    // Compared as sets, so the order of the keys does not matter. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()),
              (QSet<QString>{QStringLiteral("id"), QStringLiteral("workspaceId"), QStringLiteral("fields"),
                             QStringLiteral("reason"), QStringLiteral("proposedAt")}));
    // The fields are written even when nothing is proposed, as an empty object.
    EXPECT_EQ(json.value(QStringLiteral("fields")).toObject(), QJsonObject());

    // insert replaces the value already there, so just one member turns null, and the expected
    // record is the full one with that same member reset.
    for (const char* key : {"entryId", "original", "client"}) {
        SCOPED_TRACE(key);
        QJsonObject withNull = writtenRecord(fullProposal());
        withNull.insert(QLatin1String(key), QJsonValue::Null);
        AgentProposal expected = fullProposal();
        if (QLatin1String(key) == QLatin1String("entryId")) expected.entryId.reset();
        if (QLatin1String(key) == QLatin1String("original")) expected.original.reset();
        if (QLatin1String(key) == QLatin1String("client")) expected.client.reset();
        EXPECT_EQ(readProposal(withNull), expected);
    }
}

// An unreadable work must not be dropped quietly: the rest would then read as a proposal that has
// no work at all.
TEST(AgentProposalJson, AFaultyWorkFailsTheWholeRecord)
{
    const struct {
        const char* name;
        const char* key;
        QJsonValue value; // undefined: the key is removed
        QString path;
        DecodingError::Kind kind;
    } cases[] = {
        {"no shares", "shares", QJsonValue::Undefined, QStringLiteral("fields.work.shares"),
         DecodingError::Kind::keyNotFound},
        {"isBillable as text", "isBillable", QStringLiteral("true"), QStringLiteral("fields.work.isBillable"),
         DecodingError::Kind::typeMismatch},
        {"no isBillable", "isBillable", QJsonValue::Undefined, QStringLiteral("fields.work.isBillable"),
         DecodingError::Kind::keyNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject json = writtenRecord(fullProposal());
        QJsonObject fields = json.value(QStringLiteral("fields")).toObject();
        QJsonObject work = fields.value(QStringLiteral("work")).toObject();
        if (c.value.isUndefined())
            work.remove(QLatin1String(c.key));
        else
            work.insert(QLatin1String(c.key), c.value);
        // toObject returned copies, so the edited work goes back into fields, and fields into the
        // record. Without both steps the record would still be whole and would read without an
        // error.
        fields.insert(QStringLiteral("work"), work);
        json.insert(QStringLiteral("fields"), fields);
        try {
            (void)readProposal(json);
            // Reached only when nothing was thrown; it does not end the test, so the remaining
            // rows still run.
            ADD_FAILURE() << "read a record";
        } catch (const DecodingError& e) {
            // The path runs from the root of the record, joined by dots. The kind tells a missing
            // key from a value of the wrong type; the text "true" is not converted to a flag.
            EXPECT_EQ(e.path(), c.path);
            EXPECT_EQ(e.kind(), c.kind);
        }
    }
}

TEST(AgentProposalWork, Parts)
{
    using Work = AgentProposal::Work;
    // Without shares the work counts as one part of 100 percent, built from its own project, task
    // and flag, with no description.
    const Work single{.projectId = QStringLiteral("a"), .taskId = QStringLiteral("t"), .isBillable = true, .shares = {}};
    EXPECT_EQ(single.parts(), (std::vector<SplitPart>{SplitPart{.projectId = QStringLiteral("a"),
                                                                 .taskId = QStringLiteral("t"),
                                                                 .isBillable = true,
                                                                 .percent = 100,
                                                                 .description = std::nullopt}}));
    const std::vector<SplitPart> shares{recordPart("a", 70, QStringLiteral("x")), recordPart("b", 30)};
    // With shares the parts are exactly those: project c and the work's own flag appear nowhere in
    // the result.
    const Work split{.projectId = QStringLiteral("c"), .taskId = std::nullopt, .isBillable = false, .shares = shares};
    EXPECT_EQ(split.parts(), shares);
}

TEST(AgentProposalIssue, ABlockingIssueAndAWarningWithTheSameTextDiffer)
{
    const AgentProposals::Issue blocking{QStringLiteral("Overlaps another entry."), true};
    const AgentProposals::Issue warning{QStringLiteral("Overlaps another entry."), false};
    EXPECT_NE(blocking, warning);
    // The repeated warning collapses into one element, so equal issues must also hash alike, while
    // the blocking one stays apart: three go in, two remain.
    EXPECT_EQ((QSet<AgentProposals::Issue>{blocking, warning, warning}).size(), 2);
}
