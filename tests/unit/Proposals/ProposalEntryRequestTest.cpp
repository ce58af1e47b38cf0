// The entry a proposal leads to, laid over the entry as the tracker holds it.
#include "Proposals/AgentProposal.h"

#include "support/TimeEntries.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::TimeShareResponse;
using QuorvelTest::at;

namespace {

using Fields = AgentProposal::Fields;
using Work = AgentProposal::Work;

// Later than the other three instants, so a start that falls back to the present can't be mistaken
// for a given one.
const Instant now = at(2030, 1, 7, 12, 0);
const Instant nine = at(2030, 1, 7, 9, 0);
const Instant ten = at(2030, 1, 7, 10, 0);
const Instant eleven = at(2030, 1, 7, 11, 0);

// A `task` of nullptr becomes an absent id. An absent description and an empty one are different
// values here, and the cases below depend on that difference.
SplitPart part(const char* project, qint64 percent, std::optional<QString> description = std::nullopt,
               bool billable = false, const char* task = nullptr)
{
    return SplitPart{.projectId = QString::fromLatin1(project),
                     .taskId = task ? std::optional(QString::fromLatin1(task)) : std::nullopt,
                     .isBillable = billable,
                     .percent = percent,
                     .description = std::move(description)};
}

// The form in which an entry holds its shares, without task and not billable. Expected values use
// part(), so the cases also cover the conversion from one type to the other.
TimeShareResponse share(const char* project, qint32 percent, std::optional<QString> description = std::nullopt)
{
    return TimeShareResponse{.projectId = QString::fromLatin1(project),
                             .taskId = std::nullopt,
                             .isBillable = false,
                             .percent = percent,
                             .description = std::move(description)};
}

// A stopped entry "Review" on project "p" with tag "t1"; a running one
// without `stop`.
TimeEntryResponse entry(std::optional<Instant> stop = ten, std::vector<TimeShareResponse> shares = {})
{
    // Starts at nine, which is therefore the expected start wherever a proposal over this entry
    // gives none.
    TimeEntryResponse e = QuorvelTest::timeEntry(QStringLiteral("e1"), nine, stop);
    e.description = QStringLiteral("Review");
    e.projectId = QStringLiteral("p");
    e.tagIds = {QStringLiteral("t1")};
    e.isBillable = true;
    e.shares = std::move(shares);
    return e;
}

// Mirrors what entry() sets, field by field. Change both together, or the cases that expect
// untouched details will fail.
EntryDetails entryDetails(std::vector<SplitPart> shares = {})
{
    return EntryDetails{.description = QStringLiteral("Review"),
                        .projectId = QStringLiteral("p"),
                        .taskId = std::nullopt,
                        .tagIds = {QStringLiteral("t1")},
                        .isBillable = true,
                        .shares = std::move(shares)};
}

// With `changesAnEntry` false there is no entry id, which makes it a proposal for a new entry.
// `proposedAt` is nine while the tests pass noon as `now`, so a new entry wrongly started at the
// time of the proposal would show.
AgentProposal proposal(Fields fields, bool changesAnEntry = true)
{
    return AgentProposal{.id = QStringLiteral("p1"),
                         .workspaceId = QStringLiteral("w1"),
                         .entryId = changesAnEntry ? std::optional(QStringLiteral("e1")) : std::nullopt,
                         .original = std::nullopt,
                         .fields = std::move(fields),
                         .reason = QStringLiteral("r"),
                         .client = std::nullopt,
                         .proposedAt = nine};
}

// Leave `describeParts` absent for an entry without a split. With a split it is true or false,
// depending on whether the parts carry descriptions.
EntryRequest request(EntryDetails details, Instant start, std::optional<Instant> stop,
                     std::optional<bool> describeParts = std::nullopt)
{
    return EntryRequest{.details = std::move(details), .start = start, .stop = stop, .describeParts = describeParts};
}

} // namespace

