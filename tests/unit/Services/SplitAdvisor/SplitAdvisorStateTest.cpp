// The split advisor's stored state: what construction reads back (and never
// writes), the carry-over of the old links, the writers, the dismissed ids
// and the account rule.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "Activity/ActivityRepository.h"
#include "AgentLogs/IgnoredRepositories.h"
#include "support/AdvisorFixture.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace SplitAdvisorStateTests {

using namespace QuorvelTest;
using Quorvel::SplitAdvisor;
using Quorvel::UnsentLink;
using QuorvelKit::BranchRule;
using QuorvelKit::MemoryUserDefaults;

namespace {

// Each test gets its own fixture and so its own store. What a test puts into the store before
// `f.make()` is what construction finds, so the puts have to come first. A second `f.make()` in
// the same test reads the same store and plays the part of a restart.
class SplitAdvisorStateTest : public ::testing::Test {
protected:
    AdvisorFixture f;
    // The cast is unchecked and relies on the fixture keeping its defaults in a
    // MemoryUserDefaults. It is needed for `writes()`, the counter with which tests prove that
    // nothing was stored.
    MemoryUserDefaults& store() { return static_cast<MemoryUserDefaults&>(*f.defaults); }
    // Goes straight to the store, past the advisor's own writers, so a test can plant values that
    // the advisor would not write itself.
    void put(const char* key, const QVariant& value) { f.defaults->setValue(QString::fromLatin1(key), value); }
    QVariant stored(const char* key) const { return f.defaults->value(QString::fromLatin1(key)); }
};

// The members may hold any kind of value despite the name, and the rows with a number or a bool
// rely on that. A key given twice keeps its last value, as QVariantMap::insert replaces.
QVariantMap textMembers(std::initializer_list<std::pair<const char*, QVariant>> members)
{
    QVariantMap map;
    for (const auto& [key, value] : members) map.insert(QString::fromLatin1(key), value);
    return map;
}

} // namespace

TEST_F(SplitAdvisorStateTest, AnEmptyStoreGivesEmptyStateAndWritesNothing)
{
    // Counted before construction, so that a write made by the constructor would show in the
    // comparison at the end.
    const qint64 before = store().writes();
    SplitAdvisor& advisor = f.make();
    EXPECT_TRUE(advisor.chosen().empty());
    EXPECT_TRUE(advisor.rules().empty());
    EXPECT_TRUE(advisor.noProject().empty());
    EXPECT_TRUE(advisor.names().empty());
    EXPECT_TRUE(advisor.unsentLinks().empty());
    EXPECT_TRUE(advisor.unsentDismissals().empty());
    EXPECT_FALSE(advisor.account().has_value());
    EXPECT_TRUE(advisor.ignoredHashes().empty());
    EXPECT_TRUE(advisor.statements().empty());
    EXPECT_TRUE(advisor.dismissed().empty());
    // With nothing read and nothing carried over the count of inputs stays at zero; the carry-over
    // test below expects it to be above zero.
    EXPECT_EQ(advisor.inputs(), 0);
    EXPECT_EQ(advisor.launched(), f.clock);
    EXPECT_EQ(store().writes(), before);
}

// One row of the table: a value of a kind the advisor can't use, and the key it is planted under.
struct Malformed {
    const char* name;
    const char* key;
    QVariant value;
};

