// The entry editor in the main window against the stateful stand-in, driven
// as a new user would: an entry of the list changed and saved, a stop that
// the workspace's rules refuse completed in the editor, an entry changed
// on another device settled with "Keep mine", and the branch rules of the
// split suggestion the agents' logs give edited with the keys.
#include "integration/Services/AppModel/AppModelHarness.h"
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "qml/MainWindowView.h"
#include "support/HomeFolder.h"
#include "support/LoadedView.h"
#include "support/TimeEntries.h"

#include "Activity/ActivityRepository.h"
#include "Agents/BranchRulesEditor/BranchRulesEditorModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Time/AppClock.h"
#include "Timer/Editor/EntryEditorModel.h"

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <map>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;
using QuorvelStandin::StandinCatalog;

class EntryEditorEndToEnd : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        server.catalog().setProjects(
            workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}, {"isBillable", true}}),
                                  StandinCatalog::project("p2", "Research", {{"color", "#D9822B"}, {"isBillable", true}})});
        storeSignIn();
        // The seeded times count in the same minutes: an entry from 10 to 40 and a timer started
        // at 60 both lie in the past at 120.
        now = minute(120);
    }
    void TearDown() override
    {
        // The window closes before the base class takes down the desktop and the model it shows.
        QuorvelTest::closeView(view);
        WithAppDesktop::TearDown();
    }

    void open()
    {
        // Model and desktop come first because the window is loaded over both. What a test wants
        // in the first load must be on the server before this call.
        model = makeModel();
        model->setSection(Quorvel::AppSection::timer);
        openDesktop();
        view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 800));
        ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
        // Projects are awaited apart from the entries, because the pickers search them.
        ASSERT_TRUE(runUntil([&] { return !model->tracker()->catalog().projects().empty(); }));
    }

    template <typename T = QQuickItem>
    T* waitFor(const QString& name)
    {
        T* found = nullptr;
        // The lookup is repeated on each poll, so an item created only after the call is still
        // found.
        runUntil([&] { return (found = view->find<T>(name)) != nullptr && visible(found); }, 10000);
        return found;
    }
    static bool visible(QObject* object)
    {
        // A popup is a QObject but not a QQuickItem, so it counts as visible as soon as it exists.
        // Callers that need it open check its own properties.
        auto* item = qobject_cast<QQuickItem*>(object);
        return !item || item->isVisible();
    }
    void click(QQuickItem* item, int clicks = 1)
    {
        // A null item fails here, which lets callers pass the result of waitFor or inSheet
        // directly.
        ASSERT_NE(item, nullptr);
        if (clicks == 2)
            QTest::mouseDClick(view->window(), Qt::LeftButton, {}, centre(item));
        else
            QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item));
    }
    // A visible item of the editor's sheet (the timer bar has items of the same names).
    static QQuickItem* findIn(QQuickItem* item, const QString& name)
    {
        // A hidden item ends the search of its whole branch, so what lies in a closed part of the
        // sheet is not returned. Null is accepted, which lets inSheet ask before the sheet exists.
        if (!item || !item->isVisible()) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findIn(child, name)) return found;
        return nullptr;
    }
    QQuickItem* inSheet(const char* name)
    {
        QQuickItem* found = nullptr;
        // Each poll starts again from the sheet's root, so items rebuilt in the meantime do no
        // harm. The result is null after ten seconds without a visible match.
        runUntil([&] { return (found = findIn(view->find<QQuickItem>(QStringLiteral("EntryEditor")), QString::fromLatin1(name))) != nullptr; }, 10000);
        return found;
    }
    // The keys go to the window and from there to the item with the focus, so the caller must have
    // set the focus first.
    void type(const QString& text) { QuorvelTest::typeText(view->window(), text); }
    Quorvel::EntryEditorModel* editor()
    {
        // The main window's sheet, once it stands open.
        QObject* popup = waitFor<QObject>(QStringLiteral("sheet"));
        // "opened" turns true only after the popup's opening transition, when items no longer move
        // away from the positions that clicks are aimed at.
        if (!popup || !runUntil([&] { return popup->property("opened").toBool(); }))
            return nullptr;
        QQuickItem* sheet = waitFor(QStringLiteral("EntryEditor"));
        return sheet ? sheet->property("editor").value<Quorvel::EntryEditorModel*>() : nullptr;
    }
    // The list's entry "Landing page" (10 to 40), opened in the editor's
    // sheet with a double click; null when the sheet did not open.
    Quorvel::EntryEditorModel* editLandingPage()
    {
        seed(QStringLiteral("done"), QStringLiteral("Landing page"), 10, 40);
        open();
        // An assertion that fails inside open returns only from open, so the failure has to be
        // asked for here.
        if (HasFatalFailure()) return nullptr;
        click(waitFor(QStringLiteral("EntryRow:done")), 2);
        if (!runUntil([&] { return model->isEditing(); })) return nullptr;
        return editor();
    }
    // Reads the server's copy, not the tracker's, so it shows what was really saved. It is empty
    // when the server has no such entry.
    std::optional<QJsonObject> stored(const char* id) { return server.timeEntries().entry(workspace, QString::fromLatin1(id)); }
    QString notice() const
    {
        const auto current = model->notices()->current();
        return current ? current->text() : QString();
    }

    std::unique_ptr<LoadedView> view;
};

