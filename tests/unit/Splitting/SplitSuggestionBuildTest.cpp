/*
 * Checks how recorded activity becomes a suggestion for splitting a time entry.
 * SplitSuggestion::build clips segments to the entry as pieces, bridges quiet time within one
 * target, gives open time to the entry's own project if there is one, and shares out percents
 * among the targets that are large enough. Placing supplies the mapping from repository to project
 * and counts its calls, which lets one test check the caching. The helpers piecesIn,
 * collectPrompts and segmentTargets are also tested directly, so a failure can be traced to one
 * stage.
 */
#include "Splitting/SplitSuggestion.h"

#include "SplitCases.h"
#include "SplitTargets.h"

#include <gtest/gtest.h>

namespace SplitSuggestionBuildTests {

using namespace SplitCases;
using QuorvelTest::A;
using QuorvelTest::B;

namespace {

const Target P = Target::project("P");

// Stops before open time, percents and stretches come in, so the bridge table compares pieces
// alone.
std::vector<SplitSuggestion::Piece> piecesOf(const DateInterval& range, const std::vector<ActivityDay>& days,
                                             const Placing& placing)
{
    return SplitSuggestion::piecesIn(range, days, placing.function());
}

} // namespace

TEST(SplitSuggestionBuild, WorkedCaseInFull)
{
    const ActivityRepository r1 = repo("r1");
    const ActivityRepository r2 = repo("r2");
    // r2 has no entry in the placing below, so its work stays under the repository itself as
    // target.
    const Target R2 = Target::repository(r2);
    const Placing placing{{{"r1", on("A")}}};
    // The pieces last 1800 s and 2400 s. That leaves 10, 10 and 30 minutes of the two hours open,
    // together 3000 s for P.
    const std::vector<ActivityDay> days{day({segment(r1, at(9, 10), at(9, 40), {at(9, 12), at(9, 30)}),
                                             segment(r2, at(9, 50), at(10, 30), {at(10, 0)})})};

    const std::optional<SplitSuggestion> s = SplitSuggestion::build(at(9), at(11), days, "P", placing.function());
    ASSERT_TRUE(s);

    SplitSuggestion expected;
    // Of 7200 s in all, P's 3000 s are 41.7 %, A's 1800 s are 25 % and R2's 2400 s are 33.3 %,
    // rounded to 42, 25 and 33. P stands first because the entry begins with open time.
    expected.parts = {{P, {}, 0, 3000, 42, std::nullopt}, {A, {r1}, 1800, 0, 25, std::nullopt},
                      {R2, {r2}, 2400, 0, 33, std::nullopt}};
    expected.coverage = 4200.0 / 7200.0;
    // Stretches divide the time differently from the parts. P keeps just the leading ten minutes;
    // the later open time extends the stretch before it, A's to 09:50 and R2's to 11:00.
    expected.stretches = std::vector<SplitSuggestion::Stretch>{
        {P, span(at(9), at(9, 10))}, {A, span(at(9, 10), at(9, 50))}, {R2, span(at(9, 50), at(11))}};
    expected.range = span(at(9), at(11));
    expected.pieces = {{A, span(at(9, 10), at(9, 40)), r1, std::nullopt},
                       {R2, span(at(9, 50), at(10, 30)), r2, std::nullopt}};
    expected.open = {span(at(9), at(9, 10)), span(at(9, 40), at(9, 50)), span(at(10, 30), at(11))};
    expected.prompts = {{A, at(9, 12)}, {A, at(9, 30)}, {R2, at(10, 0)}};
    expected.fallback = P;
    EXPECT_EQ(*s, expected);
    // 4200 of 7200 s is a coverage of about 0.58, and P has no prompts.
    EXPECT_TRUE(s->isWeak());
}

TEST(SplitSuggestionBuild, AnswersNoneWithoutEvidenceForTwoToSixTargets)
{
    const Placing placing{{{"a", on("A")}, {"b", on("B")}, {"p", on("P")}}};
    // Takes a length instead of an end, so that rows can sit one second beside the 600 s limit.
    const auto seg = [](const char* name, Instant from, double seconds) {
        return segment(repo(name), from, after(from, seconds));
    };
    // Seven equal targets have 14.3 % each, too much for any to be dropped as small, so the answer
    // is empty because there are more than six. Without the last one, the remaining six are
    // accepted.
    std::vector<AttentionSegment> seven;
    std::vector<AttentionSegment> six;
    for (int i = 0; i < 7; ++i) {
        // These names aren't in the placing, so each repository is a target of its own. The
        // temporary string behind qPrintable lives until the end of the full expression, long
        // enough for seg to use it.
        seven.push_back(seg(qPrintable(QStringLiteral("r%1").arg(i)), after(at(9), i * 1000), 1000));
        if (i < 6) six.push_back(seven.back());
    }
    struct Case {
        const char* name;
        Instant start;
        Instant end;
        std::vector<AttentionSegment> segments;
        std::optional<QString> project;
        std::optional<size_t> parts; // none: no suggestion
    };
    // 300 s and 299 s of work are too little evidence, while 300 s and 300 s are enough, even
    // though they fill only a sixth of the hour. In the row with the entry's own project, the work
    // and the open time both belong to P, which leaves one target and nothing to split.
    const std::vector<Case> cases{
        {"end equals start", at(9), at(9), {seg("a", at(9), 600), seg("b", at(9, 10), 600)}, std::nullopt, std::nullopt},
        {"end before start", at(10), at(9), {seg("a", at(9), 600), seg("b", at(9, 10), 600)}, std::nullopt, std::nullopt},
        {"no pieces", at(9), at(10), {}, "P", std::nullopt},
        {"covered 599 s", at(9), at(10), {seg("a", at(9), 300), seg("b", at(9, 10), 299)}, std::nullopt, std::nullopt},
        {"covered 600 s", at(9), at(10), {seg("a", at(9), 300), seg("b", at(9, 10), 300)}, std::nullopt, 2},
        {"a single target", at(9), at(10), {seg("a", at(9), 3600)}, std::nullopt, std::nullopt},
        {"only the entry's own project", at(9), at(10), {seg("p", at(9, 10), 1200)}, "P", std::nullopt},
        {"seven targets of about 14 %", at(9), after(at(9), 7000), seven, std::nullopt, std::nullopt},
        {"six targets", at(9), after(at(9), 6000), six, std::nullopt, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = SplitSuggestion::build(c.start, c.end, {day(c.segments)}, c.project, placing.function());
        // Has to be an ASSERT: the size check below dereferences c.parts, which is only valid if
        // both optionals agree.
        ASSERT_EQ(s.has_value(), c.parts.has_value());
        if (s) {
            EXPECT_EQ(s->parts.size(), *c.parts);
        }
    }
}

TEST(SplitSuggestionBuild, SharesPercentsOverKeptTargetsAgainstTheWholeTotal)
{
    const Placing placing{{{"a", on("A")}, {"b", on("B")}, {"c", on("C")}, {"d", on("D")}}};
    // A 70.2 %, B exactly 10 %, C and D 9.9 % each.
    const Instant start = at(9);
    // The limit of 10 % is measured against all 10000 s. B's 1000 s just reach it, while C and D
    // with 990 s each fall short.
    const std::vector<ActivityDay> days{day({segment(repo("a"), start, after(start, 7020)),
                                             segment(repo("b"), after(start, 7020), after(start, 8020)),
                                             segment(repo("c"), after(start, 8020), after(start, 9010)),
                                             segment(repo("d"), after(start, 9010), after(start, 10000))})};
    const auto s = SplitSuggestion::build(start, after(start, 10000), days, std::nullopt, placing.function());
    ASSERT_TRUE(s);
    ASSERT_EQ(s->parts.size(), 2u);
    EXPECT_EQ(s->parts[0].target, A);
    // Percents are shared among the kept targets only: 7020 of 8020 s is 87.5 %, rounded to 88,
    // and B's 1000 s give 12.
    EXPECT_EQ(s->parts[0].percent, 88);
    EXPECT_EQ(s->parts[1].target, B);
    EXPECT_EQ(s->parts[1].percent, 12);
    EXPECT_EQ(s->coverage, 1.0); // the dropped targets still cover their time
    // Dropping a target removes its part but not its pieces.
    EXPECT_EQ(s->pieces.size(), 4u);

    // Weights round halves away from zero: 1799.5 s weighs 1800 (75/25, not 74/26).
    const std::vector<ActivityDay> half{day({segment(repo("a"), start, after(start, 1799.5)),
                                             segment(repo("b"), after(start, 1799.5), after(start, 2415.5))})};
    // With weights 1800 and 616, A has 74.503 % and gets 75. Unrounded, 1799.5 of 2415.5 s would
    // be 74.498 % and give 74, so the lengths are chosen to tell the two apart.
    const auto rounded = SplitSuggestion::build(start, after(start, 2415.5), half, std::nullopt, placing.function());
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->parts[0].percent, 75);
    EXPECT_EQ(rounded->parts[1].percent, 25);
}

TEST(SplitSuggestionBuild, WithoutProjectTheOpenTimeBelongsToNobody)
{
    const Placing placing{{{"a", on("A")}, {"b", on("B")}}};
    // The 200 s between the two segments stay open, since a bridge needs the same target on both
    // sides.
    const std::vector<ActivityDay> days{day({segment(repo("a"), at(9), at(9, 6, 40)),
                                             segment(repo("b"), at(9, 10), at(9, 16, 40))})};
    const auto s = SplitSuggestion::build(at(9), at(10), days, std::nullopt, placing.function());
    ASSERT_TRUE(s);
    // The open 2800 s appear in no part. Percents are taken from the 800 s of work, which gives 50
    // each, whereas the coverage below is measured against the whole hour.
    EXPECT_EQ(s->parts, (std::vector<SplitSuggestion::Part>{{A, {repo("a")}, 400, 0, 50, std::nullopt},
                                                           {B, {repo("b")}, 400, 0, 50, std::nullopt}}));
    EXPECT_EQ(s->open, (std::vector<DateInterval>{span(at(9, 6, 40), at(9, 10)), span(at(9, 16, 40), at(10))}));
    EXPECT_FALSE(s->fallback);
    EXPECT_EQ(s->coverage, 800.0 / 3600.0);
}

TEST(SplitSuggestionBuild, OverlappingPiecesCoverAtMostTheEntry)
{
    const Placing placing{{{"a", on("A")}, {"b", on("B")}}};
    const auto s = SplitSuggestion::build(
        at(9), at(10), {day({segment(repo("a"), at(9), at(10)), segment(repo("b"), at(9), at(10))})}, "P",
        placing.function());
    ASSERT_TRUE(s);
    // Two hours of work lie on one hour of time. Coverage counts covered time once, so it stays at
    // 1.0 instead of reaching 2.0.
    EXPECT_EQ(s->coverage, 1.0);
    EXPECT_TRUE(s->open.empty());
    EXPECT_EQ(s->parts.size(), 2u); // P has no open time, so no part
}

TEST(SplitSuggestionBuild, APartHasATaskOnlyWhenEveryPieceCarriesIt)
{
    // Branch "t1" places on task t1, any other branch set on no task.
    const SplitSuggestion::Placement place = [](const AttentionSegment& s) -> std::optional<RepositoryLinks::Placement> {
        // B never has a task, which keeps the checks below about A alone.
        if (s.repository.name == "b") return on("B");
        return s.branches.contains("t1") ? on("A", "t1") : on("A");
    };
    // All cases use P as the entry's own project and leave 09:00–09:10 open, so P is the first
    // part and A the second.
    const auto build = [&](std::vector<AttentionSegment> segments) {
        return SplitSuggestion::build(at(9), at(10), {day(std::move(segments))}, "P", place);
    };
    const auto throughout = build({segment(repo("a"), at(9, 10), at(9, 20), {}, {"t1"}),
                                   segment(repo("a"), at(9, 30), at(9, 40), {}, {"t1"}),
                                   segment(repo("b"), at(9, 40), at(9, 55))});
    ASSERT_TRUE(throughout);
    // Asserted before the parts are indexed, since a missing part would make the accesses below go
    // out of range.
    ASSERT_EQ(throughout->parts.size(), 3u);
    EXPECT_EQ(throughout->parts[0].target, P);
    EXPECT_EQ(throughout->parts[0].taskId, std::nullopt); // the fallback never has a task
    EXPECT_EQ(throughout->parts[1].taskId, "t1");
    // Two segments of 600 s and the bridge of 600 s between them add up to 1800 s.
    EXPECT_EQ(throughout->parts[1].attention, 1800); // the bridge 9:20–9:30 carries t1 too

    const auto mixed = build({segment(repo("a"), at(9, 10), at(9, 20), {}, {"t1"}),
                              segment(repo("a"), at(9, 30), at(9, 40), {}, {"main"}),
                              segment(repo("b"), at(9, 40), at(9, 55))});
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->parts[1].target, A);
    // One piece on another task, or on none, is enough to leave the whole part without a task; the
    // task of the longer or earlier piece isn't taken.
    EXPECT_EQ(mixed->parts[1].taskId, std::nullopt);
    EXPECT_EQ(mixed->pieces[1].taskId, std::nullopt); // the bridge between different tasks
}

