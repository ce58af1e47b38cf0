// The settings window on the stateful stand-in: the General tab in a full
// state (light and dark, at its whole height), the shortcut recorder with
// its hint and eating a window shortcut while it records, the branch-rules
// sheet with its keys, and the four tabs at the window's fixed width.
#include "integration/Services/Desktop/DesktopHarness.h"
#include "qml/MainWindowView.h"
#include "support/AppWindows.h"
#include "support/DarkPalette.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "Activity/ActivityRepository.h"
#include "Services/Updates/Updates.h"
#include "Agents/BranchRulesEditor/BranchRulesEditorModel.h"
#include "Settings/GeneralSettingsModel.h"
#include "Settings/PomodoroSettingsModel.h"
#include "standin/StandinAgentActivity.h"
#include "standin/StandinFaults.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace DesktopTesting;
using Quorvel::GeneralSettingsModel;
using QuorvelKit::ActivityRepository;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;

// For "website" this gives the origin `origin:github.com/acme/website` and the name "website".
// Tests call it again with the same name to get the key or identity of a repository that seedState
// has linked.
ActivityRepository acmeRepository(const QString& name)
{
    return ActivityRepository::make(QStringLiteral("origin:github.com/acme/") + name, name);
}

// SetUp puts the projects and the refused key combination in place, seedState signs in and fills
// the rest of the state, and openView loads the settings view and provokes a refused sync change.
// Tests that need the app's real settings window load it themselves in place of openView, and so
// have no sync error and must look up `general` on their own.
class SettingsScreenTest : public DesktopHarness {
protected:
    void SetUp() override
    {
        // The harness comes first, because the lines below use its server, workspace and refusal
        // list.
        DesktopHarness::SetUp();
        server.catalog().setProjects(
            workspace,
            QJsonArray{QuorvelStandin::StandinCatalog::project("p1", "Acme", QJsonObject{{"color", "#4A90D9"}}),
                       QuorvelStandin::StandinCatalog::project("p2", "Website", QJsonObject{{"color", "#D9534A"}})});
        // Ctrl+Alt+Super+S, the timer's default, is held by another app.
        refusals.append({31, QuorvelPlatform::HotKeyGrabber::Modifiers(QuorvelPlatform::HotKeyGrabber::Modifier::control)
                                 | QuorvelPlatform::HotKeyGrabber::Modifier::alt
                                 | QuorvelPlatform::HotKeyGrabber::Modifier::super});
    }

    void TearDown() override
    {
        // Destroyed ahead of the harness's teardown, because the view works on the harness's model
        // and desktop through plain pointers.
        view.reset();
        DesktopHarness::TearDown();
    }

    // Signed in with agent logs on, a refused shortcut, reminders on with
    // notifications refused, sync on with a refused change, three linked and two
    // ignored repositories.
    void seedState()
    {
        // Set before start, so the account's first load already finds sync on and titles off.
        server.agentActivity().setSettings(email, {.sync = true, .titles = false});
        start(false);
        // The links below name projects by id, so the catalog has to be loaded before they are
        // made.
        ASSERT_TRUE(runUntil([&] { return model->tracker() && !model->tracker()->catalog().projects().empty(); }));
        desktop->notifier();
        // The refusal is what the reminders row warns about once reminders are turned on below;
        // the light and dark test waits for it through notificationsDenied.
        center->denied = true;
        desktop->registerShortcuts();
        settings.setUseAgentLogs(true);
        settings.setRemindToTrack(true);
        Quorvel::SplitAdvisor* splits = desktop->splits();
        splits->setAccount(QStringLiteral("ann@example.com"));
        splits->setBranchRules(acmeRepository("monorepo"), QStringLiteral("p2"),
                               {QuorvelKit::BranchRule{QStringLiteral("acme/*"), QStringLiteral("p1"), std::nullopt}});
        splits->linkRepository(acmeRepository("website"), QStringLiteral("p2"));
        // A link to no project is still a link: with monorepo and website it makes the three
        // linked rows that the General tab is expected to show.
        splits->setLink(acmeRepository("scratch"), Quorvel::SplitAdvisor::LinkChoice::noProject());
        splits->ignoreRepository(acmeRepository("secret-client"));
        // setIgnoredHashes takes the whole set, so the current one is read and extended. Passing
        // only the new hash would drop secret-client, and the tab would list one ignored row, not
        // two.
        auto hashes = splits->ignoredHashes();
        hashes.insert(QStringLiteral("3f2a9c0d"));
        splits->setIgnoredHashes(hashes);
    }

