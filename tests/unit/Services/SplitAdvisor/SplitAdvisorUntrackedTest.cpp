// Untracked blocks and their dismissal, the editor's opening states for a
// block and an offer, the earlier start and the recent untracked work.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "AdvisorCases.h"
#include "Records/TaskResponse.h"
#include "Services/AppModel/EntryEditing.h"
#include "Support/UserDefaults.h"

#include <gtest/gtest.h>

#include <set>

namespace SplitAdvisorUntrackedTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::EarlierStart;
using Quorvel::SplitAdvisor;
using Quorvel::UntrackedBlock;
using QuorvelKit::DateInterval;
using QuorvelKit::SplitSuggestion;

namespace {

// `day` of March 2026 at h:m:s in the time settings' zone.
Instant atTime(const QuorvelKit::UserTime& time, DayKey day, qint64 h, qint64 m, double s = 0)
{
    // The `*` applies to the result of addingSeconds, not to dateAtTime, as the member calls bind
    // more tightly. The moment therefore has to be one that addingSeconds can give.
    return *time.dateAtTime(day, h, m).addingSeconds(s);
}

// A segment on `repository` with prompts at the given moments.
AttentionSegment promptedWork(const ActivityRepository& repository, Instant from, Instant to,
                              std::vector<Instant> prompts)
{
    // segment() alone leaves the prompts empty, which the tests use for work that was never
    // prompted.
    AttentionSegment s = segment(repository, from, to);
    s.prompts = std::move(prompts);
    return s;
}

// The ids are those that make() links the repositories to: billing to p1 and search to p2. The
// repository "tools" stays unlinked and stands for work without a project.
const std::vector<QuorvelAPI::ProjectResponse> untrackedProjects{project("p1", "Billing"),
                                                                 project("p2", "Search", true)};

class SplitAdvisorUntrackedTest : public ::testing::Test {
protected:
    AdvisorFixture f;
    // Read by keep() and blocks() at the time of the call, so a test that needs another zone has
    // to replace it before using either.
    QuorvelKit::UserTime time = utcTime();
    // What the engine was asked: the interval and the project.
    std::shared_ptr<std::vector<std::tuple<Instant, Instant, std::optional<QString>>>> asked
        = std::make_shared<std::vector<std::tuple<Instant, Instant, std::optional<QString>>>>();
    std::shared_ptr<std::optional<SplitSuggestion>> answer = std::make_shared<std::optional<SplitSuggestion>>();

    SplitAdvisor& make()
    {
        SplitAdvisor::Seams seams;
        // The closure holds its own copies of the two shared pointers, so it stays valid however
        // long the advisor keeps it, and a test can still change the answer after the advisor has
        // been made.
        seams.build = [asked = asked, answer = answer](Instant start, Instant end, const std::vector<ActivityDay>&,
                                                       const std::optional<QString>& projectId,
                                                       const SplitSuggestion::Placement&) {
            asked->emplace_back(start, end, projectId);
            return *answer;
        };
        SplitAdvisor& advisor = f.make(std::move(seams));
        // Every new advisor is linked again, so a test never depends on links left in the store by
        // an earlier one.
        advisor.linkRepository(repo("billing"), "p1");
        advisor.linkRepository(repo("search"), "p2");
        return advisor;
    }

    // Keeps one day. Keeping the same day again replaces its work, which the loops below rely on,
    // while the other days that were kept stay.
    void keep(SplitAdvisor& advisor, DayKey day, std::vector<AttentionSegment> segments)
    {
        advisor.keepDays({activity(day, std::move(segments))}, {}, time);
    }

