/*
 * Exercises the whole-number percent arithmetic behind a split entry and the handling of the
 * descriptions its parts carry. Arithmetic cases call a function once with fixed input, or run a
 * chain of edits in which each result is the next input, so that a lost point would show at the
 * step that lost it. The description cases treat an absent text and a present but empty one as
 * different states. They also follow one text from the largest part back to a single shared
 * description.
 */
#include "Entries/SplitMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using QuorvelKit::SplitPart;
namespace SplitMath = QuorvelKit::SplitMath;

namespace {

// Percent and the other fields are fixed because only the description differs between the parts
// built here: absent, empty, blank or with text.
SplitPart described(std::optional<QString> description)
{
    return SplitPart{.projectId = std::nullopt, .taskId = std::nullopt, .isBillable = false, .percent = 25,
                     .description = std::move(description)};
}

} // namespace

TEST(SplitMathJoinDescriptions, TrimsSkipsEmptyAndAbsentAndJoinsInOrder)
{
    // The no-break space before "Review" is trimmed like ordinary white space. The absent and the
    // empty part add no separator, so exactly one "; " remains.
    EXPECT_EQ(SplitMath::joinDescriptions({described(QStringLiteral(" Design\n")), described(std::nullopt),
                                           described(QString()), described(QStringLiteral("\u00a0Review\t"))}),
              QStringLiteral("Design; Review"));
    // The blank text is empty only once it is trimmed, so the skip has to look at the trimmed
    // text. A null QString equals an empty one, so this check accepts either.
    EXPECT_EQ(SplitMath::joinDescriptions({described(std::nullopt), described(QStringLiteral("  "))}), QString());
    EXPECT_EQ(SplitMath::joinDescriptions({}), QString());
}

namespace {

using Percentages = std::vector<qint64>;

// The project id is derived from the percent, so two parts of equal size and without descriptions
// compare equal.
SplitPart sized(qint64 percent, std::optional<QString> description = std::nullopt)
{
    return SplitPart{.projectId = QStringLiteral("p%1").arg(percent), .taskId = std::nullopt, .isBillable = true,
                     .percent = percent, .description = std::move(description)};
}

// std::accumulate adds in the type of its start value; a plain 0 would narrow the total to int.
qint64 sum(const Percentages& p) { return std::accumulate(p.begin(), p.end(), qint64{0}); }

} // namespace

