// The timer screen's entry list against the stateful stand-in: an empty week,
// the first load's error, a week with running, split, locked, billable and
// proposed rows (the proposal made on the stand-in), three rows selected
// with the bulk menu open and the question before deleting them; and a new
// user's way through paging, a bulk move and a delete, after which the
// stand-in holds what the list shows.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "standin/StandinProposals.h"
#include "support/LoadedView.h"

#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Timer/EntryListModel.h"
#include "Timer/EntrySelection.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;

namespace {

using QuorvelStandin::StandinCatalog;
using QuorvelTest::centre;

// A visible menu item (or any item) showing exactly this text.
QQuickItem* itemWithText(QQuickItem* item, const QString& text, const char* type)
{
    // Searches depth first and returns the first match. A hidden item ends the search of its whole
    // branch, so null also tells the tests that a menu has closed.
    if (!item || !item->isVisible()) return nullptr;
    // QML types have class names with a generated ending, so the type is looked for inside the
    // name rather than compared with it. The text has to match in full: "Delete…" doesn't find
    // "Delete 3 entries…".
    if (QByteArray(item->metaObject()->className()).contains(type) && item->property("text").toString() == text)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = itemWithText(child, text, type)) return found;
    return nullptr;
}

// Shows the entry list in a window over a started app model and works it with mouse and keys.
// SetUp gives the server an account and a catalog but no entries. Each test puts its own there and
// then calls open(), which starts the model and loads the list. Clicks and keys go through the
// window, and the results are read from the list model, the rows' properties, the app model's
// notices and editing state, and the server. Much of this happens over several turns of the event
// loop, so the tests wait with runUntil before they act on a result.
class EntryListScreenTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    // Wednesday 9 January 2030, 15:00 in Berlin.
    static constexpr int wednesday = 2 * 24 * 60 + 5 * 60;

    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        // The result isn't used. The call is made here so that the server's proposals have been
        // asked for before a model starts.
        server.proposals();
        server.catalog().setClients(workspace, QJsonArray{QJsonObject{{"id", "c1"}, {"name", "Acme"}, {"activeProjectCount", 1}}});
        server.catalog().setProjects(
            workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}, {"isBillable", true}}),
                                  StandinCatalog::project("p2", "Research", {{"color", "#D9822B"}, {"isBillable", true}, {"clientId", "c1"}})});
        server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Meetings"}},
                                                       QJsonObject{{"id", "t2"}, {"name", "Focus"}}});
        storeSignIn();
        now = minute(wednesday);
    }
    void TearDown() override
    {
        // The last menu's items go while the window still draws, so the
        // scene graph frees their images with them.
        if (view && view->window()) {
            // Showing the menu with an empty list and no item is what makes the last items go. A
            // test that failed before its view was loaded has no menu, hence the checks.
            if (QObject* menu = view->find<QObject>(QStringLiteral("entryMenu")))
                QMetaObject::invokeMethod(menu, "show", Q_ARG(QVariant, QVariant(QVariantList{})), Q_ARG(QVariant, QVariant()));
        }
        // The view has plain pointers to the model and the desktop, so it is closed before the
        // base class takes them down.
        QuorvelTest::closeView(view);
        WithAppDesktop::TearDown();
    }

    // Seeds the entry and, if there are extra fields, writes it a second time with those laid over
    // the seeded ones. No stop makes it a running entry, and a negative start puts it in the week
    // before.
    void put(const char* id, const char* description, int start, std::optional<int> stop,
             const QJsonObject& extra = {})
    {
        seed(QString::fromLatin1(id), QString::fromLatin1(description), start, stop);
        if (extra.isEmpty()) return;
        QJsonObject entry = *server.timeEntries().entry(workspace, QString::fromLatin1(id));
        for (auto it = extra.begin(); it != extra.end(); ++it) entry.insert(it.key(), it.value());
        server.timeEntries().put(workspace, entry);
    }

    // The list over a started model, once its tracker has answered.
    void open(bool loaded = true)
    {
        model = makeModel();
        openDesktop();
        QuorvelTest::waitFor(model->start());
        ASSERT_TRUE(model->tracker());
        // A test whose first load is made to fail passes false, since this wait for the loaded
        // state would then fail the test before the list is even shown.
        if (loaded) {
            ASSERT_TRUE(runUntil([&] { return model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
        }
        view = std::make_unique<LoadedView>(
            QStringLiteral("qrc:/Quorvel/Timer/EntryList.qml"),
            QuorvelTest::Environment{model.get(), desktop.get()},
            QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(model->tracker()))}},
            QSize(760, 660));
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        // Found by its object name inside the view, which owns it, so the pointer holds for as
        // long as the view does.
        list = view->find<Quorvel::EntryListModel>(QStringLiteral("entryListModel"));
        ASSERT_NE(list, nullptr);
    }

    QQuickItem* row(const char* id) { return view->find<QQuickItem>(QStringLiteral("EntryRow:") + QLatin1String(id)); }
    void click(QQuickItem* item, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        // A null item becomes a failure with a message instead of a crash, so the result of a find
        // can be passed straight in. The test itself goes on.
        if (!item) {
            ADD_FAILURE() << "nothing to click";
            return;
        }
        QTest::mouseClick(view->window(), button, modifiers, centre(item));
    }
    // Waits for the item to be there and fully opaque, since a menu that is still fading in isn't
    // ready for a click or a picture. If the wait runs out, the caller gets what the last pass
    // found, which is null when there was no such item, so the tests check for null or pass it to
    // click().
    QQuickItem* menuItem(const QString& text)
    {
        QQuickItem* found = nullptr;
        runUntil([&] {
            found = itemWithText(view->window()->contentItem(), text, "MenuItem");
            return found && found->opacity() == 1.0;
        }, 5000);
        return found;
    }
    QStringList listedIds()
    {
        QStringList ids;
        for (const auto& r : list->rows()) ids.push_back(r.id);
        // Sorted, as in serverIds(), so the two lists can be compared whatever order the rows and
        // the stored entries have.
        ids.sort();
        return ids;
    }
    QStringList serverIds()
    {
        QStringList ids;
        for (const QJsonObject& e : server.timeEntries().entries(workspace)) ids.push_back(e.value("id").toString());
        ids.sort();
        return ids;
    }
    void expectNoWarnings() { EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString(); }

    std::unique_ptr<LoadedView> view;
    Quorvel::EntryListModel* list = nullptr;
};