    std::vector<UntrackedBlock> blocks(SplitAdvisor& advisor, std::vector<DayKey> days,
                                       std::vector<QuorvelAPI::TimeEntryResponse> entries = {},
                                       std::vector<DateInterval> busy = {},
                                       SplitAdvisor::DayLocked locked = [](const DayKey&) { return false; })
    {
        // "Now" is 20 March, well after the days used here, so an entry without a stop covers
        // everything from its start onwards.
        return advisor.untrackedBlocks(days, entries, time, untrackedProjects, busy, locked, march(20));
    }
};

// Returns the ids, each the day and the minute of the day at which the block starts, in the order
// the advisor gave them. No blocks give an empty text, so one comparison checks the number, the
// order and the starts.
QString blockMinutes(const std::vector<UntrackedBlock>& blocks)
{
    QStringList ids;
    for (const UntrackedBlock& b : blocks) ids.append(b.id());
    return ids.join(u',');
}

} // namespace

// ---- Blocks ----

TEST_F(SplitAdvisorUntrackedTest, OnlyPromptedWorkIsOffered)
{
    SplitAdvisor& advisor = make();
    const DayKey day = marchDay(5);
    keep(advisor, day,
         {segment(repo("billing"), march(5, 6), march(5, 8)),  // two hours, never prompted
          promptedWork(repo("search"), march(5, 9), march(5, 10), {march(5, 9, 30)}),
          promptedWork(repo("billing"), march(5, 14), march(5, 15), {march(5, 15)})}); // a prompt at its very end
    // The two hours from 6:00 are the longest work but have no prompt, so they give no block. The
    // others start at 9 × 60 = 540 and 14 × 60 = 840 minutes, and the last one counts although its
    // only prompt falls on its end.
    const auto found = blocks(advisor, {day});
    EXPECT_EQ(blockMinutes(found), QStringLiteral("2026-03-05|540,2026-03-05|840"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].stretch.range, (DateInterval{march(5, 9), march(5, 10)}));
    // The work was on the repository "search", which make() links to p2.
    EXPECT_EQ(found[0].stretch.projects, std::vector<QString>{"p2"});
    EXPECT_EQ(found[0].day, day);
}

TEST_F(SplitAdvisorUntrackedTest, MinutesAreTruncatedFromTheStartOfTheDay)
{
    SplitAdvisor& advisor = make();
    const DayKey day = marchDay(5);
    // The seconds are dropped, not rounded: 0:00:59 stays in minute 0, and 9:30:40, which rounding
    // would take to 571, gives 570.
    const Instant early = atTime(time, day, 0, 0, 59);
    const Instant late = atTime(time, day, 9, 30, 40);
    keep(advisor, day,
         {promptedWork(repo("billing"), early, *early.addingSeconds(600), {early}),
          promptedWork(repo("billing"), late, *late.addingSeconds(600), {late})});
    EXPECT_EQ(blockMinutes(blocks(advisor, {day})), QStringLiteral("2026-03-05|0,2026-03-05|570"));
}

// The logs keep fractions of a second; a block keeps whole seconds, widened
// to cover the work, so an entry made of it has them as every entry does.
TEST_F(SplitAdvisorUntrackedTest, ABlockStartsAndEndsOnWholeSeconds)
{
    SplitAdvisor& advisor = make();
    const DayKey day = marchDay(5);
    // The start is rounded down and the end up, so 18:00:00.142 to 18:20:05.5 becomes 18:00:00 to
    // 18:20:06. Rounding both to the nearest second would cut off work whenever an end lay just
    // above a whole second.
    const Instant start = atTime(time, day, 18, 0, 0.142);
    const Instant end = atTime(time, day, 18, 20, 5.5);
    keep(advisor, day, {promptedWork(repo("billing"), start, end, {start})});
    const auto found = blocks(advisor, {day});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].stretch.range, (DateInterval{atTime(time, day, 18, 0), atTime(time, day, 18, 20, 6)}));
    EXPECT_EQ(found[0].id(), QStringLiteral("2026-03-05|1080"));
    TrackerStub stub;
    stub.setProjects(untrackedProjects);
    // The editor takes over the block's range as it is, so the whole seconds carry through to the
    // new entry.
    EXPECT_EQ(advisor.editingForUntracked(found[0], *stub.tracker).newRange, found[0].stretch.range);
}