TEST_F(EntryEditorEndToEnd, AnEntryOfTheListGetsAnotherProjectAndEnd)
{
    Quorvel::EntryEditorModel* sheet = editLandingPage();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("Edit time entry"));

    // The project field's picker: search, then Return chooses the highlighted row.
    QQuickItem* projectButton = inSheet("projectButton");
    ASSERT_NE(projectButton, nullptr);
    click(projectButton);
    // The click's position is printed on failure, to tell a misplaced click from a picker that did
    // not open.
    ASSERT_TRUE(runUntil([&] { return sheet->choosingProject(); })) << centre(projectButton).x() << "," << centre(projectButton).y();
    ASSERT_NE(waitFor(QStringLiteral("projectPicker")), nullptr);
    type(QStringLiteral("Research"));
    QTest::keyClick(view->window(), Qt::Key_Down);
    QTest::keyClick(view->window(), Qt::Key_Return);
    // "p2" is the id SetUp gave to "Research".
    ASSERT_TRUE(runUntil([&] { return sheet->projectId() == QStringLiteral("p2"); }));

    // The end, typed into the End field.
    QQuickItem* end = inSheet("endField");
    ASSERT_NE(end, nullptr);
    end->forceActiveFocus();
    // Selects the old time so that the typed one replaces it.
    QTest::keyClick(view->window(), Qt::Key_A, Qt::ControlModifier);
    // The sheet formats the time itself, so the typed text fits whatever clock format and zone it
    // uses.
    type(sheet->clockText(minute(55)));
    click(inSheet("mainButton"));
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
    // The editor closes on its own account and the change reaches the server separately, so the
    // server is polled too. The entry ran from 10 to 40 and must now stop at 55.
    ASSERT_TRUE(runUntil([&] {
        const auto entry = stored("done");
        return entry && entry->value(QStringLiteral("projectId")).toString() == QStringLiteral("p2") &&
               entry->value(QStringLiteral("stop")).toString() == isoText(minute(55));
    })) << QJsonDocument(*stored("done")).toJson().toStdString();
}

// A tag created in the editor's tag picker while the popover is closed
// (a click beside it) before the server answers: the tag still joins the
// editor's tags, and the saved entry has it.
TEST_F(EntryEditorEndToEnd, ATagCreatedAfterItsPopoverClosedJoinsTheEntry)
{
    Quorvel::EntryEditorModel* sheet = editLandingPage();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(runUntil([&] { return model->tracker()->settings().has_value(); }));
    const QByteArray tagsPath = "/api/workspaces/w1/tags";
    // The server keeps the request waiting until release, which leaves time to close the popover
    // before the answer.
    server.faults().hold("POST", tagsPath);
    click(inSheet("tagsButton"));
    ASSERT_TRUE(runUntil([&] { return sheet->choosingTags(); }));
    ASSERT_NE(waitFor(QStringLiteral("tagPicker")), nullptr);
    type(QStringLiteral("Review"));
    // No tag is called "Review" yet, so the picker offers to create one, and Return needs that row
    // to be there.
    ASSERT_NE(waitFor(QStringLiteral("row:create")), nullptr);
    QTest::keyClick(view->window(), Qt::Key_Return);
    // One held request proves that the creation was sent before the popover closes.
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    // A press beside the popover, on the sheet's own background, closes it.
    QQuickItem* sheetItem = view->find<QQuickItem>(QStringLiteral("EntryEditor"));
    ASSERT_NE(sheetItem, nullptr);
    // The point lies six pixels inside the sheet's corner, outside the popover but not outside the
    // sheet. It is mapped to the scene because mouseClick takes window coordinates.
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, sheetItem->mapToScene(QPointF(6, 6)).toPoint());
    // The picker item must be gone as well as the flag cleared, so the answer arrives when the
    // item that asked no longer exists.
    ASSERT_TRUE(runUntil([&] { return !sheet->choosingTags() && !view->find<QQuickItem>(QStringLiteral("tagPicker")); }));
    ASSERT_TRUE(model->isEditing());
    server.release("POST", tagsPath);
    ASSERT_TRUE(runUntil([&] { return sheet->tagIds().size() == 1; }));
    // The new tag's id is not known in advance, so the tag is looked up by the id the editor
    // received and compared by name.
    const auto* tag = model->tracker()->catalog().tag(sheet->tagIds().front());
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->name, QStringLiteral("Review"));
    EXPECT_EQ(sheet->tagNames(), QStringList{QStringLiteral("Review")});

    click(inSheet("mainButton"));
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
    ASSERT_TRUE(runUntil([&] {
        const auto entry = stored("done");
        return entry && entry->value(QStringLiteral("tagIds")).toArray() == QJsonArray{tag->id};
    })) << QJsonDocument(*stored("done")).toJson().toStdString();
}

