// Keys where the app takes them: the main window over the app model and its
// desktop against the stateful stand-in, every key sent to the window, and
// the assertion read from the models and the screen. Sheets open through
// the main window's sheet and popovers through their buttons.
#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "support/LoadedView.h"

#include "Agents/AgentLogsOnboarding/AgentLogsOnboardingModel.h"
#include "App/MainView/MainViewModel.h"
#include "Reports/RangePickerModel.h"
#include "Reports/ReportsViewModel.h"
#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Activity/ActivityDay.h"
#include "Activity/ActivityRepository.h"
#include "Timer/Editor/EntryEditorModel.h"
#include "Timer/EntryListModel.h"
#include "Timer/EntrySelection.h"
#include "standin/StandinProposals.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGuiApplication>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;
using QuorvelTest::findShown;
using QuorvelStandin::StandinCatalog;

class MainWindowKeys : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.proposals();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        server.catalog().setProjects(
            workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}, {"isBillable", true}}),
                                  StandinCatalog::project("p2", "Research", {{"color", "#D9822B"}, {"isBillable", true}})});
        storeSignIn();
        now = minute(120);
    }
    void TearDown() override
    {
        QuorvelTest::closeView(view);
        WithAppDesktop::TearDown();
    }

    void open(Quorvel::AppSection section = Quorvel::AppSection::timer)
    {
        model = makeModel();
        model->setSection(section);
        openDesktop();
        view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 800));
        ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        // A first load on a busy machine can take a while.
        ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }, 60000));
        ASSERT_TRUE(runUntil([&] { return !model->tracker()->catalog().projects().empty(); }, 60000));
    }

    QQuickItem* root() const { return view->window()->contentItem(); }
    // The visible item of this name in the window, once it shows.
    QQuickItem* shown(const QString& name, QQuickItem* under = nullptr)
    {
        QQuickItem* found = nullptr;
        runUntil([&] { return (found = findShown(under ? under : root(), name)) != nullptr; }, 10000);
        return found;
    }
    QQuickItem* shown(const char* name, QQuickItem* under = nullptr) { return shown(QString::fromLatin1(name), under); }
    QQuickItem* sheetContent()
    {
        QQuickItem* content = nullptr;
        runUntil([&] { return (content = QuorvelTest::openSheetContent(*view)) != nullptr; }, 10000);
        return content;
    }
    void click(QQuickItem* item, int clicks = 1)
    {
        ASSERT_NE(item, nullptr);
        if (clicks == 2)
            QTest::mouseDClick(view->window(), Qt::LeftButton, {}, centre(item));
        else
            QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item));
    }
    // The menu bar's menu of this title, opened with a click on its title.
    QQuickItem* openMenu(const QString& title)
    {
        QQuickItem* item = nullptr;
        runUntil([&] { return (item = menuBarItem(root(), title)) != nullptr; }, 5000);
        if (!item) return nullptr;
        click(item);
        return item;
    }
    static QQuickItem* menuBarItem(QQuickItem* under, const QString& title)
    {
        if (!under) return nullptr;
        if (under->inherits("QQuickMenuBarItem") && under->property("text").toString() == title) return under;
        const QList<QQuickItem*> children = under->childItems();
        for (QQuickItem* child : children)
            if (QQuickItem* found = menuBarItem(child, title)) return found;
        return nullptr;
    }
    // Whether the item is inside the list's viewport, as far as it shows.
    static bool inView(QQuickItem* item, QQuickItem* list)
    {
        if (!item || !list) return false;
        const QRectF box = item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
        return box.top() >= 0 && box.bottom() <= list->height() + 0.5;
    }
    // Whether the item wears a shown focus frame of its own.
    static bool wearsFocusFrame(QQuickItem* item)
    {
        if (!item) return false;
        const QList<QQuickItem*> children = item->childItems();
        for (QQuickItem* child : children)
            if (child->objectName() == QStringLiteral("focusFrame") && child->isVisible() && child->width() > 0) return true;
        return false;
    }
    void settingsWith(const QJsonObject& changes)
    {
        QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
        for (auto it = changes.begin(); it != changes.end(); ++it) settings.insert(it.key(), it.value());
        server.workspace().setSettings(workspace, settings);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(view->window(), key, modifiers); }
    void type(const QString& text) { QuorvelTest::typeText(view->window(), text); }
    QQuickItem* focused() const { return view->window()->activeFocusItem(); }
    bool focusWithin(QQuickItem* item) const { return QuorvelTest::isWithin(focused(), item); }

    // The list's entry "Landing page" (10 to 40) opened in the editor's
    // sheet with a double click; null when the sheet did not open.
    Quorvel::EntryEditorModel* editLandingPage()
    {
        seed(QStringLiteral("done"), QStringLiteral("Landing page"), 10, 40);
        open();
        if (HasFatalFailure()) return nullptr;
        click(shown("EntryRow:done"), 2);
        if (!runUntil([&] { return model->isEditing(); })) return nullptr;
        QQuickItem* sheet = sheetContent();
        return sheet ? sheet->property("editor").value<Quorvel::EntryEditorModel*>() : nullptr;
    }
    std::optional<QJsonObject> stored(const char* id) { return server.timeEntries().entry(workspace, QString::fromLatin1(id)); }
    QString storedText(const char* id, const char* field)
    {
        const auto entry = stored(id);
        return entry ? entry->value(QLatin1String(field)).toString() : QString();
    }

    std::unique_ptr<LoadedView> view;
};

} // namespace

