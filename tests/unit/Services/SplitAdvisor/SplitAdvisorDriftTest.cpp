// Statements of split entries, drift, change offers and the drift texts.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "AdvisorCases.h"
#include "Coding/Codec.h"
#include "Support/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace SplitAdvisorDriftTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::ChangeOffer;
using Quorvel::DriftOffer;
using Quorvel::SplitAdvisor;
using Quorvel::SplitOffer;
using QuorvelKit::SplitDrift::Drift;
using Statement = SplitAdvisor::Statement;

namespace {

// Passed both to the tracker stub and straight to drift(), so both routes see the same three
// projects. No p9 is among them, which lets the text cases ask for the wording of an unknown
// project.
const std::vector<QuorvelAPI::ProjectResponse> driftProjects{project("p1", "Billing"), project("p2", "Search"),
                                                             project("p3", "Gamma")};

// An advisor launched at 08:00 on 5 March that places repository "a" on p1,
// "b" on p2 and "c" on p3.
class SplitAdvisorDriftTest : public ::testing::Test {
protected:
    AdvisorFixture f;
    TrackerStub stub;

    // The links go in before a day is kept, so segments of a, b and c already have a project when
    // a test asks for drift. Seams are moved into the advisor; a test that wants its own engine
    // has to fill them before this call.
    SplitAdvisor& make(SplitAdvisor::Seams seams = {})
    {
        // Has to come before the advisor is built: the launch time decides whether a statement
        // counts from the entry's start or from the first check.
        f.clock = march(5, 8);
        SplitAdvisor& advisor = f.make(std::move(seams));
        advisor.linkRepository(repo("a"), "p1");
        advisor.linkRepository(repo("b"), "p2");
        advisor.linkRepository(repo("c"), "p3");
        stub.setProjects(driftProjects);
        return advisor;
    }
    // Keeps 5 March with exactly these segments and no learned links, so the links made above are
    // what places the work.
    void keep(SplitAdvisor& advisor, std::vector<AttentionSegment> segments)
    {
        advisor.keepDays({activity(marchDay(5), std::move(segments))}, {}, utcTime());
    }
    // a quiet from 09:30 while b works on.
    void keepQuietA(SplitAdvisor& advisor)
    {
        // Both repositories start at 09:00, but a stops at 09:30 and b runs to 11:00. Asked at
        // 11:00, p1 has had no work for 90 minutes while p2 has, which is the quiet drift the
        // tests below expect.
        keep(advisor, {segment(repo("a"), march(5, 9), march(5, 9, 30)), segment(repo("b"), march(5, 9), march(5, 11))});
    }
    // No stop and two shares make this a running split, the kind of entry drift looks at. It
    // starts at 09:00, an hour after launch, so its statement counts from 09:00.
    static QuorvelAPI::TimeEntryResponse running(const char* id = "e1")
    {
        return splitEntry(id, march(5, 9), std::nullopt, {share("p1", 50), share("p2", 50)});
    }
};

} // namespace

// ---- Statements ----

TEST_F(SplitAdvisorDriftTest, AStatementCountsFromTheStartOrTheFirstCheck)
{
    SplitAdvisor& advisor = make();
    const auto afterLaunch = running("e1");
    auto beforeLaunch = running("e2");
    // One hour before the 08:00 launch. The advisor cannot vouch for the split before it ran, so
    // this statement counts from the check at 10:00 instead of from 07:00.
    beforeLaunch.start = march(5, 7);
    EXPECT_EQ(advisor.checkRunningEntry(afterLaunch, march(5, 10))->at, march(5, 9));
    EXPECT_EQ(advisor.checkRunningEntry(beforeLaunch, march(5, 10))->at, march(5, 10));
    // The stored one answers while the parts hold.
    EXPECT_EQ(advisor.checkRunningEntry(afterLaunch, march(5, 11))->at, march(5, 9));

    // A changed split: replaced from now, both flags cleared.
    advisor.recordStatement("e1", Statement{"p1//50,p2//50", march(5, 9), true, true});
    auto changed = afterLaunch;
    // The stored key reads p1//50,p2//50 and these shares give p1//70,p2//30. The mismatch is what
    // makes the check write a new statement; the gap between the slashes is the missing task.
    changed.shares = {share("p1", 70), share("p2", 30)};
    const auto replaced = advisor.checkRunningEntry(changed, march(5, 11));
    EXPECT_EQ(*replaced, (Statement{"p1//70,p2//30", march(5, 11), false, false}));

    // A stopped entry without a statement of its parts has none.
    EXPECT_FALSE(advisor.checkRunningEntry(splitEntry("e3", march(5, 9), march(5, 10), {share("p1", 50), share("p2", 50)}),
                                           march(5, 11)));
    // Asking about a stopped entry must not leave a record behind either.
    EXPECT_FALSE(advisor.statements().count("e3"));
}