    void openView(QSize size = {})
    {
        view = std::make_unique<LoadedView>(QuorvelTest::fixtureUrl(QStringLiteral("views/SettingsViewHost.qml")),
                                            QuorvelTest::Environment{model.get(), desktop.get()},
                                            QVariantMap{{QStringLiteral("updates"), QVariant::fromValue(&updates)}},
                                            size);
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        // The model is reached through the item's `general` property and cast to its type; the
        // check below catches a property that holds nothing or something else.
        general = qobject_cast<GeneralSettingsModel*>(
            view->find<QObject>(QStringLiteral("GeneralSettings"))->property("general").value<QObject*>());
        ASSERT_NE(general, nullptr);
        // The server refuses a change of the account's sync: the rows show its words.
        server.faults().failWith("PUT", "/api/me/agent-activity/settings",
                                 QuorvelStandin::Answer::problem(409, QJsonDocument(QJsonObject{
                                     {"title", syncRefusal}, {"status", 409}}).toJson()),
                                 1);
        // The spy is connected before the change is asked for, so an end signalled during the call
        // itself is not missed.
        QSignalSpy ended(general, &GeneralSettingsModel::syncChangeEnded);
        general->changeSync(true, false);
        // The view is handed over only after the refusal has come back, so the error text is there
        // for tests to read. The signed-out Pomodoro test opens its view here too, and therefore
        // needs the change to end without an account as well.
        ASSERT_TRUE(runUntil([&] { return !ended.isEmpty(); }));
    }

    // The window as tall as the whole General form.
    void showWholeForm()
    {
        auto* form = view->find<QQuickItem>(QStringLiteral("generalForm"));
        auto* tabs = view->find<QQuickItem>(QStringLiteral("settingsTabs"));
        ASSERT_TRUE(form && tabs);
        // The fully seeded form is taller than 700, so a smaller height means that its rows are
        // not all laid out yet.
        ASSERT_TRUE(runUntil([&] { return form->property("contentHeight").toReal() > 700; }));
        // Tabs of 40 and content of 1200 give a window of 560 by 1248, with the same 8 to spare at
        // the bottom.
        const QSize size(560, int(tabs->height() + form->property("contentHeight").toReal()) + 8);
        view->window()->resize(size);
        // The root item is resized along with the window, so the form is laid out at the new
        // height before the picture is taken.
        qobject_cast<QQuickItem*>(view->root())->setSize(size);
        // Lets the switches' handles finish sliding to the values given.
        QTest::qWait(400);
    }

    QQuickItem* item(const QString& name) const { return view->find<QQuickItem>(name); }
    QQuickItem* settingsView() const { return item(QStringLiteral("SettingsView")); }

    const QString syncRefusal = QStringLiteral("Sync is paused for this account: ask its owner.");
    // The view receives this object's address; being declared before `view`, it is destroyed
    // later.
    Quorvel::Updates updates{false, QString(), {}};
    std::unique_ptr<LoadedView> view;
    // Not owned. openView looks it up anew for each view, so a pointer taken from an earlier view
    // must not be used once that view is reset.
    GeneralSettingsModel* general = nullptr;
};

