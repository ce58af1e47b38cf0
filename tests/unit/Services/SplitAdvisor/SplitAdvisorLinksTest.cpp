// The user's link decisions about repositories, ignoring and unignoring,
// and repository values for identities.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "AdvisorCases.h"
#include "Support/UserDefaults.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace SplitAdvisorLinksTests {

using namespace AdvisorCases;
using namespace QuorvelTest;
using Quorvel::SplitAdvisor;
using Quorvel::UnsentLink;
using QuorvelKit::BranchRule;
using LinkChoice = SplitAdvisor::LinkChoice;

namespace {

// Sets the pattern and the project and leaves the rest of the rule at its defaults, so two rules
// built from the same arguments compare equal.
BranchRule linkRule(const char* pattern, const char* projectId)
{
    BranchRule r;
    r.pattern = QString::fromLatin1(pattern);
    r.projectId = QString::fromLatin1(projectId);
    return r;
}

// The advisor files its links, rules, names and queued changes under the identity, not under the
// name, so lookups in these tests go through this key.
const QString appIdentity = identityOf(QStringLiteral("app"));

// The state expected after one decision. At most one of chosen and noProject is set; with neither,
// the repository is back to automatic.
struct LinkOutcome {
    std::optional<QString> chosen;
    std::vector<BranchRule> rules;
    bool noProject = false;
    // The loop dereferences this without asking, so each row has to set it. Inside it, rules that
    // are absent say nothing was decided about rules, while an empty list says they were removed;
    // the two must stay apart in the queue.
    std::optional<UnsentLink> unsent;
};

struct LinkCase {
    const char* name;
    std::function<void(SplitAdvisor&)> before; // state set up without counting
    // Gets the repository passed in, so a row cannot decide about another one than the loop
    // checks.
    std::function<void(SplitAdvisor&, const ActivityRepository&)> decide;
    LinkOutcome expected;
};

} // namespace

