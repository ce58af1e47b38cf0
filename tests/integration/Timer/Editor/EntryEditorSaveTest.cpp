// The entry editor's saves and delete as the app makes the editor: over the
// app model signed in against the stateful stand-in (its tracker, outbox and
// store, the store's statements failing where a test says), its desktop
// controller, and the request in the app model's `editing`. What the stand-in
// holds afterwards, the notices, the callbacks' order with the request's end
// (the sheet closing), and the messages of a refused save.
#include "integration/Services/Desktop/DesktopHarness.h"

#include "Kit/Notices/Notices.h"
#include "Timer/Editor/EntryEditorModel.h"
#include "standin/StandinWorkspace.h"

#include <QRegularExpression>

namespace {

using namespace DesktopTesting;
using Quorvel::EntryEditing;
using Quorvel::EntryEditorModel;
using QuorvelStandin::Answer;

class EntryEditorSave : public DesktopHarness {
protected:
    void SetUp() override
    {
        DesktopHarness::SetUp();
        // Sixty minutes after the seeds' minute 0, so entries seeded to start before it can be
        // running or done.
        now = minute(60);
        log = std::make_shared<QStringList>();
    }

    void TearDown() override
    {
        // The editor was given plain pointers to the model, desktop and tracker, so it goes before
        // the base takes those down.
        editor.reset();
        DesktopHarness::TearDown();
    }

    void requireDescription()
    {
        QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
        settings.insert(QStringLiteral("requireDescription"), true);
        server.workspace().setSettings(workspace, settings);
    }

    // Starts the app model (with the entries seeded so far) over a store
    // whose statements fail as `storeFaults` says, and its desktop.
    void load()
    {
        // The hook gets its own share of `storeFaults`, so a test can arm a failure later, while
        // the store is already in use.
        model = makeModel(std::nullopt, [faults = storeFaults](const QUrl& url, const QString& user) {
            return std::make_shared<QuorvelKit::LocalStore>(
                QuorvelKit::LocalStore::fileURL(url, user),
                QuorvelKit::LocalStore::Options{.faultHook = StoreFaults::hook(faults)});
        });
        startOnline();
        makeDesktop(false);
        QObject::connect(model->notices(), &Quorvel::Notices::currentChanged, [this] {
            if (model->notices()->current())
                log->push_back(QStringLiteral("notice ") + model->notices()->current()->text());
        });
        // The sheet closes when the app model's request ends.
        QObject::connect(model.get(), &Quorvel::AppModel::editingChanged, [this] {
            // The signal also comes when a request begins; just its end is logged.
            if (!model->editing())
                log->push_back(QStringLiteral("close"));
        });
        // Forgets the requests of starting up, so tests see those of their own steps.
        server.clearRequests();
    }

    // Belongs to the app model, so it can be used once load() has made that.
    QuorvelKit::Tracker* tracker() const { return model->tracker(); }
    QuorvelKit::Outbox& outbox() const { return model->account()->outbox(); }

    // The app's request, and the editor the sheet makes of it.
    EntryEditorModel& open(EntryEditing editing)
    {
        // The callbacks hold the log itself and not the fixture, and they are set before the
        // request is handed on, so the app model and the editor both get a request that carries
        // them.
        const auto record = log;
        editing.onSaved = [record] { record->push_back(QStringLiteral("onSaved")); };
        editing.onSavedEntry = [record](const QString& id) { record->push_back(QStringLiteral("onSavedEntry ") + id); };
        // Lets go of the previous editor before the app model's request is replaced. A reference
        // returned by an earlier open() is no longer valid after this.
        editor.reset();
        // Passes a copy here, because the same request is moved into the editor on the next line.
        model->setEditing(editing);
        editor = std::make_unique<EntryEditorModel>(model.get(), desktop.get(), tracker(), std::move(editing));
        editor->fill();
        return *editor;
    }

    // A missing entry is recorded as a failure but doesn't stop the test: the function returns a
    // value, so ASSERT_ can't be used. The request then has no entry, like one for a new entry.
    EntryEditing editingOf(const QString& id, bool stopping = false)
    {
        EntryEditing editing;
        editing.entry = tracker()->entry(id);
        EXPECT_TRUE(editing.entry) << id.toStdString();
        editing.stopping = stopping;
        return editing;
    }

