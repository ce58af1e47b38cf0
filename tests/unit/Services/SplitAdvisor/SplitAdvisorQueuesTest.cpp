// The merges of the server's ignored repositories and links under the unsent
// choices, dismissals, put-offs and the ids of review items.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "AdvisorCases.h"
#include "Records/RepositoryLinkResponse.h"
#include "Services/Review/ReviewItem.h"
#include "Support/UserDefaults.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace SplitAdvisorQueuesTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::ReviewItem;
using Quorvel::SplitAdvisor;
using Quorvel::UnsentLink;
using QuorvelKit::BranchRule;

namespace {

// The same identities that repo("app") and repo("web") carry, so the maps filled through the
// advisor's calls can be looked up by these keys.
const QString appId = identityOf(QStringLiteral("app"));
const QString webId = identityOf(QStringLiteral("web"));

QuorvelAPI::BranchRuleDto ruleDto(const char* pattern, const char* projectId)
{
    QuorvelAPI::BranchRuleDto dto;
    dto.pattern = QString::fromLatin1(pattern);
    dto.projectId = QString::fromLatin1(projectId);
    return dto;
}

// The defaults describe a row of workspace w1 without branch rules. A row with no projectId stands
// for a repository linked to no project, which is not the same as having no row at all.
QuorvelAPI::RepositoryLinkResponse linkRow(const QString& identity, const char* name, std::optional<QString> projectId,
                                           std::optional<QString> workspaceId = QStringLiteral("w1"),
                                           std::vector<QuorvelAPI::BranchRuleDto> rules = {})
{
    QuorvelAPI::RepositoryLinkResponse link;
    link.identity = identity;
    link.name = QString::fromLatin1(name);
    link.projectId = std::move(projectId);
    link.workspaceId = std::move(workspaceId);
    link.branchRules = std::move(rules);
    return link;
}

// The cast is not checked at run time: it holds as long as the fixture creates its defaults as
// MemoryUserDefaults. The tests need that type for writes(), which shows whether a call stored
// anything.
QuorvelKit::MemoryUserDefaults& memory(AdvisorFixture& f)
{
    return static_cast<QuorvelKit::MemoryUserDefaults&>(*f.defaults);
}

// The account is part of the hash, so a test that expects a match has to call setAccount with the
// same "ann".
QString hashOf(const QString& identity) { return QuorvelKit::IgnoredRepositories::hash(identity, QStringLiteral("ann")); }

} // namespace

// ---- Pulled ignored repositories ----

TEST(SplitAdvisorQueues, PulledIgnoresLieUnderTheUnsentOnes)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    advisor.setAccount(QStringLiteral("ann"));
    advisor.setIgnoredHashes({QStringLiteral("h1"), QStringLiteral("h2")});
    // True is a queued ignore and adds its hash to the pulled set; false is a queued return and
    // takes its hash out.
    advisor.setUnsentIgnores({{QStringLiteral("h2"), true}, {QStringLiteral("h3"), false}});

    // The server still lacks h2 and still has h3: with the overlay, the same set.
    const auto writes = memory(f).writes();
    QSignalSpy changed(&advisor, &SplitAdvisor::ignoredHashesChanged);
    advisor.applyPulledIgnores({QStringLiteral("h1"), QStringLiteral("h3")});
    EXPECT_EQ(memory(f).writes(), writes) << "an equal result stores nothing";
    EXPECT_EQ(changed.count(), 0);

    // A hash dropped by the server goes; the queued one stays.
    advisor.applyPulledIgnores({QStringLiteral("h3")});
    // The pulled set is h3. The queue adds h2 and removes h3, which leaves h2; h1 is neither
    // pulled nor queued and so disappears.
    EXPECT_EQ(advisor.ignoredHashes(), (std::set<QString>{QStringLiteral("h2")}));
    EXPECT_GT(memory(f).writes(), writes);
}