TEST_F(SplitAdvisorStateTest, AValueOfTheWrongKindReadsAsEmptyAndIsNotRewritten)
{
    // One bad member discards the whole value: in the first row the good link origin:a goes
    // together with origin:b. Several rows hold values that QVariant would gladly convert, such as
    // 5 to "5", 12 to "12" or one text to a list of one, so reading has to check the kind before
    // converting.
    const Malformed rows[] = {
        {"a number among the links", "repositoryProjectLinks", textMembers({{"origin:a", "p1"}, {"origin:b", 5}})},
        {"links as a list", "repositoryProjectLinks", QStringList{QStringLiteral("p1")}},
        {"a text among the unsent ignores", "unsentIgnoredRepositories", textMembers({{"h1", true}, {"h2", "true"}})},
        {"no-project marks as one text", "repositoriesWithoutProject", QStringLiteral("origin:a")},
        {"a number among the ignored hashes", "ignoredRepositories", QVariantList{QStringLiteral("h1"), 3}},
        {"dismissals as a map", "dismissedSplitSuggestions", textMembers({{"e1", "e1"}})},
        {"rules that are not JSON", "repositoryBranchRules", QByteArray("{\"origin:a\": [")},
        {"rules as a text", "repositoryBranchRules", QStringLiteral("{}")},
        {"a rule without a project", "repositoryBranchRules", QByteArray(R"({"origin:a":[{"pattern":"f/*"}]})")},
        {"a statement without answered", "splitStatements",
         QByteArray(R"({"e1":{"parts":"p/t/50","at":1.5,"notified":false}})")},
        {"an unsent link without a name", "unsentRepositoryLinks", QByteArray(R"({"origin:a":{"projectId":"p"}})")},
        {"a number among unsent dismissals", "unsentSplitDismissals", textMembers({{"e1", 7}})},
        {"a number as the account", "ignoredRepositoriesAccount", 12},
    };
    for (const Malformed& row : rows) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row, since a value planted by one row would otherwise still be in
        // the store for the next one.
        AdvisorFixture fixture;
        fixture.defaults->setValue(QString::fromLatin1(row.key), row.value);
        auto& memory = static_cast<MemoryUserDefaults&>(*fixture.defaults);
        // Taken after the row's own setValue, which must not be counted as a write of the advisor.
        const qint64 before = memory.writes();
        const SplitAdvisor& advisor = fixture.make();
        // Each row goes through all the checks, not just the one for its key, so a bad value under
        // one key can't leak into another field either.
        EXPECT_TRUE(advisor.chosen().empty());
        EXPECT_TRUE(advisor.unsentIgnores().empty());
        EXPECT_TRUE(advisor.noProject().empty());
        EXPECT_TRUE(advisor.ignoredHashes().empty());
        EXPECT_TRUE(advisor.dismissed().empty());
        EXPECT_TRUE(advisor.rules().empty());
        EXPECT_TRUE(advisor.statements().empty());
        EXPECT_TRUE(advisor.unsentLinks().empty());
        EXPECT_TRUE(advisor.unsentDismissals().empty());
        EXPECT_FALSE(advisor.account().has_value());
        EXPECT_EQ(memory.writes(), before);
        // The unreadable value stays in the store as it was; reading it as empty must not replace
        // it with an empty one.
        EXPECT_EQ(fixture.defaults->value(QString::fromLatin1(row.key)), row.value);
    }
}

TEST_F(SplitAdvisorStateTest, StoredValuesReadBackIntoTheirFields)
{
    put("repositoryProjectLinks", textMembers({{"origin:a", "p1"}}));
    // The second rule has no taskId and must still be accepted, with an empty task. A missing
    // projectId, in contrast, spoils the value, as the malformed rows show.
    put("repositoryBranchRules",
        QByteArray(R"({"origin:a":[{"pattern":"feat/*","projectId":"p2","taskId":"t2"},{"pattern":"x","projectId":"p3"}]})"));
    // The same repository twice, which the set that is read back reduces to one.
    put("repositoriesWithoutProject", QStringList{QStringLiteral("origin:b"), QStringLiteral("origin:b")});
    put("repositoryLinkNames", textMembers({{"origin:a", "A"}}));
    put("unsentSplitDismissals", textMembers({{"e1", "w1"}}));
    put("ignoredRepositoriesAccount", QStringLiteral("U1"));
    put("ignoredRepositories", QStringList{QStringLiteral("h1")});
    put("ignoredRepositoryNames", textMembers({{"h1", "Secret"}}));
    put("unsentIgnoredRepositories", textMembers({{"h1", true}, {"h2", false}}));
    put("dismissedSplitSuggestions", QStringList{QStringLiteral("e1"), QStringLiteral("e2")});
    put("dismissedUntrackedTime", QStringList{QStringLiteral("2026-03-05|600")});
    put("reviewPutOff", QStringList{QStringLiteral("split|e3")});
    put("splitStatements",
        QByteArray(R"({"e1":{"parts":"p1//60,p2//40","at":794491200.5,"notified":true,"answered":false}})"));

    const SplitAdvisor& advisor = f.make();
    EXPECT_EQ(advisor.chosen(), (std::map<QString, QString>{{"origin:a", "p1"}}));
    // Compared as a vector, so the order of the rules within a repository has to survive reading
    // as well.
    const std::vector<BranchRule> rules{{"feat/*", "p2", QStringLiteral("t2")}, {"x", "p3", std::nullopt}};
    EXPECT_EQ(advisor.rules(), (std::map<QString, std::vector<BranchRule>>{{"origin:a", rules}}));
    EXPECT_EQ(advisor.noProject(), std::set<QString>{"origin:b"});
    EXPECT_EQ(advisor.names(), (std::map<QString, QString>{{"origin:a", "A"}}));
    EXPECT_EQ(advisor.unsentDismissals(), (std::map<QString, QString>{{"e1", "w1"}}));
    EXPECT_EQ(advisor.account(), QStringLiteral("U1"));
    EXPECT_EQ(advisor.ignoredHashes(), std::set<QString>{"h1"});
    EXPECT_EQ(advisor.ignoredNames(), (std::map<QString, QString>{{"h1", "Secret"}}));
    EXPECT_EQ(advisor.unsentIgnores(), (std::map<QString, bool>{{"h1", true}, {"h2", false}}));
    EXPECT_EQ(advisor.dismissed(), (std::set<QString>{"e1", "e2"}));
    EXPECT_EQ(advisor.dismissedUntracked(), std::set<QString>{"2026-03-05|600"});
    EXPECT_EQ(advisor.putOff(), std::set<QString>{"split|e3"});
    // An assertion that stops the test, because `at("e1")` below would throw on an empty map.
    ASSERT_EQ(advisor.statements().size(), 1u);
    const SplitAdvisor::Statement& statement = advisor.statements().at("e1");
    EXPECT_EQ(statement.parts, QStringLiteral("p1//60,p2//40"));
    // The stored `at` counts seconds from a point 978307200 s after the zero of Instant.
    // 794491200.5 thus becomes 1772798400 s plus 500000 microseconds, which also shows that the
    // fraction of a second is kept.
    EXPECT_EQ(statement.at, Instant::fromMicros((978307200LL + 794491200) * 1000000 + 500000));
    EXPECT_TRUE(statement.notified);
    EXPECT_FALSE(statement.answered);
}

// In an unsent link a missing key and an empty value mean different things, so each optional field
// must stay empty when its key is absent and hold a value when it is present, even if that value
// is `[]` or `false`.
TEST_F(SplitAdvisorStateTest, UnsentLinksTellAnUnlinkFromARemovalOfTheRules)
{
    put("unsentRepositoryLinks", QByteArray(R"({
        "origin:a": {"name": "A"},
        "origin:b": {"name": "B", "rules": []},
        "origin:c": {"name": "C", "projectId": "p", "rules": [{"pattern": "x", "projectId": "p"}], "noProject": false},
        "origin:d": {"name": "D", "noProject": true}})"));
    const SplitAdvisor& advisor = f.make();
    const auto& links = advisor.unsentLinks();
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links.at("origin:a"), (UnsentLink{"A", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(links.at("origin:b"), (UnsentLink{"B", std::nullopt, std::vector<BranchRule>{}, std::nullopt}));
    // No rules key and an empty list of rules must not compare equal. If reading merged the two,
    // the queued change could no longer say whether the rules were to be touched.
    EXPECT_NE(links.at("origin:a").rules, links.at("origin:b").rules);
    // A stored `false` for noProject is a value of its own and is not the same as the missing key
    // of origin:a.
    EXPECT_EQ(links.at("origin:c"),
              (UnsentLink{"C", QStringLiteral("p"), std::vector<BranchRule>{{"x", "p", std::nullopt}}, false}));
    EXPECT_EQ(links.at("origin:d"), (UnsentLink{"D", std::nullopt, std::nullopt, true}));
}

// A round trip: the first advisor reads planted values, gets some more through its setters and
// saves them all, then a second one on the same store must hold the same state.
TEST_F(SplitAdvisorStateTest, TheWritersStoreWhatANewAdvisorReadsBack)
{
    put("unsentRepositoryLinks", QByteArray(R"({"origin:a":{"name":"A"},"origin:b":{"name":"B","rules":[]}})"));
    put("repositoryBranchRules", QByteArray(R"({"origin:c":[{"pattern":"feat/*","projectId":"p2","taskId":"t2"}]})"));
    // The negative time lies a quarter of a second before the zero of the stored scale, so the
    // round trip also covers the sign and the fraction.
    put("splitStatements", QByteArray(R"({"e1":{"parts":"p1//60","at":-0.25,"notified":false,"answered":true}})"));
    put("ignoredRepositoriesAccount", QStringLiteral("u1"));
    put("ignoredRepositories", QStringList{QStringLiteral("h1")});
    SplitAdvisor& first = f.make();
    first.setChosen({{"origin:a", "p1"}});
    first.setNoProject({"origin:d"});
    first.setNames({{"origin:a", "A"}});
    // The setters come before the save calls, since the second advisor can only see what has
    // reached the store. The three calls cover the links, the ignores with their account, and the
    // statements.
    first.saveLinks();
    first.saveIgnored();
    first.saveStatements();
    // Copies, not references, so the comparisons below don't depend on the first advisor after the
    // second one has been made.
    const auto chosen = first.chosen();
    const auto rules = first.rules();
    const auto unsent = first.unsentLinks();
    const auto statements = first.statements();

    const SplitAdvisor& second = f.make();
    EXPECT_EQ(second.chosen(), chosen);
    EXPECT_EQ(second.rules(), rules);
    EXPECT_EQ(second.noProject(), std::set<QString>{"origin:d"});
    EXPECT_EQ(second.names(), (std::map<QString, QString>{{"origin:a", "A"}}));
    EXPECT_EQ(second.unsentLinks(), unsent);
    EXPECT_EQ(second.statements(), statements);
    EXPECT_EQ(second.account(), QStringLiteral("u1"));
    EXPECT_EQ(second.ignoredHashes(), std::set<QString>{"h1"});
    // The keys of an unsent link are written only when present.
    EXPECT_EQ(stored("unsentRepositoryLinks").toByteArray(),
              QByteArray(R"({"origin:a":{"name":"A"},"origin:b":{"name":"B","rules":[]}})"));
}

TEST_F(SplitAdvisorStateTest, SavedIgnoredNamesKeepOnlyIgnoredOrQueuedHashes)
{
    SplitAdvisor& advisor = f.make();
    // The three hashes cover the three situations: h1 is ignored, h2 is only queued, and h3 is
    // neither. The queue's value for h2 is false, and being in the queue is enough all the same.
    advisor.setIgnoredHashes({"h1"});
    advisor.setUnsentIgnores({{"h2", false}});
    advisor.setIgnoredNames({{"h1", "One"}, {"h2", "Two"}, {"h3", "Three"}});
    advisor.saveIgnored();
    EXPECT_EQ(stored("ignoredRepositoryNames").toMap(), textMembers({{"h1", "One"}, {"h2", "Two"}}));
    // Saving filters the stored copy only. In memory the name of h3 is still there, so the map in
    // memory and the one in the store may differ after a save.
    EXPECT_EQ(advisor.ignoredNames().size(), 3u);
    // With no account set the key stays absent; saving must not store an empty account in its
    // place.
    EXPECT_FALSE(f.defaults->contains(QStringLiteral("ignoredRepositoriesAccount")));
    EXPECT_TRUE(advisor.isIgnoredOrQueued(QStringLiteral("h1")));
    EXPECT_TRUE(advisor.isIgnoredOrQueued(QStringLiteral("h2")));
    EXPECT_FALSE(advisor.isIgnoredOrQueued(QStringLiteral("h3")));
}

TEST_F(SplitAdvisorStateTest, TheStoredDismissalsKeepTheirLast500)
{
    SplitAdvisor& advisor = f.make();
    std::vector<QString> ids;
    // Fills the list exactly to its limit with e0 to e499, so that nothing has been dropped yet
    // and a single further id shows which end gives way.
    for (int i = 0; i < 500; ++i) ids.push_back(QStringLiteral("e%1").arg(i));
    advisor.markDismissed(ids);
    EXPECT_EQ(stored("dismissedSplitSuggestions").toStringList().size(), 500);

    // Attached after the first 500 ids, so only the signal of the next call is counted.
    QSignalSpy changed(&advisor, &SplitAdvisor::dismissedChanged);
    advisor.markDismissed({QStringLiteral("e500")});
    const QStringList list = stored("dismissedSplitSuggestions").toStringList();
    ASSERT_EQ(list.size(), 500);
    // The list runs from oldest to newest. With e500 appended there are 501 ids, e0 falls off the
    // front, and e1 to e500 remain.
    EXPECT_EQ(list.front(), QStringLiteral("e1"));
    EXPECT_EQ(list.back(), QStringLiteral("e500"));
    // The limit applies to the stored list alone: the running advisor still knows all 501 ids, so
    // e0 stays dismissed until the restart below.
    EXPECT_EQ(advisor.dismissed().size(), 501u);
    EXPECT_EQ(changed.count(), 1);

    // After a restart the oldest is gone from memory too.
    EXPECT_FALSE(f.make().dismissed().count(QStringLiteral("e0")));
}

TEST_F(SplitAdvisorStateTest, DismissingAgainChangesNothing)
{
    SplitAdvisor& advisor = f.make();
    // e1 comes twice within one call and is stored once, at the place where it first appeared.
    advisor.markDismissed({QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e1")});
    EXPECT_EQ(stored("dismissedSplitSuggestions").toStringList(), (QStringList{"e1", "e2"}));
    const qint64 writes = store().writes();
    QSignalSpy changed(&advisor, &SplitAdvisor::dismissedChanged);
    // An id that is already known causes neither a signal nor a write. Had only the new size been
    // checked, a needless rewrite of the same list would go unnoticed.
    advisor.markDismissed({QStringLiteral("e2")});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(store().writes(), writes);
    EXPECT_EQ(advisor.dismissed(), (std::set<QString>{"e1", "e2"}));
}

struct AccountCase {
    const char* name;
    // The account stored with the queues, if any.
    std::optional<QString> stored;
    // The accounts set one after the other.
    std::vector<std::optional<QString>> steps;
    // Whether the ignores, their names and the unsent queues are gone after the last step, in
    // memory as well as after a restart.
    bool empties;
    // The account stored afterwards.
    std::optional<QString> storedAfter;
};

// The queues and hashes belong to the stored account, which is stored as
// soon as an account is set: another user, even after a sign-out or a
// restart with nothing ignored, starts with none of them.
TEST_F(SplitAdvisorStateTest, AnotherAccountDropsTheIgnoresAndQueuesOfTheOneBefore)
{
    const std::optional<QString> none;
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    // The next account is compared with the stored one, not with the current one. "A stored,
    // signed out, then B" shows why: after the sign-out the current account is empty, and only the
    // stored A tells that B is someone else. Ignores stored without an account go to the first one
    // that is set, and "a" is a different account from "A".
    const AccountCase rows[] = {
        {"none stored, A", none, {a}, false, a},
        {"A stored, A", a, {a}, false, a},
        {"A stored, B", a, {b}, true, b},
        {"A stored, a", a, {QStringLiteral("a")}, true, QStringLiteral("a")},
        {"A stored, signed out", a, {none}, false, a},
        {"A stored, signed out, then B", a, {none, b}, true, b},
        {"A stored, signed out, then A", a, {none, a}, false, a},
        {"none stored, A, then B", none, {a, b}, true, b},
    };
    for (const AccountCase& row : rows) {
        SCOPED_TRACE(row.name);
        AdvisorFixture fixture;
        const auto put = [&](const char* key, const QVariant& value) {
            fixture.defaults->setValue(QString::fromLatin1(key), value);
        };
        // Without a stored account the key is left out altogether, which is not the same as
        // storing an empty text.
        if (row.stored) put("ignoredRepositoriesAccount", *row.stored);
        put("ignoredRepositories", QStringList{QStringLiteral("h1")});
        put("ignoredRepositoryNames", textMembers({{"h1", "One"}}));
        put("unsentIgnoredRepositories", textMembers({{"h1", true}}));
        put("unsentRepositoryLinks", QByteArray(R"({"origin:a":{"name":"A","projectId":"p"}})"));
        put("unsentSplitDismissals", textMembers({{"e1", "w1"}}));
        put("repositoryProjectLinks", textMembers({{"origin:a", "p"}}));
        put("dismissedSplitSuggestions", QStringList{QStringLiteral("e1")});
        SplitAdvisor& advisor = fixture.make();
        EXPECT_EQ(advisor.account(), row.stored);
        // Both spies start after construction, so what was read from the store is not counted as a
        // change.
        QSignalSpy account(&advisor, &SplitAdvisor::accountChanged);
        QSignalSpy hashes(&advisor, &SplitAdvisor::ignoredHashesChanged);

        int changes = 0;
        std::optional<QString> current = row.stored;
        for (const std::optional<QString>& next : row.steps) {
            // Works out the expected number of signals, one for each step that differs from the
            // account before it. Setting A over A gives 0, while A, signed out, then A gives 2,
            // although nothing is dropped there.
            if (next != current) ++changes;
            current = next;
            advisor.setAccount(next);
        }
        EXPECT_EQ(advisor.account(), row.steps.back());
        EXPECT_EQ(account.count(), changes);
        EXPECT_EQ(advisor.ignoredHashes().empty(), row.empties);
        EXPECT_EQ(advisor.ignoredNames().empty(), row.empties);
        EXPECT_EQ(advisor.unsentIgnores().empty(), row.empties);
        EXPECT_EQ(advisor.unsentLinks().empty(), row.empties);
        EXPECT_EQ(advisor.unsentDismissals().empty(), row.empties);
        // The hashes change once, at the step that brings in the other account. A sign-out alone
        // leaves them in place and gives no signal.
        EXPECT_EQ(hashes.count(), row.empties ? 1 : 0);
        // The user's own choices stay.
        EXPECT_EQ(advisor.chosen().size(), 1u);
        EXPECT_EQ(advisor.dismissed().size(), 1u);
        EXPECT_EQ(fixture.defaults->stringValue(QStringLiteral("ignoredRepositoriesAccount")), row.storedAfter);

        // What a restart reads.
        const SplitAdvisor& reread = fixture.make();
        // After a sign-out the reread account is the stored A, while the running advisor had none.
        // A restart therefore takes up the last account that was set, not the signed-out state.
        EXPECT_EQ(reread.account(), row.storedAfter);
        EXPECT_EQ(reread.ignoredHashes().empty(), row.empties);
        EXPECT_EQ(reread.ignoredNames().empty(), row.empties);
        EXPECT_EQ(reread.unsentIgnores().empty(), row.empties);
        EXPECT_EQ(reread.unsentLinks().empty(), row.empties);
        EXPECT_EQ(reread.unsentDismissals().empty(), row.empties);
        EXPECT_EQ(reread.chosen().size(), 1u);
    }
}

// ---- Carry-over of the old links ----

namespace {

// The folders are made first because QFile creates the file but not its parents. ASSERT_TRUE needs
// a function returning void and leaves only this helper: the test that called it goes on. The file
// is closed when `file` goes out of scope, so the text is there once the helper returns.
void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST_F(SplitAdvisorStateTest, OldLinksAreCarriedOverOncePerRepository)
{
    QTemporaryDir trees;
    const QString repo = trees.filePath(QStringLiteral("quorvel"));
    // The identity of the repository comes from this origin address, so app and docs below, which
    // have no .git of their own, both lead to the same key.
    writeText(repo + "/.git/config", "[remote \"origin\"]\n\turl = git@github.com:Acme/Quorvel.git\n");
    QDir().mkpath(repo + "/app");
    QDir().mkpath(repo + "/docs");
    const QString plain = trees.filePath(QStringLiteral("notes"));
    QDir().mkpath(plain);
    // Three old links, by folder. QVariantMap sorts its keys, so app comes before docs and p1 is
    // the link that the repository keeps; notes lies outside any repository and is not carried
    // over. The pointers from qPrintable live until the end of the full expression, which is long
    // enough for textMembers to copy them.
    put("repositoryLinks", textMembers({{qPrintable(repo + "/app"), "p1"}, {qPrintable(repo + "/docs"), "p2"},
                                        {qPrintable(plain), "p3"}}));

    SplitAdvisor& advisor = f.make();
    const QString identity = *QuorvelKit::ActivityRepository::originKey(QStringLiteral("git@github.com:Acme/Quorvel.git"));
    EXPECT_EQ(advisor.chosen(), (std::map<QString, QString>{{identity, "p1"}}));
    // The carried link is also queued as unsent, with the name of the repository's folder rather
    // than that of the subfolder the old link was for.
    EXPECT_EQ(advisor.unsentLinks(),
              (std::map<QString, UnsentLink>{{identity, UnsentLink{"quorvel", QStringLiteral("p1"), std::nullopt, std::nullopt}}}));
    EXPECT_GT(advisor.inputs(), 0);
    // The old key is removed once its links are taken over, so a later start finds nothing to
    // carry over again.
    EXPECT_FALSE(f.defaults->contains(QStringLiteral("repositoryLinks")));
    // No save call was made here: the carry-over stores its result during construction, which is
    // the case in which construction does write.
    EXPECT_EQ(stored("repositoryProjectLinks").toMap(), textMembers({{qPrintable(identity), "p1"}}));
    EXPECT_TRUE(f.defaults->contains(QStringLiteral("unsentRepositoryLinks")));
}

TEST_F(SplitAdvisorStateTest, OldLinksThatAreNotTextsStay)
{
    // A list instead of a map of folders to projects can't be carried over. The old key then
    // stays, and no empty new one is written in its place.
    put("repositoryLinks", QStringList{QStringLiteral("/somewhere")});
    const SplitAdvisor& advisor = f.make();
    EXPECT_TRUE(advisor.chosen().empty());
    EXPECT_TRUE(f.defaults->contains(QStringLiteral("repositoryLinks")));
    EXPECT_FALSE(f.defaults->contains(QStringLiteral("repositoryProjectLinks")));
}

TEST_F(SplitAdvisorStateTest, AnExistingLinkWinsOverTheOldOne)
{
    QTemporaryDir trees;
    const QString repo = trees.filePath(QStringLiteral("tool"));
    // An empty .git folder makes this a repository without an origin, so its identity is the key
    // made from its path.
    QDir().mkpath(repo + "/.git");
    put("repositoryLinks", textMembers({{qPrintable(repo), "old"}}));
    const QString identity = QuorvelKit::ActivityRepository::pathKey(repo);
    put("repositoryProjectLinks", textMembers({{qPrintable(identity), "mine"}}));
    const SplitAdvisor& advisor = f.make();
    EXPECT_EQ(advisor.chosen(), (std::map<QString, QString>{{identity, "mine"}}));
    // Nothing is queued, because the link the user already had did not change. The old key is
    // dropped even so, as its only entry has been dealt with.
    EXPECT_TRUE(advisor.unsentLinks().empty());
    EXPECT_FALSE(f.defaults->contains(QStringLiteral("repositoryLinks")));
}

} // namespace SplitAdvisorStateTests