// The sheet takes the keys as it opens: nothing in it was clicked, and
// Escape closes it, Return saves.
TEST_F(MainWindowKeys, TheEntryEditorSheetTakesEscapeAndReturnAsItOpens)
{
    Quorvel::EntryEditorModel* sheet = editLandingPage();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(runUntil([&] { return focusWithin(sheetContent()); }));
    key(Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
    EXPECT_TRUE(runUntil([&] { return !view->find<QObject>(QStringLiteral("sheet"))->property("visible").toBool(); }));

    click(shown("EntryRow:done"), 2);
    ASSERT_TRUE(runUntil([&] { return model->isEditing(); }));
    sheet = sheetContent()->property("editor").value<Quorvel::EntryEditorModel*>();
    ASSERT_NE(sheet, nullptr);
    sheet->setDescription(QStringLiteral("Landing page, second pass"));
    key(Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
    EXPECT_TRUE(runUntil([&] { return storedText("done", "description") == QStringLiteral("Landing page, second pass"); }));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

// The onboarding sheet's Return and Escape reach it in the main window:
// Return presses the found step's "Next"; on the link step, which has no
// closing button, Escape is the onboarding's and closes nothing; back on
// the found step Escape closes it.
TEST_F(MainWindowKeys, TheOnboardingSheetTakesReturnAndEscape)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    // Yesterday's agent work in one repository: the found step goes on to the link step.
    const QuorvelKit::UserTime time = model->tracker()->time();
    QuorvelKit::ActivityDay yesterday;
    yesterday.day = time.addingDays(-1, time.dayKey(now));
    QuorvelKit::AttentionSegment work;
    work.repository = QuorvelKit::ActivityRepository(QStringLiteral("/src/shop"), QStringLiteral("shop"),
                                                     QStringLiteral("github.com/acme/shop"), true,
                                                     QStringLiteral("origin:github.com/acme/shop"));
    const Instant nine = time.dateAtTime(yesterday.day, 9, 0);
    work.range = {nine, *nine.addingSeconds(3600)};
    yesterday.attention = {work};
    desktop->splits()->checkContext(time);
    desktop->splits()->setKeptDays({{yesterday.day, yesterday}});
    desktop->setOnboarding(true);
    QQuickItem* content = sheetContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->objectName(), QStringLiteral("AgentLogsOnboarding"));
    auto* onboarding = content->property("onboarding").value<Quorvel::AgentLogsOnboardingModel*>();
    ASSERT_NE(onboarding, nullptr);
    // The harness's clock, set before the start task computes the findings.
    onboarding->setClock([this] { return now; });
    ASSERT_TRUE(runUntil([&] { return !onboarding->loading(); }));
    ASSERT_EQ(onboarding->stepName(), QStringLiteral("found"));
    ASSERT_EQ(onboarding->primaryTitle(), QStringLiteral("Next"));
    ASSERT_TRUE(runUntil([&] { return focusWithin(content); }));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("keys-onboarding-sheet")).isEmpty());
    auto sheetShows = [&] { return view->find<QObject>(QStringLiteral("sheet"))->property("visible").toBool(); };

    key(Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return onboarding->stepName() == QStringLiteral("link"); })) << "Return did not reach the step";
    key(Qt::Key_Escape);
    settle(100);
    EXPECT_EQ(onboarding->stepName(), QStringLiteral("link"));
    EXPECT_TRUE(desktop->onboarding()) << "Escape closed the link step, which has no closing button";
    EXPECT_TRUE(sheetShows());

    onboarding->back();
    ASSERT_EQ(onboarding->stepName(), QStringLiteral("found"));
    ASSERT_TRUE(runUntil([&] { return focusWithin(content); }));
    key(Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !desktop->onboarding(); }));
    EXPECT_TRUE(runUntil([&] { return !sheetShows(); }));
}

