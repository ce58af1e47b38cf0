// The cached suggestion of every entry, the offers after a stop, their
// clearing and switch point, and the offer records.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "AdvisorCases.h"
#include "Support/CancelToken.h"
#include "support/Async.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace SplitAdvisorOffersTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::DriftOffer;
using Quorvel::EarlierStart;
using Quorvel::SplitAdvisor;
using Quorvel::SplitOffer;
using Quorvel::UntrackedBlock;
using QuorvelKit::SplitSuggestion;


namespace {

// The sleep seam: counts waits and runs the test's step after each.
struct FakeSleep {
    // Behind a shared pointer because the lambda from sleep() is handed over to the advisor. Its
    // copy of the pointer and this field share one int, so a test can read the count after the
    // run.
    std::shared_ptr<int> waits = std::make_shared<int>(0);
    // Read through the pointer at each wait, so a test may set the step after make() has already
    // handed the seam over. While it is empty a wait runs no step.
    std::shared_ptr<std::function<void(int)>> after = std::make_shared<std::function<void(int)>>();

    SplitAdvisor::Sleep sleep() const
    {
        // The lambda is a coroutine, so its captures live in the closure object and not in the
        // coroutine frame. The closure has to outlive the tasks it returns.
        return [waits = waits, after = after](std::chrono::milliseconds wait,
                                              QuorvelKit::CancelToken cancel) -> QCoro::Task<void> {
            EXPECT_EQ(wait, std::chrono::milliseconds(250));
            // Counted before the step and before the token is looked at. The step therefore sees 1
            // for the first wait, and a wait with a cancelled token is counted too.
            ++*waits;
            if (*after) (*after)(*waits);
            cancel.check();
            co_return;
        };
    }
};

class SplitAdvisorOffersTest : public ::testing::Test {
protected:
    AdvisorFixture f;
    CountingBuild engine;
    FakeSleep sleeper;
    TrackerStub stub;
    const std::vector<QuorvelAPI::ProjectResponse> projects{project("p1", "Billing"), project("p2", "Search")};

    // Wires the two fakes into a fresh advisor and fills the tracker stub with the two projects.
    // Tests set the engine's answer and the sleeper's step after this call, so both must be
    // reached through pointers and not copied here.
    SplitAdvisor& make()
    {
        SplitAdvisor::Seams seams;
        seams.build = engine.build();
        seams.sleep = sleeper.sleep();
        SplitAdvisor& advisor = f.make(std::move(seams));
        // The one kept day has no activity, so a suggestion in these tests comes from the engine's
        // prepared answer and not from recorded work.
        advisor.keepDays({emptyDay(marchDay(5))}, {}, utcTime());
        stub.setProjects(projects);
        return advisor;
    }
};

} // namespace

// ---- Suggestions ----

TEST_F(SplitAdvisorOffersTest, SplitAndDismissedEntriesGetNone)
{
    SplitAdvisor& advisor = make();
    *engine.answer = twoParts(march(5, 9), march(5, 10), march(5, 11));
    const auto split = splitEntry("e1", march(5, 9), march(5, 11), {share("p1", 50), share("p2", 50)});
    EXPECT_FALSE(advisor.suggestion(split, utcTime(), projects, f.clock));
    // Dismissals go by entry id: e2 here and e3 below have the same times and project, and just e3
    // gets a suggestion.
    advisor.dismissSuggestion("e2", "w1");
    EXPECT_FALSE(advisor.suggestion(entry("e2", march(5, 9), march(5, 11), "p1"), utcTime(), projects, f.clock));
    // The engine has an answer ready, so zero calls show that both entries were turned away before
    // it was asked. This check has to stand before the e3 line, which does expect a suggestion.
    EXPECT_EQ(*engine.calls, 0);
    EXPECT_TRUE(advisor.suggestion(entry("e3", march(5, 9), march(5, 11), "p1"), utcTime(), projects, f.clock));
}

// ---- Offers after a stop ----