TEST_F(SettingsScreenTest, TheGeneralTabInAFullStateLightAndDark)
{
    // The palette belongs to the whole application and not to this view, so it is kept here to be
    // put back after the loop.
    const QPalette original = QGuiApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Changed before openView, so the view is loaded under the dark palette from the start.
        if (dark) QGuiApplication::setPalette(QuorvelTest::darkPalette());
        // Only the first pass seeds. The loop resets just the view, so the model and its state
        // carry over, and the dark pass shows the same content.
        if (!model) seedState();
        openView(QSize(560, 740));
        EXPECT_EQ(settingsView()->property("implicitWidth").toInt(), 560);
        // The answer about notifications may come after the view is up, and the warning checked
        // below depends on it.
        ASSERT_TRUE(runUntil([&] { return general->notificationsDenied(); }));
        // The linked rows are monorepo, website and scratch; the ignored ones are secret-client
        // and the bare hash that seedState adds.
        EXPECT_EQ(general->linkedRows().size(), 3u);
        EXPECT_EQ(general->ignoredRows().size(), 2u);
        showWholeForm();
        EXPECT_TRUE(item(QStringLiteral("remindersWarning"))->isVisible());
        // The row must carry the server's own title from the 409 answer, not a general message.
        EXPECT_EQ(item(QStringLiteral("syncError"))->property("text").toString(),
                  syncRefusal);
        auto* timerRow = item(QStringLiteral("shortcut-toggleTimer"));
        ASSERT_NE(timerRow, nullptr);
        // The refused combination leaves its mark on the timer's row, where the second line tells
        // the user what to do.
        EXPECT_EQ(timerRow->property("secondLine").toString(),
                  QStringLiteral("Another app has this shortcut. Choose another."));
        EXPECT_FALSE(view->saveScreen(dark ? QStringLiteral("settings-general-dark")
                                           : QStringLiteral("settings-general-light"))
                         .isEmpty());
        EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
        // Gone before the next pass changes the palette, so each picture comes from a freshly
        // loaded view.
        view.reset();
    }
    QGuiApplication::setPalette(original);
}

TEST_F(SettingsScreenTest, TheRecorderShowsItsHintAndEatsWindowShortcutsWhileRecording)
{
    seedState();
    openView(QSize(560, 740));
    QQmlComponent component(qmlEngine(view->root()));
    // The object is created without a parent window, so it needs the application-wide context to
    // react to keys pressed in the settings window.
    component.setData("import QtQuick\nShortcut { sequence: \"Ctrl+W\"; context: Qt.ApplicationShortcut }", QUrl());
    std::unique_ptr<QObject> shortcut(component.create());
    ASSERT_NE(shortcut, nullptr) << component.errorString().toStdString();
    // The object is known only as a QObject, so the signal is named by its signature string.
    QSignalSpy activated(shortcut.get(), SIGNAL(activated()));
    QTest::keyClick(view->window(), Qt::Key_W, Qt::ControlModifier);
    // A control measurement: without it, a shortcut that never worked would look the same as one
    // the recorder had eaten.
    ASSERT_EQ(activated.size(), 1) << "the shortcut works while nothing records";

    // The quick-entry row's record button (the rows are made again when a
    // combination is stored).
    auto recordButton = [&]() -> QQuickItem* {
        // Looked up afresh on every call and null when the row is missing. Only the recorder's
        // direct children are searched.
        auto* recorder = item(QStringLiteral("recorder-quickEntry"));
        if (!recorder) return nullptr;
        for (QQuickItem* child : recorder->childItems())
            if (child->objectName() == QStringLiteral("recordButton")) return child;
        return nullptr;
    };
    QQuickItem* button = recordButton();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(button));
    // The changed label is the sign that recording has begun; keys sent earlier could still reach
    // the window's shortcut.
    ASSERT_TRUE(runUntil([&] { return button->property("text").toString() == QStringLiteral("Press the keys\u2026"); }));

    // Shift alone is not enough of a modifier. The recorder stores nothing, shows the hint and
    // goes on recording, which is why the next press still belongs to it.
    QTest::keyClick(view->window(), Qt::Key_A, Qt::ShiftModifier);
    ASSERT_EQ(button->property("text").toString(), QStringLiteral("Add \u2318, \u2303 or \u2325"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("settings-recorder-hint")).isEmpty());

    QTest::keyClick(view->window(), Qt::Key_W, Qt::ControlModifier);
    // The count stays at 1: this is the very combination that fired the shortcut before, and now
    // the recorder keeps it.
    EXPECT_EQ(activated.size(), 1) << "the recorder took the press";
    // The press is stored as key code 13 with Control, and the row's label is then expected to be
    // the display text of that same pair.
    EXPECT_EQ(settings.shortcuts().at(Quorvel::ShortcutAction::quickEntry),
              (Quorvel::KeyCombo{13, Quorvel::KeyCombo::control}));
    // Asked for again instead of using `button`, which may belong to a row that has since been
    // replaced.
    ASSERT_NE(recordButton(), nullptr);
    EXPECT_EQ(recordButton()->property("text").toString(), Quorvel::KeyCombo({13, Quorvel::KeyCombo::control}).display());

    QTest::keyClick(view->window(), Qt::Key_W, Qt::ControlModifier);
    // The count goes from 1 to 2, so a stored combination ends the recording and gives the keys
    // back to the window.
    EXPECT_EQ(activated.size(), 2) << "recording stopped with the combination";
}