// Opened while the main window is away (the settings' "Show What the Logs
// Found…" opens it behind the settings window), the sheet has the keys once
// its window comes forward and its findings show: Escape closes it, with no
// click first.
TEST_F(MainWindowKeys, TheOnboardingSheetOpenedBehindTakesEscapeWhenItsWindowComesForward)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    view->window()->hide();
    desktop->setOnboarding(true);
    QQuickItem* content = sheetContent();
    ASSERT_NE(content, nullptr);
    auto* onboarding = content->property("onboarding").value<Quorvel::AgentLogsOnboardingModel*>();
    ASSERT_NE(onboarding, nullptr);
    onboarding->setClock([this] { return now; });
    view->window()->show();
    view->window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    ASSERT_TRUE(runUntil([&] { return !onboarding->loading(); }));
    ASSERT_TRUE(runUntil([&] { return focusWithin(content); })) << "the sheet has not the keys";
    key(Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !desktop->onboarding(); })) << "Escape did not reach the sheet";
}

// The delete question over the entry editor has the keys: Escape is its
// "Cancel" and leaves the editor open; the editor's Escape then closes it.
TEST_F(MainWindowKeys, EscapeOnTheDeleteQuestionOverTheEditorClosesOnlyTheQuestion)
{
    Quorvel::EntryEditorModel* sheet = editLandingPage();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(runUntil([&] { return focusWithin(sheetContent()); }));
    sheet->setConfirmingDelete(true);
    QObject* dialog = view->find<QObject>(QStringLiteral("deleteConfirmation"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(runUntil([&] { return dialog->property("opened").toBool(); }));
    key(Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !sheet->confirmingDelete(); })) << "Escape did not reach the question";
    EXPECT_TRUE(model->isEditing()) << "Escape closed the editor under the question";
    ASSERT_TRUE(runUntil([&] { return focusWithin(sheetContent()); })) << "the keys did not go back to the editor";
    key(Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
}

// Return and Enter in the delete question press the button that has the
// keys, and the question's action while none has them: as it opens, after
// Tab to "Cancel" and after Tab on to the action.
TEST_F(MainWindowKeys, ReturnInTheDeleteQuestionPressesTheFocusedButtonOrTheAction)
{
    const struct {
        const char* id;
        int tabs;
        Qt::Key key;
        bool deleted;
    } cases[] = {
        {"opened", 0, Qt::Key_Return, true},
        {"openedEnter", 0, Qt::Key_Enter, true},
        {"cancel", 1, Qt::Key_Return, false},
        {"cancelEnter", 1, Qt::Key_Enter, false},
        {"action", 2, Qt::Key_Return, true},
    };
    int minutes = 10;
    for (const auto& c : cases) {
        seed(QString::fromLatin1(c.id), QStringLiteral("Entry ") + QLatin1String(c.id), minutes, minutes + 5);
        minutes += 10;
    }
    open();
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* list = shown("entryListView");
    ASSERT_NE(list, nullptr);
    auto* entries = list->parentItem()->property("listModel").value<Quorvel::EntryListModel*>();
    ASSERT_NE(entries, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        click(shown(QStringLiteral("EntryRow:") + QLatin1String(c.id)));
        ASSERT_TRUE(runUntil([&] { return list->hasActiveFocus(); }));
        key(Qt::Key_Backspace);
        ASSERT_TRUE(runUntil([&] { return entries->deletingCount() == 1; }));
        QObject* question = nullptr;
        ASSERT_TRUE(runUntil([&] {
            return (question = view->find<QObject>(QStringLiteral("deleteQuestion"))) && question->property("opened").toBool();
        }));
        for (int i = 0; i < c.tabs; ++i) key(Qt::Key_Tab);
        if (c.tabs > 0) {
            QQuickItem* button = shown(c.tabs == 1 ? "cancel" : "confirm");
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(runUntil([&] { return button->hasActiveFocus(); }));
        }
        key(c.key);
        ASSERT_TRUE(runUntil([&] { return entries->deletingCount() == 0; })) << "the key did not answer the question";
        EXPECT_TRUE(runUntil([&] { return stored(c.id).has_value() != c.deleted; }));
        server.settle(50);
        EXPECT_EQ(stored(c.id).has_value(), !c.deleted);
    }
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

// Return in the tag picker, in the timer bar and in the entry editor: with
// nothing highlighted it chooses the only row the search leaves (a tag
// typed in full, in any case), and nothing while two or more rows are
// listed (a part of a name lists the tags and the create row); Down then
// Return chooses the highlighted one.
TEST_F(MainWindowKeys, ReturnInTheTagPickerChoosesTheOnlyRowOrTheHighlightedOne)
{
    server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Meetings"}},
                                                   QJsonObject{{"id", "t2"}, {"name", "Focus"}},
                                                   QJsonObject{{"id", "t3"}, {"name", "Meetups"}}});
    seed(QStringLiteral("done"), QStringLiteral("Landing page"), 10, 40);
    open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntil([&] { return model->tracker()->settings().has_value(); }));

    const struct {
        const char* typed;
        QList<Qt::Key> before; // keys between typing and Return
        QStringList after;     // the tags after Return
    } cases[] = {
        {"meetings", {}, {"t1"}},
        {"MEETINGS", {}, {}}, // the same tag again: chosen again, so taken off
        {"Meet", {}, {}},     // Meetings, Meetups and the create row
        {"Meet", {Qt::Key_Down, Qt::Key_Down}, {"t3"}},
        {"focus", {}, {"t3", "t2"}},
        {"  Focus  ", {}, {"t3"}}, // the spaces around a name count for nothing
    };
    const auto run = [&](QQuickItem* tagsButton, const std::function<QStringList()>& tagIds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            click(tagsButton);
            QQuickItem* picker = shown("tagPicker");
            ASSERT_NE(picker, nullptr);
            QQuickItem* search = shown("search", picker);
            ASSERT_NE(search, nullptr);
            ASSERT_TRUE(runUntil([&] { return search->hasActiveFocus(); })) << "the search field did not take the keys";
            type(QString::fromLatin1(c.typed));
            for (Qt::Key k : c.before) key(k);
            key(Qt::Key_Return);
            EXPECT_TRUE(runUntil([&] { return tagIds() == c.after; })) << tagIds().join(u',').toStdString();
            server.settle(50);
            EXPECT_EQ(tagIds(), c.after);
            // The picker stays open after a choice; Escape closes only it.
            ASSERT_NE(findShown(root(), QStringLiteral("tagPicker")), nullptr);
            key(Qt::Key_Escape);
            ASSERT_TRUE(runUntil([&] { return findShown(root(), QStringLiteral("tagPicker")) == nullptr; }));
        }
    };

    {
        SCOPED_TRACE("the timer bar");
        QQuickItem* bar = shown("TimerBar");
        ASSERT_NE(bar, nullptr);
        auto* fields = bar->property("barModel").value<QObject*>()->property("fields").value<QObject*>();
        ASSERT_NE(fields, nullptr);
        run(shown("tagsButton", bar), [&] { return fields->property("tagIds").toStringList(); });
        if (HasFatalFailure()) return;
    }
    {
        SCOPED_TRACE("the entry editor");
        click(shown("EntryRow:done"), 2);
        ASSERT_TRUE(runUntil([&] { return model->isEditing(); }));
        QQuickItem* sheet = sheetContent();
        ASSERT_NE(sheet, nullptr);
        auto* editor = sheet->property("editor").value<Quorvel::EntryEditorModel*>();
        ASSERT_NE(editor, nullptr);
        run(shown("tagsButton", sheet), [&] { return editor->tagIdsValue(); });
        if (HasFatalFailure()) return;
        EXPECT_TRUE(model->isEditing()) << "a key in the picker reached the editor";
    }
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

