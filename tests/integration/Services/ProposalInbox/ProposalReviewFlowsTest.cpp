// The proposals review over the inbox, a tracker and the stateful stand-in:
// what its header, days and footer show, adding one or all, undo, an edit
// saved in the editor, and the days' entries it keeps up to date.
#include "integration/Services/ProposalInbox/ProposalInboxHarness.h"

#include "AgentProposals/DayStripLayout.h"
#include "AgentProposals/ProposalReviewModel.h"
#include "AgentProposals/ProposalRowModel.h"
#include "Kit/Notices/Notices.h"

#include <QAbstractItemModelTester>
#include <QTimeZone>

namespace {

using namespace ProposalInboxTesting;
using Quorvel::Notice;
using Quorvel::ProposalReviewItem;
using Quorvel::ProposalReviewModel;

const QString codex = QStringLiteral("Codex");

// Puts a review model on top of the harness's inbox and tracker. A test seeds the server, calls
// open(), acts through the review and then reads its rows by id.
class ProposalReviewFlows : public ProposalInboxHarness {
protected:
    void SetUp() override
    {
        ProposalInboxHarness::SetUp();
        review = std::make_unique<ProposalReviewModel>();
        // Checks the row signals against the model's real rows throughout each test. In fatal mode
        // a wrong insert or remove signal ends the run instead of being logged.
        tester = std::make_unique<QAbstractItemModelTester>(review->items(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // Taken down in reverse order: the tester watches the review's rows, and the review was
        // given plain pointers to the inbox and the tracker, which belong to the harness.
        tester.reset();
        review.reset();
        ProposalInboxHarness::TearDown();
    }

    // A stopped entry "Review" from minute 0 to 30.
    void seedTracked()
    {
        // Written straight to the server, so the tracker knows e1 only after its next load. Call
        // this before open().
        server.timeEntries().put(workspace, QJsonObject{{QStringLiteral("id"), QStringLiteral("e1")},
                                                        {QStringLiteral("description"), QStringLiteral("Review")},
                                                        {QStringLiteral("tagIds"), QJsonArray()},
                                                        {QStringLiteral("isBillable"), false},
                                                        {QStringLiteral("shares"), QJsonArray()},
                                                        {QStringLiteral("start"), isoText(minute(0))},
                                                        {QStringLiteral("stop"), isoText(minute(30))}});
    }
    // Codex's three: a new entry, a change of e1, and a new entry the next day that is blocked.
    void proposeThree()
    {
        proposeEntry(QStringLiteral("n1"), QStringLiteral("Docs"), 60, 90, codex);
        // Needs seedTracked() first, since it refers to e1. It changes the description and moves
        // the stop from minute 30 to 45.
        proposeChange(QStringLiteral("c1"), QStringLiteral("e1"),
                      QJsonObject{{QStringLiteral("description"), QStringLiteral("Code review")},
                                  {QStringLiteral("stop"), isoText(minute(45))}},
                      codex);
        // Minute 24 * 60 is the same time one day on. The last argument lists the reasons that
        // block the proposal.
        proposeEntry(QStringLiteral("b1"), QStringLiteral("Overlap"), 24 * 60, 24 * 60 + 30, codex,
                     {QStringLiteral("Overlaps another entry.")});
    }
    void open()
    {
        // The tracker loads first so that changes can find the entry they refer to, then the
        // inbox, and the review is connected last. Anything seeded before this call is in the
        // first list the review sees.
        run(tracker->load());
        loadAt(0);
        review->setInputs(inbox.get(), tracker.get(), &notices);
    }
    void reviewReloads()
    {
        // The new revision makes a load due however recent the last one was. The time is counted
        // on from the present clock, so repeated calls keep moving forward.
        ++model.revision;
        loadAt(clock.secondsSince(start) + 5);
    }
    // A reload, until the inbox lists `count` proposals: the reloads that
    // answers start may end after it with an older list.
    bool reviewReloadsUntil(std::size_t count)
    {
        reviewReloads();
        // Another reload starts only when none is out, because a tick during a load starts
        // nothing. Only the number is compared, so pass a count that the list doesn't have
        // already, or an old list will satisfy it.
        return runUntil([&] {
            if (inbox->all().size() == count) return true;
            if (!inbox->loading()) reviewReloads();
            return false;
        });
    }

    // Every listed proposal, each discarded through a reference into the list.
    void discardAll()
    {
        while (!inbox->all().empty()) inbox->discard(inbox->all().front());
    }

    // Headings and cards in the order shown, so a comparison checks both the grouping and the
    // sequence.
    QStringList itemIds() const
    {
        QStringList list;
        for (const ProposalReviewItem& item : review->itemRows()) list.append(item.id);
        return list;
    }
    QVariantMap item(const QString& id) const
    {
        for (const ProposalReviewItem& item : review->itemRows())
            if (item.id == id) return item.data;
        // An empty map reads as false or as empty text, which an EXPECT_FALSE would accept. The
        // recorded failure keeps a missing row from passing unnoticed.
        ADD_FAILURE() << "no item " << id.toStdString();
        return {};
    }
    // Empty text stands for no notice, so a test can expect an empty string to say that nothing
    // was announced.
    QString noticeText() const { return notices.current() ? notices.current()->text() : QString(); }
    bool noticeIsError() const { return notices.current() && notices.current()->isError(); }
    // Returns at once if an earlier notice is still up, so dismiss that one before the action
    // under test.
    bool waitForNotice() { return runUntil([&] { return notices.current().has_value(); }); }

    // The review gets the address of this in open(), so it has to outlive the review.
    Quorvel::Notices notices;
    std::unique_ptr<ProposalReviewModel> review;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ProposalReviewFlows, DaysCardsAndFooter)
{
    seedTracked();
    proposeThree();
    open();
    // Each day's heading comes before its cards. c1 was proposed after n1 but stands first,
    // because its entry starts at minute 0 and n1 at 60.
    EXPECT_EQ(itemIds(), (QStringList{QStringLiteral("day:2030-01-07"), QStringLiteral("proposal:c1#0"),
                                      QStringLiteral("proposal:n1#0"), QStringLiteral("day:2030-01-08"),
                                      QStringLiteral("proposal:b1#0")}));
    EXPECT_EQ(review->title(), QStringLiteral("Proposed by Codex"));
    // The blocked proposal counts here too: n1 and b1 are the two new entries and c1 is the
    // change.
    EXPECT_EQ(review->subtitle(), QStringLiteral("2 new entries and 1 change. Nothing is saved until you add it."));
    EXPECT_EQ(item(QStringLiteral("day:2030-01-07")).value("title").toString(), QStringLiteral("Today"));
    // Only the new entry n1 counts, from minute 60 to 90. The quarter of an hour that c1 adds to
    // e1 is left out.
    EXPECT_EQ(item(QStringLiteral("day:2030-01-07")).value("totalText").toString(), QStringLiteral("+0:30:00 proposed"));
    EXPECT_EQ(item(QStringLiteral("proposal:c1#0")).value("takeTitle").toString(), QStringLiteral("Apply"));
    EXPECT_FALSE(item(QStringLiteral("proposal:b1#0")).value("takeEnabled").toBool());
    EXPECT_EQ(review->needText(), QStringLiteral("1 needs a look first"));
    // Three proposals less the blocked one.
    EXPECT_EQ(review->addTitle(), QStringLiteral("Add 2"));
    EXPECT_TRUE(review->addEnabled());
    EXPECT_EQ(review->closeTitle(), QStringLiteral("Close"));

    // A day with changes only has no total.
    proposeChange(QStringLiteral("c2"), QStringLiteral("e1"), QJsonObject{{QStringLiteral("start"), isoText(minute(2 * 24 * 60))}},
                  QStringLiteral("claude"));
    ASSERT_TRUE(reviewReloadsUntil(4));
    EXPECT_EQ(item(QStringLiteral("day:2030-01-09")).value("totalText").toString(), QString());
    // With a second agent among the proposals the title no longer names one.
    EXPECT_EQ(review->title(), QStringLiteral("Proposed by your agents"));
}

TEST_F(ProposalReviewFlows, FooterByHowManyAreBlocked)
{
    // Each round has three proposals. With none blocked the button says "Add All", otherwise it
    // gives the number left, as in 3 - 1 = 2. With all three blocked the hint disappears and the
    // button is disabled at 0.
    const struct {
        int blocked;
        const char* need;
        const char* add;
        bool enabled;
    } cases[] = {
        {0, "", "Add All", true},
        {1, "1 needs a look first", "Add 2", true},
        {2, "2 need a look first", "Add 1", true},
        {3, "", "Add 0", false},
    };
    open();
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        discardAll();
        // The local list empties at once, but the server gets the discards later. Without this
        // wait a reload could list proposals of the round before and spoil the count of three.
        ASSERT_TRUE(runUntil([&] { return server.proposals().pending(workspace).isEmpty(); }));
        for (int i = 0; i < 3; ++i) {
            QStringList blocking;
            // Blocks the first ones of the round, as many as the case asks for.
            if (i < c.blocked) blocking.append(QStringLiteral("Not allowed."));
            // The round number keeps the ids different from those already discarded. The times run
            // 60 to 65, 70 to 75 and 80 to 85, so the proposals don't overlap.
            proposeEntry(QStringLiteral("r%1-%2").arg(round).arg(i), QStringLiteral("Work"), 60 + i * 10, 65 + i * 10,
                         codex, blocking);
        }
        ++round;
        ASSERT_TRUE(reviewReloadsUntil(3));
        EXPECT_EQ(review->needText(), QString::fromUtf8(c.need));
        EXPECT_EQ(review->addTitle(), QString::fromUtf8(c.add));
        EXPECT_EQ(review->addEnabled(), c.enabled);
    }
}

TEST_F(ProposalReviewFlows, AddAllOutcomes)
{
    // What is left decides the result. With nothing left the review ends with a notice and keeps
    // no saved cards. With a blocked proposal left it stays open, and the saved cards take the
    // place of a notice. With a failure it stays open too and shows an error, with one saved card
    // for the proposal that went through.
    const struct {
        const char* name;
        bool blockedOne;
        bool failOne;
        QString notice;
        bool error;
        bool stillReviewing;
        int saved;
    } cases[] = {
        {"two saved, nothing left", false, false, QStringLiteral("Saved 2 proposals"), false, false, 0},
        {"two saved, a blocked one left", true, false, QString(), false, true, 2},
        {"one failed", false, true, QStringLiteral("1 couldn't be saved. They are still here."), true, true, 1},
    };
    open();
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        discardAll();
        // Ends the round before. The third case expects one saved card although the second left
        // two, so those must not carry over.
        inbox->finishReview();
        notices.dismiss();
        ASSERT_TRUE(runUntil([&] { return server.proposals().pending(workspace).isEmpty(); }));
        const QString a = QStringLiteral("a%1").arg(round), b = QStringLiteral("b%1").arg(round);
        proposeEntry(a, QStringLiteral("One"), 60, 70, codex);
        proposeEntry(b, QStringLiteral("Two"), 70, 80, codex);
        if (c.blockedOne)
            proposeEntry(QStringLiteral("x%1").arg(round), QStringLiteral("Blocked"), 80, 90, codex, {QStringLiteral("No.")});
        if (c.failOne)
            server.faults().failWith("POST", proposalPath(b, "apply"),
                                     Answer::problem(400, R"({"status":400,"title":"Invalid"})"), 1);
        ++round;
        ASSERT_TRUE(reviewReloadsUntil(c.blockedOne ? 3 : 2));
        // Turned on here so that the first case shows addAll() turning it off again.
        inbox->setReviewing(true);
        review->addAll();
        // Read before the event loop runs: the adding state holds from the call itself, and the
        // disabled button keeps a second run from starting meanwhile.
        EXPECT_TRUE(review->addingAll());
        EXPECT_EQ(review->addTitle(), QStringLiteral("Adding…"));
        EXPECT_FALSE(review->addEnabled());
        ASSERT_TRUE(runUntil([&] { return !review->addingAll(); }));
        EXPECT_EQ(noticeText(), c.notice);
        // Without a notice there is no error flag to compare.
        if (!c.notice.isEmpty()) {
            EXPECT_EQ(noticeIsError(), c.error);
        }
        EXPECT_EQ(inbox->reviewing(), c.stillReviewing);
        EXPECT_EQ(std::count_if(review->itemRows().begin(), review->itemRows().end(),
                                [](const ProposalReviewItem& i) { return i.kind == QStringLiteral("saved"); }),
                  c.saved);
        if (c.saved > 0) {
            EXPECT_TRUE(itemIds().contains(QStringLiteral("savedHeading")));
        }
    }