TEST(SplitAdvisorQueues, ANewlyIgnoredLinkedRepositoryIsForgottenWithoutAnUnlink)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    advisor.setAccount(QStringLiteral("ann"));
    // "app" is known by its recorded name, "web" only through the kept days.
    advisor.linkRepository(repo("app"), "p1");
    advisor.keepDays({activity(marchDay(5), {segment(repo("web"), march(5, 9), march(5, 10))})}, {}, utcTime());
    advisor.applyServerLinks({{webId, QStringLiteral("p2")}}, {}, {}, {});
    // linkRepository above queued a link. The queue is emptied here so that an empty queue at the
    // end can show that ignoring added no unlink.
    advisor.setUnsentLinks({});
    // Only web gets a recorded name. For app the advisor has to fall back on the name it knows
    // from the link.
    advisor.setIgnoredNames({{hashOf(webId), QStringLiteral("Web (recorded)")}});

    advisor.applyPulledIgnores({hashOf(appId), hashOf(webId)});
    EXPECT_EQ(advisor.ignoredHashes(), (std::set<QString>{hashOf(appId), hashOf(webId)}));
    EXPECT_FALSE(advisor.chosen().count(appId));
    EXPECT_FALSE(advisor.chosen().count(webId));
    EXPECT_TRUE(advisor.unsentLinks().empty()) << "no unlink is queued";
    EXPECT_EQ(advisor.ignoredNames().at(hashOf(appId)), QStringLiteral("app"));
    EXPECT_EQ(advisor.ignoredNames().at(hashOf(webId)), QStringLiteral("Web (recorded)")) << "the recorded name first";
    // What came from the server must not be queued to be sent back to it.
    EXPECT_TRUE(advisor.unsentIgnores().empty());
    // A second advisor over the same defaults sees just what was stored, so equal sets show that
    // the pulled ignores were saved and not merely kept in memory.
    SplitAdvisor reread(nullptr, nullptr, f.defaults, f.clock);
    EXPECT_EQ(reread.ignoredHashes(), advisor.ignoredHashes());
}

TEST(SplitAdvisorQueues, PulledIgnoresNeedAnAccount)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    advisor.linkRepository(repo("app"), "p1");
    // Taken after the link is made, so that a later difference could come from the pull alone.
    const auto writes = memory(f).writes();
    // The hash belongs to the linked repository. Without an account the pull is dropped whole: no
    // hash is taken over, the link stays and nothing is written.
    advisor.applyPulledIgnores({hashOf(appId)});
    EXPECT_TRUE(advisor.ignoredHashes().empty());
    EXPECT_EQ(advisor.chosen().at(appId), QStringLiteral("p1"));
    EXPECT_EQ(memory(f).writes(), writes);
}

// ---- Pulled links ----

struct PullCase {
    const char* name;
    // Runs on a fresh advisor before the pull and sets up its state, mostly the user's choices
    // that the server does not have yet.
    std::function<void(SplitAdvisor&)> before;
    std::vector<QuorvelAPI::RepositoryLinkResponse> pulled;
    // The open workspace, which decides between several rows for one repository; empty when none
    // is open.
    std::optional<QString> workspace;
    // This and the two fields below are the complete state expected after the pull. They are
    // compared whole, so a leftover link, rule or mark fails the case.
    std::map<QString, QString> chosen;
    std::map<QString, std::vector<BranchRule>> rules;
    std::set<QString> noProject;
};