// A date typed into the Date field counts when Return saves: the entry
// moves to that day. Return in Duration only reads the duration.
TEST_F(MainWindowKeys, ReturnInTheEditorsDateFieldSavesOnTheTypedDay)
{
    Quorvel::EntryEditorModel* sheet = editLandingPage();
    ASSERT_NE(sheet, nullptr);
    QQuickItem* date = shown("dayPicker", sheetContent());
    ASSERT_NE(date, nullptr);
    click(date);
    ASSERT_TRUE(runUntil([&] { return date->hasActiveFocus(); }));
    key(Qt::Key_A, Qt::ControlModifier);
    // One number is that day of the shown month: two days back.
    type(QStringLiteral("5"));
    key(Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
    const qint64 twoDays = 2 * 24 * 60;
    ASSERT_TRUE(runUntil([&] { return storedText("done", "start") == isoText(minute(int(10 - twoDays))); }))
        << storedText("done", "start").toStdString();
    EXPECT_EQ(storedText("done", "stop"), isoText(minute(int(40 - twoDays))));
}

TEST_F(MainWindowKeys, ReturnInTheEditorsDurationFieldOnlyReadsTheDuration)
{
    Quorvel::EntryEditorModel* sheet = editLandingPage();
    ASSERT_NE(sheet, nullptr);
    QQuickItem* duration = shown("durationField", sheetContent());
    ASSERT_NE(duration, nullptr);
    click(duration);
    ASSERT_TRUE(runUntil([&] { return duration->hasActiveFocus(); }));
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("1:00:00"));
    key(Qt::Key_Return);
    // The end follows the duration; the sheet stays open and nothing was sent.
    ASSERT_TRUE(runUntil([&] { return sheet->endText() == sheet->clockText(minute(70)); })) << sheet->endText().toStdString();
    EXPECT_TRUE(model->isEditing());
    EXPECT_EQ(storedText("done", "stop"), isoText(minute(40)));
    click(shown("mainButton", sheetContent()));
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
    EXPECT_TRUE(runUntil([&] { return storedText("done", "stop") == isoText(minute(70)); }));
}