TEST_F(SplitAdvisorOffersTest, AnEntryNeverFoundGivesNoneAfterTwentyLooks)
{
    SplitAdvisor& advisor = make();
    *engine.answer = twoParts(march(5, 9), march(5, 10), march(5, 11));
    stub.setEntries({entry("e1", march(5, 9), std::nullopt, "p1")}); // running: does not count
    const std::optional<SplitOffer> offer = QuorvelTest::waitFor(advisor.computeOffers("e1", stub.tracker.get()));
    EXPECT_FALSE(offer);
    // The seam expects 250 ms for each wait, so a real run would look for the entry for about 20 x
    // 250 ms = 5 seconds before giving up.
    EXPECT_EQ(*sleeper.waits, 20);
    EXPECT_EQ(f.loader.log->calls.size(), 0u);
}

TEST_F(SplitAdvisorOffersTest, CancelledWaitsStillCountAsWaits)
{
    SplitAdvisor& advisor = make();
    QuorvelKit::CancelToken cancel;
    // Cancelled before the call, so already the first wait gets a cancelled token. The count must
    // still reach 20, the same as in a run without cancelling.
    cancel.cancel();
    EXPECT_FALSE(QuorvelTest::waitFor(advisor.computeOffers("e1", stub.tracker.get(), cancel)));
    EXPECT_EQ(*sleeper.waits, 20);
}

TEST_F(SplitAdvisorOffersTest, AnEntryFoundAtTheThirdLookGetsItsOffer)
{
    SplitAdvisor& advisor = make();
    *engine.answer = twoParts(march(5, 9), march(5, 10), march(5, 11));
    *sleeper.after = [&](int waits) {
        // Runs inside the second wait. The first two looks find nothing, the entry appears before
        // the third, and the count stops at 2 because a found entry needs no further wait.
        if (waits == 2) stub.setEntries({entry("e1", march(5, 9), march(5, 11), "p1")});
    };
    QSignalSpy offered(&advisor, &SplitAdvisor::offerChanged);
    const std::optional<SplitOffer> offer = QuorvelTest::waitFor(advisor.computeOffers("e1", stub.tracker.get()));
    ASSERT_TRUE(offer);
    EXPECT_EQ(*sleeper.waits, 2);
    EXPECT_EQ(offer->id(), "e1");
    // computeOffers both returns the offer and keeps it in the advisor, and the signal is sent
    // once for the two.
    ASSERT_TRUE(advisor.offer());
    EXPECT_EQ(advisor.offer()->entry.id, "e1");
    EXPECT_EQ(offered.count(), 1);
}