TEST_F(SplitAdvisorUntrackedTest, MinutesAreElapsedTimeOnDaysOfAClockChange)
{
    // Replaced before the first keep(), as the days have to be read in the same zone as the one
    // they are kept in.
    time = zoneTime("Europe/Berlin");
    SplitAdvisor& advisor = make();
    // The minute counts the time that has passed since midnight, not the reading of the clock. At
    // 9:30 on 30 March an hour was skipped, so 8.5 h have passed and give 510; on 26 October an
    // hour came twice, which gives 10.5 h or 630; an ordinary day gives 570.
    const std::vector<std::pair<DayKey, qint64>> cases{
        {DayKey{2025, 3, 30}, 510}, {DayKey{2025, 10, 26}, 630}, {DayKey{2025, 3, 4}, 570}};
    for (const auto& [day, minute] : cases) {
        const Instant start = time.dateAtTime(day, 9, 30);
        keep(advisor, day, {promptedWork(repo("billing"), start, *start.addingSeconds(900), {start})});
    }
    std::vector<DayKey> days;
    for (const auto& c : cases) days.push_back(c.first);
    // The blocks come in the order of the days asked for, not by date: 4 March was asked for last
    // and stays last.
    EXPECT_EQ(blockMinutes(blocks(advisor, days)),
              QStringLiteral("2025-03-30|510,2025-10-26|630,2025-03-04|570"));
}

// Each part takes away one condition from work that would otherwise be offered, so an empty result
// can be put down to that condition.
TEST_F(SplitAdvisorUntrackedTest, DaysThatGiveNoBlocks)
{
    const DayKey day = marchDay(5);
    const auto work = [&] {
        return std::vector<AttentionSegment>{promptedWork(repo("billing"), march(5, 9), march(5, 10), {march(5, 9)})};
    };
    {
        SCOPED_TRACE("a locked day");
        SplitAdvisor& advisor = make();
        keep(advisor, day, work());
        EXPECT_TRUE(blocks(advisor, {day}, {}, {}, [&](const DayKey& d) { return d == day; }).empty());
        // The same advisor without the lock gives the block, which proves that the lock alone had
        // hidden it.
        EXPECT_EQ(blocks(advisor, {day}).size(), 1u);
    }
    {
        SCOPED_TRACE("a day that is not kept");
        SplitAdvisor& advisor = make();
        keep(advisor, day, work());
        EXPECT_TRUE(blocks(advisor, {marchDay(6)}).empty());
    }
    {
        SCOPED_TRACE("suggestions off");
        SplitAdvisor& advisor = make();
        keep(advisor, day, work());
        // The setting belongs to the fixture and would stay off for any advisor made afterwards,
        // so this part comes last.
        f.settings->setUseAgentLogs(false);
        EXPECT_TRUE(blocks(advisor, {day}).empty());
    }
}