// "New Entry" (Ctrl+N) while a timer runs puts the keys in the running
// entry's description; typing and Return save it.
TEST_F(MainWindowKeys, NewEntryWhileATimerRunsFocusesTheRunningDescription)
{
    seed(QStringLiteral("run"), QStringLiteral("Reading"), 60, std::nullopt);
    open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntil([&] { return model->tracker()->running().has_value(); }));
    QQuickItem* description = shown("runningDescriptionSlot");
    ASSERT_NE(description, nullptr);
    EXPECT_FALSE(focusWithin(description));
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(runUntil([&] {
        auto* field = description->property("item").value<QQuickItem*>();
        return field && field->hasActiveFocus();
    }));
    key(Qt::Key_End);
    type(QStringLiteral(" notes"));
    key(Qt::Key_Return);
    EXPECT_TRUE(runUntil([&] { return storedText("run", "description") == QStringLiteral("Reading notes"); }));
    // Return gives the focus up.
    auto* field = description->property("item").value<QQuickItem*>();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->hasActiveFocus());
    EXPECT_FALSE(model->wantsDescriptionFocus());
}

// The arrow keys keep the selected row in view, so Return opens the entry
// the user sees selected.
TEST_F(MainWindowKeys, TheEntryListKeepsTheRowMovedToInView)
{
    for (int i = 0; i < 24; ++i)
        seed(QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Entry %1").arg(i), 80 - 3 * i - 3, 80 - 3 * i - 1);
    open();
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* list = shown("entryListView");
    ASSERT_NE(list, nullptr);
    QQuickItem* first = shown("EntryRow:e00");
    ASSERT_NE(first, nullptr);
    click(first);
    ASSERT_TRUE(runUntil([&] { return list->hasActiveFocus(); }));
    auto* entries = list->parentItem()->property("listModel").value<Quorvel::EntryListModel*>();
    ASSERT_NE(entries, nullptr);
    for (int i = 1; i < 24; ++i) {
        key(Qt::Key_Down);
        const QString id = QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_EQ(entries->selection()->ids(), QStringList{id});
        QQuickItem* row = nullptr;
        ASSERT_TRUE(runUntil([&] { return (row = findShown(list, QStringLiteral("EntryRow:") + id)) && inView(row, list); }))
            << "row " << i << " is out of view";
    }
    EXPECT_FALSE(view->saveScreen(QStringLiteral("keys-entry-list-scrolled")).isEmpty());
    key(Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return model->isEditing(); }));
    QQuickItem* sheet = sheetContent();
    ASSERT_NE(sheet, nullptr);
    auto* editor = sheet->property("editor").value<Quorvel::EntryEditorModel*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->description(), QStringLiteral("Entry 23"));
}

// The Edit menu's Delete asks about the selected entries while the list has
// the keys, and is off while a field has them.
TEST_F(MainWindowKeys, TheEditMenusDeleteActsOnTheEntryListWithTheKeys)
{
    seed(QStringLiteral("done"), QStringLiteral("Landing page"), 10, 40);
    open();
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* list = shown("entryListView");
    ASSERT_NE(list, nullptr);
    auto* entries = list->parentItem()->property("listModel").value<Quorvel::EntryListModel*>();
    ASSERT_NE(entries, nullptr);

    // The timer bar's description has the keys: Delete is off.
    QQuickItem* bar = shown("TimerBar");
    ASSERT_NE(bar, nullptr);
    click(shown("EntryRow:done"));
    ASSERT_TRUE(runUntil([&] { return list->hasActiveFocus(); }));
    QQuickItem* description = shown("descriptionField", bar);
    ASSERT_NE(description, nullptr);
    click(description);
    ASSERT_TRUE(runUntil([&] { return focusWithin(description); }));
    ASSERT_NE(openMenu(QStringLiteral("Edit")), nullptr);
    QQuickItem* remove = shown("delete");
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isEnabled());
    key(Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return findShown(root(), QStringLiteral("delete")) == nullptr; }));

    // The list has them: Delete asks about the selected entry.
    click(shown("EntryRow:done"));
    ASSERT_TRUE(runUntil([&] { return list->hasActiveFocus(); }));
    ASSERT_NE(openMenu(QStringLiteral("Edit")), nullptr);
    remove = shown("delete");
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(remove->isEnabled());
    click(remove);
    ASSERT_TRUE(runUntil([&] { return entries->deletingCount() == 1; }));
    QObject* question = nullptr;
    ASSERT_TRUE(runUntil([&] { return (question = view->find<QObject>(QStringLiteral("deleteQuestion"))) && question->property("opened").toBool(); }));
}