TEST_F(SplitAdvisorDriftTest, TheTwentyNewestStatementsAreKept)
{
    SplitAdvisor& advisor = make();
    // The times run from 09:01 for e0 to 09:20 for e19, all different, so it is certain which
    // statement is the oldest once the twenty-first arrives at 10:00.
    for (int i = 0; i < 20; ++i)
        advisor.recordStatement(QStringLiteral("e%1").arg(i), Statement{"p1//100", march(5, 9, i + 1), false, false});
    advisor.recordStatement("new", Statement{"p1//100", march(5, 10), false, false});
    EXPECT_EQ(advisor.statements().size(), 20u);
    EXPECT_FALSE(advisor.statements().count("e0")) << "the oldest goes";
    EXPECT_TRUE(advisor.statements().count("new"));
    // 08:00 is earlier than every statement still kept. Trimming goes by the statement's time and
    // not by the order of recording, so the newcomer itself falls out and the other twenty stay.
    advisor.recordStatement("oldest", Statement{"p1//100", march(5, 8), false, false});
    EXPECT_EQ(advisor.statements().size(), 20u);
    EXPECT_FALSE(advisor.statements().count("oldest")) << "a new statement that is the oldest is the one dropped";

    // Stored as JSON, "at" in seconds since 2001, and read back whole.
    const QJsonObject stored = QJsonDocument::fromJson(*f.defaults->dataValue("splitStatements")).object();
    // 978307200 is the number of seconds from the start of 1970 to the start of 2001, both in UTC,
    // so the subtraction moves the Unix time to the stored epoch.
    EXPECT_DOUBLE_EQ(stored["new"].toObject()["at"].toDouble(), march(5, 10).secondsSince1970() - 978307200.0);
    // Shares the store and the clock with the first advisor. Equal statements therefore show that
    // the stored form loses neither the keys, the times nor the flags.
    SplitAdvisor reread(nullptr, nullptr, f.defaults, f.clock);
    EXPECT_EQ(reread.statements(), advisor.statements());
}

// ---- Drift ----

TEST_F(SplitAdvisorDriftTest, ADriftUntilItsStatementIsAnswered)
{
    SplitAdvisor& advisor = make();
    keepQuietA(advisor);
    const auto e1 = running();
    // No check is made beforehand: asking for the drift is enough to have a statement for e1, and
    // the offer carries its key so that a later answer can be matched to it.
    const std::optional<DriftOffer> offer = advisor.drift(e1, utcTime(), driftProjects, march(5, 11));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->drift, Drift::quiet({"p1"}, march(5, 9, 30)));
    EXPECT_EQ(offer->statement, "p1//50,p2//50");
    EXPECT_FALSE(advisor.drift(entry("e9", march(5, 9), std::nullopt, "p1"), utcTime(), driftProjects, march(5, 11)))
        << "an unsplit entry has no drift";

    advisor.setDriftOffer(offer);
    // Read just before the answer, so the expected step of one belongs to answerDrift alone.
    const qint64 answers = advisor.answers();
    advisor.answerDrift(*offer);
    EXPECT_FALSE(advisor.driftOffer());
    EXPECT_EQ(advisor.answers(), answers + 1);
    // Same entry, same kept day and same moment as the first question. The answered statement is
    // the one thing that differs, and it silences the drift.
    EXPECT_FALSE(advisor.drift(e1, utcTime(), driftProjects, march(5, 11)));

    // A new split brings the drift back from then on.
    auto resplit = e1;
    resplit.shares = {share("p1", 40), share("p2", 60)};
    // The changed shares replace the answered statement by a fresh one from 09:15. The quiet
    // stretch begins at 09:30, after that moment, so it counts against the new split.
    advisor.checkRunningEntry(resplit, march(5, 9, 15));
    EXPECT_TRUE(advisor.drift(resplit, utcTime(), driftProjects, march(5, 11)));
}