TEST_F(SettingsScreenTest, TheBranchRulesSheetOpensForALinkedRow)
{
    seedState();
    openView(QSize(560, 740));
    // Called on the model with the repository's key, so the test does not depend on where the row
    // sits in the window.
    general->editBranchRules(acmeRepository("monorepo").key);
    auto* sheet = view->find<QObject>(QStringLiteral("branchRulesSheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(runUntil([&] { return sheet->property("opened").toBool(); }));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("settings-branch-rules")).isEmpty());
    // The sheet is held as a plain QObject, so its close method is called by name.
    QMetaObject::invokeMethod(sheet, "close");
    // Closing must also clear the model's editor, not just hide the sheet; an invalid value and a
    // null one both count as cleared.
    ASSERT_TRUE(runUntil([&] { return !general->branchRules().isValid() || general->branchRules().isNull(); }));
}

// The branch-rules sheet in the app's settings window has the keys as it
// opens for a linked row: Return saves the rules and closes it,
// Escape closes it and keeps what was stored.
TEST_F(SettingsScreenTest, TheBranchRulesSheetTakesReturnAndEscapeInTheSettingsWindow)
{
    seedState();
    // The app's own window is loaded here, not the host view, because the question is which item
    // gets the keys in that window.
    view = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/App/SettingsWindow.qml"),
                                        QuorvelTest::Environment{model.get(), desktop.get()},
                                        QVariantMap{{QStringLiteral("updates"), QVariant::fromValue(&updates)}});
    ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    const ActivityRepository monorepo = acmeRepository("monorepo");
    Quorvel::SplitAdvisor* splits = desktop->splits();
    auto* sheet = view->find<QObject>(QStringLiteral("branchRulesSheet"));
    ASSERT_NE(sheet, nullptr);

    general = qobject_cast<GeneralSettingsModel*>(
        view->find<QObject>(QStringLiteral("GeneralSettings"))->property("general").value<QObject*>());
    ASSERT_NE(general, nullptr);
    // As the row's control asks (the row is below the window's fold).
    auto openEditor = [&]() -> Quorvel::BranchRulesEditorModel* {
        general->editBranchRules(monorepo.key);
        QQuickItem* editorView = nullptr;
        EXPECT_TRUE(runUntil([&] {
            editorView = QuorvelTest::findShown(view->window()->contentItem(), QStringLiteral("BranchRulesEditor"));
            // An open sheet is not enough: until the editor has the active focus, Return and
            // Escape would go to some other item.
            return sheet->property("opened").toBool() && editorView && editorView->hasActiveFocus();
        })) << "the editor did not get the keys";
        return editorView ? qobject_cast<Quorvel::BranchRulesEditorModel*>(editorView->property("editor").value<QObject*>())
                          : nullptr;
    };
    // Reads the patterns from the stored link, not from the editor's drafts, so an unsaved edit
    // doesn't show. No link, or a link to no project, gives an empty list.
    auto storedPatterns = [&] {
        QStringList patterns;
        const auto link = splits->currentLink(monorepo);
        if (link && link->projectValue())
            for (const auto& rule : link->projectValue()->rules) patterns << rule.pattern;
        return patterns;
    };
    ASSERT_EQ(storedPatterns(), QStringList{QStringLiteral("acme/*")});

    Quorvel::BranchRulesEditorModel* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->drafts().size(), 1u);
    // A draft is addressed by the key made from its id, not by its position in the list.
    editor->setPattern(Quorvel::BranchRulesEditorModel::key(editor->drafts()[0].id), QStringLiteral("acme/web-*"));
    // Checked before Return is pressed, so a rule that is not valid fails here with the editor's
    // own explanation.
    ASSERT_TRUE(editor->canSave()) << editor->problem().toStdString();
    QTest::keyClick(view->window(), Qt::Key_Return);
    // `visible` is awaited, since the sheet has to be gone before it can be opened again.
    ASSERT_TRUE(runUntil([&] { return !sheet->property("visible").toBool(); })) << "Return did not save";
    EXPECT_EQ(storedPatterns(), QStringList{QStringLiteral("acme/web-*")});

    // The editor is fetched again after reopening; the pointer from the first opening is not
    // reused.
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->setPattern(Quorvel::BranchRulesEditorModel::key(editor->drafts()[0].id), QStringLiteral("unsaved/*"));
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !sheet->property("visible").toBool(); })) << "Escape left the sheet open";
    EXPECT_EQ(storedPatterns(), QStringList{QStringLiteral("acme/web-*")});
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

