// Saving a taken split and undoing it through the real tracker, outbox and
// store against the stand-in; a save that fails partway is rolled back.
#include "integration/Workspace/TrackerHarness.h"

#include "Services/SplitApplier/SplitApplier.h"
#include "Workspace/ErrorDescription.h"

namespace {

using namespace TrackerTesting;
namespace Applier = Quorvel::SplitApplier;
using Quorvel::SavedChange;
using QuorvelKit::SplitSuggestion;
using Target = QuorvelKit::SplitSuggestion::Target;

// Each test seeds an entry, applies a suggestion built by `stretches` and compares `serverTimes`
// and often `trackerTimes` with lines made by `times`. All times are minutes relative to the
// harness's minute(0).
class SplitApplierSave : public TrackerHarness {
protected:
    void SetUp() override
    {
        // The base has to run first: the catalog is filled on the server it provides. Four
        // projects are enough for the longest split below, which has one piece on each.
        TrackerHarness::SetUp();
        using QuorvelStandin::StandinCatalog;
        server.catalog().setProjects(workspace, QJsonArray{StandinCatalog::project(QStringLiteral("alpha"), QStringLiteral("Alpha")),
                                                           StandinCatalog::project(QStringLiteral("beta"), QStringLiteral("Beta")),
                                                           StandinCatalog::project(QStringLiteral("gamma"), QStringLiteral("Gamma")),
                                                           StandinCatalog::project(QStringLiteral("delta"), QStringLiteral("Delta"))});
    }

    // Seeds the entry on Alpha, opens and loads the tracker at `nowMinute`.
    TimeEntryResponse load(const QString& id, int startMinute, std::optional<int> stopMinute, int nowMinute)
    {
        QJsonObject e{{QStringLiteral("id"), id},
                      {QStringLiteral("description"), QStringLiteral("Review")},
                      {QStringLiteral("projectId"), QStringLiteral("alpha")},
                      {QStringLiteral("tagIds"), QJsonArray()},
                      {QStringLiteral("isBillable"), false},
                      {QStringLiteral("shares"), QJsonArray()},
                      {QStringLiteral("start"), isoText(minute(startMinute))}};
        // A running entry has no stop key at all, rather than a null one.
        if (stopMinute) e.insert(QStringLiteral("stop"), isoText(minute(*stopMinute)));
        server.timeEntries().put(workspace, e);
        // The time is set before the tracker opens, so that opening and loading already happen at
        // `nowMinute`.
        now = minute(nowMinute);
        openTracker();
        run(tracker->load());
        // Drops the requests made by opening and loading, so a test that counts writes sees only
        // its own.
        server.clearRequests();
        const auto loaded = tracker->entry(id);
        EXPECT_TRUE(loaded);
        // A function with a return value can't use a fatal assertion. If the entry is missing, the
        // failure is recorded above and the test goes on with an empty entry.
        return loaded.value_or(TimeEntryResponse{});
    }

    // A suggestion with one stretch per (project, start minute), the last
    // ending at `endMinute`.
    static SplitSuggestion stretches(std::vector<std::pair<QString, int>> starts, int endMinute)
    {
        SplitSuggestion s;
        // `starts` must not be empty, as front() is read unchecked, and must be in ascending order
        // for the stretches to run forwards.
        s.range = {minute(starts.front().second), minute(endMinute)};
        std::vector<SplitSuggestion::Stretch> list;
        for (std::size_t k = 0; k < starts.size(); ++k) {
            SplitSuggestion::Part part;
            part.target = Target::project(starts[k].first);
            // Each part after the first gets 25 and the first takes the rest: two parts give
            // 75/25, three 50/25/25, four 25 each. The percentages have nothing to do with the
            // lengths of the stretches, and a fifth part would leave the first with 0.
            part.percent = k == 0 ? qint64(100 - 25 * (starts.size() - 1)) : 25;
            s.parts.push_back(part);
            // A stretch ends where the next one starts, so there are no gaps: starts 5, 90, 135
            // with end 180 give 5–90, 90–135 and 135–180.
            const int to = k + 1 < starts.size() ? starts[k + 1].second : endMinute;
            list.push_back({part.target, {minute(starts[k].second), minute(to)}});
        }
        s.stretches = std::move(list);
        return s;
    }

