/*
 * Pins down how worked time that time entries do not cover becomes stretches offered for tracking.
 * The tests build up in layers: merge and subtract on bare intervals, intervals within a window,
 * stretches with their projects, and then the two offers, earlierStart before a timer and
 * recentStretch before now. Segments carry the work, entries carry the covered time, and
 * placeByName is the callback that maps a segment to a project. Many table rows come in pairs, one
 * exactly on a limit and one just past it, so a changed comparison fails under its own case name.
 */
#include "Splitting/UntrackedActivity.h"

#include "SplitCases.h"

#include <gtest/gtest.h>

namespace QuorvelKit::UntrackedActivity {
// Googletest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Stretch. Repositories are left out of the text, so two stretches that differ only there print
// alike.
inline void PrintTo(const Stretch& s, std::ostream* os)
{
    *os << "[" << s.range.start.micros << ", " << s.range.end.micros << "] projects";
    for (const QString& p : s.projects) *os << " " << p.toStdString();
    *os << " unlinked " << s.unlinked;
}
} // namespace QuorvelKit::UntrackedActivity

namespace UntrackedActivityTests {

using namespace SplitCases;
using UntrackedActivity::Stretch;

namespace {

// Repositories "p", "q", "r" and "a", "b", "c" go to the project of the same
// name in upper case; "loose" goes nowhere.
std::optional<QString> placeByName(const AttentionSegment& s)
{
    // An empty result means that the segment has no project, and its time is then counted as
    // unlinked seconds.
    if (s.repository.name == QLatin1String("loose")) return std::nullopt;
    return s.repository.name.toUpper();
}

AttentionSegment worked(const QString& name, Instant from, Instant to) { return segment(repo(name), from, to); }

// With `unlinked` seconds, the work placed on no project is the "loose"
// repository's in these cases.
Stretch stretch(DateInterval range, std::vector<QString> projects, double unlinked = 0)
{
    Stretch s{range, std::move(projects), unlinked};
    // Expected stretches name the repository only when there is unplaced work, so a case with 0
    // unlinked seconds compares against an empty repository list.
    if (unlinked > 0) s.repositories = {repo(QStringLiteral("loose"))};
    return s;
}

} // namespace

// The second argument of merge is the largest gap, in seconds, that still joins two intervals. The
// result comes back sorted, whatever the order of the input.
TEST(UntrackedActivity, MergeJoinsWithinTheGapAndSubtractCutsOutCoveredTime)
{
    // Unsorted input, an overlap and a touch all join with gap 0.
    EXPECT_EQ(UntrackedActivity::merge({span(at(10), at(11)), span(at(9), at(9, 30)), span(at(9, 20), at(10))}, 0),
              (std::vector<DateInterval>{span(at(9), at(11))}));
    // From 9:10 to 9:30 is exactly 1200 s, and a gap equal to the limit joins.
    EXPECT_EQ(UntrackedActivity::merge({span(at(9), at(9, 10)), span(at(9, 30), at(9, 40))}, 1200),
              (std::vector<DateInterval>{span(at(9), at(9, 40))}));
    // Half a second more, 1200.5 s, keeps the two apart, so the gap must not be rounded to whole
    // seconds before it is compared.
    EXPECT_EQ(UntrackedActivity::merge({span(at(9), at(9, 10)), span(after(at(9, 30), 0.5), at(9, 40))}, 1200).size(),
              2u);
    EXPECT_TRUE(UntrackedActivity::merge({}, 1200).empty());

    // The three covered spans meet the range 9:00 to 10:00 in different ways: the first only
    // touches its start, the second lies inside, and the third runs past its end. What remains is
    // 9:00 to 9:10 and 9:20 to 9:50, with no empty piece at 9:00.
    const std::vector<DateInterval> covered{span(at(8), at(9)), span(at(9, 10), at(9, 20)), span(at(9, 50), at(11))};
    EXPECT_EQ(UntrackedActivity::subtract(covered, span(at(9), at(10))),
              (std::vector<DateInterval>{span(at(9), at(9, 10)), span(at(9, 20), at(9, 50))}));
    // The range lies wholly inside the covered 9:10 to 9:20, so nothing is left of it.
    EXPECT_TRUE(UntrackedActivity::subtract(covered, span(at(9, 12), at(9, 18))).empty());
    EXPECT_EQ(UntrackedActivity::subtract({}, span(at(9), at(10))), (std::vector<DateInterval>{span(at(9), at(10))}));
}

// Runs the whole chain: clip the work to the window, cut out the entries, join what is close, and
// drop what is too short. The window ends at the range's end or at now, whichever comes first.
TEST(UntrackedActivity, IntervalsAreTheUncoveredWorkInTheWindow)
{
    struct Case {
        const char* name;
        std::vector<AttentionSegment> segments;
        std::vector<DateInterval> entries;
        DateInterval range;
        // A value at or before the start of the range leaves an empty window and so no intervals.
        Instant now;
        std::vector<DateInterval> expected;
    };
    // The rows fix two limits that are not passed in: pieces up to 1200 s apart join, and a result
    // needs at least 300 s. In the last row 9:10 to 9:30:01 is a gap of 1201 s, so the second
    // piece stands alone with 299 s and is dropped. In the row with an entry inside the gap, the
    // pieces on either side are 600 s apart and join across it.
    const std::vector<Case> cases{
        {"now at the range's start", {worked("p", at(9), at(11))}, {}, span(at(9), at(12)), at(9), {}},
        {"now before the range", {worked("p", at(9), at(11))}, {}, span(at(9), at(12)), at(8), {}},
        {"now cuts the range", {worked("p", at(9), at(11))}, {}, span(at(9), at(12)), at(10), {span(at(9), at(10))}},
        {"a range ending before now is used to its end",
         {worked("p", at(9), at(11))},
         {},
         span(at(8), at(10)),
         at(12),
         {span(at(9), at(10))}},
        {"no segments", {}, {}, span(at(9), at(12)), at(12), {}},
        {"all inside entries",
         {worked("p", at(9), at(9, 30)), worked("q", at(10), at(10, 40))},
         {span(at(8), at(9, 45)), span(at(10), at(11))},
         span(at(8), at(12)),
         at(12),
         {}},
        {"touching an entry at one instant is not shortened",
         {worked("p", at(9), at(9, 10))},
         {span(at(9, 10), at(9, 30)), span(at(8), at(9))},
         span(at(8), at(12)),
         at(12),
         {span(at(9), at(9, 10))}},
        {"touching the range only at its edge is not counted",
         {worked("p", at(8), at(9)), worked("q", at(9, 30), at(9, 40)), worked("r", at(10), at(11))},
         {},
         span(at(9), at(10)),
         at(12),
         {span(at(9, 30), at(9, 40))}},
        {"pieces 1200 s apart join",
         {worked("p", at(9), at(9, 5)), worked("q", at(9, 25), at(9, 30))},
         {},
         span(at(8), at(12)),
         at(12),
         {span(at(9), at(9, 30))}},
        {"pieces 1200.5 s apart stay two",
         {worked("p", at(9), at(9, 5)), worked("q", after(at(9, 25), 0.5), at(9, 31))},
         {},
         span(at(8), at(12)),
         at(12),
         {span(at(9), at(9, 5)), span(after(at(9, 25), 0.5), at(9, 31))}},
        {"an entry inside the gap stays inside the stretch",
         {worked("p", at(9), at(9, 30))},
         {span(at(9, 10), at(9, 20))},
         span(at(8), at(12)),
         at(12),
         {span(at(9), at(9, 30))}},
        {"exactly 300 s is kept", {worked("p", at(9), at(9, 5))}, {}, span(at(8), at(12)), at(12), {span(at(9), at(9, 5))}},
        {"299.9 s is dropped", {worked("p", at(9), at(9, 4, 59.9))}, {}, span(at(8), at(12)), at(12), {}},
        {"a short piece beside a kept one",
         {worked("p", at(9), at(9, 10)), worked("q", after(at(9, 30), 1), at(9, 35))},
         {},
         span(at(8), at(12)),
         at(12),
         {span(at(9), at(9, 10))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UntrackedActivity::intervals(c.segments, c.entries, c.range, c.now), c.expected);
    }
}

// A stretch may span a short entry, but the seconds that rank its projects leave the entry's time
// out. The two results are therefore checked side by side on the same hour.
TEST(UntrackedActivity, StretchesNameTheProjectsOfTheirWork)
{
    // Agent work from 10:00 to 11:00 with an entry from 10:30 to 10:40.
    const std::vector<AttentionSegment> hour{worked("p", at(10), at(11))};
    const std::vector<DateInterval> entry{span(at(10, 30), at(10, 40))};
    EXPECT_EQ(UntrackedActivity::stretches(hour, entry, span(at(9), at(12)), at(12), placeByName),
              (std::vector<Stretch>{stretch(span(at(10), at(11)), {"P"})}));
    // The hour has 3600 s and the entry takes 600 s of it, which leaves 3000 s for "P".
    const UntrackedActivity::ProjectSeconds seconds =
        UntrackedActivity::projectSeconds(hour, entry, span(at(10), at(11)), placeByName);
    EXPECT_EQ(seconds, (UntrackedActivity::ProjectSeconds{{QString("P"), 3000.0}}));

    struct Case {
        const char* name;
        std::vector<AttentionSegment> segments;
        std::vector<DateInterval> entries;
        DateInterval range;
        std::vector<Stretch> expected;
    };
    // Projects are ordered by uncovered seconds, largest first, and ties by id. In the second row
    // A and B have 600 s each and C has 0, as its two minutes lie under the entry, yet C is still
    // named. The loose minute overlaps A's work and is counted beside it without shortening it. In
    // the last row the second stretch ranks P with 900 s over Q with 600 s.
    const std::vector<Case> cases{
        {"only unplaced work", {worked("loose", at(9), at(9, 20))}, {}, span(at(8), at(12)),
         {stretch(span(at(9), at(9, 20)), {}, 1200)}},
        {"equal seconds by id; a wholly covered project last with 0",
         {worked("b", at(9), at(9, 10)), worked("c", at(9, 10), at(9, 12)), worked("a", at(9, 12), at(9, 22)),
          worked("loose", at(9, 15), at(9, 16))},
         {span(at(9, 10), at(9, 12))},
         span(at(8), at(12)),
         {stretch(span(at(9), at(9, 22)), {"A", "B", "C"}, 60)}},
        {"more seconds first",
         {worked("a", at(9), at(9, 10)), worked("b", at(9, 10), at(9, 40))},
         {},
         span(at(8), at(12)),
         {stretch(span(at(9), at(9, 40)), {"B", "A"})}},
        {"work touching the range's edge does not reach projects",
         {worked("p", at(9), at(9, 30)), worked("q", at(10), at(10, 30))},
         {},
         span(at(9), at(10)),
         {stretch(span(at(9), at(9, 30)), {"P"})}},
        {"each stretch counts only its own time",
         {worked("p", at(9), at(9, 10)), worked("q", at(10), at(10, 10)), worked("p", at(10, 5), at(10, 20))},
         {},
         span(at(8), at(12)),
         {stretch(span(at(9), at(9, 10)), {"P"}), stretch(span(at(10), at(10, 20)), {"P", "Q"})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UntrackedActivity::stretches(c.segments, c.entries, c.range, at(12), placeByName), c.expected);
    }

    // The covered project is entered with 0, and the placement sees every counted segment once.
    int calls = 0;
    // Wraps the placement to count its calls while giving the same answers.
    const auto counting = [&](const AttentionSegment& s) {
        ++calls;
        return placeByName(s);
    };
    // Takes the second row of the table by index, so a row inserted before it would change what is
    // checked here.
    const UntrackedActivity::ProjectSeconds covered = UntrackedActivity::projectSeconds(
        cases[1].segments, cases[1].entries, span(at(9), at(9, 22)), counting);
    // Unplaced work is kept under the empty key, with its own 60 s.
    EXPECT_EQ(covered, (UntrackedActivity::ProjectSeconds{
                           {std::nullopt, 60.0}, {QString("A"), 600.0}, {QString("B"), 600.0}, {QString("C"), 0.0}}));
    // Four segments give four calls, the covered one included.
    EXPECT_EQ(calls, 4);
}

// An offer needs uncovered work that ended at most 300 s before the timer's start. Its start is
// floored to the minute and then raised to the bound if flooring went below it.
TEST(UntrackedActivity, EarlierStartOffersTheWorkJustBeforeATimer)
{
    // Starts 40 s past the minute so that flooring is visible, and ends 180 s before the 10:17
    // start used with it.
    const std::vector<AttentionSegment> work958{worked("p", at(9, 58, 40), at(10, 14))};
    struct Case {
        const char* name;
        Instant start;
        std::vector<AttentionSegment> segments;
        std::vector<DateInterval> entries;
        // A bound at or after the timer's start leaves no room for an offer.
        Instant notBefore;
        std::optional<Stretch> expected;
    };
    // In the second row the floor of 9:58:40 is 9:58:00, which is below the bound, so the offer
    // starts at 9:58:30. In the row with two pieces of work, the 30 minutes between them exceed
    // the joining gap, so only the later one is offered.
    const std::vector<Case> cases{
        {"floored to the minute", at(10, 17), work958, {}, at(9), stretch(span(at(9, 58), at(10, 14)), {"P"})},
        {"not before the bound", at(10, 17), work958, {}, at(9, 58, 30), stretch(span(at(9, 58, 30), at(10, 14)), {"P"})},
        {"ended 300 s before", at(10), {worked("p", at(9), at(9, 55))}, {}, at(8), stretch(span(at(9), at(9, 55)), {"P"})},
        {"ended 301 s before", at(10), {worked("p", at(9), at(9, 54, 59))}, {}, at(8), std::nullopt},
        {"the bound at the start", at(10, 17), work958, {}, at(10, 17), std::nullopt},
        {"the bound after the start", at(10, 17), work958, {}, at(10, 30), std::nullopt},
        {"no work", at(10, 17), {}, {}, at(9), std::nullopt},
        {"the latest stretch counts",
         at(10, 17),
         {worked("q", at(9), at(9, 20)), worked("p", at(9, 50), at(10, 15))},
         {},
         at(8),
         stretch(span(at(9, 50), at(10, 15)), {"P"})},
        {"tracked work is no offer", at(10, 17), work958, {span(at(9, 30), at(10, 17))}, at(9), std::nullopt},
        {"work after the timer's start is not looked at",
         at(10, 17),
         {worked("p", at(10, 17), at(11))},
         {},
         at(9),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UntrackedActivity::earlierStart(c.start, c.segments, c.entries, c.notBefore, placeByName), c.expected);
    }
}

// Before 1970 the seconds are negative, where rounding toward zero and rounding down differ. Here
// -1780 must floor to -1800; truncation would give -1740, which is later than the work itself.
TEST(UntrackedActivity, StartsFloorToTheMinuteAlsoBefore1970)
{
    const auto epoch = [](double seconds) { return *Instant::fromSeconds(seconds); };
    // 1969-12-31 23:30:20 to 23:50:00, a timer at 23:55:00.
    const std::optional<Stretch> offered = UntrackedActivity::earlierStart(
        epoch(-300), {worked("p", epoch(-1780), epoch(-600))}, {}, epoch(-7200), placeByName);
    // Stops the test here if there is no offer, because the next line dereferences it.
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->range, span(epoch(-1800), epoch(-600)));
}

// Three conditions meet here: the stretch ended at most 300 s before now, it has a project, and
// the top project alone reaches the minimum of 900 s.
TEST(UntrackedActivity, RecentStretchNeedsEnoughWorkOnTheTopProject)
{
    struct Case {
        const char* name;
        std::vector<AttentionSegment> segments;
        std::vector<DateInterval> entries;
        Instant from;
        Instant now;
        std::optional<Stretch> expected;
    };
    // In the third row P has 600 s and Q 480 s; together they would pass, but the top project
    // falls short. In the last row the entry cuts 20 minutes down to twice 300 s, which is also
    // too little, although the stretch itself still runs from 9:00 to 9:20.
    const std::vector<Case> cases{
        {"exactly the minimum", {worked("p", at(9), at(9, 15))}, {}, at(8), at(9, 16), stretch(span(at(9), at(9, 15)), {"P"})},
        {"a second short", {worked("p", at(9), at(9, 14, 59))}, {}, at(8), at(9, 16), std::nullopt},
        {"the top project's own seconds count",
         {worked("p", at(9), at(9, 10)), worked("q", at(9, 10), at(9, 18))},
         {},
         at(8),
         at(9, 20),
         std::nullopt},
        {"unlinked work alone", {worked("loose", at(9), at(9, 40))}, {}, at(8), at(9, 41), std::nullopt},
        {"ended 300 s ago", {worked("p", at(9), at(9, 20))}, {}, at(8), at(9, 25), stretch(span(at(9), at(9, 20)), {"P"})},
        {"ended 301 s ago", {worked("p", at(9), at(9, 20))}, {}, at(8), at(9, 25, 1), std::nullopt},
        {"floored to the minute",
         {worked("p", at(9, 0, 40), at(9, 20))},
         {},
         at(8),
         at(9, 21),
         stretch(span(at(9), at(9, 20)), {"P"})},
        {"then raised to from",
         {worked("p", at(9, 0, 40), at(9, 20))},
         {},
         at(9, 0, 30),
         at(9, 21),
         stretch(span(at(9, 0, 30), at(9, 20)), {"P"})},
        {"from at now", {worked("p", at(9), at(9, 20))}, {}, at(9, 21), at(9, 21), std::nullopt},
        {"tracked time does not count",
         {worked("p", at(9), at(9, 20))},
         {span(at(9, 5), at(9, 15))},
         at(8),
         at(9, 21),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UntrackedActivity::recentStretch(c.segments, c.entries, c.from, c.now, placeByName,
                                                   UntrackedActivity::recentMinimum),
                  c.expected);
    }
}

} // namespace UntrackedActivityTests