// The menu of a repository linked to no project, in the app's settings
// window: Down then Return never reach the hidden "Unlink".
TEST_F(SettingsScreenTest, TheMenuOfARowWithoutAProjectOffersNoUnlinkToTheKeys)
{
    seedState();
    view = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/App/SettingsWindow.qml"),
                                        QuorvelTest::Environment{model.get(), desktop.get()},
                                        QVariantMap{{QStringLiteral("updates"), QVariant::fromValue(&updates)}});
    ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    const ActivityRepository scratch = acmeRepository("scratch");
    ASSERT_TRUE(scratch.identity.has_value());
    Quorvel::SplitAdvisor* splits = desktop->splits();
    // Confirms the starting point, a repository linked to no project, so that the same count
    // further down proves nothing was unlinked.
    ASSERT_EQ(splits->noProject().count(*scratch.identity), 1u);

    QQuickItem* row = nullptr;
    // The lambda assigns `row` as it polls, since the row may not be there on the first try.
    ASSERT_TRUE(runUntil([&] { return (row = item(QStringLiteral("linked-scratch"))) != nullptr && row->isVisible(); }));
    // Searched from within the row, so a button of the same name in another row can't be picked.
    QQuickItem* projectButton = QuorvelTest::findShown(row, QStringLiteral("projectButton"));
    ASSERT_NE(projectButton, nullptr);
    // Tab to the row's project button; the Menu key opens the row's menu.
    for (int i = 0; i < 80 && !projectButton->hasActiveFocus(); ++i) QTest::keyClick(view->window(), Qt::Key_Tab);
    ASSERT_TRUE(projectButton->hasActiveFocus());
    QTest::keyClick(view->window(), Qt::Key_Menu);
    QQuickItem* ignore = nullptr;
    // The row's own menu (every row has one).
    ASSERT_TRUE(runUntil([&] {
        // Only a shown item is accepted, which tells the opened menu from the closed menus of the
        // other rows.
        return (ignore = QuorvelTest::findShown(view->window()->contentItem(), QStringLiteral("ignoreItem"))) != nullptr;
    }));
    QQuickItem* unlink = nullptr;
    // The hidden item is found among the siblings of "Ignore", since findShown is meant for items
    // on screen.
    for (QQuickItem* sibling : ignore->parentItem()->childItems())
        if (sibling->objectName() == QStringLiteral("unlinkItem")) unlink = sibling;
    ASSERT_NE(unlink, nullptr);
    EXPECT_FALSE(unlink->isVisible());
    // Hidden and disabled are checked separately, as an item that is only hidden might still be
    // reached by the keys.
    EXPECT_FALSE(unlink->isEnabled());
    QTest::keyClick(view->window(), Qt::Key_Down);
    // The highlight shows where Down has landed. The test then leaves with Escape, so the
    // repository is not really ignored.
    EXPECT_TRUE(ignore->property("highlighted").toBool());
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !ignore->isVisible(); }));
    EXPECT_EQ(splits->noProject().count(*scratch.identity), 1u);
    // The model refuses it too.
    general = qobject_cast<GeneralSettingsModel*>(
        view->find<QObject>(QStringLiteral("GeneralSettings"))->property("general").value<QObject*>());
    ASSERT_NE(general, nullptr);
    // Calls the model directly, past the menu: the link to no project has to survive even when the
    // view's check is bypassed.
    general->unlink(scratch.key);
    EXPECT_EQ(splits->noProject().count(*scratch.identity), 1u);
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SettingsScreenTest, TheFourTabsKeepTheWindowWidth)
{
    seedState();
    openView(QSize(560, 740));
    const struct {
        const char* tab;
        const char* screen;
    } tabs[] = {{"pomodoroTab", "settings-tab-pomodoro"},
                {"agentsTab", "settings-tab-agents"},
                {"accountTab", "settings-tab-account"},
                {"generalTab", "settings-tab-general"}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.tab);
        QQuickItem* tab = item(QString::fromLatin1(t.tab));
        ASSERT_NE(tab, nullptr);
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(tab));
        ASSERT_TRUE(runUntil([&] { return tab->property("checked").toBool(); }));
        // Each tab asks for its own height while the width is to stay at 560, so the window is
        // resized to what the current tab wants.
        const int height = settingsView()->property("implicitHeight").toInt();
        view->window()->resize(560, height);
        qobject_cast<QQuickItem*>(view->root())->setSize(QSizeF(560, height));
        QTest::qWait(30);
        EXPECT_EQ(settingsView()->property("implicitWidth").toInt(), 560);
        EXPECT_FALSE(view->saveScreen(QString::fromLatin1(t.screen)).isEmpty());
    }
    // Measured with General open again: the view must grow back after the other tabs and not keep
    // one of their heights.
    EXPECT_GT(settingsView()->property("implicitHeight").toInt(), 700);
}