// Each row starts from a prepared state, takes one decision and compares the state and the queue.
// The queue holds one entry per repository, so a later choice replaces an earlier unsent one
// instead of lining up behind it.
TEST(SplitAdvisorLinks, EachDecisionChangesTheStateAndQueuesTheLatestChoice)
{
    const std::vector<LinkCase> cases{
        {"linking a repository marked as no project",
         [](SplitAdvisor& a) { a.setLink(repo("app"), LinkChoice::noProject()); },
         [](SplitAdvisor& a, const ActivityRepository& r) { a.linkRepository(r, "p1"); },
         {"p1", {}, false, UnsentLink{"app", "p1", std::nullopt, std::nullopt}}},
        {"linking keeps the queued rules",
         [](SplitAdvisor& a) { a.setBranchRules(repo("app"), "p1", {linkRule("fix/*", "p2")}); },
         [](SplitAdvisor& a, const ActivityRepository& r) { a.linkRepository(r, "p3"); },
         {"p3", {linkRule("fix/*", "p2")}, false,
          UnsentLink{"app", "p3", std::vector<BranchRule>{linkRule("fix/*", "p2")}, std::nullopt}}},
        {"an empty rule list removes the rules and is queued",
         [](SplitAdvisor& a) { a.setBranchRules(repo("app"), "p1", {linkRule("fix/*", "p2")}); },
         [](SplitAdvisor& a, const ActivityRepository& r) { a.setBranchRules(r, "p1", {}); },
         {"p1", {}, false, UnsentLink{"app", "p1", std::vector<BranchRule>{}, std::nullopt}}},
        {"back to automatic after a link",
         [](SplitAdvisor& a) { a.setBranchRules(repo("app"), "p1", {linkRule("fix/*", "p2")}); },
         [](SplitAdvisor& a, const ActivityRepository& r) { a.setLink(r, std::nullopt); },
         {std::nullopt, {}, false, UnsentLink{"app", std::nullopt, std::nullopt, std::nullopt}}},
        {"no project after a link",
         [](SplitAdvisor& a) { a.setBranchRules(repo("app"), "p1", {linkRule("fix/*", "p2")}); },
         [](SplitAdvisor& a, const ActivityRepository& r) { a.setLink(r, LinkChoice::noProject()); },
         {std::nullopt, {}, true, UnsentLink{"app", std::nullopt, std::nullopt, true}}},
        {"a project choice is a link with its rules",
         [](SplitAdvisor&) {},
         [](SplitAdvisor& a, const ActivityRepository& r) {
             // One call has to do what setBranchRules does: store the project and the rules
             // together and queue both.
             a.setLink(r, LinkChoice::project("p2", {linkRule("main", "p1")}));
         },
         {"p2", {linkRule("main", "p1")}, false,
          UnsentLink{"app", "p2", std::vector<BranchRule>{linkRule("main", "p1")}, std::nullopt}}},
    };
    for (const LinkCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row brings a new store, so nothing saved by one row can be read
        // by the next.
        AdvisorFixture f;
        SplitAdvisor& advisor = f.make();
        row.before(advisor);
        // Read after the preparation, because the preparation raises the counter too and would
        // hide a decision that does not.
        const qint64 inputs = advisor.inputs();
        row.decide(advisor, repo("app"));
        const LinkOutcome& e = row.expected;
        EXPECT_EQ(advisor.chosen().count(appIdentity) ? std::optional(advisor.chosen().at(appIdentity)) : std::nullopt,
                  e.chosen);
        EXPECT_EQ(advisor.rules().count(appIdentity) ? advisor.rules().at(appIdentity) : std::vector<BranchRule>{},
                  e.rules);
        EXPECT_EQ(advisor.noProject().count(appIdentity) > 0, e.noProject);
        // The name stays recorded even when the decision removes the link, so a repository without
        // a chosen project can still be shown by name.
        EXPECT_EQ(advisor.names().at(appIdentity), QStringLiteral("app"));
        // Guards the lookup on the next line, which throws when the key is absent. A failure here
        // ends the whole test and not just this row.
        ASSERT_TRUE(advisor.unsentLinks().count(appIdentity));
        EXPECT_EQ(advisor.unsentLinks().at(appIdentity), *e.unsent);
        // Asks for a rise and not for an exact step, since a decision may change the project, the
        // rules and the no-project mark together.
        EXPECT_GT(advisor.inputs(), inputs);

        // Stored at once: a fresh advisor over the same store reads it back.
        SplitAdvisor reread(nullptr, nullptr, f.defaults, f.clock);
        EXPECT_EQ(reread.chosen(), advisor.chosen());
        EXPECT_EQ(reread.rules(), advisor.rules());
        EXPECT_EQ(reread.noProject(), advisor.noProject());
        EXPECT_EQ(reread.unsentLinks(), advisor.unsentLinks());
    }
}

TEST(SplitAdvisorLinks, WithoutAnIdentityNothingChangesOrIsStored)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    // With an account set, the refused ignore below can come only from the missing identity and
    // not from a missing account.
    advisor.setAccount(QStringLiteral("ann"));
    // The last argument is the identity. Without one there is no key to file a decision under, so
    // each call below has to return before it changes or stores something.
    const ActivityRepository folder(QStringLiteral("/tmp/notes"), QStringLiteral("notes"), std::nullopt, false,
                                    std::nullopt);
    // The cast relies on the fixture using the in-memory store; it is needed for the write
    // counter, which the common interface does not offer here.
    auto* memory = static_cast<QuorvelKit::MemoryUserDefaults*>(f.defaults.get());
    // Taken after setAccount, so whatever that call stores is not counted against the decisions.
    const auto writes = memory->writes();
    const qint64 inputs = advisor.inputs();
    advisor.linkRepository(folder, "p1");
    advisor.setBranchRules(folder, "p1", {linkRule("main", "p1")});
    advisor.setLink(folder, LinkChoice::noProject());
    advisor.setLink(folder, std::nullopt);
    EXPECT_FALSE(advisor.ignoreRepository(folder));
    EXPECT_FALSE(advisor.currentLink(folder));
    EXPECT_EQ(memory->writes(), writes);
    EXPECT_EQ(advisor.inputs(), inputs);
    EXPECT_TRUE(advisor.unsentLinks().empty());
    EXPECT_TRUE(advisor.unsentIgnores().empty());
}

