// When the inbox loads, what a new account or workspace empties, and what it
// announces.
#include "integration/Services/ProposalInbox/ProposalInboxHarness.h"

#include "Records/WorkspaceSummary.h"

#include <QSignalSpy>

namespace {

using namespace ProposalInboxTesting;

// Adds nothing to the harness and only gives these tests a group name. Each test gets a fresh
// fixture, so the request counts and the seconds passed to tickAt and loadAt begin again from
// zero.
class ProposalInboxSchedule : public ProposalInboxHarness {};

TEST_F(ProposalInboxSchedule, ANewKeyLoadsOnTheTickThatSetsIt)
{
    proposeEntry(QStringLiteral("p1"), QStringLiteral("Review"), 0, 30);
    EXPECT_FALSE(inbox->loadedFor());
    tickAt(0);
    // The key is set when the load starts, not when its answer arrives, so loadedFor() alone
    // doesn't mean that the list is filled. hasLoaded() is checked after the wait for that.
    ASSERT_TRUE(inbox->loadedFor());
    EXPECT_EQ(*inbox->loadedFor(), (ProposalInbox::Key{1, workspace}));
    EXPECT_TRUE(inbox->loading());
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_TRUE(inbox->hasLoaded());
    EXPECT_EQ(ids(inbox->all()), QStringList{QStringLiteral("p1")});
    EXPECT_EQ(listRequests(), 1);

    // Without an account or a tracker nothing loads, and the lists empty.
    model.openTracker = nullptr;
    // At 400 the load made at 0 is more than five minutes old, so a load would be due by time.
    // That none starts shows that the missing tracker stops it.
    tickAt(400);
    EXPECT_FALSE(inbox->loading());
    EXPECT_FALSE(inbox->loadedFor());
    EXPECT_TRUE(inbox->all().empty());
}

TEST_F(ProposalInboxSchedule, AFailedFirstLoadIsTriedAgainAfterThirtySeconds)
{
    // Two failures are queued: the first load at 0 and the retry at 31 use them up, and the third
    // request at 61.5 gets through.
    server.faults().failWith("GET", listPath, Answer::problem(500, R"({"status":500,"title":"Down"})"), 2);
    loadAt(0);
    EXPECT_FALSE(inbox->hasLoaded());
    EXPECT_TRUE(model.errorNotices.isEmpty());

    // The wait is counted from the last attempt and must be exceeded, not just reached. After the
    // failure at 0, 30 is too early and 31 loads. That fails too, so 61 is exactly thirty seconds
    // later and still too early, while 61.5 loads.
    const struct {
        double at;
        bool loads;
    } ticks[] = {{5, false}, {30, false}, {31, true}, {40, false}, {61, false}, {61.5, true}};
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.at);
        tickAt(t.at);
        EXPECT_EQ(inbox->loading(), t.loads);
        ASSERT_TRUE(waitUntilLoaded());
    }
    EXPECT_EQ(listRequests(), 3);
    EXPECT_TRUE(inbox->hasLoaded());
}

TEST_F(ProposalInboxSchedule, ALoadedInboxLoadsAfterFiveMinutesOrANewRevision)
{
    loadAt(0);
    ASSERT_TRUE(inbox->hasLoaded());
    // Five minutes must be exceeded as well: 300 doesn't load and 301 does. A changed revision
    // makes a load due much sooner, and a jump from 1 to 5 still costs one load. With the load at
    // 0, those at 301, 311 and 321 make the four requests counted at the end.
    const struct {
        const char* name;
        double at;
        qint64 revision;
        bool loads;
    } ticks[] = {
        {"within five minutes", 300, 0, false},
        {"past five minutes", 301, 0, true},
        {"the next tick", 306, 0, false},
        {"a new revision, ten seconds on", 311, 1, true},
        {"the same revision", 316, 1, false},
        {"another revision", 321, 5, true},
    };
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.name);
        model.revision = t.revision;
        tickAt(t.at);
        EXPECT_EQ(inbox->loading(), t.loads);
        ASSERT_TRUE(waitUntilLoaded());
    }
    EXPECT_EQ(listRequests(), 4);
}

TEST_F(ProposalInboxSchedule, OneLoadAtATime)
{
    // Two refreshes in one turn.
    tickAt(0);
    // Called before the event loop has run, so the load from the tick is still out and this call
    // must not send a second request.
    inbox->refresh(clock);
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(listRequests(), 1);

    // A tick while a load is out starts none, however much is due.
    server.faults().hold("GET", listPath);
    // The new revision makes a load due after only five seconds. Its request reaches the server
    // and is counted, but stays unanswered until the release.
    model.revision = 1;
    tickAt(5);
    ASSERT_TRUE(runUntil([this] { return listRequests() == 2; }));
    model.revision = 2;
    // Both reasons to load hold here, a new revision and more than five minutes, and still the
    // held load blocks another.
    tickAt(400);
    tickAt(405);
    // Gives a wrongly started request time to reach the server before the count is checked.
    server.settle(100);
    EXPECT_EQ(listRequests(), 2);
    server.release("GET", listPath);
    ASSERT_TRUE(waitUntilLoaded());
    // The blocked ticks were not queued up: the next tick after the release starts a single load,
    // which brings the count to three.
    tickAt(410);
    EXPECT_TRUE(inbox->loading());
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(listRequests(), 3);
}