TEST_F(SplitAdvisorOffersTest, OnlyAStrongSuggestionOfProjectsIsOffered)
{
    struct Case {
        const char* name;
        std::function<void(SplitSuggestion&)> change;
    };
    // Each change spoils one thing in a suggestion that is otherwise good enough to be offered, as
    // the test above shows with the same twoParts value.
    const std::vector<Case> cases{
        {"weak: low coverage", [](SplitSuggestion& s) { s.coverage = 0.5; }},
        {"a part on an unlinked repository",
         [](SplitSuggestion& s) {
             s.parts[1].target = Target::repository(repo("loose"));
             // The prompts move along with the part, so the suggestion stays consistent and the
             // unlinked repository is the one reason to refuse it.
             s.prompts[2].target = s.prompts[3].target = s.parts[1].target;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitAdvisor& advisor = make();
        SplitSuggestion s = twoParts(march(5, 9), march(5, 10), march(5, 11));
        c.change(s);
        *engine.answer = s;
        stub.setEntries({entry("e1", march(5, 9), march(5, 11), "p1")});
        // An offer for another entry serves as a marker. If a refused suggestion cleared or
        // replaced the stored offer, e0 would be gone afterwards.
        advisor.setOffer(SplitOffer{entry("e0", march(5, 7), march(5, 8)), {}});
        EXPECT_FALSE(QuorvelTest::waitFor(advisor.computeOffers("e1", stub.tracker.get())));
        ASSERT_TRUE(advisor.offer());
        EXPECT_EQ(advisor.offer()->entry.id, "e0") << "the offer keeps its value";
    }
}

TEST_F(SplitAdvisorOffersTest, ASplitEntrySetsTheDriftOfferAndAnswersNone)
{
    SplitAdvisor& advisor = make();
    stub.setEntries({splitEntry("e1", march(5, 9), march(5, 11), {share("p1", 50), share("p2", 50)})});
    // Set beforehand so that the empty drift offer below proves a change. Without it, the check
    // would also pass if computeOffers never touched the value.
    advisor.setDriftOffer(DriftOffer{entry("e0", march(5, 7), march(5, 8)),
                                     QuorvelKit::SplitDrift::Drift::quiet({"p1"}, march(5, 7, 30)), "p1//100"});
    EXPECT_FALSE(QuorvelTest::waitFor(advisor.computeOffers("e1", stub.tracker.get())));
    EXPECT_FALSE(advisor.driftOffer()) << "a stopped entry without a statement has no drift";
    EXPECT_EQ(*engine.calls, 0);
}

TEST_F(SplitAdvisorOffersTest, DisabledGivesNone)
{
    SplitAdvisor& advisor = make();
    *engine.answer = twoParts(march(5, 9), march(5, 10), march(5, 11));
    stub.setEntries({entry("e1", march(5, 9), march(5, 11), "p1")});
    // The entry has stopped and the engine has an answer, so the setting is the one thing left
    // that can hold the offer back.
    f.settings->setUseAgentLogs(false);
    EXPECT_FALSE(QuorvelTest::waitFor(advisor.computeOffers("e1", stub.tracker.get())));
    EXPECT_EQ(*sleeper.waits, 0);
}

TEST_F(SplitAdvisorOffersTest, ClearingKeepsTheOffersOfOtherEntries)
{
    SplitAdvisor& advisor = make();
    const auto e1 = entry("e1", march(5, 9), march(5, 11), "p1");
    advisor.setOffer(SplitOffer{e1, {}});
    advisor.setDriftOffer(DriftOffer{e1, QuorvelKit::SplitDrift::Drift::quiet({"p1"}, march(5, 10)), "p1//100"});
    // Both stored offers belong to e1, so clearing for e2 must leave the two in place; the same
    // call with e1 then removes them.
    advisor.clearOffers(QStringLiteral("e2"));
    EXPECT_TRUE(advisor.offer());
    EXPECT_TRUE(advisor.driftOffer());
    advisor.clearOffers(QStringLiteral("e1"));
    EXPECT_FALSE(advisor.offer());
    EXPECT_FALSE(advisor.driftOffer());
    advisor.setOffer(SplitOffer{e1, {}});
    // Without an id the offer is cleared whatever entry it belongs to.
    advisor.clearOffers();
    EXPECT_FALSE(advisor.offer());
}

TEST_F(SplitAdvisorOffersTest, TheSwitchPointNeedsExactlyTwoStretches)
{
    const auto e1 = entry("e1", march(5, 9), march(5, 11), "p1");
    SplitSuggestion two = twoParts(march(5, 9), march(5, 10), march(5, 11));
    // The switch point is the project of the second stretch and the time it begins: p1 runs from 9
    // to 10 and p2 from 10 to 11, which gives p2 at 10.
    EXPECT_EQ(SplitAdvisor::splitOffer(SplitOffer{e1, two}), (std::pair{QString("p2"), march(5, 10)}));
    SplitSuggestion three = two;
    // Here p1 comes back at 10:30, so there are two switches and no single point could describe
    // the split.
    three.stretches = std::vector<SplitSuggestion::Stretch>{{Target::project("p1"), {march(5, 9), march(5, 10)}},
                                                           {Target::project("p2"), {march(5, 10), march(5, 10, 30)}},
                                                           {Target::project("p1"), {march(5, 10, 30), march(5, 11)}}};
    EXPECT_FALSE(SplitAdvisor::splitOffer(SplitOffer{e1, three}));
    SplitSuggestion none = two;
    // The stretches are optional. A suggestion without them still has its parts, but no order in
    // time to take a switch from.
    none.stretches.reset();
    EXPECT_FALSE(SplitAdvisor::splitOffer(SplitOffer{e1, none}));
}

// ---- Records ----

TEST_F(SplitAdvisorOffersTest, AnEqualDriftOfferNotifiesNobody)
{
    SplitAdvisor& advisor = make();
    using QuorvelKit::SplitDrift::Drift;
    auto e1 = entry("e1", march(5, 9), march(5, 11), "p1");
    const DriftOffer offer{e1, Drift::quiet({"p1"}, march(5, 10)), "p1//50,p2//50"};
    QSignalSpy changed(&advisor, &SplitAdvisor::driftOfferChanged);
    advisor.setDriftOffer(offer);
    // Built anew from equal values, so the advisor must compare contents and not the identity of
    // the object.
    advisor.setDriftOffer(DriftOffer{e1, Drift::quiet({"p1"}, march(5, 10)), "p1//50,p2//50"});
    EXPECT_EQ(changed.count(), 1);
    // The version alone changes. It counts in the comparison because the offer carries the whole
    // entry, so the third call notifies again.
    e1.version = "2";
    advisor.setDriftOffer(DriftOffer{e1, Drift::quiet({"p1"}, march(5, 10)), "p1//50,p2//50"});
    EXPECT_EQ(changed.count(), 2) << "a new version of the entry";
    advisor.setOffer(SplitOffer{e1, {}});
    // The spy starts after the first setOffer, so the count of 1 belongs to the second call, which
    // brings an equal offer.
    QSignalSpy offered(&advisor, &SplitAdvisor::offerChanged);
    advisor.setOffer(SplitOffer{e1, {}});
    EXPECT_EQ(offered.count(), 1) << "split offers are never compared";
}

TEST(SplitOfferRecords, EarlierStartNamesTheOtherProject)
{
    struct Case {
        const char* name;
        QuorvelAPI::TimeEntryResponse entry;
        std::optional<QString> projectId;
        std::optional<QString> expected;
    };
    const Instant start = march(5, 9);
    // A project is named when the stretch has one, the entry has at least one, and the stretch's
    // project is not among the entry's. For a split each share counts: p2 is found in p1 and p2,
    // but not in p1 and p3.
    const std::vector<Case> cases{
        {"no project on the stretch", entry("e", start, std::nullopt, "p1"), std::nullopt, std::nullopt},
        {"an entry without project", entry("e", start, std::nullopt), "p2", std::nullopt},
        {"the entry's own project", entry("e", start, std::nullopt, "p2"), "p2", std::nullopt},
        {"another project", entry("e", start, std::nullopt, "p1"), "p2", "p2"},
        {"a split with the project", splitEntry("e", start, std::nullopt, {share("p1", 50), share("p2", 50)}), "p2",
         std::nullopt},
        {"a split without it", splitEntry("e", start, std::nullopt, {share("p1", 50), share("p3", 50)}), "p2", "p2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        EXPECT_EQ((EarlierStart{c.entry, start, c.projectId}.otherProjectId()), c.expected);
    }
}

TEST(SplitOfferRecords, BlocksOfOneMinuteShareTheirIdButNotTheirValue)
{
    QuorvelKit::UntrackedActivity::Stretch first;
    first.range = {march(5, 10, 15), march(5, 11)};
    QuorvelKit::UntrackedActivity::Stretch second = first;
    // 20 seconds after 10:15 is still minute 10 x 60 + 15 = 615, so the two ids agree while the
    // ranges, and with them the values, differ.
    second.range.start = *first.range.start.addingSeconds(20);
    const UntrackedBlock a{marchDay(5), first, 615};
    const UntrackedBlock b{marchDay(5), second, 615};
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(a.id(), marchDay(5).description() + "|615");
    EXPECT_NE(a, b);
    // The day is written with leading zeros and the minute without padding. Tests of stored
    // dismissals rely on this same form.
    EXPECT_EQ((UntrackedBlock{DayKey{2025, 3, 4}, {}, 0}.id()), "2025-03-04|0");
}

} // namespace SplitAdvisorOffersTests
