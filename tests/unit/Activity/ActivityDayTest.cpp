/*
 * Builds ActivityDay values by hand and checks what is derived from them: focus blocks, repository
 * shares, attention time, row ids and equality. Times are small counts of seconds turned into
 * instants, so expected durations can be worked out from the segment bounds. Segments in
 * `attention` feed the shares and switches, while `blocks` only says which ranges focusBlocks()
 * reports.
 */
#include "Activity/ActivityDay.h"

#include <gtest/gtest.h>

using QuorvelAPI::Instant;
using QuorvelKit::ActivityDay;
using QuorvelKit::ActivityRepository;
using QuorvelKit::AgentRun;
using QuorvelKit::AgentSource;
using QuorvelKit::AttentionSegment;
using QuorvelKit::DateInterval;
using QuorvelKit::FocusBlock;
using QuorvelKit::TextSet;

namespace {

// The result is dereferenced unchecked, so pass only seconds that an Instant can hold.
Instant dayAt(double seconds) { return *Instant::fromSeconds(seconds); }
DateInterval daySpan(double from, double to) { return {dayAt(from), dayAt(to)}; }

const ActivityRepository repoA("/a", "a", std::nullopt, true);
const ActivityRepository repoB("/b", "b", std::nullopt, true);

// Each segment gets one session and one prompt, placed at its start.
AttentionSegment daySegment(const ActivityRepository& repo, double from, double to, QString session)
{
    return AttentionSegment{repo, daySpan(from, to), {session}, {dayAt(from)}, {}};
}

} // namespace

TEST(ActivityDay, FocusBlockTakesSegmentsStartingInsideTheInterval)
{
    ActivityDay day;
    day.attention = {
        daySegment(repoA, 50, 150, "early"),  // starts before: left out
        daySegment(repoA, 100, 110, "first"), // starts at the start: counted
        daySegment(repoB, 190, 400, "late"),  // reaches past the end: counted whole
        daySegment(repoB, 200, 210, "after"), // starts at the end: left out
    };
    const FocusBlock block = day.focusBlock(daySpan(100, 200));
    EXPECT_EQ(block.range, daySpan(100, 200));
    ASSERT_EQ(block.shares.size(), 2u);
    EXPECT_EQ(block.shares[0].repository, repoA);
    EXPECT_EQ(block.shares[0].duration, 10.0);
    EXPECT_EQ(block.shares[0].sessionIDs, TextSet({"first"}));
    // 400 - 190 = 210: the segment is not cut at 200, although the block's own range still ends
    // there.
    EXPECT_EQ(block.shares[1].duration, 210.0);
    EXPECT_EQ(block.switches, 1);

    // An interval that no segment starts in still gives a block, with the requested range and no
    // shares.
    const FocusBlock empty = day.focusBlock(daySpan(1000, 2000));
    EXPECT_TRUE(empty.shares.empty());
    EXPECT_EQ(empty.switches, 0);
    EXPECT_EQ(empty.range, daySpan(1000, 2000));
}

TEST(ActivityDay, SharesFollowFirstAppearance)
{
    ActivityDay day;
    day.attention = {daySegment(repoA, 0, 10, "s1"), daySegment(repoB, 10, 15, "s2"), daySegment(repoA, 15, 17.5, "s3"),
                     daySegment(repoA, 20, 21, "s1")};
    day.blocks = {daySpan(0, 17.5), daySpan(20, 21)};
    const FocusBlock block = day.focusBlock(daySpan(0, 30));
    ASSERT_EQ(block.shares.size(), 2u);
    EXPECT_EQ(block.shares[0].repository, repoA);
    // The three repoA segments add up although repoB lies between them: 10 + 2.5 + 1 = 13.5.
    EXPECT_EQ(block.shares[0].duration, 13.5);
    EXPECT_EQ(block.shares[0].sessionIDs, TextSet({"s1", "s3"}));
    EXPECT_EQ(block.shares[1].repository, repoB);
    // A to B and B to A count; the step from 15 to 20 stays in repoA, so the pause there is no
    // switch.
    EXPECT_EQ(block.switches, 2);
    EXPECT_EQ(block.id(), "0.0");
    EXPECT_EQ(block.shares[1].id(), "/b");

    // One block per entry of `blocks`: the first takes the segments starting at 0, 10 and 15, the
    // second the one at 20.
    const std::vector<FocusBlock> blocks = day.focusBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].switches, 2);
    EXPECT_EQ(blocks[1].shares.size(), 1u);
    EXPECT_EQ(day.attentionTime(), 18.5);
}