TEST_F(SplitAdvisorDriftTest, ADismissedEntryHasNoDrift)
{
    SplitAdvisor& advisor = make();
    keepQuietA(advisor);
    // The kept day and the entry are those that give a drift in the test above, so the empty
    // result below comes from the dismissal.
    advisor.dismissSuggestion("e1", "w1");
    EXPECT_FALSE(advisor.drift(running(), utcTime(), driftProjects, march(5, 11)));
}

TEST_F(SplitAdvisorDriftTest, AStaleAnswerClearsTheOffersAndAnswersNothing)
{
    SplitAdvisor& advisor = make();
    keepQuietA(advisor);
    const auto e1 = running();
    const DriftOffer offer = *advisor.drift(e1, utcTime(), driftProjects, march(5, 11));
    auto resplit = e1;
    resplit.shares = {share("p1", 40), share("p2", 60)};
    // The offer was made for p1//50,p2//50, while the statement is now p1//40,p2//60. Answering
    // the old offer must not mark the new split as answered, because the user never saw a drift
    // for it.
    advisor.checkRunningEntry(resplit, march(5, 11));
    advisor.setDriftOffer(offer);
    // A split offer is set beside the drift offer to show that a stale answer clears both.
    advisor.setOffer(SplitOffer{e1, {}});
    const qint64 answers = advisor.answers();
    advisor.answerDrift(offer);
    EXPECT_FALSE(advisor.driftOffer());
    EXPECT_FALSE(advisor.offer());
    EXPECT_EQ(advisor.answers(), answers);
    // The new statement stays open, so a later drift of the new split can still be offered.
    EXPECT_FALSE(advisor.statements().at("e1").answered);
}

TEST_F(SplitAdvisorDriftTest, ANotifiedDriftIsNoLongerAChangeOffer)
{
    SplitAdvisor& advisor = make();
    keepQuietA(advisor);
    const auto e1 = running();
    // The last argument is the minimum length of a stretch in seconds. The quiet has lasted from
    // 09:30 to 11:00, well past 900 seconds.
    const std::optional<ChangeOffer> change = advisor.changeOffer(e1, *stub.tracker, march(5, 11), 900);
    ASSERT_TRUE(change);
    ASSERT_TRUE(std::holds_alternative<DriftOffer>(*change));
    // For a drift the mark is the notified flag on the entry's statement. It stops further change
    // offers but leaves the statement unanswered, which is why drift() still reports it below.
    advisor.markOffered(*change);
    EXPECT_TRUE(advisor.statements().at("e1").notified);
    EXPECT_FALSE(advisor.changeOffer(e1, *stub.tracker, march(5, 11), 900));
    EXPECT_TRUE(advisor.drift(e1, utcTime(), driftProjects, march(5, 11))) << "the views still see it";
}