// The times follow one order: what the proposal gives, then what the entry has, then `now` for the
// start and none for the stop. A proposed stop of eleven over a running entry from nine gives nine
// to eleven; a proposed start of ten alone leaves it running from ten. A single share of 100
// percent is dropped as no split, and its description "x" doesn't replace "Review".
TEST(ProposalEntryRequest, Steps)
{
    // Descriptions of parts take precedence over that of the entry. Here they are joined to "a;
    // b", which replaces "Review" even though the proposal changes nothing but the start.
    // Proposing an empty description works the other way: the 60/40 split stays, but both parts
    // lose their texts and `describeParts` becomes false.
    const std::vector<TimeShareResponse> describedSplit{share("p", 60, QStringLiteral("a")),
                                                        share("q", 40, QStringLiteral("b"))};
    // For proposed work with parts, the largest part supplies project, task and billable: "b" for
    // 30/70, and the first, "a", for 50/50. The project "x" named beside the parts is ignored.
    // Work without parts ends an existing split and sets its own project, but description and tags
    // stay those of the entry.
    const struct Case {
        const char* name;
        // One described part is enough for all to count as described. With " fix login " at 60
        // percent and no text at 40, the second part gets an empty text, and the entry's
        // description becomes the trimmed "fix login", replacing the proposed "ignored". The first
        // part keeps its spaces. An empty text counts as a description too, so the 30/70 case
        // expects `describeParts` to be true.
        AgentProposal proposal;
        // Absent for a new entry, but also when a proposal names "e1" and the tracker doesn't hold
        // it. Both are laid over empty details and, unless the proposal has a start, begin at
        // `now`.
        std::optional<TimeEntryResponse> entry;
        EntryRequest expected;
    } cases[] = {
        // Times.
        {"a stop over a running entry stops it", proposal(Fields{.stop = eleven}), entry(std::nullopt),
         request(entryDetails(), nine, eleven)},
        {"without a stop a running entry runs", proposal(Fields{.start = ten}), entry(std::nullopt),
         request(entryDetails(), ten, std::nullopt)},
        {"a new entry without times starts now and runs", proposal(Fields{}, false), std::nullopt,
         request(EntryDetails::empty(), now, std::nullopt)},
        {"a new entry with times", proposal(Fields{.start = nine, .stop = ten}, false), std::nullopt,
         request(EntryDetails::empty(), nine, ten)},
        {"an entry not held is laid over empty details", proposal(Fields{.description = QStringLiteral("Fix")}),
         std::nullopt, request(EntryDetails{.description = QStringLiteral("Fix")}, now, std::nullopt)},
        {"one share is no split", proposal(Fields{.stop = eleven}), entry(ten, {share("p", 100, QStringLiteral("x"))}),
         request(entryDetails(), nine, eleven)},

        // Descriptions.
        {"an empty description over described parts", proposal(Fields{.description = QString()}),
         entry(ten, describedSplit),
         request(EntryDetails{.description = QString(),
                              .projectId = QStringLiteral("p"),
                              .taskId = std::nullopt,
                              .tagIds = {QStringLiteral("t1")},
                              .isBillable = true,
                              .shares = {part("p", 60), part("q", 40)}},
                 nine, ten, false)},
        {"described parts fill an unchanged entry's description", proposal(Fields{.start = nine}),
         entry(ten, describedSplit),
         request(EntryDetails{.description = QStringLiteral("a; b"),
                              .projectId = QStringLiteral("p"),
                              .taskId = std::nullopt,
                              .tagIds = {QStringLiteral("t1")},
                              .isBillable = true,
                              .shares = {part("p", 60, QStringLiteral("a")), part("q", 40, QStringLiteral("b"))}},
                 nine, ten, true)},

        // Work.
        {"50/50 takes the first part", proposal(Fields{.work = Work{.projectId = QStringLiteral("x"),
                                                                   .taskId = std::nullopt,
                                                                   .isBillable = false,
                                                                   .shares = {part("a", 50, std::nullopt, true, "ta"),
                                                                              part("b", 50)}}}),
         entry(),
         request(EntryDetails{.description = QStringLiteral("Review"),
                              .projectId = QStringLiteral("a"),
                              .taskId = QStringLiteral("ta"),
                              .tagIds = {QStringLiteral("t1")},
                              .isBillable = true,
                              .shares = {part("a", 50, std::nullopt, true, "ta"), part("b", 50)}},
                 nine, ten, false)},
        {"described parts replace a proposed description",
         proposal(Fields{.description = QStringLiteral("ignored"),
                         .work = Work{.projectId = std::nullopt,
                                      .taskId = std::nullopt,
                                      .isBillable = false,
                                      .shares = {part("a", 60, QStringLiteral(" fix login ")), part("b", 40)}}}),
         entry(),
         request(EntryDetails{.description = QStringLiteral("fix login"),
                              .projectId = QStringLiteral("a"),
                              .taskId = std::nullopt,
                              .tagIds = {QStringLiteral("t1")},
                              .isBillable = false,
                              .shares = {part("a", 60, QStringLiteral(" fix login ")), part("b", 40, QString())}},
                 nine, ten, true)},
        {"parts described only with the empty text",
         proposal(Fields{.work = Work{.projectId = std::nullopt,
                                      .taskId = std::nullopt,
                                      .isBillable = false,
                                      .shares = {part("a", 30, QString()), part("b", 70)}}},
                  false),
         std::nullopt,
         request(EntryDetails{.description = QString(),
                              .projectId = QStringLiteral("b"),
                              .taskId = std::nullopt,
                              .tagIds = {},
                              .isBillable = false,
                              .shares = {part("a", 30, QString()), part("b", 70, QString())}},
                 now, std::nullopt, true)},
        {"work without shares ends a split, keeping description and tags",
         proposal(Fields{.work = Work{.projectId = QStringLiteral("z"),
                                      .taskId = QStringLiteral("tz"),
                                      .isBillable = false,
                                      .shares = {}}}),
         entry(ten, describedSplit),
         request(EntryDetails{.description = QStringLiteral("Review"),
                              .projectId = QStringLiteral("z"),
                              .taskId = QStringLiteral("tz"),
                              .tagIds = {QStringLiteral("t1")},
                              .isBillable = false,
                              .shares = {}},
                 nine, ten)},
        {"over no entry there are no tags",
         proposal(Fields{.start = nine,
                         .description = QStringLiteral("New"),
                         .work = Work{.projectId = QStringLiteral("z"), .taskId = std::nullopt, .isBillable = true,
                                      .shares = {}}},
                  false),
         std::nullopt,
         request(EntryDetails{.description = QStringLiteral("New"),
                              .projectId = QStringLiteral("z"),
                              .taskId = std::nullopt,
                              .tagIds = {},
                              .isBillable = true,
                              .shares = {}},
                 nine, std::nullopt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EntryRequest made = c.proposal.entryRequest(c.entry, now);
        // The fields that the cases are mainly about come first, so that a failure names the one
        // that differs. The last comparison covers the rest: project, task, tags and billable.
        EXPECT_EQ(made.details.description, c.expected.details.description);
        EXPECT_EQ(made.details.shares, c.expected.details.shares);
        EXPECT_EQ(made.describeParts, c.expected.describeParts);
        EXPECT_EQ(made.start, c.expected.start);
        EXPECT_EQ(made.stop, c.expected.stop);
        EXPECT_EQ(made, c.expected);
    }
}

// `original` disagrees with the entry in description and start, so any use of it would show in the
// result.
TEST(ProposalEntryRequest, TheSnapshotPlaysNoPart)
{
    AgentProposal p = proposal(Fields{.stop = eleven});
    // Neither "Then" nor ten o'clock may come through. With the entry held, the result has
    // "Review" and starts at nine; without it, the description is empty and the start is `now`.
    p.original = request(EntryDetails{.description = QStringLiteral("Then")}, ten, std::nullopt);
    EXPECT_EQ(p.entryRequest(entry(std::nullopt), now), request(entryDetails(), nine, eleven));
    EXPECT_EQ(p.entryRequest(std::nullopt, now), request(EntryDetails::empty(), now, eleven));
}