TEST_F(EntryListScreenTest, AnEmptyWeekInvitesToStart)
{
    open();
    // A week without entries is the list branch with a hint in it, not a branch of its own.
    ASSERT_TRUE(runUntil([&] { return list->branch() == Quorvel::EntryListModel::list; }));
    auto* empty = view->find<QQuickItem>(QStringLiteral("emptyWeek"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(view->find<QQuickItem>(QStringLiteral("weekTotal"))->property("text").toString(), QStringLiteral("0:00:00"));
    EXPECT_EQ(view->find<QQuickItem>(QStringLiteral("loadMore"))->property("text").toString(),
              QStringLiteral("Load the Week Before"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("entry-list-empty")).isEmpty());
    expectNoWarnings();
}

TEST_F(EntryListScreenTest, AFailedFirstLoadOffersTryAgain)
{
    // Set before open(), so it meets the model's first request for entries. The count of 1 lets
    // the next request through, which the click on "tryAgain" below depends on.
    server.faults().failWith("GET", entriesPath,
                             Answer::problem(500, R"({"status":500,"title":"The time entries are resting."})"), 1);
    open(false);
    ASSERT_TRUE(runUntil([&] { return list->branch() == Quorvel::EntryListModel::error; }));
    auto* message = view->find<QQuickItem>(QStringLiteral("errorMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->property("text").toString().isEmpty());
    EXPECT_FALSE(view->saveScreen(QStringLiteral("entry-list-error")).isEmpty());

    // The error branch has to give way to the list on the same view and model, without a restart.
    click(view->find<QQuickItem>(QStringLiteral("tryAgain")));
    ASSERT_TRUE(runUntil([&] { return list->branch() == Quorvel::EntryListModel::list; }));
    expectNoWarnings();
}

TEST_F(EntryListScreenTest, AWeekWithEveryKindOfRowThenThreeSelectedForTheBulkMenuAndDelete)
{
    server.workspace().setSettings(workspace, QJsonObject{{"name", "Work"}, {"currency", "EUR"},
                                                          {"onlyAdminsCreateProjects", false}, {"onlyAdminsCreateTags", false},
                                                          {"requireDescription", false}, {"requireProject", false},
                                                          {"requireTask", false}, {"requireTag", false},
                                                          {"lockedBefore", "2030-01-08"}});
    // Monday from 10:30 to 11:30, before the lock's date of 8 January. The entries that follow lie
    // on Tuesday and Wednesday and stay open to changes.
    put("locked", "Planning", 30, 90, {{"projectId", "p1"}, {"tagIds", QJsonArray{"t2"}}});
    put("call", "Client call", 24 * 60 + 30, 24 * 60 + 75,
        {{"projectId", "p2"}, {"isBillable", true}, {"tagIds", QJsonArray{"t1"}}});
    put("blank", "", 24 * 60 + 120, 24 * 60 + 150);
    // Wednesday from 10:00 to 11:40. One share of the two is billable, and that is enough for the
    // row to count as billable below.
    put("split", "Sprint review", wednesday - 300, wednesday - 200,
        {{"shares", QJsonArray{QJsonObject{{"projectId", "p1"}, {"isBillable", true}, {"percent", 60}},
                               QJsonObject{{"projectId", "p2"}, {"isBillable", false}, {"percent", 40}}}}});
    put("proposed", "Release notes draft", wednesday - 190, wednesday - 120, {{"projectId", "p1"}});
    put("run", "Write the release notes", wednesday - 65, std::nullopt, {{"projectId", "p1"}});
    open();
    // The rules are waited for together with the six rows, because the locked mark depends on
    // them.
    ASSERT_TRUE(runUntil([&] { return list->count() == 6 && model->tracker()->rules(); }));

    // An agent proposed a change to one entry on the server; the desktop
    // loop's next turn loads it into the desktop's inbox, and its row shows
    // the mark. (The day headers' review counts from the agents' activity
    // are drawn in ViewsFollowTheirModelsScreenTest.)
    server.proposals().propose(workspace,
                               QuorvelStandin::StandinProposals::Proposal{
                                   .entryId = QStringLiteral("proposed"),
                                   .fields = QJsonObject{{QStringLiteral("description"), QStringLiteral("Release notes")}},
                                   .reason = QStringLiteral("Named after the session."),
                                   .client = QStringLiteral("Codex")},
                               QStringLiteral("n1"));
    desktop->proposals()->refresh(now);
    // The row is looked up afresh on every pass, as it may be missing or replaced while the list
    // updates.
    ASSERT_TRUE(runUntil([&] { return row("proposed") && row("proposed")->property("proposed").toBool(); }));

    ASSERT_NE(row("run"), nullptr);
    EXPECT_TRUE(row("locked")->property("locked").toBool());
    EXPECT_TRUE(row("split")->property("billable").toBool());
    EXPECT_FALSE(row("call")->property("proposed").toBool());
    EXPECT_EQ(view->find<QQuickItem>(QStringLiteral("showingSince"))->property("text").toString(),
              QStringLiteral("Showing entries since 7 January 2030"));
    QQuickItem* duration = row("run")->findChild<QQuickItem*>(QStringLiteral("duration"));
    ASSERT_NE(duration, nullptr);
    // Started at 13:55, with the clock fixed at 15:00, so the running time is exact: 65 minutes
    // are 1:05:00.
    EXPECT_EQ(duration->property("text").toString(), QStringLiteral("1:05:00"));
    // Two moves, the second by one pixel, so the pointer enters the row and then moves within it.
    // The picture shows the row under the pointer.
    QTest::mouseMove(view->window(), centre(row("call")));
    QTest::mouseMove(view->window(), centre(row("call")) + QPoint(1, 0));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("entry-list-week")).isEmpty());

    // Three rows: a click, then two more with Ctrl; a locked row stays out.
    click(row("split"));
    click(row("call"), Qt::ControlModifier);
    click(row("blank"), Qt::ControlModifier);
    click(row("locked"), Qt::ControlModifier);
    // The order is the list's, newest first, not that of the clicks: split on Wednesday, then
    // blank at 12:00 and call at 10:30 on Tuesday. The locked row was clicked last and neither
    // joined the selection nor cleared it.
    EXPECT_EQ(list->selection()->ids(), (QStringList{"split", "blank", "call"}));
    // A secondary click on a selected row keeps the selection, so the menu speaks of all three
    // entries.
    click(row("call"), {}, Qt::RightButton);
    QObject* rowMenu = view->find<QObject>(QStringLiteral("entryMenu"));
    ASSERT_NE(rowMenu, nullptr);
    ASSERT_TRUE(runUntil([&] { return rowMenu->property("opened").toBool(); })) << rowMenu->property("count").toInt();
    QQuickItem* deleteItem = menuItem(QStringLiteral("Delete 3 entries…"));
    ASSERT_NE(deleteItem, nullptr);
    click(menuItem(QStringLiteral("Project")));
    ASSERT_NE(menuItem(QStringLiteral("Research")), nullptr);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("entry-list-bulk-menu")).isEmpty());
    // Two presses, as the submenu and the menu under it are both open. The wait that follows makes
    // sure that the Delete key goes to the list and not to a closing menu.
    QTest::keyClick(view->window(), Qt::Key_Escape);
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !itemWithText(view->window()->contentItem(), QStringLiteral("Project"), "MenuItem"); }));

    // The Delete key asks about all three.
    QTest::keyClick(view->window(), Qt::Key_Delete);
    ASSERT_EQ(list->deletingCount(), 3);
    QQuickItem* cancel = nullptr;
    ASSERT_TRUE(runUntil([&] { return (cancel = view->find<QQuickItem>(QStringLiteral("cancel"))) && cancel->isVisible(); }));
    EXPECT_EQ(view->find<QObject>(QStringLiteral("deleteQuestion"))->property("title").toString(),
              QStringLiteral("Delete 3 time entries?"));
    server.settle(100);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("entry-list-delete-three")).isEmpty());
    click(cancel);
    // Cancelling ends the question and changes nothing else: the three rows stay selected and all
    // six entries stay listed.
    ASSERT_TRUE(runUntil([&] { return list->deletingCount() == 0; }));
    EXPECT_EQ(list->selection()->count(), 3);
    EXPECT_EQ(list->count(), 6);
    expectNoWarnings();
}