// The split editor's add picker: a project created there and the popover
// closed before the server answers still becomes a part of the split.
TEST_F(EntryEditorEndToEnd, AProjectCreatedForTheSplitAfterItsPopoverClosedBecomesAPart)
{
    Quorvel::EntryEditorModel* sheet = editLandingPage();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(runUntil([&] { return model->tracker()->settings().has_value(); }));
    click(inSheet("splitButton"));
    ASSERT_TRUE(runUntil([&] { return sheet->choosingSplit(); }));
    ASSERT_NE(waitFor(QStringLiteral("splitPicker")), nullptr);
    type(QStringLiteral("Research"));
    QTest::keyClick(view->window(), Qt::Key_Down);
    QTest::keyClick(view->window(), Qt::Key_Return);
    // One project chosen in the picker makes a split of two parts, the base from which the third
    // is counted below.
    ASSERT_TRUE(runUntil([&] { return sheet->parts() && sheet->parts()->size() == 2; }));

    const QByteArray projectsPath = "/api/workspaces/w1/projects";
    server.faults().hold("POST", projectsPath);
    click(inSheet("addProject"));
    ASSERT_NE(waitFor(QStringLiteral("addPicker")), nullptr);
    type(QStringLiteral("Brand new"));
    // Return has to land on the row that creates the project, which is reached with Up here. The
    // held request below confirms that it did.
    QTest::keyClick(view->window(), Qt::Key_Up);
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    QQuickItem* sheetItem = view->find<QQuickItem>(QStringLiteral("EntryEditor"));
    ASSERT_NE(sheetItem, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, sheetItem->mapToScene(QPointF(6, 6)).toPoint());
    // The picker has to be destroyed before the release, as in the tag test, so the new part
    // cannot depend on it.
    ASSERT_TRUE(runUntil([&] { return !view->find<QQuickItem>(QStringLiteral("addPicker")); }));
    server.release("POST", projectsPath);
    ASSERT_TRUE(runUntil([&] { return sheet->parts() && sheet->parts()->size() == 3; }))
        << view->warnings().join(QLatin1Char('\n')).toStdString();
    // A new part is added at the end, so back() is the one just created.
    const auto* project = model->tracker()->catalog().project(sheet->parts()->back().projectId);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->name, QStringLiteral("Brand new"));

    // A part's own picker chooses another project and closes.
    view->saveScreen(QStringLiteral("editor-split-three-parts"));
    // The names carry the part's index from zero, so partProject0 and partPicker0 belong to
    // front().
    click(inSheet("partProject0"));
    ASSERT_NE(waitFor(QStringLiteral("partPicker0")), nullptr);
    type(QStringLiteral("Website"));
    QTest::keyClick(view->window(), Qt::Key_Down);
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return sheet->parts()->front().projectId == QStringLiteral("p1"); }));
    EXPECT_TRUE(runUntil([&] { return !view->find<QQuickItem>(QStringLiteral("partPicker0")); }));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EntryEditorEndToEnd, AStopTheRulesRefuseIsCompletedInTheEditor)
{
    // Starts from the default rules and changes one, so the missing description is the only thing
    // this test adds to them.
    QJsonObject rules = QuorvelStandin::StandinWorkspace::defaultSettings();
    rules.insert(QStringLiteral("requireDescription"), true);
    server.workspace().setSettings(workspace, rules);
    // No stop makes this a running timer, and its empty description is what the rule refuses.
    seed(QStringLiteral("run"), QString(), 60, std::nullopt);
    open();
    // The rules must have arrived along with the running entry, since the stop is checked against
    // them.
    ASSERT_TRUE(runUntil([&] { return model->tracker()->running() && model->tracker()->rules(); }));

    click(waitFor(QStringLiteral("stopButton")));
    ASSERT_TRUE(runUntil([&] { return model->isEditing(); }));
    Quorvel::EntryEditorModel* sheet = editor();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("Stop timer"));
    EXPECT_EQ(sheet->mainTitle(), QStringLiteral("Save and Stop"));

    QQuickItem* description = inSheet("descriptionField");
    ASSERT_NE(description, nullptr);
    // The focus is set on the sheet's own field; the typed text would otherwise go to whatever has
    // the focus.
    description->forceActiveFocus();
    type(QStringLiteral("Fixing the sign-up form"));
    EXPECT_EQ(sheet->description(), QStringLiteral("Fixing the sign-up form"));
    click(inSheet("mainButton"));
    // On failure the message shows the description, the form's error and the number of field
    // errors, which tell why the sheet stayed open.
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }))
        << sheet->description().toStdString() << " | " << sheet->errors().form.value_or(QString()).toStdString()
        << " | " << sheet->errors().fields.size();
    ASSERT_TRUE(runUntil([&] {
        const auto entry = stored("run");
        // A running entry has no "stop" key, so its presence shows that the timer was stopped and
        // not only renamed.
        return entry && entry->contains(QStringLiteral("stop")) &&
               entry->value(QStringLiteral("description")).toString() == QStringLiteral("Fixing the sign-up form");
    }));
    EXPECT_EQ(notice(), QStringLiteral("Timer stopped"));
}