TEST(ActivityDay, ActivityWithoutAttention)
{
    ActivityDay day;
    EXPECT_FALSE(day.hasActivity());
    EXPECT_EQ(day.attentionTime(), 0.0);
    // Sessions and ignored ranges alone do not make a day active; a run does, yet it adds no
    // attention time.
    day.sessions.push_back({});
    day.ignored.push_back(daySpan(0, 1));
    EXPECT_FALSE(day.hasActivity());
    day.runs.push_back(AgentRun{"codex:x", AgentSource::codex, repoA, daySpan(0, 60)});
    EXPECT_TRUE(day.hasActivity());
    EXPECT_EQ(day.attentionTime(), 0.0);
    EXPECT_TRUE(day.focusBlocks().empty());
}

TEST(ActivityDay, RowIds)
{
    struct Case {
        qint64 micros;
        const char* text;
    };
    // The start is written in seconds with at least one decimal, no padding zeros beyond it and no
    // exponent. One microsecond before zero must keep its sign although the whole part is 0, and
    // the sixteen-digit case must keep its last microsecond.
    const Case cases[] = {
        {90'500'000, "90.5"},
        {90'000'000, "90.0"},
        {-90'500'000, "-90.5"},
        {-1, "-0.000001"},
        {0, "0.0"},
        {1'765'963'287'123'457, "1765963287.123457"},
        {1'700'000'000'000'000, "1700000000.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const AgentRun run{"codex:x", AgentSource::codex, repoA, {Instant::fromMicros(c.micros), Instant::fromMicros(c.micros)}};
        EXPECT_EQ(run.id(), QStringLiteral("codex:x|") + c.text);
    }
    EXPECT_EQ(daySegment(repoB, 90.5, 91, "s").id(), "/b|90.5");
}

TEST(ActivityDay, ValuesCompareTextsAsUnicode)
{
    // Both texts show the same accented letter, once as a single code point and once as e plus a
    // combining accent, so a comparison by code units would tell them apart.
    const QString composed = QString::fromUtf8("claude:caf\xC3\xA9");
    const QString decomposed = QString::fromUtf8("claude:cafe\xCC\x81");
    EXPECT_EQ((AgentRun{composed, AgentSource::claude, repoA, daySpan(0, 1)}),
              (AgentRun{decomposed, AgentSource::claude, repoA, daySpan(0, 1)}));
    EXPECT_NE((AgentRun{composed, AgentSource::claude, repoA, daySpan(0, 1)}),
              (AgentRun{composed, AgentSource::codex, repoA, daySpan(0, 1)}));
    TextSet ids{composed};
    EXPECT_FALSE(ids.insert(decomposed));
    EXPECT_EQ(ids, TextSet({decomposed}));
    // Equal sets must hash alike, or hashed containers would treat them as different keys.
    EXPECT_EQ(qHash(ids), qHash(TextSet({decomposed})));
    EXPECT_EQ(*ids.begin(), composed); // the member keeps its first form

    ActivityDay a, b;
    a.totals[repoA].attention = 5;
    b.totals[repoA].attention = 5;
    EXPECT_EQ(a, b);
    // An extra repository in `totals` is enough to make two days differ.
    b.totals[repoB].agent = 1;
    EXPECT_NE(a, b);
}
