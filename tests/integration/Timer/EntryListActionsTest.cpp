// The entry list's actions over the app model signed in on the stateful
// stand-in and the app's desktop, handed in as the view hands them:
// deleting one entry and several, the bulk changes and paging back, with
// the notices they show in the app model's notices; a proposal made on the
// server marking its row and opening the review.
#include "integration/Services/AppModel/AppModelHarness.h"

#include "Kit/Notices/Notices.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Timer/EntryListModel.h"
#include "Timer/EntrySelection.h"
#include "standin/StandinProposals.h"

namespace {

using namespace AppModelTesting;
using Quorvel::EntryListModel;

// Drives an entry list against a signed-in app model, its desktop and a server that records
// requests. Setting up only stores the sign-in, so a test can seed entries first and then call
// openList, which starts the model and wires the list. From there a test acts through the list,
// runs the event loop until the expected notice or state appears, and compares what the list, the
// tracker and the server hold.
class EntryListActions : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    // Both paths are spelled out with the workspace id and requestsTo compares them exactly, so
    // they have to follow the routes the app uses.
    static inline const QByteArray bulkDeletePath = "/api/workspaces/w1/time-entries/bulk-delete";
    static inline const QByteArray bulkUpdatePath = "/api/workspaces/w1/time-entries/bulk-update";

    void SetUp() override
    {
        AppModelHarness::SetUp();
        storeSignIn();
    }
    void TearDown() override
    {
        // The list was handed plain pointers to the model, desktop and tracker, so it goes before
        // the base takes those down.
        list.reset();
        WithAppDesktop::TearDown();
    }

    // The list over the started app model and desktop, as its view sets it.
    void openList()
    {
        // The order matters: the tracker is asked of a model that has already started, and the
        // desktop is opened before its pointer is handed to the list.
        model = makeModel();
        startOnline();
        openDesktop();
        list = std::make_unique<EntryListModel>();
        list->setApp(model.get());
        list->setDesktop(desktop.get());
        list->setTracker(model->tracker());
    }
    Tracker* tracker() const { return model->tracker(); }
    Quorvel::Notices& notices() const { return *model->notices(); }
    // With no notice showing this is an empty string, so noticeIs can be polled before the notice
    // arrives.
    QString notice() const { return notices().current() ? notices().current()->text() : QString(); }
    bool noticeIs(const QString& text) const { return notice() == text; }
    // The result follows the tracker's order, not that of the ids, and an id the tracker does not
    // hold is left out silently.
    std::vector<TimeEntryResponse> entries(const QStringList& ids) const
    {
        std::vector<TimeEntryResponse> found;
        for (const auto& e : tracker()->entries())
            if (ids.contains(e.id)) found.push_back(e);
        return found;
    }
    QList<QuorvelStandin::RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        QList<QuorvelStandin::RecordedRequest> found;
        for (const auto& r : server.requests())
            if (r.method == method && r.path == path) found.append(r);
        return found;
    }
    QList<QJsonObject> serverEntries() { return server.timeEntries().entries(workspace); }
    std::optional<QJsonObject> serverEntry(const QString& id) { return server.timeEntries().entry(workspace, id); }

    std::unique_ptr<EntryListModel> list;
};

// Checks that the number of entries decides the route: deleting one never touches the bulk path,
// deleting three makes exactly one bulk request.
TEST_F(EntryListActions, OneEntryGoesThroughTheOutboxAndSeveralInOneRequest)
{
    for (int i = 0; i < 4; ++i) seed(QStringLiteral("e%1").arg(i), QStringLiteral("Entry %1").arg(i), i * 10, i * 10 + 5);
    openList();

    list->setDeleting(entries({QStringLiteral("e0")}));
    list->confirmDelete();
    ASSERT_TRUE(runUntil([&] { return noticeIs(QStringLiteral("Time entry deleted")); }));
    EXPECT_TRUE(requestsTo("POST", bulkDeletePath).isEmpty());

    list->selection()->click(QStringLiteral("e3"), false, false);
    // The last argument extends the selection from the row clicked before, so e3 to e1 takes in e2
    // as well and gives three.
    list->selection()->click(QStringLiteral("e1"), false, true);
    ASSERT_EQ(list->selection()->count(), 3);
    list->deleteSelected();
    ASSERT_EQ(list->deletingCount(), 3);
    // No event loop runs between this count and the check after confirmDelete, so the emptied
    // selection is seen before any request leaves.
    const int before = server.requestCount();
    list->confirmDelete();
    EXPECT_EQ(list->deletingCount(), 0);
    EXPECT_EQ(list->selection()->count(), 0) << "emptied before anything is sent";
    EXPECT_EQ(server.requestCount(), before);
    ASSERT_TRUE(runUntil([&] { return noticeIs(QStringLiteral("3 time entries deleted")); }));
    const auto sent = requestsTo("POST", bulkDeletePath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().value("ids").toArray().size(), 3);
    EXPECT_TRUE(serverEntries().isEmpty());
    EXPECT_EQ(list->count(), 0);
}

