/*
 * Checks how a split that no longer fits the recorded work is noticed and rewritten. The detection
 * tests pass attention segments through driftOf to SplitDrift::drift, which answers with a quiet
 * drift, a joined drift or nothing; several table rows sit exactly on a limit or one second beside
 * it. Other tests call activeSeconds and roundedMoment directly, and applying, which turns a drift
 * into the new list of parts. Segments reach their projects through placementByName, so lower-case
 * repository names in the input meet upper-case project ids in the split.
 */
#include "Splitting/SplitDrift.h"

#include "SplitCases.h"

#include <gtest/gtest.h>

namespace QuorvelKit::SplitDrift {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Drift. Elsewhere a failed comparison would no longer print readable drifts.
inline void PrintTo(const Drift& drift, std::ostream* os)
{
    // get_if gives null when the value holds the other alternative. The else branch relies on
    // Joined being what is left, because std::get throws on a mismatch.
    if (const Drift::Quiet* quiet = std::get_if<Drift::Quiet>(&drift.value)) {
        *os << "quiet";
        for (const QString& id : quiet->ids) *os << " " << id.toStdString();
    } else {
        *os << "joined " << std::get<Drift::Joined>(drift.value).id.toStdString();
    }
    *os << " at " << drift.moment().micros;
}
} // namespace QuorvelKit::SplitDrift

