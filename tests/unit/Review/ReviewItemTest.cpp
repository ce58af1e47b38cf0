// The review's values: identities, ranges, scopes and the result previews.
#include "Services/Review/ReviewItem.h"
#include "Services/Review/ReviewScope.h"

#include "unit/Services/SplitAdvisor/AdvisorCases.h"

#include <gtest/gtest.h>

namespace ReviewItemTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::DriftOffer;
using Quorvel::ReviewItem;
using Quorvel::ReviewResult;
using Quorvel::ReviewScope;
using Quorvel::SplitOffer;
using Quorvel::UntrackedBlock;
using QuorvelKit::DateInterval;
using QuorvelKit::SplitDrift::Drift;

namespace {

using Piece = ReviewResult::Piece;

// Shortens the expected values; a piece without a target is written out where it is needed.
Piece resultPiece(const QString& projectId, double seconds) { return Piece{Target::project(projectId), seconds}; }

// The minute matters here only for the id, so the tests of ranges and previews leave it at 0.
UntrackedBlock untrackedBlock(DayKey day, Instant from, Instant to, std::vector<QString> projects, qint64 minute = 0)
{
    UntrackedBlock b;
    b.day = day;
    b.stretch.range = {from, to};
    b.stretch.projects = std::move(projects);
    b.minute = minute;
    return b;
}

// A suggestion by percents over the range, without stretches.
SplitSuggestion percentSuggestion(Instant start, Instant end, std::vector<std::pair<QString, qint64>> parts)
{
    SplitSuggestion s;
    s.range = {start, end};
    // The percents are taken as given, without a check that they add up to 100. One test below
    // relies on this: it starts with 50 and adds the other half itself.
    s.coverage = 1;
    for (const auto& [id, percent] : parts) {
        SplitSuggestion::Part p;
        p.target = Target::project(id);
        p.percent = percent;
        s.parts.push_back(p);
    }
    return s;
}

// A stopped entry of two hours with uneven shares, so a preview that mixed up the two projects
// would show wrong seconds. Tests that need other times change a copy.
const QuorvelAPI::TimeEntryResponse splitE1
    = splitEntry("E", march(5, 9), march(5, 11), {share("p1", 60), share("p2", 40, "t7")});

} // namespace

TEST(ReviewItemTest, IdentitiesNameTheItem)
{
    const SplitOffer split{entry("E", march(5, 9), march(5, 10), "p1"), twoParts(march(5, 9), march(5, 9, 30), march(5, 10))};
    EXPECT_EQ(ReviewItem::split(split).id(), "split|E");
    // The statement becomes the end of the id as it stands, with its slashes and commas.
    const DriftOffer drift{splitE1, Drift::joined("p3", march(5, 10)), "p1//60,p2/t7/40"};
    EXPECT_EQ(ReviewItem::drift(drift).id(), "drift|E|p1//60,p2/t7/40");
    // 09:30 is 9 * 60 + 30 = 570, given by hand here; the id shows the block's own minute.
    EXPECT_EQ(ReviewItem::untracked(untrackedBlock(DayKey{2026, 3, 4}, march(4, 9, 30), march(4, 10), {}, 570)).id(),
              "untracked|2026-03-04|570");

    // Two drifts of one entry with other statements are two items.
    DriftOffer other = drift;
    other.statement = "p1//50,p2/t7/50";
    // The entry and the moment are the same in both, so the statement alone keeps the two ids
    // apart.
    EXPECT_NE(ReviewItem::drift(drift).id(), ReviewItem::drift(other).id());
}

