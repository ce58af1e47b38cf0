/*
 * Checks how a timeline of runs is merged into one stretch of time per target, cut at whole
 * minutes. runsFrom turns lengths in seconds into adjoining runs, and mergeStretches gets them
 * with the targets that may keep a stretch, the targets that must have one, and the entry's range.
 * Runs under 600 s and gaps are absorbed by a neighbour, after which the inner boundaries are
 * rounded. The answer is empty when the result would not be a usable cut, for instance when a
 * required target has vanished or one target would need two stretches.
 */
#include "Splitting/SplitSuggestion.h"

#include "SplitCases.h"
#include "SplitTargets.h"

#include <gtest/gtest.h>

namespace SplitStretchesTests {

using namespace SplitCases;
using QuorvelTest::A;
using QuorvelTest::B;

namespace {

const Target C = Target::project("C");
const Target D = Target::project("D");

// Consecutive runs from `start`: (target or gap, seconds).
std::vector<SplitSuggestion::Run> runsFrom(Instant start, const std::vector<std::pair<std::optional<Target>, double>>& lengths)
{
    std::vector<SplitSuggestion::Run> runs;
    // Each run starts exactly where the one before ended, so the lengths alone fix every boundary.
    Instant cursor = start;
    for (const auto& [target, seconds] : lengths) {
        const Instant end = after(cursor, seconds);
        runs.push_back({target, span(cursor, end)});
        cursor = end;
    }
    return runs;
}

using Stretches = std::optional<std::vector<SplitSuggestion::Stretch>>;

} // namespace

TEST(SplitStretches, MergeCutsTheEntryAtWholeMinutes)
{
    // An empty optional marks time that belongs to no target; the tables use it in place of one.
    const std::optional<Target> gap;
    // All four targets may keep a stretch in this table, so only a run's length and the required
    // set decide the outcome.
    const QSet<Target> all{A, B, C, D};
    struct Case {
        const char* name;
        Instant start;
        std::vector<std::pair<std::optional<Target>, double>> runs;
        // A target in here must still have a stretch after merging. With B required, its 300 s
        // between A and C make the whole answer empty instead of being absorbed.
        QSet<Target> required;
        Stretches expected;
    };
    // Boundaries add up from the start. A leading gap of 50 s and A's 900 s end at 09:15:50, cut
    // at 09:16, while the entry's own end, 09:30:50, isn't rounded. Order matters for the two runs
    // of 300 s: B goes into A first and C follows, up to 09:25; were C taken first, it would join
    // B, and their 600 s would stay. A, B, A gives nothing, although each run is long enough,
    // because A would need two stretches.
    const std::vector<Case> cases{
        {"one target around a gap", at(9), {{A, 2000}, {gap, 100}, {A, 1000}}, {A}, std::nullopt},
        {"a leading gap goes to the next run",
         at(9),
         {{gap, 50}, {A, 900}, {B, 900}},
         {A, B},
         std::vector<SplitSuggestion::Stretch>{{A, span(at(9), at(9, 16))}, {B, span(at(9, 16), at(9, 30, 50))}}},
        {"a short run goes to the run before",
         at(9),
         {{A, 900}, {B, 300}, {C, 900}},
         {A, C},
         std::vector<SplitSuggestion::Stretch>{{A, span(at(9), at(9, 20))}, {C, span(at(9, 20), at(9, 35))}}},
        {"equally short runs: the earlier first",
         at(9),
         {{A, 900}, {B, 300}, {C, 300}, {D, 900}},
         {A, D},
         std::vector<SplitSuggestion::Stretch>{{A, span(at(9), at(9, 25))}, {D, span(at(9, 25), at(9, 40))}}},
        {"a gap before a shorter run",
         at(9),
         {{A, 900}, {B, 100}, {gap, 400}, {C, 900}},
         {A, C},
         std::vector<SplitSuggestion::Stretch>{{A, span(at(9), at(9, 23))}, {C, span(at(9, 23), at(9, 38, 20))}}},
        {"a run of 600 s stays",
         at(9),
         {{A, 900}, {B, 600}, {C, 900}},
         {A, B, C},
         std::vector<SplitSuggestion::Stretch>{
             {A, span(at(9), at(9, 15))}, {B, span(at(9, 15), at(9, 25))}, {C, span(at(9, 25), at(9, 40))}}},
        {"a run of 599.9 s goes",
         at(9),
         {{A, 900}, {B, 599.9}, {C, 900}},
         {A, C},
         std::vector<SplitSuggestion::Stretch>{{A, span(at(9), at(9, 25))}, {C, span(at(9, 25), after(at(9), 2399.9))}}},
        {"a required target absorbed", at(9), {{A, 900}, {B, 300}, {C, 900}}, {A, B, C}, std::nullopt},
        {"one target in two runs", at(9), {{A, 600}, {B, 600}, {A, 600}}, {A, B}, std::nullopt},
        {"10:14:30 rounds up",
         at(10),
         {{A, 870}, {B, 900}},
         {A, B},
         std::vector<SplitSuggestion::Stretch>{{A, span(at(10), at(10, 15))}, {B, span(at(10, 15), at(10, 29, 30))}}},
        {"10:14:29.9 rounds down",
         at(10),
         {{A, 869.9}, {B, 900}},
         {A, B},
         std::vector<SplitSuggestion::Stretch>{{A, span(at(10), at(10, 14))}, {B, span(at(10, 14), after(at(10), 1769.9))}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto runs = runsFrom(c.start, c.runs);
        // The entry is exactly as long as its runs, so no boundary in this table needs clamping.
        const DateInterval range{runs.front().range.start, runs.back().range.end};
        EXPECT_EQ(SplitSuggestion::mergeStretches(runs, all, c.required, range), c.expected);
    }
}

TEST(SplitStretches, MergeChecksTargetsAndBoundaries)
{
    // Targets outside `kept` are gaps; the fallback's run at the start is kept when it is a part.
    const auto runs = runsFrom(at(9), {{C, 300}, {A, 900}, {B, 900}});
    // C isn't kept, so its 300 s act as a leading gap and go to A, which then ends at 1200 s,
    // 09:20.
    EXPECT_EQ(SplitSuggestion::mergeStretches(runs, {A, B}, {A, B}, span(at(9), at(9, 35))),
              (Stretches{{{A, span(at(9), at(9, 20))}, {B, span(at(9, 20), at(9, 35))}}}));
    // A isn't required but stays, since its 700 s reach the minimum of 600 s. Its end at 09:11:40
    // is cut at 09:12.
    EXPECT_EQ(SplitSuggestion::mergeStretches(runsFrom(at(9), {{A, 700}, {B, 900}}), {A, B}, {B}, span(at(9), at(9, 26, 40))),
              (Stretches{{{A, span(at(9), at(9, 12))}, {B, span(at(9, 12), at(9, 26, 40))}}}));
    // Without runs there is nothing to cut, even when no target is required.
    EXPECT_FALSE(SplitSuggestion::mergeStretches({}, {A, B}, {}, span(at(9), at(10))));

    // A boundary that rounds onto the entry's start, and two boundaries clamped into one minute.
    EXPECT_FALSE(SplitSuggestion::mergeStretches(runsFrom(at(8, 50), {{A, 620}, {B, 900}}), {A, B}, {A, B},
                                                 span(at(9), at(9, 30))));
    // The runs meet at 09:10 and 09:20, but the entry ends at 09:10:20. The second boundary is
    // clamped to that end and falls into the same minute as the first, which would leave B no
    // time.
    EXPECT_FALSE(SplitSuggestion::mergeStretches(runsFrom(at(9), {{A, 600}, {B, 600}, {C, 600}}), {A, B, C}, {A, B, C},
                                                 span(at(9), at(9, 10, 20))));
}

TEST(SplitStretches, UnattributedTargetMayBeAbsorbed)
{
    // P has only open time (not required): its short leading run may vanish.
    const Target P = Target::project("P");
    // P comes first, so no run before it can take its 300 s; they go to A, whose stretch then
    // begins at the entry's start.
    const auto runs = runsFrom(at(9), {{P, 300}, {A, 900}, {B, 900}});
    EXPECT_EQ(SplitSuggestion::mergeStretches(runs, {P, A, B}, {A, B}, span(at(9), at(9, 35))),
              (Stretches{{{A, span(at(9), at(9, 20))}, {B, span(at(9, 20), at(9, 35))}}}));
    // The same runs give nothing once P is required, so the required set alone makes the
    // difference.
    EXPECT_FALSE(SplitSuggestion::mergeStretches(runs, {P, A, B}, {P, A, B}, span(at(9), at(9, 35))));
}

} // namespace SplitStretchesTests