// Covers the two ways a deletion can come to nothing, refused by the server or cancelled by the
// user; both entries stay either way.
TEST_F(EntryListActions, AFailedDeleteShowsTheErrorAndLeavesTheSelection)
{
    seed(QStringLiteral("a"), QStringLiteral("A"), 0, 5);
    seed(QStringLiteral("b"), QStringLiteral("B"), 10, 15);
    openList();
    // The trailing 1 limits the fault to a single request, so later ones get the ordinary answer.
    server.faults().failWith("POST", bulkDeletePath, Answer::problem(400, R"({"status":400,"title":"Not now"})"), 1);
    list->setDeleting(entries({QStringLiteral("a"), QStringLiteral("b")}));
    list->confirmDelete();
    ASSERT_TRUE(runUntil([&] { return noticeIs(QStringLiteral("Not now")); }));
    EXPECT_EQ(notices().current()->kind(), Quorvel::Notice::Kind::error);
    EXPECT_EQ(list->count(), 2);

    list->setDeleting(entries({QStringLiteral("a")}));
    list->cancelDelete();
    // Gives a deletion sent despite the cancel time to reach the server before the entries are
    // counted.
    settle(20);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(serverEntries().size(), 2);
}

// A bulk change reaches the running entry too, and the selection survives both success and
// refusal, unlike a deletion, which empties it.
TEST_F(EntryListActions, ABulkChangeSendsOneFieldAnnouncesTheCountAndKeepsTheSelection)
{
    for (int i = 0; i < 3; ++i) seed(QStringLiteral("e%1").arg(i), QStringLiteral("Entry %1").arg(i), i * 10, i * 10 + 5);
    seed(QStringLiteral("run"), QStringLiteral("Running"), 40, std::nullopt);
    openList();
    ASSERT_TRUE(tracker()->running());
    list->selection()->click(QStringLiteral("run"), false, false);
    // Extends from the running entry down to e0, which makes four: run, e2, e1 and e0.
    list->selection()->click(QStringLiteral("e0"), false, true);
    ASSERT_EQ(list->selection()->count(), 4);

    const Quorvel::EntryMenu menu = list->menu(list->selection()->ids());
    menu.find(QStringLiteral("Mark Non-billable"))->run();
    ASSERT_TRUE(runUntil([&] { return noticeIs(QStringLiteral("Marked non-billable: 4 entries")); }));
    const auto sent = requestsTo("POST", bulkUpdatePath);
    ASSERT_EQ(sent.size(), 1);
    // QJsonObject returns its keys sorted, so this compares the whole body: any further field sent
    // along would fail it.
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().keys(), (QStringList{"ids", "isBillable"}));
    EXPECT_EQ(list->selection()->count(), 4);
    EXPECT_EQ(tracker()->running()->version, serverEntry(QStringLiteral("run"))->value("version").toString())
        << "the returned running entry replaces the tracker's";

    server.faults().failWith("POST", bulkUpdatePath, Answer::problem(409, R"({"status":409,"title":"Busy"})"), 1);
    list->menu(list->selection()->ids()).find(QStringLiteral("Mark Billable"))->run();
    ASSERT_TRUE(runUntil([&] { return noticeIs(QStringLiteral("Busy")); }));
    EXPECT_EQ(list->selection()->count(), 4);
}

