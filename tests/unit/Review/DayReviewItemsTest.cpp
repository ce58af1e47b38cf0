// Gathering the review: which items a set of days gives, in which order,
// the summary and the recent days. A real split advisor over kept activity,
// whose engine answers what the test holds.
#include "Services/Review/DayReview.h"

#include "Records/WorkspaceSettingsResponse.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "unit/Services/SplitAdvisor/AdvisorCases.h"

#include <gtest/gtest.h>

#include <map>

namespace DayReviewItemsTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::ReviewItem;
using Quorvel::SplitAdvisor;
using QuorvelKit::DateInterval;
namespace DayReview = Quorvel::DayReview;

namespace {

// p1 and p2 get repositories linked in make(); p3 has none. The same list goes to the stub's
// catalog and into DayReview::items, so both sides agree on the projects.
const std::vector<QuorvelAPI::ProjectResponse> dayProjects{project("p1", "Billing"), project("p2", "Search"),
                                                        project("p3", "Gamma")};

AttentionSegment promptedSegment(const ActivityRepository& repository, Instant from, Instant to, std::vector<Instant> prompts)
{
    AttentionSegment s = segment(repository, from, to);
    s.prompts = std::move(prompts);
    return s;
}

// Keeps the order of the items, so comparing its result checks the order as well as the set.
std::vector<QString> itemIds(const std::vector<ReviewItem>& items)
{
    std::vector<QString> result;
    for (const ReviewItem& item : items) result.push_back(item.id());
    return result;
}

// A test calls make() first, because keep() and items() reach the advisor through f.advisor. It
// then sets the kept activity with keep() and the engine's answers with suggest(), and gathers
// with items().
class DayReviewItemsTest : public ::testing::Test {
protected:
    AdvisorFixture f;
    TrackerStub stub;
    // The engine's answer per entry start; none for any other.
    std::shared_ptr<std::map<Instant, SplitSuggestion>> answers = std::make_shared<std::map<Instant, SplitSuggestion>>();
    // Days and minutes are read in UTC, so work at 06:00 has minute 360 in an item's id.
    QuorvelKit::UserTime time = utcTime();
    // Two weeks after the days used here. It is passed to DayReview::items and is separate from
    // the advisor's own clock, which make() sets to 5 March.
    Instant now = march(20);

    // Builds the advisor with the test's engine, links the two repositories and fills the catalog.
    // Answers may be added before or after this call.
    SplitAdvisor& make()
    {
        SplitAdvisor::Seams seams;
        // Captures a copy of the shared pointer, not of the map, so a suggestion added after
        // make() is still found. Only the start is looked up: two entries with one start get the
        // same answer, whatever their ends or activity.
        seams.build = [answers = answers](Instant start, Instant, const std::vector<ActivityDay>&,
                                          const std::optional<QString>&, const SplitSuggestion::Placement&) {
            const auto found = answers->find(start);
            // Both branches are spelled as optionals because the conditional needs one common
            // type.
            return found == answers->end() ? std::optional<SplitSuggestion>() : std::optional(found->second);
        };
        f.clock = march(5, 8);
        SplitAdvisor& advisor = f.make(std::move(seams));
        // With these links, work in repository a counts for p1 and work in b for p2.
        advisor.linkRepository(repo("a"), "p1");
        advisor.linkRepository(repo("b"), "p2");
        stub.setProjects(dayProjects);
        return advisor;
    }
    // The tests keep a day for each one they later ask about, with emptyDay where no agent work is
    // wanted.
    void keep(std::vector<ActivityDay> days) { f.advisor->keepDays(days, {}, time); }
    // A suggestion for the entry starting at `start`, cut at the half hour.
    void suggest(Instant start, Instant end)
    {
        // A second call for the same start replaces the first answer. For 09:00 to 10:00, the 1800
        // seconds put the cut at 09:30.
        answers->insert_or_assign(start, twoParts(start, *start.addingSeconds(1800), end));
    }
    std::vector<ReviewItem> items(const std::vector<DayKey>& days, const std::vector<QuorvelAPI::TimeEntryResponse>& entries,
                                  const std::vector<DateInterval>& spans = {})
    {
        return DayReview::items(days, entries, time, dayProjects, spans, now, *f.advisor, *stub.tracker);
    }
    // Takes text, not a day key, so that a test can also pass a date that does not parse. The
    // settings are built afresh, so a later call leaves nothing of an earlier one.
    void lockBefore(const QString& day)
    {
        QuorvelAPI::WorkspaceSettingsResponse settings;
        settings.lockedBefore = day;
        probe(*stub.tracker).setSettings(settings);
    }
};

} // namespace