// "Delete…" chosen in a row's menu asks the question, which has the keys
// once the menu has closed: Return deletes, and Escape on a second question
// keeps the entry and gives the keys back to the list.
TEST_F(EntryListScreenTest, TheQuestionAskedFromARowsMenuHasTheKeys)
{
    put("first", "Standup", 0, 15);
    put("second", "Design review", 30, 60);
    open();
    ASSERT_TRUE(runUntil([&] { return list->count() == 2; }));
    QObject* rowMenu = view->find<QObject>(QStringLiteral("entryMenu"));
    ASSERT_NE(rowMenu, nullptr);
    // An ASSERT inside the lambda leaves the lambda alone, not the test, which is why each call is
    // followed by a check of HasFatalFailure.
    const auto ask = [&](const char* id) {
        click(row(id), {}, Qt::RightButton);
        ASSERT_TRUE(runUntil([&] { return rowMenu->property("opened").toBool(); }));
        QQuickItem* item = menuItem(QStringLiteral("Delete…"));
        ASSERT_NE(item, nullptr);
        click(item);
        // A popup stays visible until its closing transition is over, so this waits for the menu
        // to be gone altogether. The keys pressed later must then go to the question, which is
        // waited for in turn until it is fully open.
        ASSERT_TRUE(runUntil([&] { return !rowMenu->property("visible").toBool() && list->deletingCount() == 1; }));
        QObject* question = nullptr;
        ASSERT_TRUE(runUntil([&] {
            return (question = view->find<QObject>(QStringLiteral("deleteQuestion"))) && question->property("opened").toBool();
        }));
    };
    ask("first");
    ASSERT_FALSE(HasFatalFailure());
    QTest::keyClick(view->window(), Qt::Key_Return);
    // Going from two entries to one proves that Return confirmed. A question that was merely
    // closed would leave the count at 2.
    ASSERT_TRUE(runUntil([&] { return list->deletingCount() == 0 && list->count() == 1; })) << "Return did not reach the question";

    ask("second");
    ASSERT_FALSE(HasFatalFailure());
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return list->deletingCount() == 0; })) << "Escape did not reach the question";
    EXPECT_EQ(list->count(), 1);
    auto* listView = view->find<QQuickItem>(QStringLiteral("entryListView"));
    ASSERT_NE(listView, nullptr);
    // The focus may come back a little after the question has gone, so it is waited for.
    EXPECT_TRUE(runUntil([&] { return listView->hasActiveFocus(); }));
    expectNoWarnings();
}