    // Waits for the save to finish. An error in it comes out of this call as an exception, which
    // the tests of failing saves catch.
    Applier::Outcome apply(const SplitSuggestion& suggestion, const TimeEntryResponse& entry)
    {
        return run(Applier::apply(suggestion, entry, tracker.get()));
    }

    // Waits until the outbox has nothing pending and no flush is running; both must hold before
    // the server's entries are compared. On a timeout the assertion leaves only this helper, so
    // the test itself carries on with a failure recorded.
    void flushed()
    {
        ASSERT_TRUE(runUntil([this] { return outbox->pendingCount() == 0 && !outbox->isFlushing(); }));
    }

    // The server's entries as "id start–stop project", by start.
    QStringList serverTimes()
    {
        QList<QJsonObject> entries = serverEntries();
        // Starts are compared as text, which gives the order in time only while they are all
        // written in the same form.
        std::sort(entries.begin(), entries.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(QStringLiteral("start")).toString() < b.value(QStringLiteral("start")).toString();
        });
        QStringList texts;
        // A running entry has no stop, which reads as an empty string here. `times` writes the
        // same for a missing `to`, so the separators and this case must stay alike in both.
        for (const QJsonObject& e : entries)
            texts.append(e.value(QStringLiteral("id")).toString() + u' ' + e.value(QStringLiteral("start")).toString()
                         + u'-' + e.value(QStringLiteral("stop")).toString() + u' '
                         + e.value(QStringLiteral("projectId")).toString());
        return texts;
    }
    static QString times(const QString& id, int from, std::optional<int> to, const QString& project)
    {
        return id + u' ' + isoText(minute(from)) + u'-' + (to ? isoText(minute(*to)) : QString()) + u' ' + project;
    }

    // The tracker's entries as "id start–stop project".
    QStringList trackerTimes()
    {
        QStringList texts;
        // Instants are turned back into whole minutes since minute(0), dropping odd seconds. A
        // shift of a few seconds would therefore show in `serverTimes` but not here.
        for (const TimeEntryResponse& e : Tracker::sortByStart(tracker->entries()))
            texts.append(times(e.id, int(e.start.secondsSince(minute(0)) / 60),
                               e.stop ? std::optional(int(e.stop->secondsSince(minute(0)) / 60)) : std::nullopt,
                               e.projectId.value_or(QString())));
        return texts;
    }
};

// ---- Shares ----

TEST_F(SplitApplierSave, SharesAreOneUpdateAndUndoPutsTheDetailsBack)
{
    const TimeEntryResponse entry = load(QStringLiteral("e1"), 0, 180, 200);
    SplitSuggestion s = stretches({{QStringLiteral("alpha"), 0}, {QStringLiteral("beta"), 90}}, 180);
    // Without stretches there is nothing to cut the entry by, so the suggestion is saved as shares
    // on the one entry. The 60 and 40 set below replace the helper's 75 and 25.
    s.stretches.reset();
    s.parts[0].percent = 60;
    s.parts[1].percent = 40;

    const auto outcome = apply(s, entry);
    // Nothing was added, so the saved change holds only the entry as it was before; undoing it
    // means putting those details back.
    ASSERT_EQ(outcome, Applier::Outcome(Applier::Saved{SavedChange{entry, {}}}));
    const auto writes = entryRequests();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].path, entryPath(QStringLiteral("e1")));
    const auto shares = serverEntry(QStringLiteral("e1"))->value(QStringLiteral("shares")).toArray();
    ASSERT_EQ(shares.size(), 2);
    EXPECT_EQ(shares[0].toObject().value(QStringLiteral("percent")).toInt(), 60);

    run(std::get<Applier::Saved>(outcome).change.undo(tracker.get()));
    const QJsonObject restored = *serverEntry(QStringLiteral("e1"));
    EXPECT_TRUE(restored.value(QStringLiteral("shares")).toArray().isEmpty());
    EXPECT_EQ(restored.value(QStringLiteral("projectId")).toString(), QStringLiteral("alpha"));
    EXPECT_EQ(restored.value(QStringLiteral("description")).toString(), QStringLiteral("Review"));
    EXPECT_EQ(serverTimes(), QStringList{times("e1", 0, 180, "alpha")});
    EXPECT_TRUE(conflicted.empty());
    EXPECT_EQ(tracker->entry(QStringLiteral("e1"))->shares.size(), 0u);
}

