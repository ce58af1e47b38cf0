// The palette's commits and their undo over the app model signed in on the
// stateful stand-in (its store a real file) and the desktop controller: what
// the server holds at the end, store writes refused part way, the stop the
// rules block, and a user who starts, stops and changes entries and takes
// each change back.
#include "integration/Palette/QuickEntryHarness.h"

#include "QuickEntry/PaletteUsage.h"
#include "Store/LocalStore.h"
#include "Store/Outbox.h"

#include <QJsonDocument>
#include <QSignalSpy>

namespace {

using namespace QuickEntryTesting;
using OutboxTesting::isoText;
using OutboxTesting::minute;
using QuorvelStandin::RecordedRequest;

class QuickEntryCommitsTest : public QuickEntryHarness {
protected:
    void SetUp() override
    {
        QuickEntryHarness::SetUp();
        // Set after the harness's SetUp(), which puts its own time in `now`. Seeded entries count
        // in minutes from minute(0), so a timer seeded at 0 has run for an hour.
        now = minute(60);
    }

    void start()
    {
        startApp();
        // A failed ASSERT inside startApp() returns only from startApp(), so without this check
        // the lines below would use a model that never came up.
        if (HasFatalFailure()) return;
        makePalette();
        QuorvelKit::Outbox& outbox = model->account()->outbox();
        // The model is the connection's context, so the connection ends with it; a second start()
        // builds a new model and does not count through the old one. The counters themselves are
        // not reset.
        QObject::connect(&outbox, &QuorvelKit::Outbox::rejected, model.get(),
                         [this](const QuorvelKit::EntryChange&, std::exception_ptr, bool) { ++rejected; });
        QObject::connect(&outbox, &QuorvelKit::Outbox::conflicted, model.get(),
                         [this](const QuorvelKit::EntryChange&, const TimeEntryResponse&) { ++conflicted; });
        // Drops what the app asked for while starting, so entryRequests() shows only what the test
        // caused.
        server.clearRequests();
    }

    void undo()
    {
        // The spy exists before undoLast(), so a signal sent at once is caught too. When it fires
        // the undo has ended in the palette, but its changes may still wait in the outbox: call
        // settled() before looking at the server.
        QSignalSpy ended(quick.get(), &QuickEntry::undoEnded);
        quick->undoLast();
        ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    }

    // The server's entries without their ids: description, start and stop.
    QStringList serverShape()
    {
        // Ids are left out because an undo may bring an entry back as a copy with a new id. An
        // entry without a stop reads "Earlier|<start>|running", and sorting makes two shapes
        // comparable whatever order the server lists them in.
        QStringList shape;
        for (const QJsonObject& e : serverEntries())
            shape.append(e.value(QStringLiteral("description")).toString() + u'|'
                         + e.value(QStringLiteral("start")).toString() + u'|'
                         + e.value(QStringLiteral("stop")).toString(QStringLiteral("running")));
        shape.sort();
        return shape;
    }

    std::optional<QString> noticeText() const
    {
        return notices->current() ? std::optional(notices->current()->text()) : std::nullopt;
    }

    // Requests to the workspace's time entries, as logged.
    QList<RecordedRequest> entryRequests() const
    {
        QList<RecordedRequest> found;
        for (const auto& r : server.requests())
            if (r.path.startsWith(entriesPath)) found.append(r);
        return found;
    }

    // The rows of the account's outbox table.
    std::size_t tableRows()
    {
        // Reads the stored rows, while pendingChanges() asks the outbox object. A failed load is
        // recorded as a test failure and counted as 0.
        const auto rows = QuorvelTest::waitFor(model->account()->store()->loadOutbox());
        EXPECT_TRUE(rows.has_value());
        return rows ? rows->size() : 0;
    }

    // Blocks until the task has ended. These two overloads hide the harness's run() that takes an
    // entry; the one for void is chosen for tasks without a result.
    template <class T>
    T run(QCoro::Task<T>&& task)
    {
        return QuorvelTest::waitFor(std::move(task));
    }
    void run(QCoro::Task<void>&& task) { QuorvelTest::waitFor(std::move(task)); }