TEST_F(EntryEditorEndToEnd, KeepMineAfterAnotherDeviceChangedTheEntry)
{
    seed(QStringLiteral("e1"), QStringLiteral("Homepage copy"), 10, 40);
    open();
    // Another device renames the entry while this one's rename waits.
    QJsonObject elsewhere = *stored("e1");
    elsewhere.insert(QStringLiteral("description"), QStringLiteral("Homepage copy (theirs)"));
    // Written straight into the server's store, past the app, as a change from elsewhere would be.
    server.timeEntries().put(workspace, elsewhere);
    auto entry = *model->tracker()->entry(QStringLiteral("e1"));
    // Carries the entry's own details and times, so the two versions differ in the description
    // alone.
    QuorvelKit::EntryRequest request{QuorvelKit::details(entry), entry.start, entry.stop, std::nullopt};
    request.details.description = QStringLiteral("Homepage copy (mine)");
    // This is the waitFor of QuorvelTest, which waits for the save itself; the fixture's own waits
    // for an item. The conflict shows up in the outbox, which is polled next.
    QuorvelTest::waitFor(model->tracker()->save(entry, std::move(request), entry.id));
    ASSERT_TRUE(runUntil([&] { return model->account()->outbox().conflicts().size() == 1; }));

    click(waitFor(QStringLiteral("conflictsButton")));
    ASSERT_NE(waitFor(QStringLiteral("EntryConflicts")), nullptr);
    QQuickItem* keepMine = waitFor(QStringLiteral("keepMine"));
    ASSERT_NE(keepMine, nullptr);
    click(keepMine);
    ASSERT_TRUE(runUntil([&] {
        // This local hides the fixture's stored inside the lambda, so the server is asked
        // directly.
        const auto stored = server.timeEntries().entry(workspace, QStringLiteral("e1"));
        return stored && stored->value(QStringLiteral("description")).toString() == QStringLiteral("Homepage copy (mine)");
    }));
    // The last conflict settled: the popover closes by itself.
    ASSERT_TRUE(runUntil([&] { return !visible(view->find<QQuickItem>(QStringLiteral("EntryConflicts"))); }));
}

// The description offers earlier descriptions as the user types: Escape
// hides the list and leaves the sheet open, Return chooses without saving,
// and the next Return saves the chosen text.
TEST_F(EntryEditorEndToEnd, TheDescriptionCompletesFromEarlierOnes)
{
    // Set before the window opens, so the editor finds the earlier descriptions from the start.
    server.workspace().setDescriptions(
        workspace, QJsonArray{"Design review", "Design system notes", "Review PR", "Lunch"});
    Quorvel::EntryEditorModel* sheet = editLandingPage();
    ASSERT_NE(sheet, nullptr);
    QQuickItem* description = inSheet("descriptionField");
    ASSERT_NE(description, nullptr);
    click(description);
    ASSERT_TRUE(runUntil([&] { return description->hasActiveFocus(); }));
    // With "Landing page" selected, "desi" replaces it and the search has matches.
    QTest::keyClick(view->window(), Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("desi"));
    // The list is a popup and not an item, hence the QObject lookup.
    QObject* list = waitFor<QObject>(QStringLiteral("descriptionSuggestions"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(waitFor(QStringLiteral("description:Design system notes")), nullptr);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("editor-description-completion")).isEmpty());

    QTest::keyClick(view->window(), Qt::Key_Escape);
    // The list must be hidden as soon as the key is handled, so there is no wait here.
    EXPECT_FALSE(list->property("visible").toBool());
    EXPECT_TRUE(model->isEditing());

    // The text is now "desig", which still fits both "Design review" and "Design system notes" and
    // brings the list back.
    type(QStringLiteral("g"));
    ASSERT_TRUE(runUntil([&] { return list->property("visible").toBool(); }));
    QTest::keyClick(view->window(), Qt::Key_Down);
    // The second Down reaches "Design system notes", the second match in the order the server was
    // given.
    QTest::keyClick(view->window(), Qt::Key_Down);
    QTest::keyClick(view->window(), Qt::Key_Return);
    EXPECT_EQ(sheet->description(), QStringLiteral("Design system notes"));
    EXPECT_EQ(description->property("text").toString(), QStringLiteral("Design system notes"));
    EXPECT_FALSE(list->property("visible").toBool());
    // The first Return belongs to the open list, so the sheet must still be there.
    EXPECT_TRUE(model->isEditing());

    // With the list hidden, the same key now reaches the sheet and saves.
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
    ASSERT_TRUE(runUntil([&] {
        const auto entry = stored("done");
        return entry && entry->value(QStringLiteral("description")).toString() == QStringLiteral("Design system notes");
    }));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

} // namespace

