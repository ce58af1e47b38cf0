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

// Later than the other three times, so a start that fell back to now can't be mistaken for the
// held entry's or a proposed one.
const Instant requestNow = at(2030, 1, 7, 12, 0);
const Instant nineAm = at(2030, 1, 7, 9, 0);
const Instant tenAm = at(2030, 1, 7, 10, 0);
const Instant elevenAm = at(2030, 1, 7, 11, 0);

// Leaving out the description gives nullopt, which is not equal to an empty QString. The expected
// parts below rely on telling the two apart.
SplitPart requestPart(const char* project, qint64 percent, std::optional<QString> description = std::nullopt,
                      bool billable = false, const char* task = nullptr)
{
    return SplitPart{.projectId = QString::fromLatin1(project),
                     .taskId = task ? std::optional(QString::fromLatin1(task)) : std::nullopt,
                     .isBillable = billable,
                     .percent = percent,
                     .description = std::move(description)};
}

// The tracker's side of a share. It has no task and isn't billable, as in requestPart's defaults,
// so the same project and percent compare equal after the conversion.
TimeShareResponse heldShare(const char* project, qint32 percent, std::optional<QString> description = std::nullopt)
{
    return TimeShareResponse{.projectId = QString::fromLatin1(project),
                             .taskId = std::nullopt,
                             .isBillable = false,
                             .percent = percent,
                             .description = std::move(description)};
}

// A stopped entry "Review" on project "p" with tag "t1"; a running one
// without `stop`.
TimeEntryResponse heldEntry(std::optional<Instant> stop = tenAm, std::vector<TimeShareResponse> shares = {})
{
    TimeEntryResponse e = QuorvelTest::timeEntry(QStringLiteral("e1"), nineAm, stop);
    e.description = QStringLiteral("Review");
    e.projectId = QStringLiteral("p");
    e.tagIds = {QStringLiteral("t1")};
    // Billable, unlike the held shares, so a case shows whether the flag came from the entry or
    // from a part.
    e.isBillable = true;
    e.shares = std::move(shares);
    return e;
}

// Must mirror what heldEntry sets: description, project, tag and billable flag. Change one and the
// other has to follow, or the cases that expect an untouched entry fail.
EntryDetails heldDetails(std::vector<SplitPart> shares = {})
{
    return EntryDetails{.description = QStringLiteral("Review"),
                        .projectId = QStringLiteral("p"),
                        .taskId = std::nullopt,
                        .tagIds = {QStringLiteral("t1")},
                        .isBillable = true,
                        .shares = std::move(shares)};
}

// changesAnEntry sets just the entry id. Whether the tracker holds that entry is a separate
// choice, made by the case's entry, so the id can name an entry that isn't there.
AgentProposal proposalWith(Fields fields, bool changesAnEntry = true)
{
    return AgentProposal{.id = QStringLiteral("p1"),
                         .workspaceId = QStringLiteral("w1"),
                         .entryId = changesAnEntry ? std::optional(QStringLiteral("e1")) : std::nullopt,
                         .original = std::nullopt,
                         .fields = std::move(fields),
                         .reason = QStringLiteral("r"),
                         .client = std::nullopt,
                         .proposedAt = nineAm};
}

// describeParts left out stands for a request without a split; the cases that end in a split
// expect true or false.
EntryRequest requestOf(EntryDetails details, Instant start, std::optional<Instant> stop,
                       std::optional<bool> describeParts = std::nullopt)
{
    return EntryRequest{.details = std::move(details), .start = start, .stop = stop, .describeParts = describeParts};
}

} // namespace

