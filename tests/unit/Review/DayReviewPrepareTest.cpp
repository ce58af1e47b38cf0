// Saving a review item: what keeps it from one click, and the entries an
// untracked stretch becomes.
#include "Services/Review/DayReview.h"

#include "Entries/EntryRequest.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "unit/Services/SplitAdvisor/AdvisorCases.h"

#include <gtest/gtest.h>

namespace DayReviewPrepareTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::DriftOffer;
using Quorvel::ReviewItem;
using Quorvel::SplitAdvisor;
using Quorvel::SplitOffer;
using Quorvel::UntrackedBlock;
using QuorvelKit::EntryRequest;
using QuorvelKit::SplitDrift::Drift;
namespace DayReview = Quorvel::DayReview;
namespace SplitApplier = Quorvel::SplitApplier;

namespace {

// p1 and p3 are billable, while p2 keeps the helper's default. The tests read the flag of an
// untracked entry from here.
const std::vector<QuorvelAPI::ProjectResponse> reviewProjects{project("p1", "Billing", true), project("p2", "Search"),
                                                        project("p3", "Gamma", true)};

// The blocker expected when an offer no longer fits the entry's times; the drift and split tests
// both compare with it.
const SplitApplier::Blocker timesChanged{SplitApplier::Details{SplitApplier::timesChangedText}};

// A stretch from 09:00 to 10:00 on 5 March; 9 * 60 gives minute 540. Only the projects vary, and
// their order matters, because the first one is used when there is no suggestion.
UntrackedBlock untrackedAtNine(std::vector<QString> projects)
{
    UntrackedBlock b;
    b.day = marchDay(5);
    b.stretch.range = {march(5, 9), march(5, 10)};
    b.stretch.projects = std::move(projects);
    b.minute = 540;
    return b;
}

// A test calls make() first, since prepare() reaches the advisor through f.advisor. No workspace
// rules are set until require() is called, which is a state of its own in these tests.
class DayReviewPrepareTest : public ::testing::Test {
protected:
    AdvisorFixture f;
    TrackerStub stub;
    // Its call count and its answer are reached through pointers, so a test can change the answer
    // or read the count after the advisor has been built.
    CountingBuild build;

    SplitAdvisor& make()
    {
        SplitAdvisor::Seams seams;
        seams.build = build.build();
        SplitAdvisor& advisor = f.make(std::move(seams));
        // The one kept day has no agent work, so what is suggested depends on the answer the test
        // puts into `build`.
        advisor.keepDays({emptyDay(marchDay(5))}, {}, utcTime());
        stub.setProjects(reviewProjects);
        return advisor;
    }
    // Starts from fresh settings at each call, so a rule not asked for is off again.
    // require(false) therefore lifts an earlier require(true).
    void require(bool description, bool tag = false)
    {
        QuorvelAPI::WorkspaceSettingsResponse settings;
        settings.requireDescription = description;
        settings.requireTag = tag;
        probe(*stub.tracker).setSettings(settings);
    }
    // An empty result means the item can be saved with one click; otherwise the blocker says what
    // stands in the way.
    std::optional<SplitApplier::Blocker> prepare(const ReviewItem& item)
    {
        return DayReview::prepare(item, *stub.tracker, *f.advisor);
    }
};

} // namespace

TEST_F(DayReviewPrepareTest, UntrackedStretches)
{
    make();
    // Without projects: a project is missing, and nothing is made.
    EXPECT_EQ(prepare(ReviewItem::untracked(untrackedAtNine({}))), SplitApplier::Blocker{SplitApplier::Unlinked{}});
    // The result is an empty optional, not an empty list: there is no project to book the stretch
    // on.
    EXPECT_FALSE(DayReview::entryRequests(untrackedAtNine({}), *stub.tracker, *f.advisor));

    // No suggestion: one entry over the stretch with its first project and that project's billable flag.
    auto requests = DayReview::entryRequests(untrackedAtNine({"p1", "p2"}), *stub.tracker, *f.advisor);
    ASSERT_TRUE(requests);
    ASSERT_EQ(requests->size(), 1u);
    EXPECT_EQ(requests->at(0).start, march(5, 9));
    EXPECT_EQ(requests->at(0).stop, march(5, 10));
    EXPECT_EQ(requests->at(0).details.projectId, "p1");
    EXPECT_EQ(requests->at(0).details.isBillable, true);
    EXPECT_EQ(requests->at(0).details.description, "");
    EXPECT_FALSE(requests->at(0).describeParts);
    // A first project the catalog lacks is not billable.
    requests = DayReview::entryRequests(untrackedAtNine({"p9"}), *stub.tracker, *f.advisor);
    ASSERT_TRUE(requests);
    EXPECT_EQ(requests->at(0).details.isBillable, false);
    // The two calls are those for p1 with p2 and for p9. The stretch without projects never
    // reached the engine.
    EXPECT_EQ(*build.calls, 2) << "the engine was asked for the span as an entry of the first project";

    // A suggestion by time: one entry per stretch.
    *build.answer = twoParts(march(5, 9), march(5, 9, 40), march(5, 10), "p1", "p3");
    requests = DayReview::entryRequests(untrackedAtNine({"p1"}), *stub.tracker, *f.advisor);
    ASSERT_TRUE(requests);
    ASSERT_EQ(requests->size(), 2u);
    // The cut at 09:40 ends the first entry, and the second goes to p3 although the stretch itself
    // names only p1.
    EXPECT_EQ(requests->at(0).stop, march(5, 9, 40));
    EXPECT_EQ(requests->at(1).details.projectId, "p3");
    // A suggestion by percents: one entry with its shares.
    build.answer->value().stretches.reset();
    // The parts are still there, only their times are gone, so both become shares of a single
    // entry.
    requests = DayReview::entryRequests(untrackedAtNine({"p1"}), *stub.tracker, *f.advisor);
    ASSERT_TRUE(requests);
    ASSERT_EQ(requests->size(), 1u);
    EXPECT_EQ(requests->at(0).details.shares.size(), 2u);

    // Suggestions off: one entry over the whole stretch, the engine not asked.
    const int asked = *build.calls;
    f.settings->setUseAgentLogs(false);
    requests = DayReview::entryRequests(untrackedAtNine({"p2"}), *stub.tracker, *f.advisor);
    ASSERT_TRUE(requests);
    ASSERT_EQ(requests->size(), 1u);
    EXPECT_EQ(requests->at(0).details.projectId, "p2");
    // The two-part answer is still held by `build`; with suggestions off it leaves no trace in the
    // entry.
    EXPECT_TRUE(requests->at(0).details.shares.empty());
    EXPECT_EQ(*build.calls, asked);
}