TEST_F(EntryListScreenTest, ANewUserPagesBackMovesThreeEntriesAndDeletesTwo)
{
    put("mon", "Standup", 0, 15);
    put("tue", "Design review", 24 * 60, 24 * 60 + 60);
    put("wed", "Pairing", wednesday - 120, wednesday - 60);
    // Two days before Monday 10:00 is Saturday 5 January, and old2 lies on Friday the 4th. Both
    // fall in the week from 31 December, so the first load shows three entries and paging back
    // brings five.
    put("old1", "Last week's report", -2 * 24 * 60, -2 * 24 * 60 + 90);
    put("old2", "Last week's call", -3 * 24 * 60, -3 * 24 * 60 + 30);
    open();
    ASSERT_TRUE(runUntil([&] { return list->count() == 3; }));
    EXPECT_EQ(listedIds(), (QStringList{"mon", "tue", "wed"}));

    click(view->find<QQuickItem>(QStringLiteral("loadMore")));
    ASSERT_TRUE(runUntil([&] { return list->count() == 5 && !list->loadingMore(); }));
    EXPECT_EQ(list->showingSince(), QStringLiteral("Showing entries since 31 December 2029"));

    // Three entries move to a project in one request.
    server.clearRequests();
    click(row("wed"));
    // The list runs from new to old, so two steps down with Shift carry the selection from wed
    // over tue to mon.
    QTest::keyClick(view->window(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view->window(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list->selection()->ids(), (QStringList{"wed", "tue", "mon"}));
    click(row("tue"), {}, Qt::RightButton);
    click(menuItem(QStringLiteral("Project")));
    // The submenu opens with its first row current; the keys take the next.
    QQuickItem* website = menuItem(QStringLiteral("Website"));
    ASSERT_NE(website, nullptr);
    QTest::keyClick(view->window(), Qt::Key_Down);
    // Return is held back until Website is highlighted; pressed earlier, it could choose the first
    // row instead.
    ASSERT_TRUE(runUntil([&] { return website->property("highlighted").toBool(); }));
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return model->notices()->hasNotice(); }));
    EXPECT_EQ(model->notices()->current()->text(), QStringLiteral("Moved 3 entries"));
    QList<QuorvelStandin::RecordedRequest> moved;
    // Other requests may go out in the meantime, so the bulk updates alone are picked out. Exactly
    // one must remain, carrying all three ids.
    for (const auto& r : server.requests())
        if (r.method == "POST" && r.path == "/api/workspaces/w1/time-entries/bulk-update") moved.append(r);
    ASSERT_EQ(moved.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(moved[0].body).object();
    // QJsonObject gives its keys in sorted order. Nothing but the ids and the project may be sent:
    // a move says nothing about the entries' other fields.
    EXPECT_EQ(body.keys(), (QStringList{"ids", "project"}));
    EXPECT_EQ(body.value("ids").toArray().size(), 3);
    ASSERT_TRUE(runUntil([&] { return row("mon")->property("projectName").toString() == QStringLiteral("Website"); }));

    // Two are deleted through the question.
    click(row("old1"));
    click(row("old2"), Qt::ShiftModifier);
    QTest::keyClick(view->window(), Qt::Key_Backspace);
    ASSERT_EQ(list->deletingCount(), 2);
    QQuickItem* confirm = nullptr;
    ASSERT_TRUE(runUntil([&] { return (confirm = view->find<QQuickItem>(QStringLiteral("confirm"))) && confirm->isVisible(); }));
    click(confirm);
    ASSERT_TRUE(runUntil([&] { return list->count() == 3; }));
    EXPECT_EQ(list->selection()->count(), 0);
    // The notice about the move may still be the current one, so the wait is for the new text and
    // not just for any notice.
    ASSERT_TRUE(runUntil([&] { return model->notices()->current() && model->notices()->current()->text() == QStringLiteral("2 time entries deleted"); }));

    // The list agrees with the server, and the next line names the ids, so the check wouldn't pass
    // if both were wrong in the same way.
    EXPECT_EQ(listedIds(), serverIds());
    EXPECT_EQ(listedIds(), (QStringList{"mon", "tue", "wed"}));
    expectNoWarnings();
}