// The projects table takes the keys from a click: Down moves the selection,
// Return opens the project's tasks; the tasks sheet's Return is "Done" and
// Escape closes it too.
TEST_F(MainWindowKeys, TheProjectsTableAndTheTasksSheetTakeTheirKeys)
{
    open(Quorvel::AppSection::projects);
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* research = shown("tableRow:p2");
    ASSERT_NE(research, nullptr);
    click(research);
    QQuickItem* rows = shown("rows");
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(runUntil([&] { return rows->hasActiveFocus(); }));
    EXPECT_TRUE(wearsFocusFrame(research));
    key(Qt::Key_Down);
    QQuickItem* website = shown("tableRow:p1");
    ASSERT_NE(website, nullptr);
    ASSERT_TRUE(runUntil([&] { return wearsFocusFrame(website) && !wearsFocusFrame(research); }));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("keys-projects-table")).isEmpty());
    key(Qt::Key_Return);
    QObject* sheet = nullptr;
    ASSERT_TRUE(runUntil([&] { return (sheet = view->find<QObject>(QStringLiteral("tasksSheet"))) && sheet->property("opened").toBool(); }));
    // The table's cells carry the same name, so the title is looked for in the sheet.
    QQuickItem* title = shown("projectName", qvariant_cast<QQuickItem*>(sheet->property("contentItem")));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Website"));
    key(Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return view->find<QObject>(QStringLiteral("tasksSheet")) == nullptr; }));

    // Back in the table, Return opens it again; Escape closes it.
    ASSERT_TRUE(runUntil([&] { return rows->hasActiveFocus(); }));
    key(Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return (sheet = view->find<QObject>(QStringLiteral("tasksSheet"))) && sheet->property("opened").toBool(); }));
    key(Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return view->find<QObject>(QStringLiteral("tasksSheet")) == nullptr; }));
}

// The range popover opened through the range menu has the keys: Tab reaches
// a calendar, the arrows choose days and Return shows them.
TEST_F(MainWindowKeys, TheRangePopoverTakesArrowsAndReturn)
{
    open(Quorvel::AppSection::reports);
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* reportsView = shown("ReportsView");
    ASSERT_NE(reportsView, nullptr);
    auto* reports = reportsView->property("viewModel").value<Quorvel::ReportsViewModel*>();
    ASSERT_NE(reports, nullptr);
    click(shown("rangeMenu"));
    QQuickItem* custom = shown("menuItem:customRange");
    ASSERT_NE(custom, nullptr);
    click(custom);
    ASSERT_TRUE(runUntil([&] { return reports->choosingRange(); }));
    QQuickItem* picker = shown("RangePicker");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(runUntil([&] { return focusWithin(picker); }));
    auto* range = picker->property("picker").value<Quorvel::RangePickerModel*>();
    ASSERT_NE(range, nullptr);
    const QString from = range->fromDay();

    QQuickItem* calendar = shown("fromCalendar", picker);
    ASSERT_NE(calendar, nullptr);
    // Tab reaches the calendar's chosen day.
    for (int i = 0; i < 8 && !QuorvelTest::isWithin(view->window()->activeFocusItem(), calendar); ++i) key(Qt::Key_Tab);
    ASSERT_TRUE(QuorvelTest::isWithin(view->window()->activeFocusItem(), calendar));
    key(Qt::Key_Left);
    key(Qt::Key_Up);
    const QString wanted = QuorvelKit::DayKey::parse(from)->plusDays(-8).description();
    ASSERT_EQ(range->fromDay(), wanted);
    EXPECT_TRUE(wearsFocusFrame(shown(QStringLiteral("day-") + wanted, calendar)));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("keys-range-popover")).isEmpty());
    key(Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !reports->choosingRange(); }));
    EXPECT_EQ(reports->rangeFrom(), wanted);
}

// On a locked day a click on a proposal begins nothing; the overlay's
// accessibility action still opens the review.
TEST_F(MainWindowKeys, AProposalOnALockedDayOpensTheReviewByItsAccessibilityAction)
{
    settingsWith({{"lockedBefore", "2030-01-08"}});
    const QString id = server.proposals().propose(
        workspace,
        QuorvelStandin::StandinProposals::Proposal{
            .entryId = std::nullopt,
            .fields = QJsonObject{{QStringLiteral("start"), isoText(minute(10))},
                                  {QStringLiteral("stop"), isoText(minute(40))},
                                  {QStringLiteral("description"), QStringLiteral("Refactor the parser")}},
            .reason = QStringLiteral("Tracked from the session."),
            .client = QStringLiteral("Codex")},
        QStringLiteral("prop1"));
    open();
    ASSERT_FALSE(HasFatalFailure());
    desktop->proposals()->refresh(now);
    ASSERT_TRUE(runUntil([&] { return desktop->proposals()->hasLoaded() && !desktop->proposals()->loading(); }));
    model->setSection(Quorvel::AppSection::calendar);
    QQuickItem* piece = shown(QStringLiteral("proposalPiece-") + id + QStringLiteral("|2030-01-07"));
    ASSERT_NE(piece, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(piece);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(runUntil([&] { return desktop->proposals()->reviewing(); }));
    QQuickItem* sheet = sheetContent();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->objectName(), QStringLiteral("ProposalReview"));
}