TEST_F(SplitAdvisorDriftTest, ASwitchOfferAfterTheMinimumOncePerRun)
{
    // Stands in for the engine. Its answer is filled in after the advisor has been built and is
    // read through a pointer, so the advisor works with the answer set below.
    CountingBuild engine;
    SplitAdvisor::Seams seams;
    seams.build = engine.build();
    SplitAdvisor& advisor = make(std::move(seams));
    // An empty day is enough, but it must be kept: with no kept day in the entry's interval the
    // engine is not asked at all.
    keep(advisor, {});
    *engine.answer = twoParts(march(5, 9), march(5, 10), march(5, 11));
    const auto e1 = entry("e1", march(5, 9), std::nullopt, "p1");
    // 10:14:59 is 899 seconds after the change of project at 10:00, one short of the minimum. At
    // 10:15 the 900 seconds are full and the offer appears, so the limit itself counts as reached.
    EXPECT_FALSE(advisor.changeOffer(e1, *stub.tracker, *march(5, 10, 15).addingSeconds(-1), 900));
    const std::optional<ChangeOffer> change = advisor.changeOffer(e1, *stub.tracker, march(5, 10, 15), 900);
    ASSERT_TRUE(change);
    ASSERT_TRUE(std::holds_alternative<SplitOffer>(*change));
    EXPECT_EQ(std::get<SplitOffer>(*change).entry.id, "e1");
    advisor.markOffered(*change);
    // Switch offers are remembered by entry id and not in a statement, since an unsplit entry has
    // none.
    EXPECT_TRUE(advisor.offeredSwitches().count("e1"));
    EXPECT_FALSE(advisor.changeOffer(e1, *stub.tracker, march(5, 10, 30), 900));

    // The first stretch must be the entry's own project, the second another.
    const auto e2 = entry("e2", march(5, 9), std::nullopt, "p2");
    EXPECT_FALSE(advisor.changeOffer(e2, *stub.tracker, march(5, 10, 30), 900));
    // Without a project there is nothing the first stretch could match, so no switch can be
    // offered. Neither e2 nor e3 was marked before, so the once-per-run rule plays no part here.
    const auto e3 = entry("e3", march(5, 9), std::nullopt);
    EXPECT_FALSE(advisor.changeOffer(e3, *stub.tracker, march(5, 10, 30), 900));
}

// ---- Texts ----

TEST_F(SplitAdvisorDriftTest, DriftTexts)
{
    const QuorvelKit::Catalog catalog(driftProjects);
    // Three shares, so that after quiet projects are taken out one or two names remain for the
    // question: p1 quiet leaves Search and Gamma.
    const auto e1 = splitEntry("e1", march(5, 9), std::nullopt, {share("p1", 40), share("p2", 30), share("p3", 30)});
    const Instant half = march(5, 9, 30);
    const DriftOffer quietTwo{e1, Drift::quiet({"p1", "p2"}, half), "k"};
    const DriftOffer quietOne{e1, Drift::quiet({"p1"}, half), "k"};
    const DriftOffer joined{e1, Drift::joined("p3", half), "k"};
    // p9 is not in the catalog. The sentence, the question and the button title each need their
    // own wording for it, and all three are checked below.
    const DriftOffer joinedUnknown{e1, Drift::joined("p9", half), "k"};
    const auto h24 = utcTime();
    // Differs from h24 in the 12-hour clock, so the same instant reads 9:30 am instead of 09:30.
    const auto h12 = utcTime(1, true);

    struct Case {
        QString got;
        const char* expected;
    };
    const std::vector<Case> cases{
        {SplitAdvisor::driftStatement(quietTwo, catalog, h24), "Billing and Search have been quiet since 09:30"},
        {SplitAdvisor::driftActionTitle(quietTwo, catalog, h24), "End Split at 09:30"},
        {SplitAdvisor::driftStatement(quietOne, catalog, h24), "Billing has been quiet since 09:30"},
        {SplitAdvisor::driftQuestion(quietOne, catalog), "End the split then and continue on Search and Gamma?"},
        {SplitAdvisor::driftStatement(joined, catalog, h24), "Agents have been in Gamma since 09:30"},
        {SplitAdvisor::driftQuestion(joined, catalog), "Add Gamma to the split from then?"},
        {SplitAdvisor::driftActionTitle(joined, catalog, h24), "Add Gamma from 09:30"},
        {SplitAdvisor::driftStatement(joinedUnknown, catalog, h24), "Agents have been in another project since 09:30"},
        {SplitAdvisor::driftQuestion(joinedUnknown, catalog), "Add the project to the split from then?"},
        {SplitAdvisor::driftActionTitle(joinedUnknown, catalog, h24), "Add Project from 09:30"},
        {SplitAdvisor::driftActionTitle(quietOne, catalog, h12), "End Split at 9:30 am"},
        {SplitAdvisor::projectNamesText({"p1", "p9", "p3"}, catalog), "Billing, a project and Gamma"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
}

} // namespace SplitAdvisorDriftTests