// ---- Separate entries ----

TEST_F(SplitApplierSave, AStoppedEntryBecomesThreeEntriesAndUndoLeavesTheOriginal)
{
    const TimeEntryResponse entry = load(QStringLiteral("e1"), 0, 180, 200);
    // The first stretch starts at 5, but the entry at 0, and the first piece below begins at 0:
    // the tracked time before the first stretch is not lost. The pieces 0–90 and 90–135 become new
    // entries, while the last, 135–180, keeps the id e1.
    const auto s = stretches({{QStringLiteral("alpha"), 5}, {QStringLiteral("beta"), 90}, {QStringLiteral("gamma"), 135}}, 180);
    const auto outcome = apply(s, entry);
    const auto* saved = std::get_if<Applier::Saved>(&outcome);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->change.added.size(), 2u);
    EXPECT_EQ(saved->change.before, entry);
    const QString first = saved->change.added[0];
    const QString second = saved->change.added[1];
    EXPECT_EQ(serverTimes(), (QStringList{times(first, 0, 90, "alpha"), times(second, 90, 135, "beta"),
                                          times("e1", 135, 180, "gamma")}));
    EXPECT_EQ(trackerTimes(), serverTimes());

    run(saved->change.undo(tracker.get()));
    flushed();
    EXPECT_EQ(serverTimes(), QStringList{times("e1", 0, 180, "alpha")});
    EXPECT_EQ(trackerTimes(), serverTimes());
    EXPECT_TRUE(conflicted.empty()) << "the undo names the entry as the server holds it now";
}

// An entry of an earlier week, outside the loaded weeks, that the tracker
// holds through its fetched day (as the calendar and the day review fetch
// theirs): the undo names it under the version the server holds now.
TEST_F(SplitApplierSave, UndoingAnEntryOfAnEarlierWeekFetchedByItsDay)
{
    // Ten days back, -14400 minutes.
    const int weekAgo = -10 * 1440;
    server.timeEntries().put(workspace, QJsonObject{{QStringLiteral("id"), QStringLiteral("old")},
                                                    {QStringLiteral("description"), QStringLiteral("Review")},
                                                    {QStringLiteral("projectId"), QStringLiteral("alpha")},
                                                    {QStringLiteral("tagIds"), QJsonArray()},
                                                    {QStringLiteral("isBillable"), false},
                                                    {QStringLiteral("shares"), QJsonArray()},
                                                    {QStringLiteral("start"), isoText(minute(weekAgo))},
                                                    {QStringLiteral("stop"), isoText(minute(weekAgo + 180))}});
    now = minute(200);
    openTracker();
    run(tracker->load());
    // Makes sure the entry is really unknown at first; otherwise the test would pass without the
    // fetched day playing any part.
    ASSERT_FALSE(SavedChange::currentEntry(QStringLiteral("old"), *tracker)) << "outside the loaded weeks";
    run(tracker->fetchDays({tracker->time().dayKey(minute(weekAgo))}));
    const std::optional<TimeEntryResponse> entry = tracker->entry(QStringLiteral("old"));
    ASSERT_TRUE(entry);
    server.clearRequests();

    const auto outcome = apply(stretches({{QStringLiteral("alpha"), weekAgo}, {QStringLiteral("beta"), weekAgo + 90}},
                                         weekAgo + 180),
                               *entry);
    const auto* saved = std::get_if<Applier::Saved>(&outcome);
    ASSERT_TRUE(saved);
    flushed();
    ASSERT_EQ(serverTimes().size(), 2);

    run(saved->change.undo(tracker.get()));
    flushed();
    EXPECT_EQ(serverTimes(), QStringList{times("old", weekAgo, weekAgo + 180, "alpha")});
    EXPECT_TRUE(conflicted.empty());
    // The harness's `conflicted` and the outbox's own list are both checked, so a conflict has to
    // show in neither.
    EXPECT_TRUE(outbox->conflicts().empty());
}