// Tab through the timer bar: every control it reaches wears the focus frame.
TEST_F(MainWindowKeys, EveryControlTabReachesInTheTimerBarWearsTheFocusFrame)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* bar = shown("TimerBar");
    ASSERT_NE(bar, nullptr);
    QQuickItem* description = shown("descriptionField", bar);
    ASSERT_NE(description, nullptr);
    click(description);
    ASSERT_TRUE(runUntil([&] { return focusWithin(description); }));
    key(Qt::Key_Escape);
    QList<QQuickItem*> reached;
    for (int i = 0; i < 12; ++i) {
        key(Qt::Key_Tab);
        QQuickItem* item = focused();
        if (!QuorvelTest::isWithin(item, bar)) break;
        if (reached.contains(item)) break;
        reached.append(item);
        EXPECT_TRUE(runUntil([&] { return wearsFocusFrame(item); }, 2000))
            << "no focus frame on " << item->metaObject()->className() << " " << item->objectName().toStdString();
        view->saveScreen(QStringLiteral("keys-timer-bar-tab-%1").arg(i));
    }
    EXPECT_GE(reached.size(), 3);
}


// The menu bar as a person works it with the mouse: after a menu closes in
// any way, a click on its title opens it again; a click on an open menu's
// title closes it; the pointer moving to another title while a menu is
// open opens that one instead, and with no menu open passing over a title
// opens nothing. A menu closed with Escape gives the keys back to the field
// that had them.
TEST_F(MainWindowKeys, AClickOnAMenuTitleOpensItAfterEveryWayOfClosingIt)
{
    // Hovering as on a desktop display, where the controls follow the pointer.
    QStyleHints* hints = QGuiApplication::styleHints();
    const bool hoverEffects = hints->useHoverEffects();
    hints->setUseHoverEffects(true);
    const auto restore = qScopeGuard([&] { hints->setUseHoverEffects(hoverEffects); });
    open();
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* title = nullptr;
    QQuickItem* editTitle = nullptr;
    ASSERT_TRUE(runUntil([&] {
        title = menuBarItem(root(), QStringLiteral("Quorvel"));
        editTitle = menuBarItem(root(), QStringLiteral("Edit"));
        return title && editTitle;
    }));
    ASSERT_TRUE(title->property("hoverEnabled").toBool());
    QObject* menu = view->find<QObject>(QStringLiteral("quorvelMenu"));
    QObject* editMenu = view->find<QObject>(QStringLiteral("editMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(editMenu, nullptr);
    QQuickItem* description = shown("descriptionField", shown("TimerBar"));
    ASSERT_NE(description, nullptr);

    const auto isOpen = [](QObject* m) { return m->property("visible").toBool() && m->property("opened").toBool(); };
    const auto isShut = [](QObject* m) { return !m->property("visible").toBool(); };
    const QPoint away = centre(shown("entryListView"));
    const auto point = [&](QPoint at) { QTest::mouseMove(view->window(), at); };
    const auto clickAt = [&](QPoint at) {
        point(at);
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, at);
    };

    struct Way {
        const char* name;
        std::function<void()> close;
        bool keysBack;
    };
    const std::vector<Way> ways{
        {"Escape with the pointer on the title", [&] { key(Qt::Key_Escape); }, true},
        {"Escape with the pointer away", [&] {
             point(away);
             key(Qt::Key_Escape);
         }, true},
        {"a click on the title", [&] { clickAt(centre(title)); }, false},
        {"a click beside the menu", [&] { clickAt(centre(description)); }, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (int round = 0; round < 2; ++round) {
            click(description);
            ASSERT_TRUE(runUntil([&] { return focusWithin(description); }));
            clickAt(centre(title));
            ASSERT_TRUE(runUntil([&] { return isOpen(menu); }, 3000)) << "round " << round;
            way.close();
            ASSERT_TRUE(runUntil([&] { return isShut(menu); }, 3000));
            // What the closing left for the event loop runs before the next move.
            QCoreApplication::processEvents();
            if (way.keysBack) { EXPECT_TRUE(runUntil([&] { return focusWithin(description); }, 3000)); }
            // Passing over "Edit" on the way out opens nothing.
            point(centre(editTitle));
            point(away);
            EXPECT_TRUE(isShut(editMenu));
        }
    }

    // An item chosen with the keys while the pointer rests on the title.
    QQuickItem* viewTitle = menuBarItem(root(), QStringLiteral("View"));
    ASSERT_NE(viewTitle, nullptr);
    QObject* viewMenu = view->find<QObject>(QStringLiteral("viewMenu"));
    ASSERT_NE(viewMenu, nullptr);
    model->setSection(Quorvel::AppSection::reports);
    clickAt(centre(viewTitle));
    ASSERT_TRUE(runUntil([&] { return isOpen(viewMenu); }, 3000));
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return isShut(viewMenu) && model->section() == Quorvel::AppSection::timer; }, 3000));
    QCoreApplication::processEvents();
    point(away);
    clickAt(centre(viewTitle));
    EXPECT_TRUE(runUntil([&] { return isOpen(viewMenu); }, 3000));
    key(Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return isShut(viewMenu); }, 3000));
    QCoreApplication::processEvents();
    point(away);

    // Open, the pointer moves on to "Edit": the Edit menu takes its place.
    clickAt(centre(title));
    ASSERT_TRUE(runUntil([&] { return isOpen(menu); }, 3000));
    point(centre(editTitle));
    EXPECT_TRUE(runUntil([&] { return isOpen(editMenu) && isShut(menu); }, 3000));
    // Back on "Quorvel", then a click on its title closes it.
    point(centre(title));
    EXPECT_TRUE(runUntil([&] { return isOpen(menu) && isShut(editMenu); }, 3000));
    clickAt(centre(title));
    EXPECT_TRUE(runUntil([&] { return isShut(menu) && isShut(editMenu); }, 3000));
    point(centre(editTitle));
    point(away);
    EXPECT_TRUE(isShut(editMenu));
}