// Opens the tab of that name and waits until it is shown.
void openTab(LoadedView& view, QQuickItem* tab)
{
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre(tab));
    ASSERT_TRUE(runUntil([&] { return tab->property("checked").toBool(); }));
}

TEST_F(SettingsScreenTest, ThePomodoroTabOnWithAnErrorInItsSaveRow)
{
    // Set before start, so they are the values the tab first loads. A break of 1 minute is chosen
    // to reach both the lower limit and the singular text.
    setPreferences({{"pomodoroEnabled", true}, {"pomodoroMinutes", 30}, {"pomodoroBreakMinutes", 1}});
    start(false);
    openView(QSize(560, 420));
    openTab(*view, item(QStringLiteral("pomodoroTab")));
    auto* pomodoro = qobject_cast<Quorvel::PomodoroSettingsModel*>(
        item(QStringLiteral("PomodoroSettings"))->property("pomodoro").value<QObject*>());
    ASSERT_NE(pomodoro, nullptr);
    // Until the preferences have arrived, the texts and buttons below have nothing to show.
    ASSERT_TRUE(runUntil([&] { return pomodoro->hasValues(); }));
    EXPECT_FALSE(item(QStringLiteral("pomodoroSignIn"))->isVisible());
    EXPECT_EQ(item(QStringLiteral("focusMinutesText"))->property("text").toString(), QStringLiteral("30 minutes"));
    EXPECT_EQ(item(QStringLiteral("breakMinutesText"))->property("text").toString(), QStringLiteral("1 minute"));
    // At 1 minute the break can't go lower, so the Down button is disabled.
    EXPECT_FALSE(item(QStringLiteral("breakMinutesDown"))->isEnabled());
    QQuickItem* save = item(QStringLiteral("pomodoroSaveRowButton"));
    // Nothing has been changed yet, so there is nothing to save; the button becomes enabled after
    // the edit below.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->property("text").toString(), QStringLiteral("Save"));

    // Focus up by one step, then saved while the server cannot be reached.
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item(QStringLiteral("focusMinutesUp"))));
    // One press adds five minutes, from 30 to 35.
    ASSERT_TRUE(runUntil([&] { return pomodoro->pomodoroMinutes() == 35; }));
    ASSERT_TRUE(save->isEnabled());
    // The fault is set only after the values have loaded and names just the PUT, so it is the save
    // that fails and not the tab's loading.
    server.faults().drop("PUT", "/api/me/preferences");
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(save));
    // Both conditions are needed: before the save starts `saving` is false too, and only the error
    // text shows that it has run and failed.
    ASSERT_TRUE(runUntil([&] { return !pomodoro->saving() && !pomodoro->errorText().isEmpty(); }));
    QQuickItem* error = item(QStringLiteral("pomodoroSaveRowError"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->property("text").toString(),
              QStringLiteral("Couldn't reach Quorvel. Check your connection and try again."));
    // After a failed save the edit is kept, 35 and not the stored 30, and the button stays enabled
    // so the user can try again.
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(item(QStringLiteral("focusMinutesText"))->property("text").toString(), QStringLiteral("35 minutes"));
    QTest::qWait(300); // the switches' handles finish sliding
    EXPECT_FALSE(view->saveScreen(QStringLiteral("settings-pomodoro-error")).isEmpty());
}