// The huge weights would overflow 64 bits if simply multiplied by 100. Their result is 66 and 34,
// not 67 and 33, which fits setting the minimum of 1 per part aside first: the other 98 points
// divide into 65.33 and 32.67, and the spare point goes to the larger remainder, giving 65 + 1 and
// 33 + 1.
TEST(SplitMathArithmetic, Table)
{
    // A boundary position counts from the start of the whole bar. In "move middle", 37 snaps to
    // 35; the part before the boundary starts at 20 and becomes 15, and the one after it runs on
    // to 100 and becomes 65.
    const struct {
        const char* name;
        Percentages result;
        Percentages expected;
    } cases[] = {
        // even: the first parts take the extra points
        {"even 0", SplitMath::even(0), {}},
        {"even 1", SplitMath::even(1), {100}},
        {"even 2", SplitMath::even(2), {50, 50}},
        {"even 3", SplitMath::even(3), {34, 33, 33}},
        {"even 6", SplitMath::even(6), {17, 17, 17, 17, 16, 16}},
        {"even 7", SplitMath::even(7), {15, 15, 14, 14, 14, 14, 14}},
        // rescale: equal remainders go to the lower index; no weight means even
        {"rescale tie", SplitMath::rescale({2, 1, 1}, 10, 0), {5, 3, 2}},
        {"rescale zeros", SplitMath::rescale({0, 0, 0}, 100, 1), {34, 33, 33}},
        {"rescale negative", SplitMath::rescale({-5, 10}, 100, 1), {1, 99}},
        {"rescale all negative", SplitMath::rescale({-5, -1}, 100, 0), {50, 50}},
        {"rescale nothing", SplitMath::rescale({}, 100, 1), {}},
        {"rescale huge weights", SplitMath::rescale({400'000'000'000'000'000, 200'000'000'000'000'000}, 100, 1),
         {66, 34}},
        // addPart
        {"add to none", SplitMath::addPart({}), {100}},
        {"add to 100", SplitMath::addPart({100}), {50, 50}},
        {"add to 50/50", SplitMath::addPart({50, 50}), {34, 33, 33}},
        {"add to thirds", SplitMath::addPart({34, 33, 33}), {25, 25, 25, 25}},
        // setPercent: clamped to 1 … 101 − n, the others rescaled
        {"set 0 to 50", SplitMath::setPercent({34, 33, 33}, 0, 50), {50, 25, 25}},
        {"set 1 to 0", SplitMath::setPercent({34, 33, 33}, 1, 0), {50, 1, 49}},
        {"set 1 to 120", SplitMath::setPercent({34, 33, 33}, 1, 120), {1, 98, 1}},
        {"set single high", SplitMath::setPercent({100}, 0, 140), {100}},
        {"set single low", SplitMath::setPercent({100}, 0, -3), {1}},
        {"set single inside", SplitMath::setPercent({100}, 0, 40), {40}},
        // removePart
        {"remove first", SplitMath::removePart({50, 25, 25}, 0), {50, 50}},
        {"remove to one", SplitMath::removePart({50, 50}, 1), {100}},
        {"remove to one small", SplitMath::removePart({99, 1}, 0), {100}},
        {"remove only", SplitMath::removePart({100}, 0), {}},
        // moveBoundary: snapped to the step, half away from zero, 1 kept each side
        {"move below half", SplitMath::moveBoundary({50, 50}, 0, 5, 62.4), {60, 40}},
        {"move half", SplitMath::moveBoundary({50, 50}, 0, 5, 62.5), {65, 35}},
        {"move to start", SplitMath::moveBoundary({50, 50}, 0, 5, 0.3), {1, 99}},
        {"move past end", SplitMath::moveBoundary({50, 50}, 0, 5, 130), {99, 1}},
        {"move negative", SplitMath::moveBoundary({50, 50}, 0, 1, -20), {1, 99}},
        {"move middle", SplitMath::moveBoundary({20, 30, 50}, 1, 5, 37), {20, 15, 65}},
        {"move step 1", SplitMath::moveBoundary({20, 30, 50}, 0, 1, 33.5), {34, 16, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST(SplitMathArithmetic, PercentsStayWholeAndSumTo100)
{
    // Every step of an editing session keeps at least 1 per part and 100 in all.
    Percentages p = SplitMath::even(3);
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        // Each round of four steps adds one part and removes one, so the count goes from 3 to 4
        // and back to 3.
        switch (step % 4) {
        case 0: p = SplitMath::addPart(p); break;
        // The requested percent runs from -53 at step 1 to 199 at step 37, so both ends of the
        // clamp are reached.
        case 1: p = SplitMath::setPercent(p, std::size_t(step) % p.size(), step * 7 - 60); break;
        // The position grows to 140.6 at step 38, well past the end of the bar.
        case 2: p = SplitMath::moveBoundary(p, 0, 5, step * 3.7); break;
        case 3: if (p.size() > 2) p = SplitMath::removePart(p, std::size_t(step) % p.size()); break;
        }
        // Checked after each step, because a later rescale could bring a wrong total back to 100
        // and hide the error.
        EXPECT_EQ(sum(p), 100);
        EXPECT_GE(*std::min_element(p.begin(), p.end()), 1);
    }
}

TEST(SplitMathArithmetic, PercentOfAWholeRoundsHalfAwayFromZero)
{
    // 1 of 8 is 12.5 and gives 13, and its negative gives -13. A whole of zero or below gives 0,
    // so 5 of -4 is not -125.
    const struct {
        qint64 part, whole, expected;
    } cases[] = {{1, 8, 13}, {-1, 8, -13}, {1, 3, 33}, {2, 3, 67}, {5, 0, 0}, {5, -4, 0}, {0, 7, 0}, {9, 9, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.part << " of " << c.whole);
        EXPECT_EQ(SplitMath::percent(c.part, c.whole), c.expected);
    }
}

TEST(SplitMathDescriptions, DescribesPartsNeedsTwoPartsAndOneOwnDescription)
{
    EXPECT_FALSE(SplitMath::describesParts({sized(100, QStringLiteral("alone"))}));
    EXPECT_FALSE(SplitMath::describesParts({sized(50), sized(50)}));
    // One part with a present description is enough, even when that text is empty.
    EXPECT_TRUE(SplitMath::describesParts({sized(50), sized(50, QString())}));
    EXPECT_FALSE(SplitMath::describesParts({}));
}

TEST(SplitMathDescriptions, DescribeLargestThenLiftComesBack)
{
    EXPECT_TRUE(SplitMath::describeLargest({}, QStringLiteral("x")).empty());

    // The two parts of 40 tie for the largest; the text goes to the first of them, at index 1.
    const std::vector<SplitPart> parts{sized(20, QStringLiteral("old")), sized(40), sized(40)};
    const auto described = SplitMath::describeLargest(parts, QStringLiteral("  Review\n"));
    ASSERT_EQ(described.size(), 3u);
    // The old text is replaced by a present empty description, not by an absent one, so the parts
    // still count as described.
    EXPECT_EQ(described[0].description, std::optional<QString>(QString()));
    EXPECT_EQ(described[1].description, std::optional<QString>(QStringLiteral("Review")));
    EXPECT_EQ(described[2].description, std::optional<QString>(QString()));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(described[i].projectId, parts[i].projectId);
        EXPECT_EQ(described[i].percent, parts[i].percent);
        EXPECT_EQ(described[i].isBillable, parts[i].isBillable);
    }

    // Lifting joins the texts, where the empty ones drop out, and clears the description of each
    // part.
    const auto lifted = SplitMath::liftDescriptions(described);
    EXPECT_EQ(lifted.description, QStringLiteral("Review"));
    ASSERT_EQ(lifted.parts.size(), 3u);
    for (const SplitPart& part : lifted.parts) EXPECT_FALSE(part.description);
    EXPECT_EQ(lifted.parts[1], sized(40));
}