TEST_F(EntryListScreenTest, ReturnOpensOneEntryTheMenuFollowsTheSelectionAndContinueShowsOnHover)
{
    put("a", "Standup", wednesday - 300, wednesday - 280);
    put("b", "Pairing", wednesday - 200, wednesday - 100);
    put("run", "Writing", wednesday - 30, std::nullopt);
    open();
    ASSERT_TRUE(runUntil([&] { return list->count() == 3; }));
    const auto continueOf = [&](const char* id) {
        return row(id)->findChild<QQuickItem*>(QStringLiteral("continueButton"));
    };
    // Measured before the pointer arrives, for comparison once the button is there: a row that
    // grew on hover would push the rows below it.
    const qreal rowHeight = row("a")->height();

    // The Continue button: there while the pointer is over a stopped row, in
    // a place the row keeps; a running row has none.
    EXPECT_EQ(continueOf("a"), nullptr);
    QTest::mouseMove(view->window(), centre(row("a")));
    QTest::mouseMove(view->window(), centre(row("a")) + QPoint(1, 0));
    ASSERT_TRUE(runUntil([&] { return continueOf("a") && continueOf("a")->isVisible(); }));
    EXPECT_TRUE(continueOf("a")->isEnabled());
    EXPECT_EQ(continueOf("a")->opacity(), 1.0);
    EXPECT_EQ(row("a")->height(), rowHeight);
    QTest::mouseMove(view->window(), centre(row("run")));
    QTest::mouseMove(view->window(), centre(row("run")) + QPoint(1, 0));
    ASSERT_TRUE(runUntil([&] { return continueOf("a") == nullptr; }));
    EXPECT_TRUE(row("run")->property("hovering").toBool());
    EXPECT_EQ(continueOf("run"), nullptr);

    // Return with two selected opens nothing; with one, the editor for it.
    click(row("a"));
    click(row("b"), Qt::ControlModifier);
    QTest::keyClick(view->window(), Qt::Key_Return);
    // Something that must not happen can't be waited for, so an editor gets a little time to open
    // before the check that none did.
    server.settle(20);
    EXPECT_FALSE(model->editing());
    click(row("b"));
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(model->editing());
    ASSERT_TRUE(model->editing()->entry);
    EXPECT_EQ(model->editing()->entry->id, QStringLiteral("b"));
    EXPECT_FALSE(model->editing()->startSplit);
    // Ends the editing, so the menu checks that follow start without an open editor.
    model->setEditing(std::nullopt);

    // A secondary click outside the selection: that row's own menu; on a row
    // of a selection of two: the bulk menu for both.
    click(row("a"), Qt::ControlModifier);
    ASSERT_EQ(list->selection()->count(), 2);
    click(row("run"), {}, Qt::RightButton);
    QQuickItem* continueItem = menuItem(QStringLiteral("Continue"));
    ASSERT_NE(continueItem, nullptr);
    // A running entry keeps the "Continue" item in its menu, but greyed out, whereas its row has
    // no such button at all.
    EXPECT_FALSE(continueItem->isEnabled()) << "the entry runs";
    EXPECT_EQ(itemWithText(view->window()->contentItem(), QStringLiteral("Delete 2 entries…"), "MenuItem"), nullptr);
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !itemWithText(view->window()->contentItem(), QStringLiteral("Continue"), "MenuItem"); }));
    // Nothing was selected again since the menu on run, so the bulk menu for two also shows that
    // the click outside left the selection as it was.
    click(row("a"), {}, Qt::RightButton);
    ASSERT_NE(menuItem(QStringLiteral("Delete 2 entries…")), nullptr);
    EXPECT_EQ(itemWithText(view->window()->contentItem(), QStringLiteral("Continue"), "MenuItem"), nullptr);
    QTest::keyClick(view->window(), Qt::Key_Escape);
    EXPECT_EQ(list->selection()->count(), 2);
    expectNoWarnings();
}

} // namespace