TEST_F(EntryListActions, PagingReadsLoadingUntilTheTrackerAnswers)
{
    openList();
    ASSERT_EQ(list->showingSince(), QStringLiteral("Showing entries since 7 January 2030"));
    // Set only after openList, so the list's first load is not the request that fails.
    server.faults().failWith("GET", entriesPath, Answer::problem(503, R"({"status":503,"title":"Later"})"), 1);
    list->loadMore();
    // Read before the event loop turns, so loading has to be flagged within loadMore itself.
    EXPECT_TRUE(list->loadingMore());
    EXPECT_EQ(list->loadMoreTitle(), QStringLiteral("Loading…"));
    ASSERT_TRUE(runUntil([&] { return !list->loadingMore(); }));
    EXPECT_EQ(notice(), QStringLiteral("Later"));
    EXPECT_EQ(list->loadMoreTitle(), QStringLiteral("Load the Week Before"));

    list->loadMore();
    ASSERT_TRUE(runUntil([&] { return !list->loadingMore(); }));
    // One week back from 7 January. The failed attempt did not move the start, or this would read
    // 24 December.
    EXPECT_EQ(list->showingSince(), QStringLiteral("Showing entries since 31 December 2029"));
}

TEST_F(EntryListActions, AFailureWithoutADescriptionShowsTheActionsOwnSentence)
{
    seed(QStringLiteral("a"), QStringLiteral("A"), 0, 5);
    seed(QStringLiteral("b"), QStringLiteral("B"), 10, 15);
    openList();
    const QByteArray silent = R"({"status":400,"title":""})";
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray path;
        std::function<void()> act;
        QString notice;
    };
    // Each row pairs the request to fail with the action that sends it and the sentence expected
    // in the notice.
    const Case cases[] = {
        {"deleting two", "POST", bulkDeletePath,
         [&] {
             list->setDeleting(entries({QStringLiteral("a"), QStringLiteral("b")}));
             list->confirmDelete();
         },
         QStringLiteral("Couldn't delete the time entries.")},
        {"a bulk change", "POST", bulkUpdatePath,
         [&] { list->menu({QStringLiteral("a"), QStringLiteral("b")}).find(QStringLiteral("Mark Billable"))->run(); },
         QStringLiteral("Couldn't change the entries.")},
        {"paging", "GET", entriesPath, [&] { list->loadMore(); }, QStringLiteral("Couldn't load the week before.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's notice, so the wait below can only be met by this row's
        // failure.
        notices().dismiss();
        server.faults().failWith(c.method, c.path, Answer::problem(400, silent), 1);
        c.act();
        ASSERT_TRUE(runUntil([&] { return noticeIs(c.notice); })) << notice().toStdString();
        EXPECT_EQ(notices().current()->kind(), Quorvel::Notice::Kind::error);
    }
    // The paging notice may appear before loading is marked as finished, so this waits before
    // counting.
    ASSERT_TRUE(runUntil([&] { return !list->loadingMore(); }));
    EXPECT_EQ(list->count(), 2) << "nothing changed";
    EXPECT_EQ(serverEntries().size(), 2);
}

// Follows a proposal from the server through the desktop's inbox to the list, which learns of it
// without being told by the test.
TEST_F(EntryListActions, AProposalMadeOnTheServerMarksItsRowAndOpensTheReview)
{
    seed(QStringLiteral("a"), QStringLiteral("Standup"), 0, 15);
    seed(QStringLiteral("b"), QStringLiteral("Pairing"), 30, 55);
    server.proposals();
    openList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_FALSE(list->row(list->indexOf(QStringLiteral("b"))).proposed);

    // An agent proposes a change to "b"; the desktop loop's next turn loads it.
    server.proposals().propose(workspace,
                               QuorvelStandin::StandinProposals::Proposal{
                                   .entryId = QStringLiteral("b"),
                                   .fields = QJsonObject{{QStringLiteral("description"), QStringLiteral("Pairing on <b>it</b>")}},
                                   .reason = QStringLiteral("Named after the session."),
                                   .client = QStringLiteral("Codex")},
                               QStringLiteral("n1"));
    Quorvel::ProposalInbox* inbox = desktop->proposals();
    ASSERT_NE(inbox, nullptr);
    // Asks for the load directly, with the test's clock, instead of waiting for a timer.
    inbox->refresh(now);
    ASSERT_TRUE(runUntil([&] { return inbox->hasLoaded() && !inbox->loading(); }));
    // A separate wait, since the row may be marked later than the inbox finishes loading. The
    // index is looked up by id each time.
    ASSERT_TRUE(runUntil([&] { return list->row(list->indexOf(QStringLiteral("b"))).proposed; }));
    EXPECT_FALSE(list->row(list->indexOf(QStringLiteral("a"))).proposed);

    EXPECT_FALSE(inbox->reviewing());
    list->openProposals();
    // The list has no inbox of its own: it reaches this one through the desktop given to it in
    // openList.
    EXPECT_TRUE(inbox->reviewing());
}

} // namespace