TEST(SplitAdvisorLinks, CurrentLinkIsTheUsersOwnChoice)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    EXPECT_EQ(advisor.currentLink(repo("app")), std::nullopt);
    // A learned link places work as well, but currentLink reports what the user decided, so p9
    // must not show up as a choice.
    advisor.setLearned({{appIdentity, QStringLiteral("p9")}});
    EXPECT_EQ(advisor.currentLink(repo("app")), std::nullopt) << "a learned link is no choice";
    advisor.linkRepository(repo("app"), "p1");
    EXPECT_EQ(advisor.currentLink(repo("app")), LinkChoice::project("p1"));
    // Setting rules keeps p1 as the project, and the choice now carries the rules with it. This
    // matters for undo, where the returned value is all there is to restore from.
    advisor.setBranchRules(repo("app"), "p1", {linkRule("fix/*", "p2")});
    EXPECT_EQ(advisor.currentLink(repo("app")), LinkChoice::project("p1", {linkRule("fix/*", "p2")}));
    advisor.setLink(repo("app"), LinkChoice::noProject());
    EXPECT_EQ(advisor.currentLink(repo("app")), LinkChoice::noProject());
}

// The hash of an ignored repository is made from its identity and the account, so without an
// account there is nothing to store. The refusal has to come before the link is forgotten, or the
// user would lose p1 for nothing.
TEST(SplitAdvisorLinks, IgnoringNeedsAnAccount)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    advisor.linkRepository(repo("app"), "p1");
    EXPECT_EQ(advisor.ignoreRepository(repo("app")), std::nullopt);
    EXPECT_TRUE(advisor.ignoredHashes().empty());
    EXPECT_EQ(advisor.chosen().at(appIdentity), QStringLiteral("p1"));
}

TEST(SplitAdvisorLinks, IgnoringALinkedRepositoryForgetsItsLinkWithoutQueuingAnUnlink)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    // Set with a capital, while the hash below is worked out for the lower-case spelling. Both
    // agree, so the case of the account name does not split one user's ignored repositories in
    // two.
    advisor.setAccount(QStringLiteral("Ann"));
    advisor.setBranchRules(repo("app"), "p1", {linkRule("fix/*", "p2")});
    // Has to be read before ignoring, which wipes the project and the rules. After that the
    // advisor can no longer tell what the choice was.
    const std::optional<LinkChoice> saved = advisor.currentLink(repo("app"));

    const std::optional<QString> hash = advisor.ignoreRepository(repo("app"));
    ASSERT_TRUE(hash);
    EXPECT_EQ(*hash, QuorvelKit::IgnoredRepositories::hash(appIdentity, QStringLiteral("ann")));
    EXPECT_EQ(advisor.ignoreRepository(repo("app")), hash) << "twice gives the same hash";
    EXPECT_EQ(advisor.ignoredHashes(), std::set<QString>{*hash});
    // True stands for an ignore still to be sent. Ignoring twice leaves one entry, because the
    // hash is the key.
    EXPECT_EQ(advisor.unsentIgnores(), (std::map<QString, bool>{{*hash, true}}));
    EXPECT_EQ(advisor.ignoredNames().at(*hash), QStringLiteral("app"));
    EXPECT_FALSE(advisor.chosen().count(appIdentity));
    EXPECT_FALSE(advisor.rules().count(appIdentity));
    EXPECT_FALSE(advisor.noProject().count(appIdentity));
    EXPECT_FALSE(advisor.names().count(appIdentity));
    EXPECT_FALSE(advisor.unsentLinks().count(appIdentity)) << "no unlink is queued";

    // Undo: unignore, then put the saved choice back, which is queued again.
    advisor.unignoreRepository(*hash);
    // Comes after the unignore, in the reverse order of the ignoring. The link and its rules go
    // back through the normal decision, so they are queued like a new choice.
    advisor.setLink(repo("app"), saved);
    EXPECT_TRUE(advisor.ignoredHashes().empty());
    // The entry turns from true to false and is not removed, so the withdrawal is waiting to be
    // sent as well.
    EXPECT_EQ(advisor.unsentIgnores(), (std::map<QString, bool>{{*hash, false}}));
    EXPECT_EQ(advisor.ignoredNames().at(*hash), QStringLiteral("app")) << "the name stays in memory";
    EXPECT_EQ(advisor.unsentLinks().at(appIdentity),
              (UnsentLink{"app", "p1", std::vector<BranchRule>{linkRule("fix/*", "p2")}, std::nullopt}));
    EXPECT_EQ(advisor.currentLink(repo("app")), saved);
}