TEST_F(DayReviewItemsTest, OnlyStoppedEntriesOfTheGivenDaysGiveItems)
{
    make();
    keep({emptyDay(marchDay(4)), emptyDay(marchDay(5))});
    const auto stopped = entry("e1", march(5, 9), march(5, 10), "p1");
    const auto running = entry("run", march(5, 11), std::nullopt, "p1");
    // Starts at 23:00 on day 4 and stops at 01:00 on day 5, so it shows that the day of the start
    // decides, not the day of the stop.
    const auto dayBefore = entry("late", march(4, 23), march(5, 1), "p1");
    // The running entry gets an answer too, with `now` as its end. Its absence below therefore
    // comes from its missing stop and not from a silent engine.
    for (const auto& e : {stopped, running, dayBefore}) suggest(e.start, e.stop.value_or(now));

    EXPECT_EQ(itemIds(items({marchDay(5)}, {stopped, running, dayBefore})), (std::vector<QString>{"split|e1"}))
        << "a running entry and one starting the day before give nothing";
    // "late" was passed last but starts first, so it leads. The running entry still gives nothing.
    EXPECT_EQ(itemIds(items({marchDay(4), marchDay(5)}, {stopped, running, dayBefore})),
              (std::vector<QString>{"split|late", "split|e1"}));

    // Suggestions off: nothing, whatever the entries.
    f.settings->setUseAgentLogs(false);
    EXPECT_TRUE(items({marchDay(4), marchDay(5)}, {stopped, dayBefore}).empty());
}

TEST_F(DayReviewItemsTest, LockedDaysGiveNothingToMembers)
{
    make();
    // Day 4: an entry with a suggestion and prompted agent work at 06:00; day 5: an entry.
    keep({activity(marchDay(4), {promptedSegment(repo("a"), march(4, 6), march(4, 7), {march(4, 6, 10)})}),
          emptyDay(marchDay(5))});
    // Both entries have the same hours on their own day, so only the day can make a difference
    // once the lock is set.
    const auto earlier = entry("e4", march(4, 9), march(4, 10), "p1");
    const auto later = entry("e5", march(5, 9), march(5, 10), "p1");
    suggest(earlier.start, *earlier.stop);
    suggest(later.start, *later.stop);
    const std::vector<DayKey> days{marchDay(4), marchDay(5)};
    // The untracked id ends in the minute of the day: 06:00 is 6 * 60 = 360. It comes first
    // because the work starts before the 09:00 entry.
    const std::vector<QString> all{"untracked|2026-03-04|360", "split|e4", "split|e5"};

    EXPECT_EQ(itemIds(items(days, {earlier, later})), all) << "no rules loaded: nothing is locked";
    // The limit itself is not locked: with 5 March as the limit, day 4 is locked and day 5 stays
    // open.
    lockBefore("2026-03-05");
    EXPECT_TRUE(stub.tracker->isDayLocked(marchDay(4)));
    EXPECT_FALSE(stub.tracker->isDayLocked(marchDay(5)));
    // The lock can also be asked with a day as text. Text that is no day key counts as not locked.
    EXPECT_TRUE(stub.tracker->isDayLocked(QStringLiteral("2026-03-04")));
    EXPECT_FALSE(stub.tracker->isDayLocked(QStringLiteral("4 March"))) << "a day key that does not parse";
    // Both items of day 4 go, the untracked stretch as well as the split.
    EXPECT_EQ(itemIds(items(days, {earlier, later})), (std::vector<QString>{"split|e5"}));
    // Replaces the valid limit from above, so the return of all three items shows that the old
    // limit is not kept.
    lockBefore("5 March 2026");
    EXPECT_FALSE(stub.tracker->isDayLocked(marchDay(4))) << "a day that does not parse locks nothing";
    EXPECT_EQ(itemIds(items(days, {earlier, later})), all);

    // An admin sees locked days.
    TrackerStub admin;
    // The role comes with the workspace summary given to the tracker, so an admin needs a tracker
    // of its own. The settings below have to be set on this new one.
    admin.tracker = std::make_unique<QuorvelKit::Tracker>(
        nullptr, nullptr, nullptr,
        QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                     QuorvelAPI::WorkspaceRole::admin},
        time);
    admin.setProjects(dayProjects);
    QuorvelAPI::WorkspaceSettingsResponse settings;
    settings.lockedBefore = QStringLiteral("2026-03-05");
    probe(*admin.tracker).setSettings(settings);
    EXPECT_FALSE(admin.tracker->isDayLocked(marchDay(4)));
    // Uses the same advisor, entries and limit as the member's case, so the role alone brings the
    // items of day 4 back.
    EXPECT_EQ(itemIds(DayReview::items(days, {earlier, later}, time, dayProjects, {}, now, *f.advisor, *admin.tracker)), all);
}