TEST_F(SettingsScreenTest, ThePomodoroTabSignedOutAndOff)
{
    model = makeModel();
    makeDesktop(false);
    openView(QSize(560, 420));
    openTab(*view, item(QStringLiteral("pomodoroTab")));
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("pomodoroSignIn"))->isVisible(); }));
    EXPECT_EQ(item(QStringLiteral("pomodoroSignIn"))->property("text").toString(),
              QStringLiteral("Sign in to set up the Pomodoro."));
    EXPECT_FALSE(item(QStringLiteral("pomodoroForm"))->isVisible());
    EXPECT_FALSE(view->saveScreen(QStringLiteral("settings-pomodoro-signed-out")).isEmpty());
    // The signed-out set is taken down, with the view first, before start builds the signed-in one
    // in the same members.
    view.reset();
    desktop.reset();
    model.reset();

    // Signed in with the Pomodoro off: its rows disabled, showing their values.
    start(false);
    openView(QSize(560, 420));
    openTab(*view, item(QStringLiteral("pomodoroTab")));
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("pomodoroForm"))->isVisible(); }));
    // With the Pomodoro off the rows are disabled but still show values; 25 minutes is what an
    // account without set preferences gets here.
    EXPECT_FALSE(item(QStringLiteral("focusMinutes"))->isEnabled());
    EXPECT_FALSE(item(QStringLiteral("pomodoroAutoStop"))->isEnabled());
    EXPECT_EQ(item(QStringLiteral("focusMinutesText"))->property("text").toString(), QStringLiteral("25 minutes"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("settings-pomodoro-off")).isEmpty());
}

} // namespace

// To a screen reader each tab is a page tab named by its text, whose press
// action opens it as a click does.
TEST_F(SettingsScreenTest, TheTabsArePressedByAScreenReader)
{
    // Accessibility is switched on for the whole process, so the guard below switches it off again
    // even when an ASSERT leaves the test early.
    QAccessible::setActive(true);
    const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
    start(false);
    openView(QSize(560, 420));
    const struct {
        const char* name;
        int index;
    } tabs[] = {{"pomodoroTab", 1}, {"accountTab", 3}, {"generalTab", 0}};
    for (const auto& [name, index] : tabs) {
        SCOPED_TRACE(name);
        QQuickItem* tab = item(QString::fromLatin1(name));
        ASSERT_NE(tab, nullptr);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(tab);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::PageTab);
        // The name a screen reader speaks must be the same text that is shown on the tab.
        EXPECT_EQ(node->text(QAccessible::Name), tab->property("text").toString());
        ASSERT_NE(node->actionInterface(), nullptr);
        // The action is looked for before it is run, so a tab that doesn't offer it fails here and
        // not in the wait below.
        ASSERT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(runUntil([&] { return tab->property("checked").toBool(); }));
        // Beyond the tab's own `checked`, the bar has to agree on which page is current, as it
        // does after a click.
        EXPECT_EQ(item(QStringLiteral("settingsTabs"))->property("currentIndex").toInt(), index);
    }
}