TEST_F(ProposalInboxSchedule, ANewAccountObjectStartsAfresh)
{
    proposeEntry(QStringLiteral("p1"), QStringLiteral("One"), 0, 30);
    loadAt(0);
    inbox->setReviewing(true);
    // Proposed after the first load, so an inbox that kept its old state would announce it as an
    // arrival.
    proposeEntry(QStringLiteral("p2"), QStringLiteral("Two"), 30, 60);

    // The same user, signed in again: a new opening.
    model.openAccount = 2;
    QSignalSpy allChanged(inbox.get(), &ProposalInbox::allChanged);
    tickAt(5);
    // Checked before the event loop runs again, so the one signal is from emptying the list and
    // not from the new load's answer.
    ASSERT_EQ(allChanged.count(), 1);
    EXPECT_FALSE(inbox->reviewing());
    EXPECT_EQ(*inbox->loadedFor(), (ProposalInbox::Key{2, workspace}));
    ASSERT_TRUE(inbox->loading());
    EXPECT_TRUE(inbox->all().empty());
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(ids(inbox->all()), (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
    // The first load for a new key announces nothing, even though p2 was not in the list before
    // the switch.
    EXPECT_TRUE(arrivals.empty());

    // Signed out, then in again.
    model.openAccount.reset();
    tickAt(10);
    EXPECT_TRUE(inbox->all().empty());
    EXPECT_FALSE(inbox->loadedFor());
    model.openAccount = 3;
    loadAt(15);
    EXPECT_EQ(ids(inbox->all()), (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
    EXPECT_TRUE(arrivals.empty());
}

TEST_F(ProposalInboxSchedule, AWorkspaceSwitchWhileALoadHangsDropsItsResult)
{
    proposeEntry(QStringLiteral("p1"), QStringLiteral("One"), 0, 30);
    // The server picks this id, so it is kept to recognise the proposal of w2 later.
    const QString other = server.proposals().propose(
        QStringLiteral("w2"), StandinProposals::Proposal{.fields = QJsonObject{{QStringLiteral("description"), QStringLiteral("Elsewhere")}}});
    loadAt(0);
    ASSERT_EQ(ids(inbox->all()), QStringList{QStringLiteral("p1")});

    // Keeps the answer for the first workspace back until after the switch, so that it arrives
    // when the key is already w2.
    server.faults().holdAnswer("GET", listPath);
    proposeEntry(QStringLiteral("p2"), QStringLiteral("Two"), 30, 60);
    model.revision = 1;
    tickAt(5);
    ASSERT_TRUE(runUntil([this] { return listRequests() == 2; }));

    Tracker second(client, outbox.get(), store,
                   WorkspaceSummary{QStringLiteral("w2"), QStringLiteral("o1"), QStringLiteral("Other"),
                                    WorkspaceRole::member},
                   QuorvelTest::userTime());
    model.openTracker = &second;
    tickAt(10);
    EXPECT_EQ(*inbox->loadedFor(), (ProposalInbox::Key{1, QStringLiteral("w2")}));
    EXPECT_TRUE(inbox->all().empty());
    EXPECT_TRUE(inbox->issuesByID().empty());
    EXPECT_TRUE(inbox->loading());

    server.release("GET", listPath);
    ASSERT_TRUE(waitUntilLoaded());
    // The late answer lists p1 and p2 of the first workspace. It must neither fill the list nor
    // count as a first load of w2, which is why hasLoaded() stays false and the next tick loads.
    EXPECT_TRUE(inbox->all().empty());
    EXPECT_FALSE(inbox->hasLoaded());

    loadAt(15);
    EXPECT_EQ(ids(inbox->all()), QStringList{other});
    EXPECT_EQ(inbox->pendingInWorkspace(second).size(), 1u);
    EXPECT_TRUE(inbox->pendingInWorkspace(*tracker).empty());
    EXPECT_TRUE(arrivals.empty());
    // The second tracker is a local of this test and is destroyed when the body ends, so the model
    // must point back at the fixture's tracker before that.
    model.openTracker = tracker.get();
}

TEST_F(ProposalInboxSchedule, ArrivalsAreAnnouncedOnceAfterTheFirstLoad)
{
    proposeEntry(QStringLiteral("p1"), QStringLiteral("One"), 0, 30);
    proposeEntry(QStringLiteral("p2"), QStringLiteral("Two"), 30, 60, std::nullopt);
    proposeEntry(QStringLiteral("p3"), QStringLiteral("Three"), 60, 90);
    loadAt(0);
    EXPECT_EQ(inbox->all().size(), 3u);
    EXPECT_TRUE(arrivals.empty());

    // Two proposals found by one load give one arrival with the count 2 and the agent of the
    // second. If the second names none, the arrival names none either and doesn't fall back to the
    // first's.
    const struct {
        const char* name;
        std::optional<QString> firstAgent;
        std::optional<QString> secondAgent;
    } cases[] = {
        {"the second names its agent", QStringLiteral("claude-code"), QStringLiteral("codex")},
        {"the second names none", QStringLiteral("codex"), std::nullopt},
    };
    double at = 0;
    // The ids go on after p1 to p3. Two cases with two proposals each use p4 to p7, which gives
    // the seven listed at the end.
    int n = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        arrivals.clear();
        proposeEntry(QStringLiteral("p%1").arg(n++), QStringLiteral("New"), 90, 120, c.firstAgent);
        proposeEntry(QStringLiteral("p%1").arg(n++), QStringLiteral("New"), 120, 150, c.secondAgent);
        // Without a new revision the load five seconds later would not be due.
        ++model.revision;
        loadAt(at += 5);
        EXPECT_EQ(arrivals, (std::vector<Arrival>{{2, c.secondAgent}}));
        // Listed again: not new any more.
        ++model.revision;
        loadAt(at += 5);
        EXPECT_EQ(arrivals.size(), 1u);
    }
    EXPECT_EQ(inbox->all().size(), 7u);
}

} // namespace