TEST(ProposalEntryRequest, Steps)
{
    // Joined, these parts read "a; b", while the entry's own description stays "Review". The
    // mismatch shows which of the two a request took.
    const std::vector<TimeShareResponse> describedSplit{heldShare("p", 60, QStringLiteral("a")),
                                                        heldShare("q", 40, QStringLiteral("b"))};
    // Each row lays a proposal over an entry at requestNow. What the proposal leaves unset comes
    // from the entry, or from empty details when there is none, be it a new entry or a change
    // whose entry isn't held.
    const struct Case {
        const char* name;
        AgentProposal proposal;
        std::optional<TimeEntryResponse> entry;
        EntryRequest expected;
    } cases[] = {
        // Times.
        {"a stop over a running entry stops it", proposalWith(Fields{.stop = elevenAm}), heldEntry(std::nullopt),
         requestOf(heldDetails(), nineAm, elevenAm)},
        {"without a stop a running entry runs", proposalWith(Fields{.start = tenAm}), heldEntry(std::nullopt),
         requestOf(heldDetails(), tenAm, std::nullopt)},
        {"a new entry without times starts now and runs", proposalWith(Fields{}, false), std::nullopt,
         requestOf(EntryDetails::empty(), requestNow, std::nullopt)},
        {"a new entry with times", proposalWith(Fields{.start = nineAm, .stop = tenAm}, false), std::nullopt,
         requestOf(EntryDetails::empty(), nineAm, tenAm)},
        {"an entry not held is laid over empty details", proposalWith(Fields{.description = QStringLiteral("Fix")}),
         std::nullopt, requestOf(EntryDetails{.description = QStringLiteral("Fix")}, requestNow, std::nullopt)},
        {"one share is no split", proposalWith(Fields{.stop = elevenAm}),
         heldEntry(tenAm, {heldShare("p", 100, QStringLiteral("x"))}), requestOf(heldDetails(), nineAm, elevenAm)},

        // Descriptions.
        {"an empty description over described parts", proposalWith(Fields{.description = QString()}),
         heldEntry(tenAm, describedSplit),
         requestOf(EntryDetails{.description = QString(),
                                .projectId = QStringLiteral("p"),
                                .taskId = std::nullopt,
                                .tagIds = {QStringLiteral("t1")},
                                .isBillable = true,
                                .shares = {requestPart("p", 60), requestPart("q", 40)}},
                   nineAm, tenAm, false)},
        {"described parts fill an unchanged entry's description", proposalWith(Fields{.start = nineAm}),
         heldEntry(tenAm, describedSplit),
         requestOf(EntryDetails{.description = QStringLiteral("a; b"),
                                .projectId = QStringLiteral("p"),
                                .taskId = std::nullopt,
                                .tagIds = {QStringLiteral("t1")},
                                .isBillable = true,
                                .shares = {requestPart("p", 60, QStringLiteral("a")),
                                           requestPart("q", 40, QStringLiteral("b"))}},
                   nineAm, tenAm, true)},

        // Work.
        {"50/50 takes the first part",
         proposalWith(Fields{.work = Work{.projectId = QStringLiteral("x"),
                                          .taskId = std::nullopt,
                                          .isBillable = false,
                                          .shares = {requestPart("a", 50, std::nullopt, true, "ta"),
                                                     requestPart("b", 50)}}}),
         heldEntry(),
         requestOf(EntryDetails{.description = QStringLiteral("Review"),
                                .projectId = QStringLiteral("a"),
                                .taskId = QStringLiteral("ta"),
                                .tagIds = {QStringLiteral("t1")},
                                .isBillable = true,
                                .shares = {requestPart("a", 50, std::nullopt, true, "ta"), requestPart("b", 50)}},
                   nineAm, tenAm, false)},
        {"described parts replace a proposed description",
         proposalWith(Fields{.description = QStringLiteral("ignored"),
                             .work = Work{.projectId = std::nullopt,
                                          .taskId = std::nullopt,
                                          .isBillable = false,
                                          .shares = {requestPart("a", 60, QStringLiteral(" fix login ")),
                                                     requestPart("b", 40)}}}),
         heldEntry(),
         requestOf(EntryDetails{.description = QStringLiteral("fix login"),
                                .projectId = QStringLiteral("a"),
                                .taskId = std::nullopt,
                                .tagIds = {QStringLiteral("t1")},
                                .isBillable = false,
                                .shares = {requestPart("a", 60, QStringLiteral(" fix login ")),
                                           requestPart("b", 40, QString())}},
                   nineAm, tenAm, true)},
        {"parts described only with the empty text",
         proposalWith(Fields{.work = Work{.projectId = std::nullopt,
                                          .taskId = std::nullopt,
                                          .isBillable = false,
                                          .shares = {requestPart("a", 30, QString()), requestPart("b", 70)}}},
                      false),
         std::nullopt,
         requestOf(EntryDetails{.description = QString(),
                                .projectId = QStringLiteral("b"),
                                .taskId = std::nullopt,
                                .tagIds = {},
                                .isBillable = false,
                                .shares = {requestPart("a", 30, QString()), requestPart("b", 70, QString())}},
                   requestNow, std::nullopt, true)},
        {"work without shares ends a split, keeping description and tags",
         proposalWith(Fields{.work = Work{.projectId = QStringLiteral("z"),
                                          .taskId = QStringLiteral("tz"),
                                          .isBillable = false,
                                          .shares = {}}}),
         heldEntry(tenAm, describedSplit),
         requestOf(EntryDetails{.description = QStringLiteral("Review"),
                                .projectId = QStringLiteral("z"),
                                .taskId = QStringLiteral("tz"),
                                .tagIds = {QStringLiteral("t1")},
                                .isBillable = false,
                                .shares = {}},
                   nineAm, tenAm)},
        {"over no entry there are no tags",
         proposalWith(Fields{.start = nineAm,
                             .description = QStringLiteral("New"),
                             .work = Work{.projectId = QStringLiteral("z"), .taskId = std::nullopt, .isBillable = true,
                                          .shares = {}}},
                      false),
         std::nullopt,
         requestOf(EntryDetails{.description = QStringLiteral("New"),
                                .projectId = QStringLiteral("z"),
                                .taskId = std::nullopt,
                                .tagIds = {},
                                .isBillable = true,
                                .shares = {}},
                   nineAm, std::nullopt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EntryRequest made = c.proposal.entryRequest(c.entry, requestNow);
        // Described parts in the proposal beat its own description: "ignored" gives way to "fix
        // login", trimmed from the padded part. Held described parts fill it when the proposal has
        // neither description nor work, giving "a; b". A proposed empty text is a value, not a
        // gap, so it clears the description. Work without shares ends the held split, and the
        // entry's own "Review" stands.
        EXPECT_EQ(made.details.description, c.expected.details.description);
        // The proposed empty description also strips the held parts of theirs, leaving nullopt.
        // When one proposed part is described, the undescribed one gets an empty text instead, so
        // b at 40 comes back with QString(), while the described part keeps its padding. A lone
        // held share of 100 comes back as no shares.
        EXPECT_EQ(made.details.shares, c.expected.details.shares);
        // True when parts carry texts, false for a split without them, nullopt for no split. An
        // empty text counts: a at 30 with QString() beside an undescribed b at 70 still gives
        // true.
        EXPECT_EQ(made.describeParts, c.expected.describeParts);
        // Kept from the entry unless proposed: a stop at eleven over the running entry leaves nine
        // as the start. With neither an entry nor a proposed start it is requestNow.
        EXPECT_EQ(made.start, c.expected.start);
        // nullopt is a result here: a running entry given just a new start goes on running, and so
        // does a new entry without a stop.
        EXPECT_EQ(made.stop, c.expected.stop);
        // Adds what isn't checked alone above: project, task, tags and billable flag. A proposed
        // split takes project, task and flag from its largest part, b at 70 over a at 30, and from
        // the first on a tie: 50/50 gives a, ta and billable, and the work's own project x is
        // dropped. Tags stay the entry's, or are none without one.
        EXPECT_EQ(made, c.expected);
    }
}

TEST(ProposalEntryRequest, TheSnapshotPlaysNoPart)
{
    AgentProposal p = proposalWith(Fields{.stop = elevenAm});
    // Differs from the held entry in description and start, and from empty details too, so a
    // request that read the snapshot would show it.
    p.original = requestOf(EntryDetails{.description = QStringLiteral("Then")}, tenAm, std::nullopt);
    EXPECT_EQ(p.entryRequest(heldEntry(std::nullopt), requestNow), requestOf(heldDetails(), nineAm, elevenAm));
    // The snapshot is no fallback for a missing entry either: details are empty and the start is
    // noon. The proposed stop at eleven is passed on although it lies an hour before that start;
    // the two are neither swapped nor clamped.
    EXPECT_EQ(p.entryRequest(std::nullopt, requestNow), requestOf(EntryDetails::empty(), requestNow, elevenAm));
}