TEST_F(DayReviewItemsTest, SplitEntriesOnlyDriftAndOthersOnlySplit)
{
    SplitAdvisor& advisor = make();
    // Repository a (p1) goes quiet at 09:30 while b (p2) works on.
    keep({activity(marchDay(5), {segment(repo("a"), march(5, 9), march(5, 9, 30)),
                                 segment(repo("b"), march(5, 9), march(5, 11))})});
    const auto split = splitEntry("s1", march(5, 9), march(5, 11), {share("p1", 50), share("p2", 50)});
    // The statement recorded for s1 lists the shares of the entry, 50 for p1 and 50 for p2. The
    // same text ends the id of the drift item below.
    advisor.recordStatement("s1", SplitAdvisor::Statement{"p1//50,p2//50", march(5, 9), false, false});
    const auto plain = entry("e1", march(5, 9), march(5, 11), "p1");
    // Answers are kept by start and both entries start at 09:00, so this one call serves them
    // both.
    suggest(split.start, *split.stop); // the engine would split both; only the plain one asks
    const auto gathered = items({marchDay(5)}, {split, plain});
    // The starts are equal, so the items follow the order in which the entries were passed.
    EXPECT_EQ(itemIds(gathered), (std::vector<QString>{"drift|s1|p1//50,p2//50", "split|e1"}));
    // The id's prefix and the offer held must agree: a drift item carries a drift offer, a split
    // item a split offer.
    ASSERT_TRUE(gathered[0].driftOffer());
    ASSERT_TRUE(gathered[1].splitOffer());
}

TEST_F(DayReviewItemsTest, ItemsOrderByStartKeepingTheGatheredOrder)
{
    make();
    keep({activity(marchDay(5), {promptedSegment(repo("a"), march(5, 7), march(5, 8), {march(5, 7, 5)})})});
    const auto first = entry("e1", march(5, 9), march(5, 10), "p1");
    const auto second = entry("e2", march(5, 9), march(5, 10), "p2");
    const auto earlier = entry("e0", march(5, 8, 30), march(5, 8, 45), "p1");
    // One answer for 09:00 covers e1 and e2, which differ only in id and project.
    suggest(march(5, 9), march(5, 10));
    suggest(earlier.start, *earlier.stop);
    // 07:00 gives minute 420. e0 starts at 08:30 and moves ahead of the 09:00 entries although it
    // was passed last.
    EXPECT_EQ(itemIds(items({marchDay(5)}, {first, second, earlier})),
              (std::vector<QString>{"untracked|2026-03-05|420", "split|e0", "split|e1", "split|e2"}));
    // Only the two entries with equal starts change places when the input does; a sort that broke
    // ties by id would fail here.
    EXPECT_EQ(itemIds(items({marchDay(5)}, {second, first, earlier})),
              (std::vector<QString>{"untracked|2026-03-05|420", "split|e0", "split|e2", "split|e1"}));

    // Agent work inside a waiting proposal's span gives no item.
    EXPECT_EQ(itemIds(items({marchDay(5)}, {earlier}, {DateInterval{march(5, 6), march(5, 8)}})),
              (std::vector<QString>{"split|e0"}));
}