TEST(SplitAdvisorQueues, PulledLinksMergeUnderTheUnsentOnes)
{
    const auto rulesOf = [](const char* pattern, const char* projectId) {
        // Built through fromDto, the form in which pulled rules arrive, so that expected and
        // merged rules can be compared directly.
        return std::vector<BranchRule>{BranchRule::fromDto(ruleDto(pattern, projectId))};
    };
    const std::vector<PullCase> cases{
        {"an ignored repository is dropped",
         [](SplitAdvisor& a) {
             // hashOf works with "ann", so the pulled app row is recognised as ignored only under
             // this account.
             a.setAccount(QStringLiteral("ann"));
             a.setIgnoredHashes({hashOf(appId)});
         },
         {linkRow(appId, "app", "pA"), linkRow(webId, "web", "pW")}, "w1",
         {{webId, "pW"}}, {}, {}},
        {"a queued link to B survives a pulled A",
         [](SplitAdvisor& a) { a.linkRepository(repo("app"), "pB"); },
         {linkRow(appId, "app", "pA")}, "w1",
         {{appId, "pB"}}, {}, {}},
        {"a queued change to automatic removes the pulled link",
         [](SplitAdvisor& a) { a.setLink(repo("app"), std::nullopt); },
         {linkRow(appId, "app", "pA", "w1", {ruleDto("fix/*", "pF")})}, "w1",
         {}, {}, {}},
        {"queued empty rules remove the pulled rules",
         [](SplitAdvisor& a) { a.setBranchRules(repo("app"), "pA", {}); },
         {linkRow(appId, "app", "pA", "w1", {ruleDto("fix/*", "pF")})}, "w1",
         {{appId, "pA"}}, {}, {}},
        {"queued rules replace the pulled ones",
         [&](SplitAdvisor& a) { a.setBranchRules(repo("app"), "pA", rulesOf("main", "pM")); },
         {linkRow(appId, "app", "pA", "w1", {ruleDto("fix/*", "pF")})}, "w1",
         {{appId, "pA"}}, {{appId, rulesOf("main", "pM")}}, {}},
        {"a queued link without rules keeps the pulled rules",
         [](SplitAdvisor& a) { a.linkRepository(repo("app"), "pB"); },
         {linkRow(appId, "app", "pA", "w1", {ruleDto("fix/*", "pF")})}, "w1",
         {{appId, "pB"}}, {{appId, rulesOf("fix/*", "pF")}}, {}},
        {"a queued no-project mark",
         [](SplitAdvisor& a) { a.setLink(repo("app"), SplitAdvisor::LinkChoice::noProject()); },
         {linkRow(appId, "app", "pA")}, "w1",
         {}, {}, {appId}},
        {"a pulled link to no project",
         [](SplitAdvisor&) {},
         {linkRow(appId, "app", std::nullopt)}, "w1",
         {}, {}, {appId}},
        {"a repository the server no longer lists loses its link",
         [](SplitAdvisor& a) {
             // Put in as a link of the server and not as a choice of the user, so nothing queued
             // holds it once the pull no longer lists app.
             a.applyServerLinks({{appId, QStringLiteral("pA")}}, {}, {}, {});
         },
         {linkRow(webId, "web", "pW")}, "w1",
         {{webId, "pW"}}, {}, {}},
        {"the open workspace's row wins",
         [](SplitAdvisor&) {},
         {linkRow(appId, "app", "pB", QStringLiteral("wB")), linkRow(appId, "app", "pA", QStringLiteral("wA"))}, "wA",
         {{appId, "pA"}}, {}, {}},
        {"without an open workspace the first row wins",
         [](SplitAdvisor&) {},
         {linkRow(appId, "app", "pB", QStringLiteral("wB")), linkRow(appId, "app", "pA", QStringLiteral("wA"))},
         std::nullopt, {{appId, "pB"}}, {}, {}},
        {"with no row of the open workspace the first row wins",
         [](SplitAdvisor&) {},
         {linkRow(appId, "app", "pB", QStringLiteral("wB")), linkRow(appId, "app", "pA", QStringLiteral("wA"))}, "wC",
         {{appId, "pB"}}, {}, {}},
    };
    for (const PullCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, since the stored defaults would otherwise carry links and
        // queues over to the next one.
        AdvisorFixture f;
        SplitAdvisor& advisor = f.make();
        c.before(advisor);
        // Taken after the case's own step and before the pull, so the comparison below shows that
        // merging uses the queue without emptying it.
        const auto queued = advisor.unsentLinks();
        advisor.applyPulledLinks(c.pulled, c.workspace);
        EXPECT_EQ(advisor.chosen(), c.chosen);
        EXPECT_EQ(advisor.rules(), c.rules);
        EXPECT_EQ(advisor.noProject(), c.noProject);
        EXPECT_EQ(advisor.unsentLinks(), queued) << "the queue stays until the server accepts it";
        SplitAdvisor reread(nullptr, nullptr, f.defaults, f.clock);
        // Read back from the defaults: the merged links, and not the raw pulled ones, are what a
        // new advisor starts with.
        EXPECT_EQ(reread.chosen(), advisor.chosen());
    }
}

TEST(SplitAdvisorQueues, PulledNamesAloneChangeNothingStored)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    advisor.applyPulledLinks({linkRow(appId, "app", "pA", "w1", {})}, QStringLiteral("w1"));
    // The first pull brings a new link and may write. The counts are taken after it so that they
    // cover just the renaming pull.
    const auto writes = memory(f).writes();
    const qint64 inputs = advisor.inputs();
    QSignalSpy chosen(&advisor, &SplitAdvisor::chosenChanged);
    advisor.applyPulledLinks({linkRow(appId, "App Renamed", "pA", "w1", {})}, QStringLiteral("w1"));
    EXPECT_EQ(memory(f).writes(), writes);
    // A new name must not move this number, just as it must not write or signal a change of the
    // chosen links.
    EXPECT_EQ(advisor.inputs(), inputs);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(advisor.names().at(appId), QStringLiteral("App Renamed")) << "the names change in memory";
    // Pulled empty rule lists are dropped.
    EXPECT_TRUE(advisor.rules().empty());
}

// ---- Dismissals and put-offs ----