// The split suggestion of a real entry from the agents' logs in the home
// folder, in the editor opened from the list: the banner's branch rules of
// the linked repository take the keys as their sheet opens. Return saves
// the rules to the advisor and closes only that sheet; Escape closes only
// that sheet and stores nothing; the entry editor stays open under both.
TEST_F(EntryEditorEndToEnd, TheBannersBranchRulesTakeReturnAndEscapeOverTheEditor)
{
    // The real clock (the advisor and the log reader read it), the user in a
    // zone where it is early afternoon, so the entry's morning is today's.
    const Instant current = QuorvelKit::AppClock::now();
    // With 13 o'clock as the local hour, three hours earlier is about 10 o'clock on the same day,
    // whenever the test runs. The hour-long entry then ends about 11, well before now.
    server.account().setTimeZone(email, QuorvelTest::zoneWhereItIs(13, current));
    now = current;
    const Instant base = *current.addingSeconds(-3 * 3600);
    auto after = [&](int minutes) { return *base.addingSeconds(minutes * 60.0); };

    // An agent worked in a checkout whose folder name is markup, linked to
    // Research, for half of an hour's entry on Website.
    QuorvelTest::HomeFolder userHome;
    // The name holds a tag, an entity and quotes. It must come back unchanged from repositoryName
    // below.
    const QString folderName = QStringLiteral("<img src=x>api &amp; \"co\"");
    const QString api = DesktopTesting::makeCheckout(userHome.path() + QStringLiteral("/src"), folderName,
                                                     QStringLiteral("api"));
    // The agent's work covers minutes 2 to 30 of an entry that runs from 0 to 60, so about half of
    // it points to the linked project.
    DesktopTesting::writeClaudeSession(userHome.path() + QStringLiteral("/.claude/projects"), api, after(2), after(30));
    ASSERT_FALSE(HasFatalFailure());
    // The log settings are made before open creates the desktop and its advisor.
    settings.setUseAgentLogs(true);
    settings.setActivitySources({QuorvelKit::AgentSource::claude});
    server.timeEntries().put(workspace, QJsonObject{{QStringLiteral("id"), QStringLiteral("e1")},
                                                    {QStringLiteral("description"), QStringLiteral("Homepage copy")},
                                                    {QStringLiteral("projectId"), QStringLiteral("p1")},
                                                    {QStringLiteral("tagIds"), QJsonArray()},
                                                    {QStringLiteral("isBillable"), false},
                                                    {QStringLiteral("shares"), QJsonArray()},
                                                    {QStringLiteral("start"), isoText(after(0))},
                                                    {QStringLiteral("stop"), isoText(after(60))}});
    open();
    ASSERT_FALSE(HasFatalFailure());
    // The advisor belongs to the desktop, so the repository can be linked only after open.
    Quorvel::SplitAdvisor* splits = desktop->splits();
    ASSERT_NE(splits, nullptr);
    const QuorvelKit::ActivityRepository repository(api, folderName, QStringLiteral("https://example.com/acme/api.git"),
                                                    true);
    // The same object is passed to linkRepository and later to currentLink, so both speak of one
    // repository.
    ASSERT_TRUE(repository.identity.has_value());
    splits->linkRepository(repository, QStringLiteral("p2"));

    click(waitFor(QStringLiteral("EntryRow:e1")), 2);
    ASSERT_TRUE(runUntil([&] { return model->isEditing(); }));
    Quorvel::EntryEditorModel* sheet = editor();
    ASSERT_NE(sheet, nullptr);
    // Allows twenty seconds, because the suggestion needs the logs to be read first.
    ASSERT_TRUE(runUntil([&] { return sheet->showsSuggestion(); }, 20000)) << "no suggestion from the logs";
    QQuickItem* banner = inSheet("SplitSuggestionBanner");
    ASSERT_NE(banner, nullptr);
    // Searched within the banner and only among visible items, so the button found is one that a
    // click can reach.
    QQuickItem* branchButton = findIn(banner, QStringLiteral("branchRulesButton"));
    ASSERT_NE(branchButton, nullptr) << "no part offers its branch rules";
    // Looked up without waiting for it to show: the sheet exists while closed, and its "opened"
    // and "visible" are read later.
    QObject* rulesSheet = view->find<QObject>(QStringLiteral("branchRulesSheet"));
    ASSERT_NE(rulesSheet, nullptr);

    // Opens the rules and returns their model, or null. It waits for the active focus too, because
    // the keys sent next go wherever the focus is. A failure is noted with EXPECT, since ASSERT
    // cannot be used in a function that returns a value.
    const auto openRules = [&]() -> Quorvel::BranchRulesEditorModel* {
        click(branchButton);
        QQuickItem* rules = nullptr;
        EXPECT_TRUE(runUntil([&] {
            rules = view->find<QQuickItem>(QStringLiteral("BranchRulesEditor"));
            return rulesSheet->property("opened").toBool() && rules && rules->isVisible() && rules->hasActiveFocus();
        })) << "the branch rules did not get the keys";
        return rules ? qobject_cast<Quorvel::BranchRulesEditorModel*>(rules->property("editor").value<QObject*>())
                     : nullptr;
    };

    Quorvel::BranchRulesEditorModel* rules = openRules();
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->repositoryName(), folderName);
    EXPECT_EQ(rules->projectId(), std::optional<QString>(QStringLiteral("p2")));
    // The sheet opens with one draft although the link has no rules yet, so there is a row to fill
    // in at once.
    ASSERT_EQ(rules->drafts().size(), 1u);
    // The setters take a draft's key, not its index, so the key is made from the draft's id.
    const QString rule = Quorvel::BranchRulesEditorModel::key(rules->drafts()[0].id);
    rules->setPattern(rule, QStringLiteral("site/*"));
    // The rule sends matching branches to Website while the repository itself stays linked to
    // Research, so the two ids can be told apart below.
    rules->choose(rule, QStringLiteral("p1"), std::nullopt);
    ASSERT_TRUE(rules->canSave()) << rules->problem().toStdString();
    EXPECT_FALSE(view->saveScreen(QStringLiteral("editor-banner-branch-rules")).isEmpty());
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !rulesSheet->property("visible").toBool(); })) << "Return did not save";
    // This copy is also the reference for the Escape half of the test.
    const std::optional<Quorvel::SplitAdvisor::LinkChoice> link = splits->currentLink(repository);
    ASSERT_TRUE(link && link->projectValue());
    EXPECT_EQ(link->projectValue()->projectId, QStringLiteral("p2"));
    ASSERT_EQ(link->projectValue()->rules.size(), 1u);
    EXPECT_EQ(link->projectValue()->rules[0].pattern, QStringLiteral("site/*"));
    EXPECT_EQ(link->projectValue()->rules[0].projectId, QStringLiteral("p1"));
    EXPECT_TRUE(model->isEditing()) << "Return reached the entry editor under the rules";
    // The entry on the server still has Website, so Return saved the rules and not the suggested
    // split.
    EXPECT_EQ(stored("e1")->value(QStringLiteral("projectId")).toString(), QStringLiteral("p1"));

    rules = openRules();
    ASSERT_NE(rules, nullptr);
    ASSERT_FALSE(rules->drafts().empty());
    // Changes the rule saved above, so that Escape has something to discard.
    rules->setPattern(Quorvel::BranchRulesEditorModel::key(rules->drafts()[0].id), QStringLiteral("unsaved/*"));
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !rulesSheet->property("visible").toBool(); })) << "Escape left the rules open";
    EXPECT_EQ(splits->currentLink(repository), link);
    EXPECT_TRUE(model->isEditing()) << "Escape closed the entry editor under the rules";
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