namespace SplitDriftTests {

using namespace SplitCases;
using SplitDrift::Drift;

namespace {

// Repositories "a" … "g" go to projects "A" … "G"; "loose" stays on its repository.
SplitSuggestion::Placement placementByName()
{
    // Returning no placement is how a segment counts as unlinked; otherwise the name alone
    // decides, and the placement carries no task.
    return [](const AttentionSegment& s) -> std::optional<RepositoryLinks::Placement> {
        if (s.repository.name == QLatin1String("loose")) return std::nullopt;
        return RepositoryLinks::Placement{s.repository.name.toUpper(), std::nullopt};
    };
}

AttentionSegment workIn(const QString& name, Instant from, Instant to) { return segment(repo(name), from, to); }

// The argument order differs from SplitDrift::drift, which takes the start before the since
// moment; here the start comes last so that it can default to 09:00. All segments are put into a
// single day.
std::optional<Drift> driftOf(const std::vector<QString>& parts, Instant since, Instant end,
                             const std::vector<AttentionSegment>& segments, Instant start = at(9))
{
    return SplitDrift::drift(parts, start, since, end, {day(segments)}, placementByName());
}

// The task follows from the project, "A" giving "A-task", so comparing whole parts also shows that
// applying keeps the tasks of the parts that remain.
SplitPart driftPart(std::optional<QString> project, qint64 percent, std::optional<QString> description = std::nullopt)
{
    SplitPart p;
    p.projectId = std::move(project);
    // Reads p.projectId because the parameter has been moved from by now. A part without project
    // gets no task.
    p.taskId = p.projectId ? std::optional<QString>(*p.projectId + "-task") : std::nullopt;
    p.isBillable = true;
    p.percent = percent;
    p.description = std::move(description);
    return p;
}

} // namespace

TEST(SplitDrift, WorkedCaseGivesTheEarlierQuietDrift)
{
    // A has no work after 09:25 while B goes on to 11:00, so A is quiet from 09:25. C gathers 1040
    // s from 10:02:40, enough to join, but its moment is later, and the earlier drift is the one
    // returned.
    const std::vector<AttentionSegment> segments{workIn("a", at(9), at(9, 25)), workIn("b", at(9), at(11)),
                                                 workIn("c", at(10, 2, 40), at(10, 20))};
    EXPECT_EQ(driftOf({"A", "B"}, at(9), at(11), segments), Drift::quiet({"A"}, at(9, 25)));
    // Without A's quiet time, C's joining shows.
    const std::vector<AttentionSegment> busy{workIn("a", at(9), at(11)), workIn("b", at(9), at(11)),
                                             workIn("c", at(10, 2, 40), at(10, 20))};
    // The joining moment is C's start rounded to the minute: 10:02:40 becomes 10:03.
    EXPECT_EQ(driftOf({"A", "B"}, at(9), at(11), busy), Drift::joined("C", at(10, 3)));
}

TEST(SplitDrift, RulesAtTheirBoundaries)
{
    // A quiet from 09:30 while B works 09:50–10:00 is the base of several cases.
    const std::vector<AttentionSegment> quietA{workIn("a", at(9), at(9, 30)), workIn("b", at(9, 50), at(10))};
    // Both parts work to the end, so neither can be quiet, and rows built on this base depend only
    // on what another project does.
    const std::vector<AttentionSegment> bothBusy{workIn("a", at(9), at(11)), workIn("b", at(9), at(11))};
    // Takes its arguments by value, so the shared bases stay unchanged from row to row.
    const auto with = [](std::vector<AttentionSegment> base, std::vector<AttentionSegment> more) {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    struct Case {
        const char* name;
        // Ids may repeat, and only distinct ones count: A, B, D, E, F, A makes five and leaves
        // room for a newcomer, while six distinct ids leave none.
        std::vector<QString> parts;
        // Clamped into the entry: 08:00 acts as 09:00, and 12:00 acts as 11:00, where no time is
        // left. It also cuts what a newcomer gathers: from 10:05 on, C's 10:00–10:15 counts 600 s,
        // short of the 900 s needed to join.
        Instant since;
        Instant end;
        std::vector<AttentionSegment> segments;
        // The earlier rounded moment wins, and on a tie the quiet drift does: C starting at
        // 09:29:40 rounds to 09:30, the very minute in which A went quiet.
        std::optional<Drift> expected;
        Instant start = at(9);
    };
    // The quiet rows turn on A's idle time and the others' work. Idle from 10:30 to 11:00 is 1800
    // s and suffices; from 10:30:01 it doesn't. B's 09:50–10:00 is 600 s and suffices; from
    // 09:50:01 it is 599 s. The place of that work matters too: 09:35–09:45 is also 600 s, but it
    // ends at the middle of the half hour from 09:30, so nothing falls into the second half and A
    // isn't quiet.
    const std::vector<Case> cases{
        {"others with exactly 600 s", {"A", "B"}, at(9), at(11), quietA, Drift::quiet({"A"}, at(9, 30))},
        {"others with 599 s",
         {"A", "B"},
         at(9),
         at(11),
         {workIn("a", at(9), at(9, 30)), workIn("b", at(9, 50, 1), at(10))},
         std::nullopt},
        {"others with exactly 0 s in the second half",
         {"A", "B"},
         at(9),
         at(11),
         {workIn("a", at(9), at(9, 30)), workIn("b", at(9, 35), at(9, 45))},
         std::nullopt},
        {"idle for exactly 1800 s",
         {"A", "B"},
         at(9),
         at(11),
         {workIn("a", at(9), at(10, 30)), workIn("b", at(9), at(11))},
         Drift::quiet({"A"}, at(10, 30))},
        {"idle for 1799 s",
         {"A", "B"},
         at(9),
         at(11),
         {workIn("a", at(9), at(10, 30, 1)), workIn("b", at(9), at(11))},
         std::nullopt},
        {"a part without pieces is never quiet", {"A", "B", "D"}, at(9), at(11), quietA,
         Drift::quiet({"A"}, at(9, 30))},
        {"a part without pieces gives the others no work",
         {"D", "B"},
         at(9),
         at(11),
         {workIn("b", at(9), at(9, 30))},
         std::nullopt},
        {"repeated ids count once", {"A", "B", "A", "B"}, at(9), at(11), quietA, Drift::quiet({"A"}, at(9, 30))},
        {"the since moment moves the idle time", {"A", "B"}, at(10), at(11), quietA, std::nullopt},
        {"a since moment before the start counts as the start",
         {"A", "B"},
         at(8),
         at(11),
         quietA,
         Drift::quiet({"A"}, at(9, 30))},
        {"a since moment after the end counts as the end",
         {"A", "B"},
         at(12),
         at(11),
         with(bothBusy, {workIn("c", at(10), at(10, 20))}),
         std::nullopt},
        {"a project outside the split joins with 900 s",
         {"A", "B"},
         at(9),
         at(11),
         with(bothBusy, {workIn("c", at(10), at(10, 15))}),
         Drift::joined("C", at(10))},
        {"899 s do not join",
         {"A", "B"},
         at(9),
         at(11),
         with(bothBusy, {workIn("c", at(10), at(10, 14, 59))}),
         std::nullopt},
        {"only time after the since moment gathers",
         {"A", "B"},
         at(10, 5),
         at(11),
         with(bothBusy, {workIn("c", at(10), at(10, 15))}),
         std::nullopt},
        {"the earliest joiner wins",
         {"A", "B"},
         at(9),
         at(11),
         with(bothBusy, {workIn("d", at(10, 10), at(10, 50)), workIn("c", at(10), at(10, 15))}),
         Drift::joined("C", at(10))},
        {"five distinct parts can be joined",
         {"A", "B", "D", "E", "F", "A"},
         at(9),
         at(11),
         with(bothBusy, {workIn("c", at(10), at(10, 20))}),
         Drift::joined("C", at(10))},
        {"six distinct parts never are",
         {"A", "B", "D", "E", "F", "G"},
         at(9),
         at(11),
         with(bothBusy, {workIn("c", at(10), at(10, 20))}),
         std::nullopt},
        {"a joined moment rounding onto the start",
         {"A", "B"},
         at(9),
         at(11),
         with(bothBusy, {workIn("c", at(9, 0, 20), at(9, 20))}),
         std::nullopt},
        {"a quiet moment rounding onto the start",
         {"A", "B"},
         at(9),
         at(11),
         {workIn("a", at(9), at(9, 0, 20)), workIn("b", at(9), at(11))},
         std::nullopt},
        {"a quiet and a joined drift in the same minute: the quiet one",
         {"A", "B"},
         at(9),
         at(11),
         with(quietA, {workIn("c", at(9, 29, 40), at(9, 45))}),
         Drift::quiet({"A"}, at(9, 30))},
        {"an earlier joined drift wins",
         {"A", "B"},
         at(9),
         at(11),
         with(quietA, {workIn("c", at(9, 10), at(9, 30))}),
         Drift::joined("C", at(9, 10))},
        {"no part ids", {}, at(9), at(11), with(bothBusy, {workIn("c", at(10), at(10, 20))}), std::nullopt},
        {"an end at the start", {"A", "B"}, at(9), at(9), quietA, std::nullopt},
        {"an end before the start", {"A", "B"}, at(9), at(8), quietA, std::nullopt},
        {"unlinked work is no one's",
         {"A", "B"},
         at(9),
         at(11),
         {workIn("a", at(9), at(9, 30)), workIn("loose", at(9, 30), at(10, 30))},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(driftOf(c.parts, c.since, c.end, c.segments, c.start), c.expected);
    }
}

TEST(SplitDrift, ActiveSecondsAndRoundedMoments)
{
    // A occurs twice and overlaps B from 09:20 to 09:30, so the sums below show how repeated and
    // overlapping ranges are counted.
    const std::vector<SplitDrift::ProjectRange> ranges{{"A", span(at(9), at(9, 30))},
                                                       {"B", span(at(9, 20), at(9, 40))},
                                                       {"A", span(at(10), at(10, 10))},
                                                       {"C", span(at(9), at(11))}};
    // A gives 09:25–09:30, 300 s, and B gives 09:25–09:40, 900 s; the five minutes they share
    // count once for each. A's second range only begins where the window ends, and C isn't asked
    // for.
    EXPECT_EQ(SplitDrift::activeSeconds({"A", "B"}, span(at(9, 25), at(10)), ranges), 300.0 + 900.0);
    // The window touches A's two ranges at its edges, and touching adds nothing.
    EXPECT_EQ(SplitDrift::activeSeconds({"A"}, span(at(9, 30), at(10)), ranges), 0.0);
    EXPECT_EQ(SplitDrift::activeSeconds({}, span(at(9), at(11)), ranges), 0.0);

    const DateInterval entry = span(at(9), at(11));
    EXPECT_EQ(SplitDrift::roundedMoment(at(10, 14, 30), entry), at(10, 15));
    EXPECT_EQ(SplitDrift::roundedMoment(at(10, 14, 29.9), entry), at(10, 14));
    // Rounds to 09:00, the entry's start. A moment has to lie strictly inside the entry, or one
    // side of the cut would be empty.
    EXPECT_EQ(SplitDrift::roundedMoment(at(9, 0, 29), entry), std::nullopt);
    // 10:59:30 lies inside the entry but rounds up to its end, so the check applies to the rounded
    // moment.
    EXPECT_EQ(SplitDrift::roundedMoment(at(10, 59, 30), entry), std::nullopt);
    EXPECT_EQ(SplitDrift::roundedMoment(at(12), entry), std::nullopt);
    // The half minute rounds up, which carries this moment off the start and makes it valid, one
    // second after the rejected 09:00:29.
    EXPECT_EQ(SplitDrift::roundedMoment(at(9, 0, 30), entry), at(9, 1));
}

TEST(SplitDrift, ApplyingGivesThePartsFromTheMomentOn)
{
    // Answers false for A and B, yet their expected parts stay billable: the callback decides for
    // the newcomer only, and existing parts keep their own flag.
    const auto billableC = [](const QString& id) { return id == QLatin1String("C"); };

    const std::vector<SplitPart> three{driftPart("A", 50, "front"), driftPart("B", 30), driftPart("D", 20)};
    // Without D, 50 and 30 are scaled from 80 to 100, which gives 62.5 and 37.5. The percents have
    // to add up to 100, so the first part gets 63 and the second 37.
    std::vector<SplitPart> expected{driftPart("A", 63, "front"), driftPart("B", 37)};
    EXPECT_EQ(SplitDrift::applying(three, Drift::quiet({"D"}, at(10)), billableC), expected);

    // A part without project can't be named by a quiet drift's ids, so it stays and takes its
    // share of the freed percents like the others.
    const std::vector<SplitPart> withoutProject{driftPart("A", 50), driftPart(std::nullopt, 30), driftPart("D", 20)};
    expected = {driftPart("A", 63), driftPart(std::nullopt, 37)};
    EXPECT_EQ(SplitDrift::applying(withoutProject, Drift::quiet({"D"}, at(10)), billableC), expected);

    SplitPart newcomer;
    newcomer.projectId = "C";
    newcomer.isBillable = true;
    newcomer.percent = 33;
    // Three equal shares of 100 are 33 each with one point over, which goes to the first part. The
    // newcomer is placed last and has no task.
    expected = {driftPart("A", 34), driftPart("B", 33), newcomer};
    EXPECT_EQ(SplitDrift::applying({driftPart("A", 50), driftPart("B", 50)}, Drift::joined("C", at(10)), billableC),
              expected);

    newcomer.projectId = "E";
    newcomer.isBillable = false;
    // One of the existing parts has a description this time, so the newcomer is expected to hold
    // an engaged optional with a null string, which doesn't compare equal to std::nullopt.
    newcomer.description = QString();
    expected = {driftPart("A", 34, "front"), driftPart("B", 33), newcomer};
    EXPECT_EQ(
        SplitDrift::applying({driftPart("A", 50, "front"), driftPart("B", 50)}, Drift::joined("E", at(10)), billableC),
        expected);
}

} // namespace SplitDriftTests