TEST(ReviewItemTest, ScopesKeepTheirOrder)
{
    // The same two days in both scopes, once newest first and once oldest first. The id lists them
    // as given, so the order is part of a scope's identity.
    const ReviewScope a{{DayKey{2026, 3, 3}, DayKey{2026, 3, 2}}};
    const ReviewScope b{{DayKey{2026, 3, 2}, DayKey{2026, 3, 3}}};
    EXPECT_EQ(a.id(), "2026-03-03,2026-03-02");
    EXPECT_NE(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_EQ(ReviewScope{}.id(), "");
}

TEST(ReviewItemTest, RangesAndEntries)
{
    const auto running = splitEntry("R", march(5, 9), std::nullopt, {share("p1", 50), share("p2", 50)});
    // A stop at 08:00 before the start at 09:00. The range must not run backwards; it becomes
    // empty at the start, as for a running entry.
    auto backwards = splitE1;
    backwards.stop = march(5, 8);
    // In the split case the entry runs from 08:00 to 12:00 but the suggestion only from 09:00 to
    // 10:00, so the two sources of a range can be told apart. A drift has no range of its own and
    // takes the entry's.
    struct Case {
        const char* name;
        ReviewItem item;
        DateInterval range;
        bool hasEntry;
    } cases[] = {
        {"split: the suggestion's range", ReviewItem::split(SplitOffer{entry("E", march(5, 8), march(5, 12), "p1"),
                                                                       percentSuggestion(march(5, 9), march(5, 10), {{"p1", 100}})}),
         {march(5, 9), march(5, 10)}, true},
        {"drift: the entry", ReviewItem::drift(DriftOffer{splitE1, Drift::joined("p3", march(5, 10)), "s"}),
         {march(5, 9), march(5, 11)}, true},
        {"drift while running: empty at the start",
         ReviewItem::drift(DriftOffer{running, Drift::joined("p3", march(5, 10)), "s"}), {march(5, 9), march(5, 9)}, true},
        {"drift stopping before its start: empty at the start",
         ReviewItem::drift(DriftOffer{backwards, Drift::joined("p3", march(5, 10)), "s"}), {march(5, 9), march(5, 9)}, true},
        {"untracked: the stretch", ReviewItem::untracked(untrackedBlock(marchDay(5), march(5, 9), march(5, 9, 45), {"p1"})),
         {march(5, 9), march(5, 9, 45)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item.range(), c.range);
        // An untracked stretch has no entry yet; the other kinds carry theirs, even one that is
        // running.
        EXPECT_EQ(c.item.entry().has_value(), c.hasEntry);
    }
}

TEST(ReviewItemTest, DriftPreviewsCutAtTheMomentInsideTheEntry)
{
    // 09:00 to 11:00, p1 60 % and p2 40 %; p3 joins.
    struct Case {
        const char* name;
        Instant moment;
        Instant cut;
    } cases[] = {
        {"inside", march(5, 10), march(5, 10)},
        {"before the start cuts at the start", march(5, 8), march(5, 9)},
        {"after the stop cuts at the stop", march(5, 12), march(5, 11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto results = ReviewItem::drift(DriftOffer{splitE1, Drift::joined("p3", c.moment), "s"}).results({});
        ASSERT_EQ(results.size(), 2u);
        // The moment is held between start and stop: 08:00 becomes 09:00 and leaves the first
        // result empty, 12:00 becomes 11:00 and leaves the second empty. There are two results
        // either way.
        EXPECT_EQ(results[0].range, (DateInterval{march(5, 9), c.cut}));
        EXPECT_EQ(results[1].range, (DateInterval{c.cut, march(5, 11)}));
        // The pieces stay even where the range has no length, so a preview still names the
        // projects before and after.
        ASSERT_EQ(results[0].pieces.size(), 2u);
        EXPECT_EQ(results[0].pieces[0].target, Target::project("p1"));
        ASSERT_EQ(results[1].pieces.size(), 3u);
        EXPECT_EQ(results[1].pieces[2].target, Target::project("p3"));
    }
    // Inside: one hour before, 36 and 24 minutes; the hour after spread over three.
    const auto inside = ReviewItem::drift(DriftOffer{splitE1, Drift::joined("p3", march(5, 10)), "s"}).results({});
    // 60 % of the hour before the cut is 2160 seconds, or 36 minutes, and 40 % is 1440 seconds, or
    // 24 minutes.
    EXPECT_EQ(inside[0].pieces, (std::vector<Piece>{resultPiece("p1", 36 * 60), resultPiece("p2", 24 * 60)}));
    // Adds up the three pieces instead of naming each one; what has to hold is that the whole hour
    // is given out.
    double after = 0;
    for (const Piece& p : inside[1].pieces) after += p.seconds;
    EXPECT_EQ(after, 3600);

    // A running entry: two empty results at its start.
    const auto running = splitEntry("R", march(5, 9), std::nullopt, {share("p1", 50), share("p2", 50)});
    const auto previews = ReviewItem::drift(DriftOffer{running, Drift::quiet({"p1"}, march(5, 10)), "s"}).results({});
    ASSERT_EQ(previews.size(), 2u);
    // The drift's moment is at 10:00, but without a stop the range is empty at 09:00, and both
    // results stay there with pieces of no length.
    for (const ReviewResult& r : previews) {
        EXPECT_EQ(r.range, (DateInterval{march(5, 9), march(5, 9)}));
        for (const Piece& p : r.pieces) EXPECT_EQ(p.seconds, 0);
    }
}

TEST(ReviewItemTest, SplitPreviews)
{
    // The total is rounded to the nearest minute before it is given out: 119 seconds are closer to
    // 120, 89 closer to 60 and 29 closer to 0.
    struct Case {
        const char* name;
        Instant end;
        double total;
    } cases[] = {
        {"119 s round to two minutes", *march(5, 9).addingSeconds(119), 120},
        {"89 s round to one minute", *march(5, 9).addingSeconds(89), 60},
        {"29 s round to nothing", *march(5, 9).addingSeconds(29), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SplitOffer offer{entry("E", march(5, 9), c.end, "p1"), percentSuggestion(march(5, 9), c.end, {{"p1", 50}, {"p2", 50}})};
        const auto results = ReviewItem::split(offer).results({});
        ASSERT_EQ(results.size(), 1u);
        // Only the pieces are rounded; the range keeps its exact end.
        EXPECT_EQ(results[0].range, (DateInterval{march(5, 9), c.end}));
        double total = 0;
        for (const Piece& p : results[0].pieces) {
            // Two equal parts of one minute cannot be 30 seconds each: the pieces are whole
            // minutes and still have to add up to the rounded total.
            EXPECT_EQ(std::fmod(p.seconds, 60), 0);
            total += p.seconds;
        }
        EXPECT_EQ(total, c.total);
    }

    // Stretches: one result each, cut at the later stretches' starts.
    const SplitOffer cut{entry("E", march(5, 9), march(5, 11), "p1"), twoParts(march(5, 9), march(5, 10), march(5, 11))};
    EXPECT_EQ(ReviewItem::split(cut).results({}),
              (std::vector<ReviewResult>{{{march(5, 9), march(5, 10)}, {resultPiece("p1", 3600)}},
                                         {{march(5, 10), march(5, 11)}, {resultPiece("p2", 3600)}}}));
    // One stretch covers the whole item range.
    SplitSuggestion one = twoParts(march(5, 9), march(5, 10), march(5, 11));
    // Leaves the first stretch, which starts at 09:00, while the range below starts at 08:00. The
    // result has to span 08:00 to 11:00, three hours, and not begin where the stretch does.
    one.stretches->resize(1);
    one.range = {march(5, 8), march(5, 11)};
    EXPECT_EQ(ReviewItem::split(SplitOffer{entry("E", march(5, 8), march(5, 11), "p1"), one}).results({}),
              (std::vector<ReviewResult>{{{march(5, 8), march(5, 11)}, {resultPiece("p1", 3 * 3600)}}}));
    // No stretches give no results, even though the range has a length.
    EXPECT_TRUE(ReviewResult::fromStretches({}, {march(5, 8), march(5, 9)}).empty());
}

TEST(ReviewItemTest, UntrackedPreviews)
{
    const Instant start = march(5, 9);
    // 90 seconds are no whole minute, so the cases below would show any rounding. Without a
    // suggestion there is none.
    const Instant end = *start.addingSeconds(90);
    // Without projects: one piece without a target over the exact seconds.
    EXPECT_EQ(ReviewItem::untracked(untrackedBlock(marchDay(5), start, end, {})).results({}),
              (std::vector<ReviewResult>{{{start, end}, {Piece{std::nullopt, 90}}}}));
    // With a project and no suggestion: the first project.
    EXPECT_EQ(ReviewItem::untracked(untrackedBlock(marchDay(5), start, end, {"p2", "p1"})).results({}),
              (std::vector<ReviewResult>{{{start, end}, {resultPiece("p2", 90)}}}));

    // A full hour with p1 as its only project. The suggestions below replace that project, and
    // where one cannot be used the hour falls back to it.
    const UntrackedBlock hour = untrackedBlock(marchDay(5), march(5, 9), march(5, 10), {"p1"});
    // A suggestion by time: its stretches.
    EXPECT_EQ(ReviewItem::untracked(hour).results(twoParts(march(5, 9), march(5, 9, 20), march(5, 10))).size(), 2u);
    // A suggestion by percents: one result in whole minutes.
    EXPECT_EQ(ReviewItem::untracked(hour).results(percentSuggestion(march(5, 9), march(5, 10), {{"p1", 75}, {"p2", 25}})),
              (std::vector<ReviewResult>{{{march(5, 9), march(5, 10)}, {resultPiece("p1", 45 * 60), resultPiece("p2", 15 * 60)}}}));
    // A suggestion with a repository part gives no shares: the first project.
    SplitSuggestion unlinked = percentSuggestion(march(5, 9), march(5, 10), {{"p1", 50}});
    // A part on a repository has no project to book on, so the suggestion is dropped as a whole.
    // p1 then gets the full 3600 seconds, not the 1800 its 50 % would give.
    SplitSuggestion::Part repositoryPart;
    repositoryPart.target = Target::repository(repo("scratch"));
    repositoryPart.percent = 50;
    unlinked.parts.push_back(repositoryPart);
    EXPECT_EQ(ReviewItem::untracked(hour).results(unlinked),
              (std::vector<ReviewResult>{{{march(5, 9), march(5, 10)}, {resultPiece("p1", 3600)}}}));
}

// Starts from one result and changes one thing at a time: the end, the project, the missing target
// and the number of pieces.
TEST(ReviewItemTest, ResultsCompareByRangeAndPieces)
{
    const ReviewResult a{{march(5, 9), march(5, 10)}, {resultPiece("p1", 60)}};
    EXPECT_EQ(a, a);
    EXPECT_NE(a, (ReviewResult{{march(5, 9), march(5, 11)}, {resultPiece("p1", 60)}}));
    EXPECT_NE(a, (ReviewResult{{march(5, 9), march(5, 10)}, {resultPiece("p2", 60)}}));
    EXPECT_NE(a, (ReviewResult{{march(5, 9), march(5, 10)}, {Piece{std::nullopt, 60}}}));
    // The added piece has no length, so the total is the same. The pieces are compared one by one,
    // not by their sum.
    EXPECT_NE(a, (ReviewResult{{march(5, 9), march(5, 10)}, {resultPiece("p1", 60), resultPiece("p1", 0)}}));
    // Two pieces without a target are equal when their seconds are, so a missing target compares
    // like a value.
    EXPECT_EQ((Piece{std::nullopt, 5}), (Piece{std::nullopt, 5}));
}

} // namespace ReviewItemTests