// The entry's time went to two linked repositories, one after the other:
// taking the row's "Split at …" chip opens the editor on the separate
// entries it will make, shown before anything is saved: each
// project's name as plain text, its clock times and its length, the first
// from the entry's start to the switch and the second from there to the
// entry's end. Saving then makes those two entries.
TEST_F(EntryEditorEndToEnd, SplitAtShowsTheSeparateEntriesBeforeTheyAreSaved)
{
    const Instant current = QuorvelKit::AppClock::now();
    server.account().setTimeZone(email, QuorvelTest::zoneWhereItIs(13, current));
    now = current;
    // Cut to the whole minute and then moved back three hours: 13:07:42 gives 13:07:00 and so
    // 10:07:00. Without the cut, the clock texts compared below would hide leftover seconds.
    const Instant base = Instant::fromMillis(1000 * 60 * (current.flooredMillis() / (1000 * 60)) - 3 * 3600 * 1000);
    auto after = [&](int minutes) { return *base.addingSeconds(minutes * 60.0); };
    // The name holds markup, an entity and U+202E, an invisible character that reverses the
    // direction of the text after it. The escape takes exactly four hex digits, so "co" stays
    // ordinary text.
    const QString hostile = QStringLiteral("<b>R&amp;D</b> \u202Eco");
    // Replaces the projects from SetUp, and comes before open so that the first load brings the
    // new name.
    server.catalog().setProjects(
        workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}}),
                              StandinCatalog::project("p2", hostile, {{"color", "#D9822B"}})});

    // In the home folder: the agent worked in web for the first half hour,
    // then in api for the second.
    QuorvelTest::HomeFolder userHome;
    const QString web = DesktopTesting::makeCheckout(userHome.path() + QStringLiteral("/src"), QStringLiteral("web"));
    const QString api = DesktopTesting::makeCheckout(userHome.path() + QStringLiteral("/src"), QStringLiteral("api"));
    const QString projects = userHome.path() + QStringLiteral("/.claude/projects");
    // Work in web ends at minute 28 and work in api starts at 30. The exact switch is not assumed:
    // it is read from the chip below.
    DesktopTesting::writeClaudeSession(projects, web, after(2), after(28));
    DesktopTesting::writeClaudeSession(projects, api, after(30), after(58));
    ASSERT_FALSE(HasFatalFailure());
    settings.setUseAgentLogs(true);
    settings.setActivitySources({QuorvelKit::AgentSource::claude});
    server.timeEntries().put(workspace, QJsonObject{{QStringLiteral("id"), QStringLiteral("e1")},
                                                    {QStringLiteral("description"), QStringLiteral("Homepage copy")},
                                                    {QStringLiteral("projectId"), QStringLiteral("p1")},
                                                    {QStringLiteral("tagIds"), QJsonArray()},
                                                    {QStringLiteral("isBillable"), false},
                                                    {QStringLiteral("shares"), QJsonArray()},
                                                    {QStringLiteral("start"), isoText(after(0))},
                                                    {QStringLiteral("stop"), isoText(after(60))}});
    open();
    ASSERT_FALSE(HasFatalFailure());
    Quorvel::SplitAdvisor* splits = desktop->splits();
    ASSERT_NE(splits, nullptr);
    // Each repository gets a project of its own, which is what makes the change of folder a change
    // of project.
    splits->linkRepository(QuorvelKit::ActivityRepository(web, QStringLiteral("web"),
                                                          QStringLiteral("https://example.com/acme/web.git"), true),
                           QStringLiteral("p1"));
    splits->linkRepository(QuorvelKit::ActivityRepository(api, QStringLiteral("api"),
                                                          QStringLiteral("https://example.com/acme/api.git"), true),
                           QStringLiteral("p2"));

    // The row's chip, as the user takes it.
    QQuickItem* row = waitFor(QStringLiteral("EntryRow:e1"));
    ASSERT_NE(row, nullptr);
    QQuickItem* chip = nullptr;
    // The search stays within this entry's row and has twenty seconds, since the logs must be read
    // before a chip can appear.
    ASSERT_TRUE(runUntil([&] { return (chip = findIn(row, QStringLiteral("chipButton"))) != nullptr; }, 20000))
        << "no split chip on the entry's row";
    QQuickItem* chipTitle = findIn(row, QStringLiteral("chipTitle"));
    ASSERT_NE(chipTitle, nullptr);
    const QString splitTitle = chipTitle->property("text").toString();
    ASSERT_TRUE(splitTitle.startsWith(QStringLiteral("Split at "))) << splitTitle.toStdString();
    // Keeps what follows the prefix: "Split at 10:37" would leave "10:37". Both rows must show
    // this same text, one as its end and one as its start.
    const QString switchText = splitTitle.mid(QStringLiteral("Split at ").size());
    click(chip);
    ASSERT_TRUE(runUntil([&] { return model->isEditing(); }));
    Quorvel::EntryEditorModel* sheet = editor();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(runUntil([&] { return sheet->showsStretches(); })) << "the editor opened without separate entries";
    ASSERT_NE(inSheet("StretchList"), nullptr);
    EXPECT_FALSE(stored("e1")->value(QStringLiteral("stop")).toString().isEmpty());
    // Opening the editor must not save, so the server still has the single entry.
    EXPECT_EQ(server.timeEntries().entries(workspace).size(), 1) << "saved before the user confirmed";

    // What the screen shows of each separate entry.
    const auto shown = [&](int index) {
        QStringList texts;
        QQuickItem* stretch = inSheet(qPrintable(QStringLiteral("stretchRow%1").arg(index)));
        if (!stretch) return texts;
        for (QQuickItem* child : stretch->childItems())
            if (child->isVisible() && child->property("text").isValid()) texts.append(child->property("text").toString());
        return texts;
    };
    QStringList first;
    // A row can exist before its texts do, so all three are awaited.
    ASSERT_TRUE(runUntil([&] { return (first = shown(0)).size() == 3; })) << first.join(u'|').toStdString();
    const QStringList second = shown(1);
    ASSERT_EQ(second.size(), 3) << second.join(u'|').toStdString();
    // Expects no third row. inSheet polls for its full ten seconds before it returns null, so this
    // line takes that long when the test passes.
    EXPECT_EQ(inSheet("stretchRow2"), nullptr);
    EXPECT_EQ(first[0], QStringLiteral("Website"));
    // The first entry runs from the start of the original to the switch, joined by an en dash as
    // on screen.
    EXPECT_EQ(first[1], sheet->clockText(after(0)) + QStringLiteral(" \u2013 ") + switchText);
    // The name as plain text, its unseen control shown.
    EXPECT_EQ(second[0], QStringLiteral("<b>R&amp;D</b> \uFFFDco"));
    EXPECT_EQ(second[1], switchText + QStringLiteral(" \u2013 ") + sheet->clockText(after(60)));
    // Turns h:mm:ss into seconds: "0:30:00" gives 1800. A text without exactly three parts gives
    // -1, which fails the checks for more than 0.
    const auto seconds = [](const QString& length) {
        const QStringList hms = length.split(u':');
        return hms.size() == 3 ? hms[0].toInt() * 3600 + hms[1].toInt() * 60 + hms[2].toInt() : -1;
    };
    EXPECT_GT(seconds(first[2]), 0) << first[2].toStdString();
    EXPECT_GT(seconds(second[2]), 0) << second[2].toStdString();
    // The two lengths have to fill the hour; one second is allowed for lengths shown in whole
    // seconds.
    EXPECT_NEAR(seconds(first[2]) + seconds(second[2]), 3600, 1) << first[2].toStdString() << " + " << second[2].toStdString();
    // Each row's project dot shows in its project's colour.
    for (const auto& [index, colour] : {std::pair{0, "#4a90d9"}, std::pair{1, "#d9822b"}}) {
        QQuickItem* dot = findIn(inSheet(qPrintable(QStringLiteral("stretchRow%1").arg(index))), QStringLiteral("stretchDot"));
        ASSERT_NE(dot, nullptr) << index;
        EXPECT_EQ(dot->width(), 8) << index;
        EXPECT_EQ(dot->height(), 8) << index;
        // Compared as QColor, so the case of the hex digits in the project's colour does not
        // matter.
        EXPECT_EQ(dot->property("color").value<QColor>(), QColor(QString::fromLatin1(colour))) << index;
    }
    // The second row has the name with markup. Children without a textFormat property are not
    // texts and are passed over.
    for (QQuickItem* child : inSheet("stretchRow1")->childItems())
        if (child->property("textFormat").isValid())
            EXPECT_EQ(child->property("textFormat").toInt(), int(Qt::PlainText))
                << child->property("text").toString().toStdString();
    EXPECT_FALSE(view->saveScreen(QStringLiteral("editor-split-at")).isEmpty());

    // Saved as shown: the entry ends at the switch and the rest is Research's.
    click(inSheet("mainButton"));
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
    // The sheet closes before both changes have reached the server, so the second entry is
    // awaited.
    ASSERT_TRUE(runUntil([&] { return server.timeEntries().entries(workspace).size() == 2; }));
    // Keyed by project, because the order of the entries and the new one's id are not known. Two
    // keys prove that each entry has its own project.
    std::map<QString, QJsonObject> byProject;
    for (const QJsonObject& entry : server.timeEntries().entries(workspace))
        byProject[entry.value(QStringLiteral("projectId")).toString()] = entry;
    ASSERT_EQ(byProject.size(), 2u);
    EXPECT_EQ(byProject["p1"].value(QStringLiteral("start")).toString(), isoText(after(0)));
    // One entry's stop is the other's start, so the split leaves neither a gap nor an overlap.
    EXPECT_EQ(byProject["p1"].value(QStringLiteral("stop")).toString(),
              byProject["p2"].value(QStringLiteral("start")).toString());
    EXPECT_EQ(byProject["p2"].value(QStringLiteral("stop")).toString(), isoText(after(60)));
    // The entry made for the second half takes over the description of the original.
    EXPECT_EQ(byProject["p2"].value(QStringLiteral("description")).toString(), QStringLiteral("Homepage copy"));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}