    int rejected = 0;
    int conflicted = 0;
};

TEST_F(QuickEntryCommitsTest, UndoingAStartBringsTheFormerTimerBackFromItsOldStart)
{
    seed(QStringLiteral("r1"), QStringLiteral("Earlier"), 0, std::nullopt);
    start();
    QuorvelKit::EntryDetails details;
    details.description = QStringLiteral("Review");
    // Review starts at minute 60 while r1 runs, which ends r1. The undo thus has two things to
    // reverse: the new timer and the end of the former one.
    run(quick->startTimer(details, now, QStringLiteral("Started Review")));
    ASSERT_TRUE(quick->done());
    EXPECT_EQ(announced(), QStringList{QStringLiteral("Started Review")});
    settled();
    // Read after settled() because the id is looked up on the server and matched against the
    // DELETE path below.
    const QString added = tracker->running()->id;
    ASSERT_NE(added, QStringLiteral("r1"));
    server.clearRequests();

    // The undo comes 299 seconds after the start, yet Earlier must run again from minute 0, not
    // from the moment of the undo.
    now = *now.addingSeconds(299);
    undo();
    settled();
    EXPECT_EQ(quick->error(), std::nullopt);
    EXPECT_EQ(noticeText(), QStringLiteral("Undone: Started Review"));
    EXPECT_FALSE(server.timeEntries().entry(workspace, added));
    // r1 itself is not reopened: a new entry with its description and start takes its place, so
    // the old id must be gone and exactly one entry left.
    EXPECT_FALSE(server.timeEntries().entry(workspace, QStringLiteral("r1")));
    const QList<QJsonObject> left = serverEntries();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].value(QStringLiteral("description")).toString(), QStringLiteral("Earlier"));
    EXPECT_EQ(left[0].value(QStringLiteral("start")).toString(), isoText(minute(0)));
    EXPECT_FALSE(left[0].contains(QStringLiteral("stop")));
    // The new timer went before the former came back, so two never ran.
    const auto sentRequests = entryRequests();
    // Guards the index below. Only the first request's place matters here, so more than three are
    // accepted.
    ASSERT_GE(sentRequests.size(), 3);
    EXPECT_EQ(sentRequests[0].method, "DELETE");
    EXPECT_TRUE(sentRequests[0].path.endsWith(added.toUtf8()));
}

TEST_F(QuickEntryCommitsTest, UndoingAStopStartsACopyAndDeletesTheStoppedEntry)
{
    seed(QStringLiteral("r1"), QStringLiteral("Earlier"), 0, std::nullopt);
    start();
    run(quick->stopTimer(QStringLiteral("Stopped Earlier")));
    settled();
    // Confirms that the stop reached the server; otherwise an entry that never stopped could pass
    // for one brought back.
    ASSERT_TRUE(serverEntries().at(0).contains(QStringLiteral("stop")));

    undo();
    settled();
    EXPECT_FALSE(server.timeEntries().entry(workspace, QStringLiteral("r1")));
    EXPECT_EQ(serverShape(), QStringList{QStringLiteral("Earlier|") + isoText(minute(0)) + QStringLiteral("|running")});
    ASSERT_TRUE(tracker->running());
    EXPECT_NE(tracker->running()->id, QStringLiteral("r1"));
    EXPECT_EQ(noticeText(), QStringLiteral("Undone: Stopped Earlier"));
}

TEST_F(QuickEntryCommitsTest, UndoingAChangeSendsTheFormerDetailsAndTimes)
{
    seed(QStringLiteral("e1"), QStringLiteral("Draft"), 0, 30);
    start();
    const auto before = tracker->entry(QStringLiteral("e1"));
    ASSERT_TRUE(before);
    // The request starts as a full copy of the entry, so only the description and the stop (minute
    // 30 to 45) differ. `before` keeps the values the undo has to send back.
    QuorvelKit::EntryRequest request = QuorvelKit::EntryRequest::fromEntry(*before);
    request.details.description = QStringLiteral("Final");
    request.stop = minute(45);
    run(quick->update(*before, request, QStringLiteral("Renamed Draft")));
    settled();
    EXPECT_EQ(serverEntry(QStringLiteral("e1"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("Final"));
    server.clearRequests();

    undo();
    settled();
    const auto sentRequests = entryRequests();
    // An undone change keeps the entry's id and takes a single request, unlike an undone stop,
    // which needs a copy and a delete.
    ASSERT_EQ(sentRequests.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sentRequests[0].body).object();
    EXPECT_EQ(body.value(QStringLiteral("description")).toString(), QStringLiteral("Draft"));
    EXPECT_EQ(body.value(QStringLiteral("start")).toString(), isoText(minute(0)));
    EXPECT_EQ(body.value(QStringLiteral("stop")).toString(), isoText(minute(30)));
    EXPECT_EQ(serverShape(), QStringList{QStringLiteral("Draft|") + isoText(minute(0)) + u'|' + isoText(minute(30))});
    EXPECT_EQ(conflicted, 0);
}

TEST_F(QuickEntryCommitsTest, AStopTheRulesBlockOpensTheEditorAndRecordsNothing)
{
    server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
    QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
    settings.insert(QStringLiteral("requireProject"), true);
    server.workspace().setSettings(workspace, settings);
    seed(QStringLiteral("r1"), QStringLiteral("Earlier"), 0, std::nullopt);
    start();
    ASSERT_TRUE(tracker->settings());

    QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);
    // Launched as an action rather than awaited directly, so that the palette's closing and its
    // actionEnded signal take part.
    quick->launch(QuickAction{QStringLiteral("Stop"), false, [this] { return quick->stopTimer(QStringLiteral("Stopped")); }});
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].stopping);
    EXPECT_EQ(opened[0].entry->id, QStringLiteral("r1"));
    EXPECT_EQ(shownMain(), 1);
    // A blocked stop is neither a commit nor an error: nothing is recorded as done and nothing
    // announced, but the palette closes to make way for the editor.
    EXPECT_FALSE(quick->done());
    EXPECT_EQ(quick->error(), std::nullopt);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(announced().isEmpty());
}