// The suggestion ends at 150, the current minute, yet the entry itself has no stop. The last piece
// must stay open too: it keeps the id, starts at 135 and remains the tracker's running entry,
// while the two earlier pieces are created as stopped entries.
TEST_F(SplitApplierSave, ARunningEntryKeepsRunningAsItsLastPiece)
{
    const TimeEntryResponse entry = load(QStringLiteral("run"), 0, std::nullopt, 150);
    const auto s = stretches({{QStringLiteral("alpha"), 0}, {QStringLiteral("beta"), 90}, {QStringLiteral("gamma"), 135}}, 150);
    const auto outcome = apply(s, entry);
    const auto* saved = std::get_if<Applier::Saved>(&outcome);
    ASSERT_TRUE(saved);

    // First the update of the entry, then the creates in order.
    const auto writes = entryRequests();
    ASSERT_EQ(writes.size(), 3);
    EXPECT_EQ(writes[0].path, entryPath(QStringLiteral("run")));
    EXPECT_EQ(writes[1].method, QByteArray("POST"));
    EXPECT_EQ(bodyId(writes[1]), saved->change.added.at(0));
    EXPECT_EQ(bodyId(writes[2]), saved->change.added.at(1));
    EXPECT_EQ(serverTimes(), (QStringList{times(saved->change.added[0], 0, 90, "alpha"),
                                          times(saved->change.added[1], 90, 135, "beta"),
                                          times("run", 135, std::nullopt, "gamma")}));
    EXPECT_EQ(tracker->running()->id, QStringLiteral("run"));
}

// Undo gives back the start and the project, but not a stale running state: when the timer was
// stopped at 220 after the split, the restored entry runs from 0 to 220 instead of starting to run
// again.
TEST_F(SplitApplierSave, UndoingARunningEntrysSplit)
{
    struct Case {
        const char* name;
        std::optional<int> stopAt;
        std::optional<int> expectedStop;
    };
    // Minute 220 is 12:40 because minute 0 is 9:00.
    const std::vector<Case> cases{{"while it runs", std::nullopt, std::nullopt}, {"after a stop at 12:40", 220, 220}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Both cases share one server, so the entry left by the first would otherwise turn up in
        // the second's `serverTimes`.
        for (const QJsonObject& e : serverEntries()) server.timeEntries().remove(workspace, e.value(QStringLiteral("id")).toString());
        const TimeEntryResponse entry = load(QStringLiteral("run"), 0, std::nullopt, 150);
        const auto s
            = stretches({{QStringLiteral("alpha"), 0}, {QStringLiteral("beta"), 90}, {QStringLiteral("gamma"), 135}}, 150);
        const auto outcome = apply(s, entry);
        ASSERT_TRUE(std::holds_alternative<Applier::Saved>(outcome));
        if (k.stopAt) {
            ASSERT_TRUE(run(tracker->stopTimer(minute(*k.stopAt))).is<Tracker::StopOutcome::Stopped>());
        }
        run(std::get<Applier::Saved>(outcome).change.undo(tracker.get()));
        flushed();
        EXPECT_EQ(serverTimes(), QStringList{times("run", 0, k.expectedStop, "alpha")});
        EXPECT_EQ(trackerTimes(), serverTimes());
    }
}

// The entry e1 is only a bystander at 0–60. With no original passed in, the change has no
// `before`, and its undo has just the created entry to delete.
TEST_F(SplitApplierSave, UntrackedWorkIsCreatedAndUndoDeletesOnlyIt)
{
    load(QStringLiteral("e1"), 0, 60, 200);
    const QuorvelKit::EntryRequest request{.details = QuorvelKit::EntryDetails{.description = QStringLiteral("Agents"),
                                                                               .projectId = QStringLiteral("beta")},
                                           .start = minute(90),
                                           .stop = minute(150),
                                           .describeParts = std::nullopt};
    const SavedChange change = run(Applier::saveSeparate({request}, std::nullopt, tracker.get()));
    EXPECT_FALSE(change.before);
    ASSERT_EQ(change.added.size(), 1u);
    EXPECT_EQ(serverTimes(), (QStringList{times("e1", 0, 60, "alpha"), times(change.added[0], 90, 150, "beta")}));

    run(change.undo(tracker.get()));
    flushed();
    EXPECT_EQ(serverTimes(), QStringList{times("e1", 0, 60, "alpha")});

    server.clearRequests();
    // With no requests the result equals a default SavedChange, and undoing that must not reach
    // the server either.
    const SavedChange nothing = run(Applier::saveSeparate({}, std::nullopt, tracker.get()));
    EXPECT_EQ(nothing, SavedChange{});
    run(nothing.undo(tracker.get()));
    EXPECT_EQ(server.requestCount(), 0);
}

