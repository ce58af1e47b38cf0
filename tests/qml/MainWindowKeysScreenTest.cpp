// Keys where the app takes them: the main window over the app model and its
// desktop against the stateful stand-in, every key sent to the window, and
// the assertion read from the models and the screen. Sheets open through
// the main window's sheet and popovers through their buttons.
#include "integration/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "qml/ProjectJson.h"
#include "support/LoadedView.h"

#include "AgentLogsOnboarding/AgentLogsOnboardingModel.h"
#include "AppModel/AppSection.h"
#include "Desktop/Desktop.h"
#include "DesktopSettings/DesktopSettings.h"
#include "Editor/EntryEditor.h"
#include "LoginItem.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;
using QuorvelTest::findShown;
using QuorvelTest::projectJson;

class MainWindowKeys : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        server.catalog().setProjects(workspace, QJsonArray{projectJson("p1", "Website", "#4A90D9"),
                                                           projectJson("p2", "Research", "#D9822B")});
        storeSignIn();
        now = minute(120);
    }
    void TearDown() override
    {
        if (view && view->window()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            view->window()->grabWindow();
        }
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        desktop.reset();
        AppModelHarness::TearDown();
    }

    void open(Quorvel::AppSection section = Quorvel::AppSection::timer)
    {
        model = makeModel();
        model->setSection(section);
        desktop = std::make_unique<Quorvel::Desktop>(*model, settings, false);
        view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 800));
        ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
        ASSERT_TRUE(runUntil([&] { return !model->tracker()->catalog().projects().empty(); }));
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
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(view->window(), key, modifiers); }
    void type(const QString& text) { QuorvelTest::typeText(view->window(), text); }
    QQuickItem* focused() const { return view->window()->activeFocusItem(); }
    bool focusWithin(QQuickItem* item) const { return QuorvelTest::isWithin(focused(), item); }

    // The list's entry "Landing page" (10 to 40) opened in the editor's
    // sheet with a double click; null when the sheet did not open.
    Quorvel::EntryEditor* editLandingPage()
    {
        seed(QStringLiteral("done"), QStringLiteral("Landing page"), 10, 40);
        open();
        if (HasFatalFailure()) return nullptr;
        click(shown("EntryRow:done"), 2);
        if (!runUntil([&] { return model->isEditing(); })) return nullptr;
        QQuickItem* sheet = sheetContent();
        return sheet ? sheet->property("editor").value<Quorvel::EntryEditor*>() : nullptr;
    }
    std::optional<QJsonObject> stored(const char* id) { return server.timeEntries().entry(workspace, QString::fromLatin1(id)); }
    QString storedText(const char* id, const char* field)
    {
        const auto entry = stored(id);
        return entry ? entry->value(QLatin1String(field)).toString() : QString();
    }

    Quorvel::DesktopSettings settings{defaults, [] {}, std::make_shared<QuorvelPlatform::MemoryLoginItem>()};
    std::unique_ptr<Quorvel::Desktop> desktop;
    std::unique_ptr<LoadedView> view;
};

} // namespace

// The sheet takes the keys as it opens: nothing in it was clicked, and
// Escape closes it, Return saves.
TEST_F(MainWindowKeys, TheEntryEditorSheetTakesEscapeAndReturnAsItOpens)
{
    Quorvel::EntryEditor* sheet = editLandingPage();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(runUntil([&] { return focusWithin(sheetContent()); }));
    key(Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
    EXPECT_TRUE(runUntil([&] { return !view->find<QObject>(QStringLiteral("sheet"))->property("visible").toBool(); }));

    click(shown("EntryRow:done"), 2);
    ASSERT_TRUE(runUntil([&] { return model->isEditing(); }));
    sheet = sheetContent()->property("editor").value<Quorvel::EntryEditor*>();
    ASSERT_NE(sheet, nullptr);
    sheet->setDescription(QStringLiteral("Landing page, second pass"));
    key(Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
    EXPECT_TRUE(runUntil([&] { return storedText("done", "description") == QStringLiteral("Landing page, second pass"); }));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

// The onboarding sheet's Return and Escape reach it in the main window.
TEST_F(MainWindowKeys, TheOnboardingSheetTakesEscapeAsItOpens)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    desktop->setOnboarding(true);
    QQuickItem* content = sheetContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->objectName(), QStringLiteral("AgentLogsOnboarding"));
    auto* onboarding = content->property("onboarding").value<Quorvel::AgentLogsOnboardingModel*>();
    ASSERT_NE(onboarding, nullptr);
    ASSERT_TRUE(runUntil([&] { return !onboarding->loading(); }));
    ASSERT_NE(onboarding->stepName(), QStringLiteral("link"));
    ASSERT_TRUE(runUntil([&] { return focusWithin(content); }));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("keys-onboarding-sheet")).isEmpty());
    key(Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !desktop->onboarding(); }));
    EXPECT_TRUE(runUntil([&] { return !view->find<QObject>(QStringLiteral("sheet"))->property("visible").toBool(); }));
}

// A date typed into the Date field counts when Return saves: the entry
// moves to that day. Return in Duration only reads the duration.
TEST_F(MainWindowKeys, ReturnInTheEditorsDateFieldSavesOnTheTypedDay)
{
    Quorvel::EntryEditor* sheet = editLandingPage();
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
    Quorvel::EntryEditor* sheet = editLandingPage();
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