    // One saved and nothing left.
    discardAll();
    ASSERT_TRUE(runUntil([&] { return server.proposals().pending(workspace).isEmpty(); }));
    proposeEntry(QStringLiteral("last"), QStringLiteral("Last"), 60, 70, codex);
    ASSERT_TRUE(reviewReloadsUntil(1));
    review->addAll();
    ASSERT_TRUE(runUntil([&] { return !review->addingAll(); }));
    // The singular form. The error of the last case was not dismissed, so this also shows that the
    // new notice takes its place.
    EXPECT_EQ(noticeText(), QStringLiteral("Saved 1 proposal"));
}

TEST_F(ProposalReviewFlows, FailuresWithoutADescriptionUseTheirOwnSentence)
{
    seedTracked();
    proposeEntry(QStringLiteral("n1"), QStringLiteral("Docs"), 60, 90, codex);
    proposeChange(QStringLiteral("c1"), QStringLiteral("e1"), QJsonObject{{QStringLiteral("stop"), isoText(minute(45))}}, codex);
    open();
    // The answers carry an empty title, so there is no text from the server to show. The sentence
    // then depends on the kind of proposal: n1 would add an entry, c1 would change one.
    const struct {
        QString id;
        QString text;
    } cases[] = {{QStringLiteral("n1"), QStringLiteral("Couldn't add the entry.")},
                 {QStringLiteral("c1"), QStringLiteral("Couldn't change the entry.")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        // Otherwise waitForNotice() would return at once in the second case, on the notice of the
        // first.
        notices.dismiss();
        server.faults().failWith("POST", proposalPath(c.id, "apply"), Answer::problem(400, R"({"status":400,"title":""})"), 1);
        review->accept(c.id);
        EXPECT_TRUE(review->busy().contains(c.id));
        // Read straight after accept(), while the request is out: all three actions are off, so
        // the proposal can't be edited, discarded or taken twice.
        const QVariantMap row = item(QStringLiteral("proposal:%1#0").arg(c.id));
        EXPECT_FALSE(row.value("takeEnabled").toBool());
        EXPECT_FALSE(row.value("editEnabled").toBool());
        EXPECT_FALSE(row.value("discardEnabled").toBool());
        ASSERT_TRUE(waitForNotice());
        EXPECT_EQ(noticeText(), c.text);
        EXPECT_TRUE(noticeIsError());
        // The notice may appear before the proposal stops being busy, so this is waited for
        // separately. After that the card can be tried again.
        ASSERT_TRUE(runUntil([&] { return !review->busy().contains(c.id); }));
        EXPECT_TRUE(item(QStringLiteral("proposal:%1#0").arg(c.id)).value("takeEnabled").toBool());
    }
}

TEST_F(ProposalReviewFlows, AddOneThenUndo)
{
    proposeEntry(QStringLiteral("n1"), QStringLiteral("Docs"), 60, 90, codex);
    open();
    review->accept(QStringLiteral("n1"));
    ASSERT_TRUE(runUntil([&] { return review->busy().isEmpty(); }));
    // Adding a single proposal announces nothing; the saved card shows the result.
    EXPECT_FALSE(notices.current());
    EXPECT_EQ(itemIds(), (QStringList{QStringLiteral("savedHeading"), QStringLiteral("saved:n1#0")}));
    EXPECT_EQ(review->subtitle(), QStringLiteral("All dealt with. Undo takes back anything saved here."));
    EXPECT_EQ(review->closeTitle(), QStringLiteral("Done"));
    EXPECT_FALSE(review->hasPending());
    // Nothing is pending any more, but the list must stay visible because the saved card carries
    // the undo.
    EXPECT_TRUE(review->showsList());
    const QVariantMap saved = item(QStringLiteral("saved:n1#0"));
    EXPECT_EQ(saved.value("description").toString(), QStringLiteral("Docs"));
    EXPECT_EQ(saved.value("verb").toString(), QStringLiteral("added"));
    // Built with the same clock function and the tracker's time settings, so the test doesn't
    // depend on how times are written.
    EXPECT_EQ(saved.value("rangeText").toString(), Quorvel::ProposalRowModel::clock(minute(60), tracker->time())
                                                       + QStringLiteral(" – ")
                                                       + Quorvel::ProposalRowModel::clock(minute(90), tracker->time()));
    // Taken before the undo, while the proposal is still in the done list, so that its deletion
    // can be checked on the server further down.
    const QString entryId = inbox->done().front().entryId;

    // A failing reopen without a description.
    server.faults().failWith("POST", proposalPath(QStringLiteral("n1"), "reopen"),
                             Answer::problem(400, R"({"status":400,"title":""})"), 1);
    review->undo(QStringLiteral("n1"));
    EXPECT_FALSE(item(QStringLiteral("saved:n1#0")).value("undoEnabled").toBool());
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(noticeText(), QStringLiteral("Couldn't take it back."));
    ASSERT_TRUE(runUntil([&] { return review->busy().isEmpty(); }));

    // Again, through: the entry is deleted and the proposal waits once more.
    proposeEntry(QStringLiteral("n2"), QStringLiteral("More"), 100, 110, codex);
    // One, not two: the reopen of n1 failed, so it is not pending again and only n2 is listed.
    ASSERT_TRUE(reviewReloadsUntil(1));
    review->accept(QStringLiteral("n2"));
    // The size is part of the wait because the next line takes the front of the done list, which
    // is n2 only if n1 has left it.
    ASSERT_TRUE(runUntil([&] { return review->busy().isEmpty() && inbox->done().size() == 1; }));
    const QString second = inbox->done().front().entryId;
    review->undo(QStringLiteral("n2"));
    ASSERT_TRUE(runUntil([&] { return review->busy().isEmpty() && inbox->done().empty(); }));
    // The card's return and the entry's deletion on the server are waited for one by one, since
    // neither has to be finished when the done list empties.
    ASSERT_TRUE(runUntil([&] { return itemIds().contains(QStringLiteral("proposal:n2#0")); }));
    ASSERT_TRUE(runUntil([&] { return !server.timeEntries().entry(workspace, second); }));
    // The first undo deleted its entry before the reopen failed.
    ASSERT_TRUE(runUntil([&] { return !server.timeEntries().entry(workspace, entryId); }));
    EXPECT_EQ(review->title(), QStringLiteral("Proposed by Codex"));

    review->close();
    EXPECT_FALSE(inbox->reviewing());
}

TEST_F(ProposalReviewFlows, AnEditSavedInTheEditorLeavesWithoutJoiningTheSavedList)
{
    seedTracked();
    proposeEntry(QStringLiteral("n1"), QStringLiteral("Docs"), 60, 90, codex);
    proposeChange(QStringLiteral("c1"), QStringLiteral("e1"), QJsonObject{{QStringLiteral("description"), QStringLiteral("Fixed")}}, codex);
    open();

    review->edit(QStringLiteral("n1"));
    ASSERT_TRUE(review->isEditing());
    // A copy, so the values can be checked without depending on the review's own state, which
    // closeEditor() clears.
    const Quorvel::EntryEditing editing = *review->editing();
    EXPECT_FALSE(editing.entry);
    ASSERT_TRUE(editing.newRange);
    EXPECT_EQ(editing.newRange->start, minute(60));
    EXPECT_EQ(editing.newRange->end, minute(90));
    ASSERT_TRUE(editing.proposed);
    EXPECT_EQ(editing.proposed->details.description, QStringLiteral("Docs"));
    review->closeEditor();
    EXPECT_FALSE(review->isEditing());

    review->edit(QStringLiteral("c1"));
    // A change opens its existing entry with the proposed values laid over it and has no new
    // range. A new entry, as above, is the reverse: a range and no entry.
    ASSERT_TRUE(review->editing()->entry);
    EXPECT_EQ(review->editing()->entry->id, QStringLiteral("e1"));
    EXPECT_FALSE(review->editing()->newRange);
    EXPECT_EQ(review->editing()->proposed->details.description, QStringLiteral("Fixed"));
    // Stands in for the editor, which reports the saved entry through this callback. The test
    // saves nothing itself, so only the review's reaction is checked.
    review->editing()->onSavedEntry(QStringLiteral("e1"));
    review->closeEditor();
    // The card goes without waiting for the server, and no saved card replaces it, so this review
    // offers no undo for an edit made in the editor.
    EXPECT_FALSE(itemIds().contains(QStringLiteral("proposal:c1#0")));
    EXPECT_FALSE(itemIds().contains(QStringLiteral("savedHeading")));
    // The outcome is sent to the server in the background, so it has to be waited for.
    ASSERT_TRUE(runUntil([&] { return server.proposals().outcome(workspace, QStringLiteral("c1")) == std::optional(QStringLiteral("saved")); }));
}

TEST_F(ProposalReviewFlows, TheDaysEntriesAreFetchedRunByRun)
{
    // An agent's proposal from 2020 to 2026.
    server.proposals().propose(
        workspace,
        StandinProposals::Proposal{.entryId = std::nullopt,
                                   .fields = QJsonObject{{QStringLiteral("start"), QStringLiteral("2020-01-01T08:00:00Z")},
                                                         {QStringLiteral("stop"), QStringLiteral("2026-01-01T08:00:00Z")}},
                                   .client = codex},
        QStringLiteral("y1"));
    // Cleared before open(), so that only requests made by the loads and the review are looked at.
    server.clearRequests();
    open();
    const QByteArray entries = "/api/workspaces/w1/time-entries";
    // Two days after the proposal stops. The tracker's own week lies in 2030, so a fetch that
    // starts after this limit is not one of the days' fetches.
    const Instant proposalsEnd = *Instant::fromSeconds(QDateTime(QDate(2026, 1, 3), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch());
    // The days' fetches, apart from the tracker's own of the current week.
    auto daysFetches = [&] {
        QList<double> spans;
        for (const RecordedRequest& r : server.requests()) {
            if (r.method != "GET" || r.path != entries) continue;
            const auto from = queryInstant(r, QStringLiteral("from"));
            const auto to = queryInstant(r, QStringLiteral("to"));
            if (!from || !to || *from > proposalsEnd) continue;
            // Length of the fetched range in days, from 86400 seconds each.
            spans.append(to->secondsSince(*from) / 86400.0);
        }
        return spans;
    };
    ASSERT_TRUE(runUntil([&] { return daysFetches().size() >= 2; }));
    // The wait above ends at the second fetch. This pause lets an unwanted third one show up
    // before the exact count is checked.
    settle(50);
    const QList<double> spans = daysFetches();
    ASSERT_EQ(spans.size(), 2);
    // Two short fetches instead of one over six years. The 0.01 allows about 14 minutes beyond
    // three days.
    for (double days : spans) EXPECT_LE(days, 3.01);

    // The strip ends two days after the day's start.
    const QVariantMap day = item(QStringLiteral("day:2020-01-01"));
    const auto layout = day.value("strip").value<Quorvel::DayStripLayout::Layout>();
    // The number of marks has to stay small however long the proposal is. Marks for the full six
    // years would run far past this limit.
    EXPECT_LE(layout.marks.size(), 17u);
    EXPECT_EQ(layout.end, tracker->time().startOfDay(QuorvelKit::DayKey{2020, 1, 3}));
}

} // namespace