TEST(SplitAdvisorQueues, DismissingTwiceAppendsOnceAndQueuesOnce)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    // The offer is for the entry about to be dismissed, so it has to go together with the
    // suggestion.
    advisor.setOffer(Quorvel::SplitOffer{entry("e1", march(5, 9), march(5, 10)), {}});
    advisor.dismissSuggestion("e1", "w1");
    advisor.dismissSuggestion("e1", "w1");
    EXPECT_FALSE(advisor.offer());
    // The list is appended to, so the second call has to notice that e1 is already there;
    // otherwise it would hold e1 twice.
    EXPECT_EQ(f.defaults->stringListValue("dismissedSplitSuggestions"), QStringList{"e1"});
    EXPECT_EQ(advisor.unsentDismissals(), (std::map<QString, QString>{{"e1", "w1"}}));
    EXPECT_EQ(f.defaults->stringMapValue("unsentSplitDismissals"), (std::map<QString, QString>{{"e1", "w1"}}));

    // A second queued dismissal shows that forgetting e1 removes its own key and leaves e2
    // waiting, in the stored map as well.
    advisor.dismissSuggestion("e2", "w2");
    advisor.forgetUnsentDismissal("e1");
    EXPECT_EQ(f.defaults->stringMapValue("unsentSplitDismissals"), (std::map<QString, QString>{{"e2", "w2"}}));
    EXPECT_TRUE(advisor.dismissed().count("e1")) << "forgetting the queued dismissal keeps the dismissal";
}

TEST(SplitAdvisorQueues, PuttingOffTwiceStoresTwiceAndBringingBackRemovesBoth)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    const ReviewItem item = ReviewItem::split(Quorvel::SplitOffer{entry("e1", march(5, 9), march(5, 10)), {}});
    const ReviewItem other = ReviewItem::split(Quorvel::SplitOffer{entry("e2", march(5, 9), march(5, 10)), {}});
    advisor.putOff(item);
    advisor.putOff(other);
    advisor.putOff(item);
    // The stored list grows with each call, repeats included: three calls give three elements. The
    // set in memory folds them into two.
    EXPECT_EQ(f.defaults->stringListValue("reviewPutOff"), (QStringList{"split|e1", "split|e2", "split|e1"}));
    EXPECT_EQ(advisor.putOff(), (std::set<QString>{"split|e1", "split|e2"}));
    advisor.bringBack(item);
    // Both copies of e1 must go. One left in the list would put the item off again when the list
    // is next read.
    EXPECT_EQ(f.defaults->stringListValue("reviewPutOff"), QStringList{"split|e2"});
    EXPECT_EQ(advisor.putOff(), std::set<QString>{"split|e2"});
}

TEST(SplitAdvisorQueues, DismissedUntrackedStretchesAreStored)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    // The id is built from the day and the minute, here 9 x 60 + 30 = 570, so the stretch itself
    // can stay empty. That id is what is stored.
    Quorvel::UntrackedBlock block{DayKey{2025, 3, 4}, {}, 570};
    advisor.dismissUntracked(block);
    EXPECT_EQ(advisor.dismissedUntracked(), std::set<QString>{"2025-03-04|570"});
    EXPECT_EQ(f.defaults->stringListValue("dismissedUntrackedTime"), QStringList{"2025-03-04|570"});
}

TEST(SplitAdvisorQueues, ReviewItemIds)
{
    using QuorvelKit::SplitDrift::Drift;
    // The put-off list stores these ids as text, so a change to their form would leave entries
    // stored earlier without a match.
    const auto e1 = entry("e1", march(5, 9), march(5, 10));
    const Quorvel::DriftOffer drift{e1, Drift::quiet({"P"}, march(5, 9, 30)), "P/T/60,Q//40"};
    EXPECT_EQ(ReviewItem::split(Quorvel::SplitOffer{e1, {}}).id(), "split|e1");
    // The id of a drift also holds the text of its split. The same entry with another split gets a
    // new id, so an earlier put-off does not cover it.
    EXPECT_EQ(ReviewItem::drift(drift).id(), "drift|e1|P/T/60,Q//40");
    EXPECT_EQ(ReviewItem::untracked(Quorvel::UntrackedBlock{DayKey{2025, 3, 4}, {}, 570}).id(),
              "untracked|2025-03-04|570");
}

// ---- The account switch ----

TEST(SplitAdvisorQueues, AnotherAccountDropsThePreviousAccountsQueues)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    advisor.setAccount(QStringLiteral("ann"));
    advisor.linkRepository(repo("app"), "p1");
    advisor.dismissSuggestion("e1", "w1");
    // A different repository than the linked one, because ignoring app would take away the link
    // that is checked at the end.
    advisor.ignoreRepository(repo("web"));
    // Each of the three queues holds something by now. Kept across the switch, ann's unsent
    // choices would stand in the queues while bob's account is set.
    advisor.setAccount(QStringLiteral("bob"));
    EXPECT_TRUE(advisor.unsentLinks().empty());
    EXPECT_TRUE(advisor.unsentDismissals().empty());
    EXPECT_TRUE(advisor.unsentIgnores().empty());
    EXPECT_EQ(advisor.chosen().at(appId), QStringLiteral("p1")) << "the links stay";
}

} // namespace SplitAdvisorQueuesTests
