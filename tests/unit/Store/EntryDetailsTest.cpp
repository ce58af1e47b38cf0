/*
 * Checks the EntryDetails value and the QuorvelKit functions that derive facts from response
 * records: the duration and running state of an entry, whether a project is archived, and the
 * identity text and details of a suggestion. The current time is passed to duration() as a fixed
 * instant, so the expected seconds do not depend on the clock. Suggestions are built with
 * shareOf() and compared as exact text or as whole values.
 */
#include "Coding/Codec.h"
#include "Entries/EntryDetails.h"
#include "Records/ProjectResponse.h"
#include "Records/TimeEntrySuggestion.h"

#include <gtest/gtest.h>

using QuorvelAPI::CodingOptions;
using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelAPI::TimeEntrySuggestion;
using QuorvelAPI::TimeShareResponse;
using QuorvelKit::EntryDetails;
using QuorvelKit::SplitPart;

namespace {

const Instant detailsNine = Instant::fromMillis(1'704'099'600'000); // 2024-01-01T09:00:00Z

// Takes fractions and negative values: ninePlus(-90.9) lies 90.9 seconds before nine.
Instant ninePlus(double seconds) { return *detailsNine.addingSeconds(seconds); }

// The share is always billable, so the split parts expected from it are billable even when the
// suggestion itself is not.
TimeShareResponse shareOf(std::optional<QString> project, std::optional<QString> task, qint32 percent,
                          std::optional<QString> description = std::nullopt)
{
    return TimeShareResponse{.projectId = std::move(project), .taskId = std::move(task), .isBillable = true,
                             .percent = percent, .description = std::move(description)};
}

} // namespace

TEST(EntryDetailsValue, EmptyIsWrittenWithOnlyTheAlwaysWrittenKeys)
{
    // Optional fields without a value are left out, while the empty description and the two empty
    // lists are still written.
    EXPECT_EQ(QuorvelAPI::json::write(EntryDetails::empty().toJson(CodingOptions::localDocument()),
                                      CodingOptions::localDocument()),
              QByteArray(R"({"description":"","shares":[],"tagIds":[]})"));
    // Compares addresses, not values: empty() must hand out a reference to one shared object.
    EXPECT_EQ(&EntryDetails::empty(), &EntryDetails::empty());
}

TEST(EntryDetailsValue, UnsetFalseAndTrueBillableAreThreeValues)
{
    // Leaving isBillable unset is a state of its own and must not be read as false.
    const EntryDetails unset{.description = QStringLiteral("d")};
    EntryDetails no = unset;
    no.isBillable = false;
    EntryDetails yes = unset;
    yes.isBillable = true;
    EXPECT_NE(unset, no);
    EXPECT_NE(no, yes);
    EXPECT_NE(unset, yes);
    // Unequal values may share a hash in general; this checks that the billable flag takes part in
    // it.
    EXPECT_NE(qHash(unset), qHash(no));
}

TEST(EntryAccessors, Duration)
{
    // Fractions are dropped, not rounded: 3600.75 gives 3600 and 90.9 gives 90. A negative span,
    // from a stop before the start or a start after the current time, gives 0.
    const struct {
        const char* name;
        Instant start;
        std::optional<Instant> stop;
        double seconds;
    } cases[] = {
        {"stopped", ninePlus(0), ninePlus(3600.75), 3600},
        {"stop before start", ninePlus(10), ninePlus(0), 0},
        {"zero length", ninePlus(0), ninePlus(0), 0},
        {"running 90.9 s", ninePlus(-90.9), std::nullopt, 90},
        {"running, starts after now", ninePlus(5), std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimeEntryResponse entry;
        entry.start = c.start;
        entry.stop = c.stop;
        // The second argument stands for the current time and matters only for running entries.
        // The first row stops an hour after it and still counts up to its own stop.
        EXPECT_EQ(QuorvelKit::duration(entry, detailsNine), c.seconds);
        EXPECT_EQ(QuorvelKit::isRunning(entry), !c.stop.has_value());
    }
}

TEST(EntryAccessors, ArchivedMeansAnyArchiveDate)
{
    QuorvelAPI::ProjectResponse project;
    EXPECT_FALSE(QuorvelKit::isArchived(project));
    // The date lies far ahead, yet the project counts as archived: only the presence of a date
    // matters, not a comparison with the current time.
    project.archivedAt = Instant::fromMillis(4'102'444'800'000); // 2100
    EXPECT_TRUE(QuorvelKit::isArchived(project));
}

TEST(SuggestionAccessors, IdentityText)
{
    TimeEntrySuggestion plain{.description = QStringLiteral("Meeting")};
    // The separators stay even when the fields between them are empty, so the position of a field
    // does not shift.
    EXPECT_EQ(QuorvelKit::id(plain), QStringLiteral("Meeting|||"));

    TimeEntrySuggestion split = plain;
    split.projectId = QStringLiteral("p1");
    split.shares = {shareOf(QStringLiteral("p1"), std::nullopt, 60),
                    shareOf(QStringLiteral("p2"), QStringLiteral("t2"), 40)};
    // Shares are joined by commas, each as project/task/percent. The first has no task, which
    // leaves two slashes in a row: p1//60.
    EXPECT_EQ(QuorvelKit::id(split), QStringLiteral("Meeting|p1||p1//60,p2/t2/40"));

    // Tags and billable flags play no part.
    TimeEntrySuggestion tagged = split;
    tagged.tagIds = {QStringLiteral("t")};
    tagged.isBillable = !split.isBillable;
    EXPECT_EQ(QuorvelKit::id(tagged), QuorvelKit::id(split));
}

TEST(SuggestionAccessors, DetailsCarryPartsWithoutDescriptionsFromTwoSharesOn)
{
    // Both shares have descriptions, but the parts expected below have none; only project, task,
    // billable flag and percent are carried over.
    TimeEntrySuggestion suggestion{.description = QStringLiteral("Review"),
                                   .projectId = QStringLiteral("p1"),
                                   .taskId = QStringLiteral("k1"),
                                   .tagIds = {QStringLiteral("t1")},
                                   .isBillable = false,
                                   .shares = {shareOf(QStringLiteral("p1"), std::nullopt, 70, QStringLiteral("first")),
                                              shareOf(QStringLiteral("p2"), QStringLiteral("k2"), 30, QStringLiteral("second"))}};
    EXPECT_EQ(QuorvelKit::details(suggestion),
              (EntryDetails{.description = QStringLiteral("Review"),
                            .projectId = QStringLiteral("p1"),
                            .taskId = QStringLiteral("k1"),
                            .tagIds = {QStringLiteral("t1")},
                            .isBillable = false,
                            .shares = {SplitPart{.projectId = QStringLiteral("p1"), .isBillable = true, .percent = 70},
                                       SplitPart{.projectId = QStringLiteral("p2"), .taskId = QStringLiteral("k2"),
                                                 .isBillable = true, .percent = 30}}}));

    // With one share left there is no split, so no parts are produced, not even a single one of 70
    // percent.
    suggestion.shares.pop_back();
    EXPECT_TRUE(QuorvelKit::details(suggestion).shares.empty());
}