TEST_F(DayReviewItemsTest, NotNowLeavesTheItemOutUntilBroughtBack)
{
    SplitAdvisor& advisor = make();
    keep({emptyDay(marchDay(5))});
    const auto e1 = entry("e1", march(5, 9), march(5, 10), "p1");
    suggest(e1.start, *e1.stop);
    const auto gathered = items({marchDay(5)}, {e1});
    // Stops the test on an empty result, since gathered[0] is read next.
    ASSERT_EQ(gathered.size(), 1u);
    // The item is named by its value, and the list is gathered anew afterwards. The entry and the
    // engine's answer are unchanged, so only the put-off mark can remove it.
    advisor.putOff(gathered[0]);
    EXPECT_TRUE(items({marchDay(5)}, {e1}).empty());
    // Takes the same item as putOff() and undoes it, without a new suggestion being set.
    advisor.bringBack(gathered[0]);
    EXPECT_EQ(itemIds(items({marchDay(5)}, {e1})), (std::vector<QString>{"split|e1"}));
}

TEST(DayReviewSummaryTest, SummaryText)
{
    const auto split = ReviewItem::split(
        Quorvel::SplitOffer{entry("e1", march(5, 9), march(5, 10), "p1"), twoParts(march(5, 9), march(5, 9, 30), march(5, 10))});
    const auto drift = ReviewItem::drift(Quorvel::DriftOffer{
        splitEntry("s1", march(5, 9), march(5, 11), {share("p1", 50), share("p2", 50)}),
        QuorvelKit::SplitDrift::Drift::joined("p3", march(5, 10)), "p1//50,p2//50"});
    Quorvel::UntrackedBlock block;
    block.day = marchDay(5);
    block.stretch.range = {march(5, 7), march(5, 8)};
    const auto untracked = ReviewItem::untracked(block);
    // Kinds with no item are left out, and a count of one takes the singular. One split, two
    // drifts and three stretches give all three phrases, joined by commas; no items give no text.
    struct Case {
        std::vector<ReviewItem> items;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{split, split, untracked}, "2 splits, 1 untracked stretch"},
        {{drift}, "1 split change"},
        {{split, drift, drift, untracked, untracked, untracked}, "1 split, 2 split changes, 3 untracked stretches"},
    };
    for (const Case& c : cases) EXPECT_EQ(DayReview::summaryText(c.items), c.text);
}

// The list has seven days, ends with the given day and runs from the oldest to the newest.
TEST(DayReviewSummaryTest, RecentDaysAreTheSevenUpToToday)
{
    const auto time = utcTime();
    std::vector<DayKey> march2026;
    // 2026 is no leap year: 24 to 28 February are five days, and 1 and 2 March make seven.
    for (int d = 24; d <= 28; ++d) march2026.push_back(DayKey{2026, 2, d});
    march2026.push_back(DayKey{2026, 3, 1});
    march2026.push_back(DayKey{2026, 3, 2});
    EXPECT_EQ(DayReview::recentDays(DayKey{2026, 3, 2}, time), march2026);
    // In a leap year 29 February takes a place, so seven days back from 3 March reach 26 February.
    const std::vector<DayKey> leap{DayKey{2024, 2, 26}, DayKey{2024, 2, 27}, DayKey{2024, 2, 28}, DayKey{2024, 2, 29},
                                   DayKey{2024, 3, 1},  DayKey{2024, 3, 2},  DayKey{2024, 3, 3}};
    EXPECT_EQ(DayReview::recentDays(DayKey{2024, 3, 3}, time), leap);
}

} // namespace DayReviewItemsTests