TEST(SplitAdvisorLinks, UnignoringAnUnknownHashChangesAndStoresNothing)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    advisor.setAccount(QStringLiteral("ann"));
    auto* memory = static_cast<QuorvelKit::MemoryUserDefaults*>(f.defaults.get());
    // Taken after the account is set, so a difference can come only from the unignore.
    const auto writes = memory->writes();
    // Listens for the queue's signal, since an announcement without a change would make listeners
    // act on nothing.
    QSignalSpy queued(&advisor, &SplitAdvisor::unsentIgnoresChanged);
    // No repository was ignored here, so this hash matches none. Queuing false for it would ask to
    // withdraw an ignore that was never made.
    advisor.unignoreRepository(QStringLiteral("feed"));
    EXPECT_EQ(memory->writes(), writes);
    EXPECT_TRUE(advisor.unsentIgnores().empty());
    EXPECT_EQ(queued.count(), 0);
}

// Looks in the kept days first, then builds a value from the identity, named by the recorded name
// or, failing that, by the last piece of the identity.
TEST(SplitAdvisorLinks, RepositoryOfAnIdentity)
{
    AdvisorFixture f;
    SplitAdvisor& advisor = f.make();
    // From the kept days first: the segment's own value.
    const ActivityRepository seen(QStringLiteral("/src/app"), QStringLiteral("App Folder"),
                                  QStringLiteral("git@codehost:acme/app.git"), true, appIdentity);
    advisor.keepDays({activity(marchDay(5), {segment(seen, march(5, 9), march(5, 10))})}, {}, utcTime());
    // The app gets a recorded name that differs from the one in its segment. If names were asked
    // before days, the result below would be called recorded and would lack the folder.
    advisor.setNames(
        {{appIdentity, QStringLiteral("recorded")}, {QStringLiteral("origin:host/x/y"), QStringLiteral("Why")}});
    EXPECT_EQ(advisor.repository(appIdentity), seen);

    struct Case {
        const char* identity;
        const char* name;
        std::optional<QString> origin;
    };
    // Traced for origin:host/team/: the prefix goes, the origin keeps its closing slash, and the
    // split at slashes drops the empty last piece, so the name is team. An identity starting with
    // path: has no origin.
    const std::vector<Case> cases{
        {"origin:host/x/y", "Why", QStringLiteral("host/x/y")},          // from the recorded name
        {"origin:host/team/tool", "tool", QStringLiteral("host/team/tool")}, // the last piece
        {"path:0123abcd", "path:0123abcd", std::nullopt},                  // no "/": itself
        {"origin:host/team/", "team", QStringLiteral("host/team/")},      // empty pieces dropped
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.identity);
        const ActivityRepository r = advisor.repository(QString::fromLatin1(row.identity));
        EXPECT_EQ(r.identity, QString::fromLatin1(row.identity));
        // No folder is known for a repository rebuilt this way, so the identity serves as the key
        // too.
        EXPECT_EQ(r.key, QString::fromLatin1(row.identity));
        EXPECT_EQ(r.name, QString::fromLatin1(row.name));
        EXPECT_EQ(r.origin, row.origin);
        EXPECT_TRUE(r.isRepository);
    }
}

} // namespace SplitAdvisorLinksTests