// Every row of the section table is a sidebar row, a View menu item with its
// title and shortcut, and a screen: its shortcut, sent to the window, selects
// the section and the detail column shows the row's view, bound to the tracker
// and, where the row names it, the workspace's name.
// Settings has the platform's key, Ctrl+, where the platform has none, and
// the key asks the app for its settings window.
TEST_F(MainWindowKeys, TheSettingsKeyAsksForTheSettingsWindow)
{
    ASSERT_NO_FATAL_FAILURE(open(Quorvel::AppSection::timer));
    auto* item = view->find<QObject>(QStringLiteral("settings"));
    ASSERT_NE(item, nullptr);
    const QString platform = QKeySequence::keyBindings(QKeySequence::Preferences).value(0).toString(QKeySequence::PortableText);
    const QKeySequence keys(platform.isEmpty() ? QStringLiteral("Ctrl+,") : platform, QKeySequence::PortableText);
    EXPECT_EQ(QKeySequence(item->property("shortcutText").toString(), QKeySequence::NativeText), keys);
    QSignalSpy asked(view->root(), SIGNAL(settingsRequested()));
    QTest::keyClick(view->window(), Qt::Key(keys[0].key()), keys[0].keyboardModifiers());
    EXPECT_TRUE(runUntil([&] { return asked.size() == 1; }, 5000));
}

TEST_F(MainWindowKeys, EverySectionOfTheTableIsASidebarRowAMenuItemAndAScreen)
{
    ASSERT_NO_FATAL_FAILURE(open(Quorvel::AppSection::timer));
    QObject* viewMenu = view->find<QObject>(QStringLiteral("viewMenu"));
    ASSERT_NE(viewMenu, nullptr);
    const QList<Quorvel::AppSection>& sections = Quorvel::AppSection::allCases();
    int sidebarSections = 0;
    for (const QVariant& row : Quorvel::MainViewModel::sidebarRows())
        if (row.toMap().value(QStringLiteral("kind")) == QStringLiteral("section")) ++sidebarSections;
    EXPECT_EQ(sidebarSections, sections.size());
    // Walked backwards, so each shortcut changes the section.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
        const Quorvel::AppSection section = *it;
        SCOPED_TRACE(section.rawValue().toStdString());
        auto* item = view->find<QObject>(section.rawValue() + QStringLiteral("Section"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->property("text").toString(), section.title());
        EXPECT_EQ(QKeySequence(item->property("shortcutText").toString(), QKeySequence::NativeText),
                  QKeySequence(section.shortcut(), QKeySequence::PortableText));
        const QKeySequence keys(section.shortcut(), QKeySequence::PortableText);
        QTest::keyClick(view->window(), Qt::Key(keys[0].key()), keys[0].keyboardModifiers());
        ASSERT_TRUE(runUntil([&] { return model->section() == section; }, 5000));
        // The detail column's loader, once the column stands (it is built again for a new workspace).
        QObject* screen = nullptr;
        ASSERT_TRUE(runUntil(
            [&] {
                screen = view->find<QObject>(QStringLiteral("sectionScreen"));
                return screen && screen->property("source").toUrl() == QUrl(section.view()) &&
                       screen->property("item").value<QObject*>();
            },
            10000));
        auto* shownScreen = screen->property("item").value<QObject*>();
        ASSERT_NE(shownScreen, nullptr);
        EXPECT_EQ(shownScreen->property("tracker").value<QObject*>(), model->tracker());
        if (section.parameters().contains(QStringLiteral("workspaceName"))) {
            EXPECT_EQ(shownScreen->property("workspaceName").toString(), QStringLiteral("Work"));
        }
    }
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}