TEST_F(DayReviewPrepareTest, RulesBlockOnlyOnceLoaded)
{
    make();
    // An entry made from a stretch has an empty description, so a rule that asks for one is sure
    // to hit it.
    const auto untracked = ReviewItem::untracked(untrackedAtNine({"p2"}));
    EXPECT_FALSE(prepare(untracked)) << "no rules loaded: nothing blocks";
    require(true);
    EXPECT_EQ(prepare(untracked), (SplitApplier::Blocker{SplitApplier::Details{"Needs a description"}}));
    // Rules that are loaded but ask for nothing behave like no rules at all.
    require(false);
    EXPECT_FALSE(prepare(untracked));
}

TEST_F(DayReviewPrepareTest, Drifts)
{
    make();
    const auto split = splitEntry("s1", march(5, 9), march(5, 11), {share("p1", 50), share("p2", 50)});
    // The moment has to lie strictly between 09:00 and 11:00. At either end one of the two parts
    // would have no length, and that is refused like a moment outside the entry.
    struct Case {
        const char* name;
        Instant moment;
        bool prepared;
    } cases[] = {
        {"inside", march(5, 10), true},
        {"at the start", march(5, 9), false},
        {"at the stop", march(5, 11), false},
        {"before", march(5, 8), false},
        {"after", march(5, 12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = prepare(ReviewItem::drift(DriftOffer{split, Drift::joined("p3", c.moment), "p1//50,p2//50"}));
        if (c.prepared)
            EXPECT_FALSE(answer);
        else
            EXPECT_EQ(answer, timesChanged);
    }

    // A running entry's drift after its start is prepared; only the part
    // before the moment is checked.
    auto running = split;
    // Without a stop, only the start limits the moment; 10:00 is after 09:00, so the drift passes.
    running.stop.reset();
    running.description.clear();
    const auto offer = ReviewItem::drift(DriftOffer{running, Drift::quiet({"p1"}, march(5, 10)), "p1//50,p2//50"});
    EXPECT_FALSE(prepare(offer));
    require(false, true);
    // The drift has not changed since it passed above; the tag rule alone now blocks it.
    EXPECT_EQ(prepare(offer), (SplitApplier::Blocker{SplitApplier::Details{"Needs a tag"}}));
}

TEST_F(DayReviewPrepareTest, Splits)
{
    make();
    // Runs from 09:00 to 11:00, and the offer below cuts it at 10:00, so the cut lies inside as
    // long as the times hold.
    const auto e1 = entry("e1", march(5, 9), march(5, 11), "p1");
    const SplitOffer offer{e1, twoParts(march(5, 9), march(5, 10), march(5, 11))};
    EXPECT_FALSE(prepare(ReviewItem::split(offer)));

    // The tracker's current entry decides: its times moved.
    auto moved = e1;
    // The offer still carries its old copy with the 09:00 start. The blocker can only come from
    // the tracker's entry, whose new start at 10:30 lies after the cut.
    moved.start = march(5, 10, 30);
    stub.setEntries({moved});
    EXPECT_EQ(prepare(ReviewItem::split(offer)), timesChanged);
    // Takes the moved entry away again, or the cases below could be stopped by its times instead
    // of the missing project.
    stub.setEntries({});

    // A part on a repository without a project: a project is missing.
    SplitSuggestion unlinked = offer.suggestion;
    // The part and its stretch both get the repository, so the suggestion says the same by time
    // and by percents.
    unlinked.parts[1].target = Target::repository(repo("scratch"));
    (*unlinked.stretches)[1].target = unlinked.parts[1].target;
    EXPECT_EQ(prepare(ReviewItem::split(SplitOffer{e1, unlinked})), SplitApplier::Blocker{SplitApplier::Unlinked{}});
    // Without stretches the suggestion goes by percents, and a missing project has to block that
    // form as well.
    unlinked.stretches.reset();
    EXPECT_EQ(prepare(ReviewItem::split(SplitOffer{e1, unlinked})), SplitApplier::Blocker{SplitApplier::Unlinked{}});
}

TEST(DayReviewProjectOfTest, LooksUpTheCatalog)
{
    TrackerStub stub;
    stub.setProjects(reviewProjects);
    ASSERT_TRUE(DayReview::projectOf("p2", *stub.tracker));
    EXPECT_EQ(DayReview::projectOf("p2", *stub.tracker)->name, "Search");
    // An id the catalog lacks gives a null pointer, so callers have to check before they read the
    // project.
    EXPECT_EQ(DayReview::projectOf("p9", *stub.tracker), nullptr);
}

} // namespace DayReviewPrepareTests