    void run(QCoro::Task<void>&& task) { QuorvelTest::waitFor(std::move(task)); }

    static QByteArray entryPath(const QString& id) { return entriesPath + '/' + id.toUtf8(); }
    std::optional<QJsonObject> serverEntry(const QString& id) { return server.timeEntries().entry(workspace, id); }
    QList<QJsonObject> serverEntries() { return server.timeEntries().entries(workspace); }

    // The text of the notice now shown, or an empty string when there is none.
    QString notice() const
    {
        return model->notices()->current() ? model->notices()->current()->text() : QString();
    }

    // Made with the fixture, so a failure can be armed before or after load().
    std::shared_ptr<StoreFaults> storeFaults = std::make_shared<StoreFaults>();
    // A new list for each test, shared with the callbacks given out in open().
    std::shared_ptr<QStringList> log;
    std::unique_ptr<EntryEditorModel> editor;
};

// The entry starts at minute 59 and the app's time is minute 60, so the stop has to be minute 60
// exactly.
TEST_F(EntryEditorSave, StopTimerEndsAtTheEditorsClockEvenWhenTheDeviceClockIsBehind)
{
    // The tracker's clock (the server-corrected one) is years ahead of this
    // machine's clock; a stop taken from the device would lie before the start.
    seed(QStringLiteral("run"), QStringLiteral("Work"), 59, std::nullopt);
    load();
    open(editingOf(QStringLiteral("run")));
    // The argument is what separates stopping the timer (true) from a plain save (false).
    run(editor->saveNow(true));
    EXPECT_TRUE(editor->errors().isEmpty()) << editor->timeError().toStdString();
    const auto stored = serverEntry(QStringLiteral("run"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(QStringLiteral("stop")).toString(), isoText(minute(60)));
    // The whole sequence is compared: the notice and both callbacks come before the request ends.
    EXPECT_EQ(*log, (QStringList{QStringLiteral("notice Timer stopped"), QStringLiteral("onSaved"),
                                 QStringLiteral("onSavedEntry run"), QStringLiteral("close")}));
    EXPECT_FALSE(editor->saving());
}

// The same entry without a description is saved twice. A plain save of a running entry passes
// although the workspace demands a description; stopping it would finish the entry, so there the
// rule holds and the save is refused.
TEST_F(EntryEditorSave, SaveKeepsARunningEntryRunningWithoutTheRulesWhileStopAppliesThem)
{
    requireDescription();
    seed(QStringLiteral("run"), QString(), 30, std::nullopt);
    load();
    open(editingOf(QStringLiteral("run")));
    EXPECT_EQ(editor->footerButtons(), (QStringList{QStringLiteral("Delete"), QStringLiteral("Stop Timer"),
                                                    QStringLiteral("Cancel"), QStringLiteral("Save")}));
    // Moves the start from minute 30 to 40, written the way the editor itself writes times.
    editor->setStartText(editor->clockText(minute(40)));
    run(editor->saveNow(false));
    auto stored = serverEntry(QStringLiteral("run"));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains(QStringLiteral("stop")));
    EXPECT_TRUE(log->contains(QStringLiteral("close")));

    // Empties the log, so that the check below speaks for the refused stop alone.
    log->clear();
    open(editingOf(QStringLiteral("run")));
    run(editor->saveNow(true));
    // at() throws if the field has no error, which fails the test as well.
    EXPECT_EQ(editor->errors().fields.at(QStringLiteral("description")),
              QStringLiteral("A description is required in this workspace."));
    // No notice, no callback and no end of the request: the sheet stays as it is.
    EXPECT_TRUE(log->isEmpty());
    stored = serverEntry(QStringLiteral("run"));
    EXPECT_FALSE(stored->contains(QStringLiteral("stop"))) << "the timer keeps running";
}

// Two refusals made in the editor itself: a start of minute 45 against an end of minute 30, and a
// text that is no time at all. The first is shown at the stop field, the second as the time error.
TEST_F(EntryEditorSave, AnEndBeforeTheStartOrAnUnreadableTimeSavesNothing)
{
    seed(QStringLiteral("done"), QStringLiteral("Review"), 0, 30);
    load();
    open(editingOf(QStringLiteral("done")));
    EXPECT_EQ(editor->footerButtons(),
              (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel"), QStringLiteral("Save")}));
    // A start typed after the untouched end, on the same day.
    editor->setStartText(editor->clockText(minute(45)));
    server.clearRequests();
    run(editor->saveNow(false));
    EXPECT_EQ(editor->errors().fields.at(QStringLiteral("stop")), EntryEditorModel::orderMessage);
    EXPECT_TRUE(log->isEmpty());

    // Opening again fills the form from the entry, so the start typed above is gone and the
    // unreadable text is the one fault left.
    open(editingOf(QStringLiteral("done")));
    editor->setStartText(QStringLiteral("whenever"));
    run(editor->saveNow(false));
    EXPECT_EQ(editor->timeError(), EntryEditorModel::timeMessage);
    // The requests were last cleared before the first save, so this covers both attempts.
    EXPECT_TRUE(server.requests().isEmpty());
}

// With neither an entry nor a range in the request, the editor offers to add, and the saved entry
// runs. Its id is made by the app and reaches the test through onSavedEntry.
TEST_F(EntryEditorSave, ANewEntryWithoutARangeIsSavedRunningUnderALowerCaseId)
{
    load();
    open(EntryEditing{});
    EXPECT_EQ(editor->footerButtons(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Add Entry")}));
    editor->setDescription(QStringLiteral("Fresh"));
    run(editor->saveNow(false));
    // Guards the index below, and prints the whole log if the sequence has another length.
    ASSERT_EQ(log->size(), 3) << log->join(u'|').toStdString();
    // Cuts the callback's name off the second log line, which leaves the id.
    const QString id = log->at(1).mid(QStringLiteral("onSavedEntry ").size());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    const auto stored = serverEntry(id);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains(QStringLiteral("stop")));
    EXPECT_EQ(stored->value(QStringLiteral("description")).toString(), QStringLiteral("Fresh"));
}

// The message gives the length in hours, minutes and seconds, 15 minutes as 0:15:00 and 90 as
// 1:30:00, and names the entry by its description or, without one, as "The entry".
TEST_F(EntryEditorSave, DeleteNamesTheEntryAndItsFormTimes)
{
    seed(QStringLiteral("done"), QStringLiteral("Review"), 0, 90);
    seed(QStringLiteral("bare"), QString(), 0, 15);
    load();
    open(editingOf(QStringLiteral("bare")));
    EXPECT_EQ(editor->deleteMessage(), QStringLiteral("The entry and its 0:15:00 will be removed."));
    open(editingOf(QStringLiteral("done")));
    EXPECT_EQ(editor->deleteMessage(),
              QStringLiteral("\u201CReview\u201D and its 1:30:00 will be removed."));
    run(editor->deleteNow());
    EXPECT_EQ(notice(), QStringLiteral("Time entry deleted"));
    EXPECT_TRUE(log->contains(QStringLiteral("close")));
    EXPECT_FALSE(serverEntry(QStringLiteral("done")));
}

// The server's field errors have to end up where the user can see them: beside the field if the
// form shows it, otherwise in the banner. Splitting changes which fields are there, so the same
// kind of error can go to either place.
TEST_F(EntryEditorSave, ARefusedSaveShowsEachMessageWhereItsFieldIsOnScreen)
{
    struct Case {
        const char* name;
        const char* body;
        bool split;
        // The field the message belongs beside; empty when no field may have one.
        QString key;
        // The banner's text; std::nullopt when the banner must stay empty.
        std::optional<QString> form;
    };
    const Case cases[] = {
        {"a task beside the project", R"({"title":"Invalid.","errors":{"taskId":["Pick a task."]}})", false,
         QStringLiteral("taskId"), std::nullopt},
        {"an unknown key in the banner", R"({"title":"Invalid.","errors":{"colour":["No."]}})", false, QString(),
         QStringLiteral("No.")},
        {"the project while split in the banner", R"({"title":"Invalid.","errors":{"projectId":["Gone."]}})", true,
         QString(), QStringLiteral("Gone.")},
        {"a part's project beside the part",
         R"({"title":"Invalid.","errors":{"shares[1].projectId":["Archived."]}})", true,
         QStringLiteral("shares[1].projectId"), std::nullopt},
    };
    seed(QStringLiteral("done"), QStringLiteral("Review"), 0, 30);
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Armed again in each pass, for the PUT that the coming save sends.
        server.faults().failWith("PUT", entryPath(QStringLiteral("done")), Answer::problem(400, c.body), 1);
        log->clear();
        open(editingOf(QStringLiteral("done")));
        // Has to come after open(), which makes a new editor, and before the save, so that the
        // answer meets a form in parts.
        if (c.split)
            editor->splitWith(QStringLiteral("p9"), std::nullopt);
        run(editor->saveNow(false));
        EXPECT_EQ(editor->errors().form, c.form);
        if (!c.key.isEmpty())
            EXPECT_EQ(editor->errors().fields.count(c.key), 1u);
        else
            EXPECT_TRUE(editor->errors().fields.empty());
        // A refused save must leave the editor ready for another try, with the request still open.
        EXPECT_FALSE(editor->saving());
        EXPECT_FALSE(log->contains(QStringLiteral("close")));
    }
}

// The time as separate entries: three stretches of a finished entry on the
// stand-in's projects.
class EntryEditorStretches : public EntryEditorSave {
protected:
    void SetUp() override
    {
        EntryEditorSave::SetUp();
        using QuorvelStandin::StandinCatalog;
        // Set before load(), so the app knows the projects when it starts. The first one's id and
        // name differ, "alpha" and "Acme", which shows in the messages whether the name is used.
        server.catalog().setProjects(workspace,
                                     QJsonArray{StandinCatalog::project(QStringLiteral("alpha"), QStringLiteral("Acme")),
                                                StandinCatalog::project(QStringLiteral("beta"), QStringLiteral("Beta")),
                                                StandinCatalog::project(QStringLiteral("gamma"), QStringLiteral("Gamma"))});
    }

    // A request that divides "e1" into three adjoining pieces: minutes 0 to 30, 30 to 60 and 60 to
    // 90. The entry must therefore be seeded from 0 to 90 and loaded beforehand.
    EntryEditing stretched(bool stopping = false)
    {
        EntryEditing editing = editingOf(QStringLiteral("e1"), stopping);
        const auto piece = [](const char* project, int from, int to) {
            return Quorvel::TimeStretch{QString::fromLatin1(project), QuorvelKit::DateInterval{minute(from), minute(to)},
                                        std::nullopt};
        };
        editing.stretches = std::vector<Quorvel::TimeStretch>{piece("alpha", 0, 30), piece("beta", 30, 60),
                                                              piece("gamma", 60, 90)};
        return editing;
    }

    // Waits until nothing is pending and no flush is running. On failure it prints the state of
    // the outbox; the details of the first waiting change are read after a check that there is
    // one.
    void flushed()
    {
        ASSERT_TRUE(runUntil([this] { return outbox().pendingCount() == 0 && !outbox().isFlushing(); }))
            << outbox().pendingCount() << " waiting, flushing " << outbox().isFlushing() << ", failures "
            << outbox().failures() << ", first "
            << (outbox().pending().empty() ? std::string() : outbox().pending()[0].change.entryId().toStdString())
            << " index " << (outbox().pending().empty() ? -1 : int(outbox().pending()[0].change.value.index()))
            << " mayBeApplied " << (!outbox().pending().empty() && outbox().pending()[0].mayBeApplied);
    }

    QStringList storedPieces()
    {
        QStringList pieces;
        for (const QJsonObject& entry : serverEntries())
            pieces << entry.value(QStringLiteral("projectId")).toString() + QLatin1Char(' ') +
                          entry.value(QStringLiteral("start")).toString();
        pieces.sort();
        return pieces;
    }
};

// Minute 40 lies beyond the end of the first piece at 30, which would leave that piece with its
// end before its start. The second half leaves the times alone and lacks the description instead.
TEST_F(EntryEditorStretches, AStartMovedPastTheFirstBoundaryOrAMissingDetailSavesNothing)
{
    seed(QStringLiteral("e1"), QString(), 0, 90);
    load();
    open(stretched());
    editor->setStartText(editor->clockText(minute(40)));
    run(editor->saveNow(false));
    EXPECT_EQ(editor->errors().fields.at(QStringLiteral("stretches")), EntryEditorModel::stretchesMessage);

    requireDescription();
    // The setting was changed after load(), so the tracker has to fetch it before the editor can
    // apply it.
    run(tracker()->load());
    open(stretched());
    run(editor->saveNow(false));
    // The message names the project of the piece at fault, here the first one, by its name and not
    // its id.
    EXPECT_EQ(editor->errors().fields.at(QStringLiteral("stretches")),
              QStringLiteral("Acme: A description is required in this workspace."));
    // The log was not cleared in between, so this speaks for both refused saves.
    EXPECT_TRUE(log->isEmpty());
    EXPECT_EQ(serverEntries().size(), 1);
}

// Three pieces make one notice, and the log has no onSavedEntry line, unlike the save of a single
// entry.
TEST_F(EntryEditorStretches, ThreeEntriesAreSavedAndNamedInTheNotice)
{
    seed(QStringLiteral("e1"), QStringLiteral("Review"), 0, 90);
    load();
    open(stretched());
    run(editor->saveNow(false));
    EXPECT_EQ(*log, (QStringList{QStringLiteral("notice Split into 3 entries"), QStringLiteral("onSaved"),
                                 QStringLiteral("close")}));
    flushed();
    EXPECT_EQ(storedPieces(), (QStringList{QStringLiteral("alpha ") + isoText(minute(0)),
                                           QStringLiteral("beta ") + isoText(minute(30)),
                                           QStringLiteral("gamma ") + isoText(minute(60))}));
}

// A split is several saves, so a failure partway could leave the entry cut short with pieces
// missing. The entry must be put back whole before the user tries again.
TEST_F(EntryEditorStretches, AFailedSecondSaveIsRolledBackSoARetryMakesThreeEntries)
{
    seed(QStringLiteral("e1"), QStringLiteral("Review"), 0, 90);
    load();
    open(stretched());
    // Makes an insert into the outbox fail during the coming save; armed after load(), so starting
    // up doesn't use it up.
    storeFaults->fail("INSERT INTO outbox", 1, 1);
    run(editor->saveNow(false));
    EXPECT_TRUE(editor->errors().form.has_value());
    EXPECT_FALSE(editor->saving());
    EXPECT_FALSE(log->contains(QStringLiteral("close")));
    // The tracker shows the entry as it was.
    const auto restored = tracker()->entry(QStringLiteral("e1"));
    // Start, stop and description are those of the seed, and the count below shows that no piece
    // was left behind.
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->start, minute(0));
    EXPECT_EQ(restored->stop, minute(90));
    EXPECT_EQ(restored->description, QStringLiteral("Review"));
    EXPECT_EQ(tracker()->entries().size(), 1u);

    // The sheet stays open; its "Save" again.
    run(editor->saveNow(false));
    // The retry uses the same editor without another open(), so it starts from what the failed
    // save left in the form.
    EXPECT_TRUE(log->contains(QStringLiteral("close")));
    EXPECT_EQ(tracker()->entries().size(), 3u);
}

// The roll-back saves the entry under a newer version; the retry must go
// against that version, or it waits in the outbox as a conflict with the
// app's own roll-back and the stand-in keeps the unchanged entry.
TEST_F(EntryEditorStretches, ARetryAfterAFailedSaveReachesTheServer)
{
    seed(QStringLiteral("e1"), QStringLiteral("Review"), 0, 90);
    load();
    open(stretched());
    storeFaults->fail("INSERT INTO outbox", 1, 1);
    run(editor->saveNow(false));
    // The retry, after the save above ran into the armed failure and was rolled back.
    run(editor->saveNow(false));
    // Sends what is waiting now; flushed() then waits until nothing is left, which a change held
    // as a conflict would prevent.
    run(outbox().flush());
    flushed();
    EXPECT_EQ(storedPieces(), (QStringList{QStringLiteral("alpha ") + isoText(minute(0)),
                                           QStringLiteral("beta ") + isoText(minute(30)),
                                           QStringLiteral("gamma ") + isoText(minute(60))}));
}

} // namespace