TEST_F(SplitAdvisorUntrackedTest, EntriesAndOtherBusyTimeCountAsCovered)
{
    SplitAdvisor& advisor = make();
    const DayKey day = marchDay(5);
    // The prompt at 11:30 lies in the hour that is left when an entry covers 9:00 to 11:00. The
    // one at 9:00 is then under the entry, so it could not speak for the rest.
    keep(advisor, day, {promptedWork(repo("billing"), march(5, 9), march(5, 12), {march(5, 9), march(5, 11, 30)})});
    struct Case {
        const char* name;
        std::vector<QuorvelAPI::TimeEntryResponse> entries;
        std::vector<DateInterval> busy;
        QString expected;
    };
    // The entry moves the start of the block from 540 to 11 × 60 = 660. Busy time may reach beyond
    // the work, as from 8:00 to 13:00, and the running entry covers all of it because blocks()
    // sets "now" to 20 March.
    const std::vector<Case> cases{
        {"nothing covers it", {}, {}, "2026-03-05|540"},
        {"an entry covers the morning", {entry("e1", march(5, 9), march(5, 11))}, {}, "2026-03-05|660"},
        {"a proposal covers it all", {}, {{march(5, 8), march(5, 13)}}, ""},
        {"a running entry reaches now", {entry("e1", march(5, 9), std::nullopt)}, {}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(blockMinutes(blocks(advisor, {day}, k.entries, k.busy)), k.expected);
    }
}

TEST_F(SplitAdvisorUntrackedTest, ADismissedBlockHidesEveryStretchStartingInItsMinute)
{
    SplitAdvisor& advisor = make();
    const DayKey day = marchDay(5);
    keep(advisor, day, {promptedWork(repo("billing"), march(5, 9), march(5, 10), {march(5, 9, 30)})});
    const auto found = blocks(advisor, {day});
    ASSERT_EQ(found.size(), 1u);
    // What is stored is the day and the minute of the start, here 540, and neither the end nor the
    // project of the work.
    advisor.dismissUntracked(found[0]);
    EXPECT_TRUE(blocks(advisor, {day}).empty());

    // Longer work from the same minute (30 s later) stays hidden.
    keep(advisor, day,
         {promptedWork(repo("billing"), *march(5, 9).addingSeconds(30), march(5, 11), {march(5, 9, 30)})});
    // 9:00:30 still falls in minute 540 and gives the same id, so the block stays hidden although
    // it now ends at 11:00 instead of 10:00.
    EXPECT_TRUE(blocks(advisor, {day}).empty());
}

TEST_F(SplitAdvisorUntrackedTest, DismissalsAreStoredEachTimeAndKeepTheLast500)
{
    SplitAdvisor& advisor = make();
    // The stretch is left empty, since the id needs only the day and the minute.
    const UntrackedBlock block{DayKey{2025, 3, 4}, {}, 570};
    // The second call adds a second copy of the same id, unlike markDismissed, which skips ids it
    // knows. The order in the list thus follows the latest dismissal.
    advisor.dismissUntracked(block);
    advisor.dismissUntracked(block);
    EXPECT_EQ(f.defaults->stringListValue("dismissedUntrackedTime"),
              (QStringList{"2025-03-04|570", "2025-03-04|570"}));
    // 499 more ids make 501 with the two copies, one above the limit. Only the first copy drops
    // out, and the block that was dismissed again stays on the list.
    for (qint64 minute = 0; minute < 499; ++minute) advisor.dismissUntracked(UntrackedBlock{DayKey{2025, 3, 5}, {}, minute});
    const QStringList stored = *f.defaults->stringListValue("dismissedUntrackedTime");
    ASSERT_EQ(stored.size(), 500);
    EXPECT_EQ(stored.first(), QStringLiteral("2025-03-04|570")) << "the oldest copy left";
    EXPECT_EQ(stored.last(), QStringLiteral("2025-03-05|498"));
    EXPECT_TRUE(advisor.dismissedUntracked().count(QStringLiteral("2025-03-04|570")));
}

// ---- The editor's opening states ----

TEST_F(SplitAdvisorUntrackedTest, EditingAnUntrackedBlock)
{
    TrackerStub stub;
    stub.setProjects(untrackedProjects);
    // Starts 20 s past the minute, so a range that had been rounded to minutes would not equal it.
    const DateInterval range{*march(5, 9).addingSeconds(20), march(5, 10)};
    // p2 is named first although p1 comes first in the list of projects; the editor has to take
    // the order of the stretch.
    const UntrackedBlock block{marchDay(5), {range, {"p2", "p1"}, 0}, 540};
    const UntrackedBlock unplaced{marchDay(5), {range, {}, 300}, 540};
    auto stretches = twoParts(range.start, march(5, 9, 30), range.end, "p2", "p1");
    auto shares = stretches;
    // The same suggestion without its stretches. The parts then have no times of their own, and
    // the editor can only open on their shares.
    shares.stretches.reset();

    struct Case {
        const char* name;
        bool enabled;
        UntrackedBlock block;
        std::optional<SplitSuggestion> suggestion;
        std::optional<QString> project;
        bool hasStretches;
        bool hasSplit;
    };
    // The editor opens on stretches, on a split or on neither, never on both. With suggestions off
    // the engine's answer must not matter, which is why the first row sets one anyway. A block
    // without projects opens without a project.
    const std::vector<Case> cases{
        {"suggestions off", false, block, stretches, QStringLiteral("p2"), false, false},
        {"no projects", false, unplaced, std::nullopt, std::nullopt, false, false},
        {"a suggestion with stretches", true, block, stretches, QStringLiteral("p2"), true, false},
        {"a suggestion with shares", true, block, shares, QStringLiteral("p2"), false, true},
        {"no suggestion", true, block, std::nullopt, QStringLiteral("p2"), false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        f.settings->setUseAgentLogs(k.enabled);
        SplitAdvisor& advisor = make();
        advisor.keepDays({emptyDay(marchDay(5))}, {}, time);
        // Cleared after the advisor was made and the day kept, so that only the question asked by
        // the editor is counted below.
        asked->clear();
        *answer = k.suggestion;
        const Quorvel::EntryEditing editing = advisor.editingForUntracked(k.block, *stub.tracker);
        EXPECT_FALSE(editing.entry);
        EXPECT_EQ(editing.newRange, range) << "not rounded";
        EXPECT_FALSE(editing.stopping);
        EXPECT_FALSE(editing.stopAt);
        EXPECT_FALSE(editing.startSplit);
        EXPECT_FALSE(editing.proposed);
        EXPECT_FALSE(editing.onSaved);
        ASSERT_TRUE(editing.details);
        // A comparison of the whole value, so apart from the project every detail has to be at its
        // default.
        EXPECT_EQ(*editing.details, (QuorvelKit::EntryDetails{.projectId = k.project}));
        EXPECT_EQ(editing.stretches.has_value(), k.hasStretches);
        EXPECT_EQ(editing.split.has_value(), k.hasSplit);
        if (k.enabled) {
            // Opening the editor asks the engine exactly once, for the block's full range and its
            // first project. With suggestions off it must not be asked at all.
            ASSERT_EQ(asked->size(), 1u) << "worked out anew";
            EXPECT_EQ(*asked->begin(), std::make_tuple(range.start, range.end, k.project));
        } else {
            EXPECT_TRUE(asked->empty());
        }
        if (k.hasStretches) {
            // The parts meet at 9:30, and the outer edges are those of the block, including the 20
            // s at its start.
            const std::vector<Quorvel::TimeStretch> expected{{"p2", {range.start, march(5, 9, 30)}, std::nullopt},
                                                             {"p1", {march(5, 9, 30), range.end}, std::nullopt}};
            EXPECT_EQ(*editing.stretches, expected);
        }
        if (k.hasSplit) {
            const std::vector<QuorvelKit::SplitPart> expected{{"p2", std::nullopt, true, 50, std::nullopt},
                                                              {"p1", std::nullopt, false, 50, std::nullopt}};
            EXPECT_EQ(*editing.split, expected);
        }
    }
}

TEST_F(SplitAdvisorUntrackedTest, EditingAnOfferFollowsTheSameRules)
{
    const QuorvelKit::Catalog catalog(untrackedProjects);
    SplitAdvisor& advisor = make();
    const auto e = entry("e1", march(5, 9), march(5, 10), QStringLiteral("p1"));
    auto stretches = twoParts(march(5, 9), march(5, 9, 30), march(5, 10));
    auto shares = stretches;
    shares.stretches.reset();

    // An offer belongs to an existing entry, so the editor gets that entry, and the range and
    // details for a new one stay empty. The choice between stretches and a split is the same as
    // for a block.
    const auto withStretches = advisor.editingForOffer(e, stretches, catalog);
    EXPECT_EQ(withStretches.entry, e);
    EXPECT_TRUE(withStretches.stretches);
    EXPECT_FALSE(withStretches.split);
    EXPECT_FALSE(withStretches.startSplit);
    EXPECT_FALSE(withStretches.newRange);
    EXPECT_FALSE(withStretches.details);

    const auto withShares = advisor.editingForOffer(e, shares, catalog);
    EXPECT_FALSE(withShares.stretches);
    ASSERT_TRUE(withShares.split);
    EXPECT_EQ(withShares.split->size(), 2u);

    // Without a suggestion the editor still opens, just with nothing filled in.
    const auto without = advisor.editingForOffer(e, std::nullopt, catalog);
    EXPECT_FALSE(without.stretches);
    EXPECT_FALSE(without.split);

    // A set drops equal ids, so a size of 4 means that all differ. The last two come from calls
    // with the same arguments, so the id can't be derived from the entry or the suggestion.
    std::set<QUuid> ids{withStretches.id, withShares.id, without.id, advisor.editingForOffer(e, std::nullopt, catalog).id};
    EXPECT_EQ(ids.size(), 4u) << "every state is a new one";
}

// ---- Earlier start ----

class SplitAdvisorEarlierStartTest : public SplitAdvisorUntrackedTest {
protected:
    // A timer started at 9:40 after Billing work.
    std::optional<EarlierStart> ask(SplitAdvisor& advisor, const QuorvelAPI::TimeEntryResponse& timer,
                                    std::vector<QuorvelAPI::TimeEntryResponse> others, Instant now,
                                    SplitAdvisor::DateLocked locked = [](Instant) { return false; })
    {
        // The timer itself is put among the entries too, so the advisor has to cope with finding
        // it there and must not take it for the entry before.
        others.push_back(timer);
        return advisor.earlierStart(timer, others, time, untrackedProjects, locked, now);
    }
};

TEST_F(SplitAdvisorEarlierStartTest, OfferedOnlyInTheTimersFirstTenMinutes)
{
    SplitAdvisor& advisor = make();
    // Work without a single prompt is enough here, while a block needs one.
    keep(advisor, marchDay(5), {promptedWork(repo("billing"), march(5, 9, 10), march(5, 9, 38), {})});
    const auto timer = entry("run", march(5, 9, 40), std::nullopt);
    // The limit of ten minutes is exclusive: 599 s after the start there is still an offer, and at
    // 9:50, after exactly 600 s, there is none.
    const auto offered = ask(advisor, timer, {}, *march(5, 9, 40).addingSeconds(599));
    ASSERT_TRUE(offered);
    EXPECT_EQ(*offered, (EarlierStart{timer, march(5, 9, 10), QStringLiteral("p1")}));
    EXPECT_FALSE(ask(advisor, timer, {}, march(5, 9, 50)));
}

TEST_F(SplitAdvisorEarlierStartTest, TheWorkMustEndNearTheStart)
{
    SplitAdvisor& advisor = make();
    const auto timer = entry("run", march(5, 9, 40), std::nullopt);
    struct Case {
        const char* name;
        // Seconds between the end of the work and the start of the timer.
        double endsBefore;
        bool offered;
    };
    // The limit is inclusive. Work that ends at 9:35:00, 300 s before the timer, is offered; work
    // that ends at 9:34:59 is not.
    for (const Case& k : std::vector<Case>{{"300 s before", 300, true}, {"301 s before", 301, false}}) {
        SCOPED_TRACE(k.name);
        // Replaces the work of the round before under the same day, so one advisor serves both
        // cases.
        keep(advisor, marchDay(5),
             {segment(repo("billing"), march(5, 9), *march(5, 9, 40).addingSeconds(-k.endsBefore))});
        EXPECT_EQ(ask(advisor, timer, {}, march(5, 9, 41)).has_value(), k.offered);
    }
}

TEST_F(SplitAdvisorEarlierStartTest, TheOfferedStart)
{
    const auto timer = entry("run", march(5, 9, 40), std::nullopt);
    struct Case {
        const char* name;
        Instant workFrom;
        Instant workTo;
        std::vector<QuorvelAPI::TimeEntryResponse> others;
        std::optional<Instant> expected;
    };
    // The start is cut to the minute, 9:31:40 to 9:31, and can't lie before the stop of the entry
    // before, which moves 9:20 to 9:35. The entry in the last row covers 8:00 to 9:45, so no
    // untracked work is left ahead of the timer and there is no offer.
    const std::vector<Case> cases{
        {"down to the minute", *march(5, 9, 31).addingSeconds(40), march(5, 9, 40), {}, march(5, 9, 31)},
        {"not before the previous entry's stop", march(5, 9, 20), march(5, 9, 40),
         {entry("before", march(5, 8), march(5, 9, 35))}, march(5, 9, 35)},
        {"an entry that stopped after the start does not floor it", march(5, 9, 20), march(5, 9, 40),
         {entry("later", march(5, 8), march(5, 9, 45))}, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SplitAdvisor& advisor = make();
        keep(advisor, marchDay(5), {segment(repo("search"), k.workFrom, k.workTo)});
        const auto offered = ask(advisor, timer, k.others, march(5, 9, 42));
        // Reduces the offer to its start, so that a missing offer and a wrong start are both
        // caught by one comparison.
        EXPECT_EQ(offered ? std::optional(offered->start) : std::nullopt, k.expected);
        if (offered) { EXPECT_EQ(offered->projectId, QStringLiteral("p2")); }
    }
}

TEST_F(SplitAdvisorEarlierStartTest, NotIntoThePreviousDay)
{
    SplitAdvisor& advisor = make();
    // The work across midnight is kept under both days, so the missing offer can't be due to a day
    // that wasn't kept. It ends 60 s before the timer, within the limit of 300 s, which leaves the
    // start on the day before as the reason. The start is not moved to midnight instead.
    keep(advisor, marchDay(4), {segment(repo("billing"), march(4, 23, 30), march(5, 0, 2))});
    keep(advisor, marchDay(5), {segment(repo("billing"), march(4, 23, 30), march(5, 0, 2))});
    const auto timer = entry("run", march(5, 0, 3), std::nullopt);
    EXPECT_FALSE(ask(advisor, timer, {}, march(5, 0, 4)));
}

TEST_F(SplitAdvisorEarlierStartTest, NoneWhenItCannotBeTaken)
{
    const auto timer = entry("run", march(5, 9, 40), std::nullopt);
    const auto work = [] { return std::vector<AttentionSegment>{segment(repo("billing"), march(5, 9), march(5, 9, 38))}; };
    {
        SCOPED_TRACE("a locked day");
        SplitAdvisor& advisor = make();
        keep(advisor, marchDay(5), work());
        // The lock is checked for the moment to be offered, not just for the timer: 9:40 is open
        // here, but the work starts at 9:00, before the 9:30 up to which time is locked. The call
        // after it, without a lock, shows that the offer exists otherwise.
        EXPECT_FALSE(ask(advisor, timer, {}, march(5, 9, 41), [](Instant at) { return at < march(5, 9, 30); }));
        EXPECT_TRUE(ask(advisor, timer, {}, march(5, 9, 41)));
    }
    {
        SCOPED_TRACE("a day that is not kept");
        SplitAdvisor& advisor = make();
        // The work is from 5 March but is kept under 4 March, so the advisor, which looks under
        // the day of the timer, finds nothing.
        keep(advisor, marchDay(4), work());
        EXPECT_FALSE(ask(advisor, timer, {}, march(5, 9, 41)));
    }
    {
        SCOPED_TRACE("an entry with a stop");
        SplitAdvisor& advisor = make();
        keep(advisor, marchDay(5), work());
        // An entry with a stop is no longer a running timer, so its start is not offered for
        // change even within the first ten minutes.
        EXPECT_FALSE(ask(advisor, entry("run", march(5, 9, 40), march(5, 9, 41)), {}, march(5, 9, 41)));
    }
    {
        SCOPED_TRACE("suggestions off");
        SplitAdvisor& advisor = make();
        keep(advisor, marchDay(5), work());
        f.settings->setUseAgentLogs(false);
        EXPECT_FALSE(ask(advisor, timer, {}, march(5, 9, 41)));
        f.settings->setUseAgentLogs(true);
    }
}

TEST_F(SplitAdvisorEarlierStartTest, TheProjectIsTheStretchsFirst)
{
    SplitAdvisor& advisor = make();
    // The unlinked "tools" has the most time, 30 minutes, but has no project to offer. Of the
    // linked ones "search" has 8 minutes and "billing" at most 5, so p2 leads although neither its
    // id nor its place in the list puts it first.
    keep(advisor, marchDay(5),
         {segment(repo("tools"), march(5, 9), march(5, 9, 30)), segment(repo("search"), march(5, 9, 30), march(5, 9, 38)),
          segment(repo("billing"), march(5, 9, 10), march(5, 9, 15))});
    const auto timer = entry("run", march(5, 9, 40), std::nullopt);
    const auto offered = ask(advisor, timer, {}, march(5, 9, 41));
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->projectId, QStringLiteral("p2")) << "the most untracked seconds";

    SplitAdvisor& unlinked = make();
    keep(unlinked, marchDay(5), {segment(repo("tools"), march(5, 9), march(5, 9, 38))});
    const auto none = ask(unlinked, timer, {}, march(5, 9, 41));
    // Unlinked work alone still gives an earlier start, only without a project, so callers have to
    // expect an offer whose projectId is empty.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->projectId);
}

// ---- Recent untracked work ----

TEST_F(SplitAdvisorUntrackedTest, RecentUntrackedWork)
{
    const Instant now = march(5, 11);
    struct Case {
        const char* name;
        std::vector<AttentionSegment> work;
        std::vector<QuorvelAPI::TimeEntryResponse> entries;
        std::optional<DateInterval> expected;
    };
    // The least amount is 900 s and is inclusive: 10:45 to 11:00 is just enough, one second less
    // is not. Unlinked work doesn't count, even a full hour of it, and a running timer rules out
    // any result. In the last row the stretch starts at 10:10, the later of the two stops, and not
    // at 9:30.
    const std::vector<Case> cases{
        {"900 s of the leading project", {segment(repo("billing"), march(5, 10, 45), now)}, {},
         DateInterval{march(5, 10, 45), now}},
        {"899 s", {segment(repo("billing"), *march(5, 10, 45).addingSeconds(1), now)}, {}, std::nullopt},
        {"unlinked work only", {segment(repo("tools"), march(5, 10), now)}, {}, std::nullopt},
        {"a running timer", {segment(repo("billing"), march(5, 10), now)},
         {entry("run", march(5, 10, 50), std::nullopt)}, std::nullopt},
        {"the floor is the latest stop", {segment(repo("billing"), march(5, 9), now)},
         {entry("a", march(5, 8), march(5, 9, 30)), entry("b", march(5, 8), march(5, 10, 10))},
         DateInterval{march(5, 10, 10), now}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SplitAdvisor& advisor = make();
        keep(advisor, marchDay(5), k.work);
        const auto stretch = advisor.recentUntrackedWork(k.entries, time, untrackedProjects, now);
        EXPECT_EQ(stretch ? std::optional(stretch->range) : std::nullopt, k.expected);
    }
}

// Needs no advisor, as entryIntervals is static and works on the entries and "now" alone.
TEST(SplitAdvisorEntryIntervals, NeverRunBackwards)
{
    const std::vector<QuorvelAPI::TimeEntryResponse> entries{
        entry("a", march(5, 9), march(5, 10)), entry("b", march(5, 11), std::nullopt),
        entry("c", march(5, 14), march(5, 13))};
    // The running entry b ends at the given "now" of 12:00. For c, which stops at 13:00 before its
    // start at 14:00, the two ends change places, so its interval covers 13:00 to 14:00. The order
    // of the entries is kept.
    const std::vector<DateInterval> expected{
        {march(5, 9), march(5, 10)}, {march(5, 11), march(5, 12)}, {march(5, 13), march(5, 14)}};
    EXPECT_EQ(SplitAdvisor::entryIntervals(entries, march(5, 12)), expected);
}

} // namespace SplitAdvisorUntrackedTests