TEST_F(QuickEntryCommitsTest, AnUndoTheStoreRefusesPartWayKeepsTheStoppedEntry)
{
    // Undoing a stop writes two outbox rows, the running copy first and then the delete of the
    // stopped entry. With skip 0 the copy is refused and only r1 remains. With skip 1 the copy is
    // stored and the delete refused, so both exist. In neither case is the stopped entry lost.
    struct Case {
        const char* name;
        int skip; // writes let through first
        // 1 when the copy runs afterwards; it also serves as the number of entries beyond r1.
        int running;
    };
    const Case cases[] = {
        {"the copy is refused", 0, 0},
        {"the delete is refused", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server outlives the app model that start() replaces, so entries of the case before
        // are removed first.
        for (const QJsonObject& e : serverEntries())
            server.timeEntries().remove(workspace, e.value(QStringLiteral("id")).toString());
        seed(QStringLiteral("r1"), QStringLiteral("Earlier"), 0, std::nullopt);
        start();
        run(quick->stopTimer(QStringLiteral("Stopped Earlier")));
        settled();

        // Armed only after the stop has settled, so the skipped and refused writes are those of
        // the undo, not the stop's own.
        storeFaults->fail("INSERT INTO outbox", 1, c.skip);
        undo();
        settled();
        storeFaults->clear();
        EXPECT_EQ(quick->error(), QStringLiteral("disk I/O error (injected)"));
        EXPECT_TRUE(notices->current()->isError());
        const auto stopped = tracker->entry(QStringLiteral("r1"));
        ASSERT_TRUE(stopped);
        EXPECT_TRUE(stopped->stop);
        EXPECT_EQ(tracker->running().has_value(), c.running == 1);
        EXPECT_EQ(serverEntries().size(), 1 + c.running);
    }
}

TEST_F(QuickEntryCommitsTest, ACommitFromAPickShowsItsFailureAndClosesOnlyOnSuccess)
{
    seed(QStringLiteral("e1"), QStringLiteral("Draft"), 0, 30);
    start();
    QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);
    // A project page whose pick moves the entry to the project.
    const auto pick = [this](std::optional<QString> projectId, std::optional<QString>) {
        // Looked up at each pick, so the second try builds on the entry as it stands then. The
        // action captures entry and request by value because it may run after the pick has
        // returned.
        const auto entry = tracker->entry(QStringLiteral("e1"));
        QuorvelKit::EntryRequest request = QuorvelKit::EntryRequest::fromEntry(*entry);
        request.details.projectId = projectId;
        quick->launch(QuickAction{QStringLiteral("Move"), false, [this, entry, request] {
                                      return quick->update(*entry, request, QStringLiteral("Moved Draft"));
                                  }});
    };
    quick->push(QuickEntry::ProjectPage{QStringLiteral("Move to"), pick});

    // One refusal only: the first pick fails and the second goes through without clearing the
    // fault.
    storeFaults->fail("INSERT INTO outbox", 1);
    std::get<QuickEntry::ProjectPage>(quick->frames().back().page).pick(QStringLiteral("p1"), std::nullopt);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(quick->error(), QStringLiteral("disk I/O error (injected)"));
    EXPECT_EQ(closes, 0);
    // The project page is still open after the failure, which is what lets the same pick be tried
    // again below.
    EXPECT_EQ(quick->depth(), 1);
    EXPECT_FALSE(quick->done());

    std::get<QuickEntry::ProjectPage>(quick->frames().back().page).pick(QStringLiteral("p1"), std::nullopt);
    ASSERT_TRUE(runUntil([&] { return ended.count() == 2; }));
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(quick->done());
    settled();
    EXPECT_EQ(serverEntry(QStringLiteral("e1"))->value(QStringLiteral("projectId")).toString(), QStringLiteral("p1"));
}

