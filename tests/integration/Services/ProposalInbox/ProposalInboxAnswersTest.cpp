// Answering proposals through the inbox, the tracker and the stateful
// stand-in: accept, Add All, mark saved, discard and undo, and loads that
// overlap an answer.
#include "integration/Services/ProposalInbox/ProposalInboxHarness.h"

#include "Connection/APIError.h"
#include "Workspace/ErrorDescription.h"

#include <QSignalSpy>

namespace {

using namespace ProposalInboxTesting;
using QuorvelKit::APIError;
using QuorvelKit::ConnectionError;

class ProposalInboxAnswers : public ProposalInboxHarness {
protected:
    // A stopped entry on project "pa" with a tag, in the tracker's week.
    void seedTracked(const QString& id = QStringLiteral("e1"), int startMinute = 0, int stopMinute = 30)
    {
        server.timeEntries().put(workspace, QJsonObject{{QStringLiteral("id"), id},
                                                        {QStringLiteral("description"), QStringLiteral("Review")},
                                                        {QStringLiteral("projectId"), QStringLiteral("pa")},
                                                        {QStringLiteral("tagIds"), QJsonArray{QStringLiteral("t1")}},
                                                        {QStringLiteral("isBillable"), false},
                                                        {QStringLiteral("shares"), QJsonArray()},
                                                        {QStringLiteral("start"), isoText(minute(startMinute))},
                                                        {QStringLiteral("stop"), isoText(minute(stopMinute))}});
    }
    // A change of the entry's description, stop and project.
    QString proposeFix(const QString& id, const QString& entryId = QStringLiteral("e1"))
    {
        // On the default seed, which runs from minute 0 to 30, the stop moves to 45, the project
        // from pa to pb and billable from false to true. The start and the tag are left out of the
        // change. The stop counts from the test's start, not from the entry's own.
        return proposeChange(id, entryId,
                             QJsonObject{{QStringLiteral("description"), QStringLiteral("Fixed")},
                                         {QStringLiteral("stop"), isoText(minute(45))},
                                         {QStringLiteral("work"), QJsonObject{{QStringLiteral("projectId"), QStringLiteral("pb")},
                                                                              {QStringLiteral("isBillable"), true},
                                                                              {QStringLiteral("shares"), QJsonArray()}}}});
    }
    // The listed proposal with the id.
    AgentProposal listed(const QString& id)
    {
        // The first match is returned by value, so the caller's copy outlives the removal from the
        // list that an answer causes. ADD_FAILURE does not stop the test: with an unknown id the
        // caller goes on with an empty proposal.
        for (const AgentProposal& p : inbox->all())
            if (p.id == id) return p;
        ADD_FAILURE() << "not listed: " << id.toStdString();
        return {};
    }
    // A tick that loads, with a new proposals revision.
    void reload()
    {
        // loadAt asserts that its tick began a load, so the new revision has to be in the model
        // before the tick. The time moves on by 5 seconds per call: after loadAt(0) the ticks fall
        // at 5, 10, 15.
        ++model.revision;
        loadAt(clock.secondsSince(start) + 5);
    }
    int requests(const QByteArray& method, const QByteArray& path) const { return server.requestCount(method, path); }
};

TEST_F(ProposalInboxAnswers, AcceptRemovesEveryCopyAndKeepsTheEntryAsItWas)
{
    seedTracked();
    run(tracker->load());
    proposeFix(QStringLiteral("p1"));
    proposeEntry(QStringLiteral("p2"), QStringLiteral("New"), 60, 90);
    // A list that names p1 twice.
    QJsonObject body = server.proposals().listing(workspace);
    QJsonArray pending = body.value(QStringLiteral("pending")).toArray();
    pending.append(pending.first());
    body.insert(QStringLiteral("pending"), pending);
    server.script("GET", listPath, Answer::json(200, QJsonDocument(body).toJson()));
    loadAt(0);
    ASSERT_EQ(ids(inbox->all()), (QStringList{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p1")}));
    EXPECT_EQ(inbox->proposalForEntry(QStringLiteral("e1"))->id, QStringLiteral("p1"));
    EXPECT_FALSE(inbox->proposalForEntry(QStringLiteral("e2")));

    // The tracker's entry is taken before the accept, as the reference for the earlier state that
    // the inbox must record.
    const auto held = tracker->entry(QStringLiteral("e1"));
    ASSERT_TRUE(held);
    const AgentProposal p1 = listed(QStringLiteral("p1"));
    run(inbox->accept(p1, tracker.get()));
    // One accept removes both copies of p1, so removal goes by the proposal and not by one
    // position in the list.
    EXPECT_EQ(ids(inbox->all()), QStringList{QStringLiteral("p2")});
    ASSERT_EQ(inbox->done().size(), 1u);
    const ProposalInbox::Done& done = inbox->done().front();
    EXPECT_EQ(done.proposal, p1);
    EXPECT_EQ(done.entryId, QStringLiteral("e1"));
    ASSERT_TRUE(done.before);
    EXPECT_EQ(*done.before, QuorvelKit::EntryRequest::fromEntry(*held));
    EXPECT_EQ(done.before->details.description, QStringLiteral("Review"));
    // The change does not mention tags, yet the recorded state has them: it is the whole entry as
    // it was, not just the changed fields. An undo needs that to put the entry back.
    EXPECT_EQ(done.before->details.tagIds, std::vector<QString>{QStringLiteral("t1")});
    EXPECT_FALSE(done.before->describeParts);
    EXPECT_EQ(serverEntry(QStringLiteral("e1"))->value(QStringLiteral("description")).toString(), QStringLiteral("Fixed"));
    EXPECT_EQ(server.proposals().outcome(workspace, QStringLiteral("p1")), QStringLiteral("applied"));
    // Accepting refreshes neither the tracker nor the list.
    EXPECT_EQ(tracker->entry(QStringLiteral("e1"))->description, QStringLiteral("Review"));
    EXPECT_FALSE(inbox->loading());

    // Finishing the review drops the accepted proposals, and with them the records an undo would
    // start from.
    inbox->finishReview();
    EXPECT_TRUE(inbox->done().empty());
    EXPECT_FALSE(inbox->reviewing());
}

TEST_F(ProposalInboxAnswers, ARefusedAcceptChangesNothing)
{
    seedTracked();
    run(tracker->load());
    proposeFix(QStringLiteral("p1"));
    loadAt(0);
    server.faults().failWith("POST", proposalPath(QStringLiteral("p1"), "apply"),
                             Answer::problem(409, R"({"status":409,"title":"The proposal was already answered."})"));
    // The spies are made after loadAt, so the signals of that load are not counted and zero means
    // that the refused accept emitted nothing.
    QSignalSpy allChanged(inbox.get(), &ProposalInbox::allChanged);
    QSignalSpy doneChanged(inbox.get(), &ProposalInbox::doneChanged);
    const std::exception_ptr failure = failureOf(inbox->accept(listed(QStringLiteral("p1")), tracker.get()));
    // failureOf returns null when the task succeeds, and rethrow_exception must not be given null,
    // so this has to be an ASSERT ahead of the try block.
    ASSERT_TRUE(QuorvelTest::failsWith<APIError>(failure));
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& e) {
        EXPECT_EQ(e.status, 409);
    }
    EXPECT_EQ(ids(inbox->all()), QStringList{QStringLiteral("p1")});
    EXPECT_TRUE(inbox->done().empty());
    EXPECT_EQ(allChanged.count(), 0);
    EXPECT_EQ(doneChanged.count(), 0);
}

TEST_F(ProposalInboxAnswers, AddAllTakesEveryUnblockedProposal)
{
    seedTracked();
    run(tracker->load());
    loadAt(0);
    const QByteArray entriesList = "/api/workspaces/w1/time-entries";
    // The cases build on each other and must stay in this order. x1 is blocked in the first and
    // remains in the waiting list of the later ones. In an outcome the first number counts the
    // added proposals and the second the refused ones; a blocked proposal counts in neither, hence
    // 0 and 0 for x1 alone.
    const struct {
        const char* name;
        std::function<void()> propose;
        ProposalInbox::AddAllOutcome outcome;
        QStringList waiting; // on the stand-in afterwards, and listed
    } cases[] = {
        {"none but a blocked one",
         [this] {
             proposeEntry(QStringLiteral("x1"), QStringLiteral("Blocked"), 60, 90, QStringLiteral("codex"),
                          {QStringLiteral("Overlaps another entry.")});
         },
         {0, 0}, {QStringLiteral("x1")}},
        {"a new entry and a change",
         [this] {
             proposeEntry(QStringLiteral("a1"), QStringLiteral("Docs"), 90, 120);
             proposeFix(QStringLiteral("a2"));
         },
         {2, 0}, {QStringLiteral("x1")}},
        {"one refused",
         [this] {
             proposeEntry(QStringLiteral("b1"), QStringLiteral("Tests"), 120, 150);
             proposeEntry(QStringLiteral("b2"), QStringLiteral("Lint"), 150, 160);
             server.faults().failWith("POST", proposalPath(QStringLiteral("b2"), "apply"),
                                      Answer::problem(400, R"({"status":400,"title":"Invalid"})"), 1);
         },
         {1, 1}, {QStringLiteral("x1"), QStringLiteral("b2")}},
    };
    // The accepted proposals pile up because finishReview is not called between the cases: the
    // running sum is 0, then 2, then 3.
    std::size_t accepted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.propose();
        reload();
        // The counters are read after reload(), so that only the requests made by Add All itself
        // are compared.
        const int lists = listRequests();
        const int fetches = requests("GET", entriesList);
        EXPECT_EQ(run(inbox->addAll(tracker.get())), c.outcome);
        accepted += std::size_t(c.outcome.added);
        EXPECT_EQ(inbox->done().size(), accepted);
        EXPECT_EQ(server.proposals().pending(workspace), c.waiting);
        EXPECT_EQ(ids(inbox->all()), c.waiting);
        // Add All reads the list once per call, however many proposals it accepts, and does so
        // even in the first case, where it adds none. The entries request below is checked only
        // for having happened, not for an exact number.
        EXPECT_EQ(listRequests(), lists + 1);
        EXPECT_GT(requests("GET", entriesList), fetches);
    }
    // In list order, each as the server saved it.
    ASSERT_EQ(inbox->done().size(), 3u);
    EXPECT_EQ(inbox->done()[0].proposal.id, QStringLiteral("a1"));
    // A new entry has no earlier state to record, while the change a2 has one.
    EXPECT_FALSE(inbox->done()[0].before);
    EXPECT_EQ(inbox->done()[1].proposal.id, QStringLiteral("a2"));
    EXPECT_TRUE(inbox->done()[1].before);
    EXPECT_EQ(inbox->done()[2].proposal.id, QStringLiteral("b1"));
    // The proposal of a new entry names no entry, so this id can only come from the server's
    // answer to the accept.
    EXPECT_TRUE(server.timeEntries().entry(workspace, inbox->done()[0].entryId));
    // The refresh brought the saved entries into the tracker.
    EXPECT_EQ(tracker->entry(QStringLiteral("e1"))->description, QStringLiteral("Fixed"));
    EXPECT_TRUE(tracker->entry(inbox->done()[2].entryId));
}

TEST_F(ProposalInboxAnswers, AnswersReachTheServerAndAFailureIsShown)
{
    proposeEntry(QStringLiteral("p1"), QStringLiteral("One"), 0, 30);
    // No entry e1 is seeded here. Marking saved and discarding only resolve the proposal and do
    // not write the entry.
    proposeChange(QStringLiteral("p2"), QStringLiteral("e1"), QJsonObject{{QStringLiteral("description"), QStringLiteral("x")}});
    proposeEntry(QStringLiteral("p3"), QStringLiteral("Three"), 60, 90);
    proposeEntry(QStringLiteral("p4"), QStringLiteral("Four"), 90, 120);
    loadAt(0);

    const struct {
        const char* name;
        QString id;
        std::function<void(const AgentProposal&)> answer;
        std::optional<QString> outcome;
        std::optional<QString> entryId;
        QStringList notices;
    } cases[] = {
        {"saved as another entry", QStringLiteral("p1"),
         [this](const AgentProposal& p) { inbox->markSaved(p, QStringLiteral("e7")); }, QStringLiteral("saved"),
         QStringLiteral("e7"), {}},
        {"saved as its own entry", QStringLiteral("p2"),
         [this](const AgentProposal& p) { inbox->markSaved(p, std::nullopt); }, QStringLiteral("saved"),
         QStringLiteral("e1"), {}},
        {"refused without a description", QStringLiteral("p3"),
         [this](const AgentProposal& p) {
             // The empty title leaves the error without a text to show, so the notice is the
             // inbox's general answerFailed.
             server.faults().failWith("POST", proposalPath(p.id, "resolve"),
                                      Answer::problem(409, R"({"status":409,"title":""})"), 1);
             inbox->discard(p);
         },
         std::nullopt, std::nullopt, {ProposalInbox::answerFailed}},
        {"discarded", QStringLiteral("p4"), [this](const AgentProposal& p) { inbox->discard(p); },
         QStringLiteral("discarded"), std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.errorNotices.clear();
        // The spy has to exist before the answer, since the answer starts the reload whose end is
        // awaited below.
        QSignalSpy ended(inbox.get(), &ProposalInbox::loadEnded);
        c.answer(listed(c.id));
        // The event loop has not run since the answer was given, so this shows that the proposal
        // leaves the list at once, before the server replies. That holds for the refused p3 too,
        // which comes back with the reload.
        EXPECT_FALSE(ids(inbox->all()).contains(c.id));
        // The answer's own reload.
        ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
        EXPECT_EQ(server.proposals().outcome(workspace, c.id), c.outcome);
        EXPECT_EQ(server.proposals().outcomeEntryId(workspace, c.id), c.entryId);
        EXPECT_EQ(model.errorNotices, c.notices);
        // The reload shows what the server still holds.
        EXPECT_EQ(ids(inbox->all()), server.proposals().pending(workspace));
    }
}

TEST_F(ProposalInboxAnswers, ADiscardWhileOfflineStaysOutUntilALoadSucceeds)
{
    proposeEntry(QStringLiteral("p1"), QStringLiteral("One"), 0, 30);
    proposeEntry(QStringLiteral("p2"), QStringLiteral("Two"), 30, 60);
    loadAt(0);
    ASSERT_TRUE(server.setRefusingConnections(true));
    inbox->discard(listed(QStringLiteral("p1")));
    EXPECT_EQ(ids(inbox->all()), QStringList{QStringLiteral("p2")});
    ASSERT_TRUE(runUntil([this] { return !model.errorNotices.isEmpty(); }));
    EXPECT_EQ(model.errorNotices, QStringList{ConnectionError::description()});
    // A load that fails keeps the list as it is: p1 stays out although the server still has it,
    // and hasLoaded remains true from the first load.
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(ids(inbox->all()), QStringList{QStringLiteral("p2")});
    EXPECT_TRUE(inbox->hasLoaded());

    ASSERT_TRUE(server.setRefusingConnections(false));
    reload();
    // The discard did not reach the server, so the first successful load lists p1 again. It is not
    // announced as an arrival, because the inbox has seen it before.
    EXPECT_EQ(ids(inbox->all()), (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
    EXPECT_TRUE(arrivals.empty());
}

TEST_F(ProposalInboxAnswers, UndoOfANewEntryDeletesItAndTheProposalWaitsAgain)
{
    // The first load announces nothing, so it has to happen before p1 is proposed for p1 to count
    // as an arrival.
    loadAt(0);
    proposeEntry(QStringLiteral("p1"), QStringLiteral("Docs"), 60, 90);
    reload();
    ASSERT_EQ(arrivals, (std::vector<Arrival>{{1, QStringLiteral("claude-code")}}));
    const QList<QJsonObject> before = entriesAsStored();

    run(inbox->accept(listed(QStringLiteral("p1")), tracker.get()));
    const ProposalInbox::Done done = inbox->done().at(0);
    ASSERT_TRUE(serverEntry(done.entryId));
    // Accepting does not refresh the tracker, so without this step the tracker would not hold the
    // new entry when the undo starts.
    run(tracker->refresh());
    const int lists = listRequests();
    run(inbox->undo(done, tracker.get()));
    EXPECT_EQ(entriesAsStored(), before);
    EXPECT_TRUE(inbox->done().empty());
    EXPECT_EQ(server.proposals().pending(workspace), QStringList{QStringLiteral("p1")});
    // The undo reloads the list once by itself, which brings p1 back. The arrival count below
    // stays at 1, since a reopened proposal is not news.
    EXPECT_EQ(listRequests(), lists + 1);
    EXPECT_EQ(ids(inbox->all()), QStringList{QStringLiteral("p1")});
    EXPECT_EQ(arrivals.size(), 1u);
}

TEST_F(ProposalInboxAnswers, UndoOfAChangePutsTheEntryBack)
{
    seedTracked();
    run(tracker->load());
    proposeFix(QStringLiteral("p1"));
    loadAt(0);
    // The version is removed from both copies, so that only the entry's content has to match.
    const QJsonObject before = [this] {
        QJsonObject e = *serverEntry(QStringLiteral("e1"));
        e.remove(QStringLiteral("version"));
        return e;
    }();

    run(inbox->accept(listed(QStringLiteral("p1")), tracker.get()));
    run(tracker->refresh());
    ASSERT_EQ(tracker->entry(QStringLiteral("e1"))->projectId, QStringLiteral("pb"));
    run(inbox->undo(inbox->done().at(0), tracker.get()));
    QJsonObject after = *serverEntry(QStringLiteral("e1"));
    after.remove(QStringLiteral("version"));
    EXPECT_EQ(after, before);
    // The test does not refresh the tracker after the undo, so the undo itself must bring the
    // tracker up to date.
    EXPECT_EQ(tracker->entry(QStringLiteral("e1"))->description, QStringLiteral("Review"));
    EXPECT_TRUE(inbox->done().empty());
    EXPECT_EQ(ids(inbox->all()), QStringList{QStringLiteral("p1")});
    EXPECT_TRUE(arrivals.empty());
}

TEST_F(ProposalInboxAnswers, UndoThatCannotRestore)
{
    // e1 in the loaded week; e9 a year earlier, which the tracker never held.
    seedTracked();
    // The start is 525600 minutes before the test's and the stop 525570, far outside the week that
    // the tracker loads.
    seedTracked(QStringLiteral("e9"), -365 * 24 * 60, -365 * 24 * 60 + 30);
    run(tracker->load());
    ASSERT_FALSE(tracker->entry(QStringLiteral("e9")));

    // The cases show how far an undo gets. With the reopen refused, the entry is already restored
    // and the record dropped. In the other two the undo stops before it asks for a reopen and
    // keeps the record.
    const struct {
        const char* name;
        QString entryId;
        std::function<void()> afterAccept;
        QString refusal; // empty: the reopen's APIError
        bool keepsDone;
        int reopens;
        QString description; // of the entry on the stand-in afterwards; empty: gone
    } cases[] = {
        {"the reopen is refused", QStringLiteral("e1"),
         [this] {
             run(tracker->refresh());
             server.faults().failWith("POST", proposalPath(QStringLiteral("p1"), "reopen"),
                                      Answer::problem(409, R"({"status":409,"title":"Too late"})"), 1);
         },
         QString(), false, 1, QStringLiteral("Review")},
        {"the earlier state is not known", QStringLiteral("e9"), [] {}, ProposalInbox::earlierStateUnknown, true, 0,
         QStringLiteral("Fixed")},
        {"the entry is gone", QStringLiteral("e1"),
         [this] {
             server.timeEntries().remove(workspace, QStringLiteral("e1"));
             run(tracker->refresh());
         },
         ProposalInbox::entryGone, true, 0, QString()},
    };
    int n = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The ids follow the order of the cases: p1, p2, p3. The first case sets its fault on the
        // path of p1, so it has to stay first.
        const QString id = QStringLiteral("p%1").arg(n++);
        // Two of the cases keep their record after the failed undo. Clearing here lets each case
        // expect exactly one.
        inbox->finishReview();
        proposeFix(id, c.entryId);
        reload();
        run(inbox->accept(listed(id), tracker.get()));
        ASSERT_EQ(inbox->done().size(), 1u);
        c.afterAccept();
        const int lists = listRequests();
        const std::exception_ptr failure = failureOf(inbox->undo(inbox->done().front(), tracker.get()));
        ASSERT_TRUE(failure);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(QuorvelTest::failsWith<APIError>(failure));
        } else {
            ASSERT_TRUE(QuorvelTest::failsWith<ProposalInbox::Failure>(failure));
            EXPECT_EQ(QuorvelKit::errorDescription(failure), c.refusal);
        }
        EXPECT_EQ(inbox->done().size(), c.keepsDone ? 1u : 0u);
        EXPECT_EQ(requests("POST", proposalPath(id, "reopen")), c.reopens);
        // A failed undo does not reload the list.
        EXPECT_EQ(listRequests(), lists);
        const auto entry = serverEntry(c.entryId);
        EXPECT_EQ(entry ? entry->value(QStringLiteral("description")).toString() : QString(), c.description);
        // The reopen took effect in none of the cases, so the proposal counts as applied
        // throughout, even where the entry was put back.
        EXPECT_EQ(server.proposals().outcome(workspace, id), QStringLiteral("applied"));
    }
}

TEST_F(ProposalInboxAnswers, ALateLoadNeverBringsBackAnAnsweredProposal)
{
    proposeEntry(QStringLiteral("p1"), QStringLiteral("One"), 0, 30);
    proposeEntry(QStringLiteral("p2"), QStringLiteral("Two"), 30, 60);
    loadAt(0);
    QStringList answered;
    bool shownAgain = false;
    // Checking at each change of the list also catches a proposal that reappears briefly and is
    // gone again by the time of the later checks.
    QObject::connect(inbox.get(), &ProposalInbox::allChanged, inbox.get(), [&] {
        for (const QString& id : answered) shownAgain = shownAgain || ids(inbox->all()).contains(id);
    });
    QSignalSpy ended(inbox.get(), &ProposalInbox::loadEnded);

    // A load that began before the accept and returns after it.
    server.faults().holdAnswer("GET", listPath);
    ++model.revision;
    // This uses tickAt and not loadAt, which would wait for the end of a load whose answer is
    // being held.
    tickAt(5);
    ASSERT_TRUE(runUntil([this] { return server.heldCount() == 1; }));
    answered.append(QStringLiteral("p1"));
    run(inbox->accept(listed(QStringLiteral("p1")), tracker.get()));
    EXPECT_EQ(ids(inbox->all()), QStringList{QStringLiteral("p2")});
    server.release("GET", listPath);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(ids(inbox->all()), QStringList{QStringLiteral("p2")});
    EXPECT_EQ(inbox->issuesByID().count(QStringLiteral("p1")), 0u);

    // Two loads that return in reverse order; p2 was discarded on another
    // device between their starts.
    server.faults().inject("GET", listPath, QuorvelStandin::StandinFaults::Fault::holdAnswer(), 1);
    ++model.revision;
    tickAt(10);
    ASSERT_TRUE(runUntil([this] { return server.heldCount() == 1; }));
    answered.append(QStringLiteral("p2"));
    // The discard goes through the client and bypasses the inbox, so the inbox can learn of it
    // only from a load.
    run(client->discardAgentProposal(QStringLiteral("p2"), workspace));
    run(inbox->load());
    EXPECT_TRUE(inbox->all().empty());
    server.release("GET", listPath);
    // The three ends are the late load from the first part, the newer load just run and the older
    // one released here. The older one ends last and must not replace the newer, empty list.
    ASSERT_TRUE(runUntil([&] { return ended.count() == 3; }));
    EXPECT_TRUE(inbox->all().empty());
    EXPECT_TRUE(inbox->issuesByID().empty());
    EXPECT_FALSE(shownAgain);
}

TEST_F(ProposalInboxAnswers, AnAgentsEntryAndChangeAddedAndTakenBack)
{
    seedTracked();
    run(tracker->load());
    loadAt(0);
    proposeEntry(QStringLiteral("n1"), QStringLiteral("Write docs"), 60, 90);
    proposeFix(QStringLiteral("c1"));
    reload();
    // One load gives one arrival with the count of new proposals, here 2. n1 comes from
    // claude-code and c1 from codex, and the arrival names the agent of c1, the later in the list.
    EXPECT_EQ(arrivals, (std::vector<Arrival>{{2, QStringLiteral("codex")}}));
    const QList<QJsonObject> before = entriesAsStored();

    EXPECT_EQ(run(inbox->addAll(tracker.get())), (ProposalInbox::AddAllOutcome{2, 0}));
    // The change edits e1 in place and n1 adds an entry, which makes two.
    EXPECT_EQ(serverEntries().size(), 2);
    EXPECT_NE(entriesAsStored(), before);
    EXPECT_TRUE(server.proposals().pending(workspace).isEmpty());

    // The loop runs over a copy because each undo removes its record from done(), which would
    // invalidate the iterators of the original. No tracker refresh is needed first, as Add All has
    // already done it.
    for (const ProposalInbox::Done& done : std::vector<ProposalInbox::Done>(inbox->done()))
        run(inbox->undo(done, tracker.get()));
    EXPECT_EQ(entriesAsStored(), before);
    EXPECT_EQ(server.proposals().pending(workspace), (QStringList{QStringLiteral("n1"), QStringLiteral("c1")}));
    EXPECT_EQ(ids(inbox->all()), (QStringList{QStringLiteral("n1"), QStringLiteral("c1")}));
    EXPECT_EQ(arrivals.size(), 1u);
}

} // namespace