TEST(SplitSuggestionBuild, RepositoriesThatDifferOnlyInIdentityAreTwoParts)
{
    ActivityRepository first = repo("app");
    ActivityRepository second = first;
    // The name stays the same, so only a comparison that includes the identity can keep the two
    // repositories apart.
    second.identity = QStringLiteral("path:feed");
    const auto s = SplitSuggestion::build(at(9), at(10), {day({segment(first, at(9), at(9, 30)), segment(second, at(9, 30), at(10))})},
                                          std::nullopt, Placing{}.function());
    // With an empty Placing nothing is linked, so both repositories become targets and are both
    // listed as unlinked, in the order of their work.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->parts.size(), 2u);
    EXPECT_EQ(s->unlinkedRepositories(), (std::vector<ActivityRepository>{first, second}));
}

TEST(SplitSuggestionBuild, BridgesJoinQuietTimeBetweenSegmentsOfOneTarget)
{
    const Placing placing{{{"a", on("A")}, {"b", on("B")}}};
    const ActivityRepository a = repo("a");
    struct Case {
        const char* name;
        DateInterval range;
        // Segments may be spread over several days: in the first row the work before and after the
        // gap comes from two of them, and the bridge still joins it. The second argument of day
        // holds ignored ranges.
        std::vector<ActivityDay> days;
        std::vector<SplitSuggestion::Piece> pieces;
    };
    // A bridge is made whole or not at all: ten ignored minutes inside 09:00–11:00 prevent it,
    // while an ignored range that ends at 09:00 merely touches the gap and doesn't. A folder
    // yields no piece but still separates its neighbours. Bridges are found before clipping: with
    // an entry of 10:00–11:00, the segment that ended at 09:15 still lets the quiet time up to
    // 10:30 count for A, cut to begin at 10:00.
    const std::vector<Case> cases{
        {"two quiet hours",
         span(at(8), at(12)),
         {day({segment(a, at(8), at(9))}), day({segment(a, at(11), at(12))})},
         {{A, span(at(8), at(9)), a, std::nullopt},
          {A, span(at(9), at(11)), a, std::nullopt},
          {A, span(at(11), at(12)), a, std::nullopt}}},
        {"ignored work in the gap",
         span(at(8), at(12)),
         {day({segment(a, at(8), at(9)), segment(a, at(11), at(12))}, {span(at(10, 30), at(10, 40))})},
         {{A, span(at(8), at(9)), a, std::nullopt}, {A, span(at(11), at(12)), a, std::nullopt}}},
        {"ignored work touching the gap only",
         span(at(8), at(12)),
         {day({segment(a, at(8), at(9)), segment(a, at(11), at(12))}, {span(at(7), at(9))})},
         {{A, span(at(8), at(9)), a, std::nullopt},
          {A, span(at(9), at(11)), a, std::nullopt},
          {A, span(at(11), at(12)), a, std::nullopt}}},
        {"neighbours outside the entry",
         span(at(10), at(11)),
         {day({segment(a, at(9), at(9, 15)), segment(a, at(10, 30), at(11, 30))})},
         {{A, span(at(10), at(10, 30)), a, std::nullopt}, {A, span(at(10, 30), at(11)), a, std::nullopt}}},
        {"another target between",
         span(at(8), at(12)),
         {day({segment(a, at(8), at(9)), segment(repo("b"), at(9, 30), at(9, 40)), segment(a, at(11), at(12))})},
         {{A, span(at(8), at(9)), a, std::nullopt},
          {B, span(at(9, 30), at(9, 40)), repo("b"), std::nullopt},
          {A, span(at(11), at(12)), a, std::nullopt}}},
        {"a folder between", 
         span(at(8), at(12)),
         {day({segment(a, at(8), at(9)), segment(folder("notes"), at(9, 30), at(9, 40)), segment(a, at(11), at(12))})},
         {{A, span(at(8), at(9)), a, std::nullopt}, {A, span(at(11), at(12)), a, std::nullopt}}},
        {"a segment ending at the entry's start", span(at(8), at(9)), {day({segment(a, at(7), at(8))})}, {}},
        {"a segment starting before the entry",
         span(at(8), at(9)),
         {day({segment(a, at(7), at(8, 20))})},
         {{A, span(at(8), at(8, 20)), a, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(piecesOf(c.range, c.days, placing), c.pieces);
    }

    // The ignored gap stays open and goes to the entry's own project.
    const auto s = SplitSuggestion::build(
        at(8), at(12), {day({segment(a, at(8), at(9)), segment(a, at(11), at(12))}, {span(at(10, 30), at(10, 40))})},
        "P", placing.function());
    ASSERT_TRUE(s);
    // The ten ignored minutes keep the full two hours from being bridged, so A has its two
    // segments, 7200 s, and P has 7200 s of open time.
    EXPECT_EQ(s->parts, (std::vector<SplitSuggestion::Part>{{A, {a}, 7200, 0, 50, std::nullopt},
                                                           {P, {}, 0, 7200, 50, std::nullopt}}));
}

TEST(SplitSuggestionBuild, PlacesEachRepositoryAndBranchSetOncePerCall)
{
    const ActivityRepository a = repo("a");
    const ActivityRepository b = repo("b");
    Placing placing{{{"a", on("A")}}};
    // The first and third segments share repository and branches, the fourth differs in its
    // branch, and the folder must not be looked up at all.
    const std::vector<ActivityDay> days{
        day({segment(a, at(9), at(9, 10), {at(9, 1)}, {"main"}), segment(folder("notes"), at(9, 10), at(9, 12), {at(9, 11)}),
             segment(a, at(9, 12), at(9, 20), {at(9, 13)}, {"main"}), segment(a, at(9, 20), at(9, 30), {at(9, 21)}, {"dev"}),
             segment(b, at(9, 30), at(9, 50), {at(9, 31)})}),
    };
    const auto s = SplitSuggestion::build(at(9), at(10), days, std::nullopt, placing.function());
    ASSERT_TRUE(s);
    // Keys are the repository's name and its branches. "a|main" occurs in two segments but counts
    // 2 only because build goes through the segments once for pieces and once for prompts, each
    // time asking once per key. The folder has no key.
    EXPECT_EQ(*placing.calls, (QHash<QString, int>{{"a|main", 2}, {"a|dev", 2}, {"b|", 2}})); // pieces and prompts
    // The folder's prompt at 09:11 is missing, because a folder has no target to give it to.
    EXPECT_EQ(s->prompts, (std::vector<SplitSuggestion::Prompt>{{A, at(9, 1)}, {A, at(9, 13)}, {A, at(9, 21)},
                                                               {Target::repository(b), at(9, 31)}}));

    // Prompts: start included, end excluded; a segment without prompts inside is never placed.
    Placing counting{{{"a", on("A")}}};
    const std::vector<ActivityDay> edges{day({segment(a, at(8), at(9), {at(8, 30)}),
                                              segment(b, at(9), at(10), {at(9), at(9, 30), at(10)})})};
    // The prompt at 10:00 falls on the excluded end. With adjoining entries, a prompt on the
    // shared moment therefore belongs to the later one only.
    EXPECT_EQ(SplitSuggestion::collectPrompts(edges, span(at(9), at(10)), counting.function()),
              (std::vector<SplitSuggestion::Prompt>{{Target::repository(b), at(9)}, {Target::repository(b), at(9, 30)}}));
    EXPECT_EQ(*counting.calls, (QHash<QString, int>{{"b|", 1}}));

    // segmentTargets: one cache per call, none for a folder.
    Placing listing{{{"a", on("A", "t")}}};
    const auto targets = SplitSuggestion::segmentTargets(
        std::vector<AttentionSegment>{segment(a, at(9), at(10)), segment(folder("x"), at(9), at(10)), segment(a, at(10), at(11))},
        listing.function());
    // The result has one element for each segment, in order, and the folder holds its position
    // with an empty one, so callers can match both lists by index.
    EXPECT_EQ(targets, (std::vector<std::optional<SplitSuggestion::Placed>>{
                           SplitSuggestion::Placed{A, "t"}, std::nullopt, SplitSuggestion::Placed{A, "t"}}));
    // The second segment of the same repository is answered from the cache.
    EXPECT_EQ(listing.total(), 1);
}

} // namespace SplitSuggestionBuildTests