// A new user's morning: each change made from a row and taken back in time.
TEST_F(QuickEntryCommitsTest, EveryChangeTakenBackLeavesTheServerAsItWas)
{
    // Earlier runs from minute 0, and Draft ended 90 minutes before that, so the two never
    // overlap.
    seed(QStringLiteral("r1"), QStringLiteral("Earlier"), 0, std::nullopt);
    seed(QStringLiteral("e1"), QStringLiteral("Draft"), -120, -90);
    start();
    const QStringList before = serverShape();

    std::vector<QuickRow> rows;
    // Holds `rows` by reference, so the source can be set now and the list filled further down.
    quick->setRowsSource([&rows](QuickEntry&, Tracker&, Instant) {
        return std::vector<QuickSection>{QuickSection{QStringLiteral("home"), std::nullopt, rows}};
    });
    QuickRow startRow;
    startRow.id = QStringLiteral("start:Review");
    startRow.title = QStringLiteral("Start Review");
    // `now` is read when the action runs, not when the row is built. The clock moves on two
    // minutes per round, so the start happens at minute 60, the stop at 62 and the rename at 64.
    startRow.primary = QuickAction{QStringLiteral("Start"), false, [this] {
                                       QuorvelKit::EntryDetails details;
                                       details.description = QStringLiteral("Review");
                                       return quick->startTimer(details, now, QStringLiteral("Started Review"));
                                   }};
    QuickRow stopRow;
    stopRow.id = QStringLiteral("stop");
    stopRow.title = QStringLiteral("Stop");
    stopRow.primary = QuickAction{QStringLiteral("Stop"), false,
                                  [this] { return quick->stopTimer(QStringLiteral("Stopped")); }};
    QuickRow renameRow;
    renameRow.id = QStringLiteral("rename:e1");
    renameRow.title = QStringLiteral("Rename Draft");
    renameRow.primary = QuickAction{QStringLiteral("Rename"), false, [this] {
                                        // Draft can be found by its id in the last round because
                                        // the earlier rounds replace only the running timer.
                                        const auto entry = *tracker->entry(QStringLiteral("e1"));
                                        QuorvelKit::EntryRequest request = QuorvelKit::EntryRequest::fromEntry(entry);
                                        request.details.description = QStringLiteral("Final");
                                        return quick->update(entry, request, QStringLiteral("Renamed Draft"));
                                    }};
    rows = {startRow, stopRow, renameRow};

    QSignalSpy ended(quick.get(), &QuickEntry::actionEnded);
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        quick->prepare();
        quick->move(step); // Down to the row
        const auto selected = quick->selectedRow();
        ASSERT_TRUE(selected);
        quick->run(*selected, selected->primary);
        // The spy and `closes` span all rounds, hence step + 1. The exact count of closes also
        // shows that an undo does not close the palette.
        ASSERT_TRUE(runUntil([&] { return ended.count() == step + 1; }));
        EXPECT_EQ(quick->error(), std::nullopt);
        EXPECT_EQ(closes, step + 1);
        settled();
        // Proves that the change reached the server; without it the comparison after the undo
        // would pass even if nothing had happened.
        EXPECT_NE(serverShape(), before);

        now = *now.addingSeconds(120);
        // Prepared anew as for a later opening, which must not forget the commit that can be
        // undone.
        quick->prepare();
        ASSERT_TRUE(quick->undoable());
        undo();
        settled();
        EXPECT_EQ(quick->error(), std::nullopt);
        EXPECT_EQ(serverShape(), before);
    }
    EXPECT_TRUE(model->account()->outbox().pendingChanges().empty());
    EXPECT_EQ(conflicted, 0);
    EXPECT_EQ(rejected, 0);
    // Nothing may wait in the stored table either, or a later start could find changes left over.
    EXPECT_EQ(tableRows(), 0u);
    // One use for each of the three rows; taking a change back does not take back its use.
    EXPECT_EQ(QuorvelKit::PaletteUsage::load(workspace, *defaults).uses.size(), 3);
}

} // namespace