// The workspace demands a tag and the seeded entry has none, so the answer is NeedsDetails. It has
// to come before the first write, or a half-made split would be left behind.
TEST_F(SplitApplierSave, ABlockedSplitSavesNothing)
{
    QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
    settings.insert(QStringLiteral("requireTag"), true);
    server.workspace().setSettings(workspace, settings);
    const TimeEntryResponse entry = load(QStringLiteral("e1"), 0, 180, 200);
    const auto s = stretches({{QStringLiteral("alpha"), 0}, {QStringLiteral("beta"), 90}}, 180);
    EXPECT_EQ(apply(s, entry), Applier::Outcome(Applier::NeedsDetails{}));
    EXPECT_TRUE(entryRequests().isEmpty());
}

// ---- A save that fails partway ----

TEST_F(SplitApplierSave, AFailedThirdSaveIsRolledBack)
{
    const TimeEntryResponse entry = load(QStringLiteral("e1"), 0, 240, 260);
    const auto s = stretches({{QStringLiteral("alpha"), 0}, {QStringLiteral("beta"), 60}, {QStringLiteral("gamma"), 120},
                              {QStringLiteral("delta"), 180}},
                             240);
    // Lets two matching statements through and fails the one after them. The update of e1 and the
    // first new piece get saved, the second new piece does not.
    storeFaults->fail("INSERT INTO outbox", 1, 2);
    // Any exception type is kept as a pointer, the form errorDescription takes.
    std::exception_ptr error;
    try {
        apply(s, entry);
    } catch (...) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(QuorvelKit::errorDescription(error), QStringLiteral("disk I/O error (injected)"));
    // Exactly one failure shows that the fault was hit, and that the rollback's own writes to the
    // outbox went through.
    EXPECT_EQ(storeFaults->failedCount(), 1);

    flushed();
    EXPECT_EQ(serverTimes(), QStringList{times("e1", 0, 240, "alpha")});
    EXPECT_EQ(trackerTimes(), serverTimes());
    const auto restored = tracker->entry(QStringLiteral("e1"));
    EXPECT_EQ(restored->description, entry.description);
    EXPECT_EQ(restored->projectId, entry.projectId);
    EXPECT_EQ(restored->isBillable, entry.isBillable);
    EXPECT_TRUE(conflicted.empty());
}

// When the rollback fails as well, the exception is a PartlySaved that carries a SavedChange for
// what is still stored, so the caller can undo it later. Its description remains that of the
// underlying error.
TEST_F(SplitApplierSave, AFailedRollbackHandsBackWhatStayedSaved)
{
    const TimeEntryResponse entry = load(QStringLiteral("e1"), 0, 240, 260);
    const auto s = stretches({{QStringLiteral("alpha"), 0}, {QStringLiteral("beta"), 60}, {QStringLiteral("gamma"), 120},
                              {QStringLiteral("delta"), 180}},
                             240);
    // The third save and the rollback's first delete.
    storeFaults->fail("INSERT INTO outbox", 2, 2);
    std::optional<SavedChange> partial;
    QString text;
    try {
        apply(s, entry);
    } catch (const Quorvel::PartlySaved& e) {
        partial = e.change;
        text = QuorvelKit::errorDescription(std::current_exception());
    }
    ASSERT_TRUE(partial);
    EXPECT_EQ(text, QStringLiteral("disk I/O error (injected)"));
    EXPECT_EQ(partial->before, entry);
    ASSERT_EQ(partial->added.size(), 1u);
    flushed();
    // The update of e1 to its last piece and the first new piece stayed, so 60–180 is covered by
    // no entry until the undo below.
    EXPECT_EQ(serverTimes(), (QStringList{times(partial->added[0], 0, 60, "alpha"), times("e1", 180, 240, "delta")}));

    // Lifts the faults before the undo, which has to write to the same outbox table.
    storeFaults->clear();
    run(partial->undo(tracker.get()));
    flushed();
    EXPECT_EQ(serverTimes(), QStringList{times("e1", 0, 240, "alpha")});
    EXPECT_EQ(trackerTimes(), serverTimes());
}

} // namespace
