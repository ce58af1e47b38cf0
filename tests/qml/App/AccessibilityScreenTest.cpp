// What a screen reader hears of the main window: the app model and its
// desktop against the stand-in, the window as the app loads it, and every
// screen's tree read through Qt's accessibility interfaces (what the AT-SPI
// bridge exports: role, name, description, state, value, actions).
#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "support/HomeFolder.h"
#include "support/LoadedView.h"
#include "support/ScreenReader.h"
#include "support/TimeEntries.h"

#include "Activity/ActivityDay.h"
#include "Activity/ActivityRepository.h"
#include "App/MenuBarExtraModel.h"
#include "Activity/BranchRule.h"
#include "Entries/SplitPart.h"
#include "Entries/EntryRequest.h"
#include "Palette/QuickEntryController.h"
#include "Reports/RangePickerModel.h"
#include "Reports/ReportsViewModel.h"
#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/Desktop.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Services/Review/ReviewScope.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/Updates/Updates.h"
#include "Time/AppClock.h"
#include "Timer/MenuBarTimer/MenuBarLabel.h"
#include "standin/StandinProposals.h"

#include "MemoryTrayIcon.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;

namespace {

using QuorvelStandin::StandinCatalog;

// One element as the bridge reads it.
struct Element {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QAccessible::State state;
    QStringList actions;
    QVariant value;
    QQuickItem* item = nullptr;
};

Element read(QAccessibleInterface* node)
{
    Element e;
    e.role = node->role();
    e.name = node->text(QAccessible::Name);
    e.description = node->text(QAccessible::Description);
    e.state = node->state();
    if (QAccessibleActionInterface* actions = node->actionInterface()) e.actions = actions->actionNames();
    if (QAccessibleValueInterface* value = node->valueInterface()) e.value = value->currentValue();
    e.item = qobject_cast<QQuickItem*>(node->object());
    return e;
}

// Every element under `node` that shows, depth first.
void walk(QAccessibleInterface* node, const std::function<void(QAccessibleInterface*)>& visit, int depth = 0)
{
    if (!node || depth > 200) return;
    const int count = node->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || child->state().invisible) continue;
        visit(child);
        walk(child, visit, depth + 1);
    }
}

// What the agents' screens read as typed: the folder of a repository on no
// project (a folder name holds no slash, so its markup opens and never
// closes) and the title of a session.
const QString hostileRepository = QStringLiteral("<b>api <img src=x>");
const QString hostileTitle = QStringLiteral("<i>Fix</i> the header");

class Accessibility : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        server.catalog().setProjects(
            workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}, {"isBillable", true}}),
                                  StandinCatalog::project("p2", "Research", {{"color", "#D9822B"}})});
        server.catalog().setClients(workspace, QJsonArray{StandinCatalog::client("c1", "Acme")});
        server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Urgent"}}});
        // The reports answer from the stand-in's own entries.
        server.reports();
        now = minute(120);
    }
    void TearDown() override
    {
        palette.reset();
        closeTray();
        QuorvelTest::closeView(settingsView);
        QuorvelTest::closeView(view);
        WithAppDesktop::TearDown();
        QuorvelTest::setScreenReaderListening(false);
    }

    void open(Quorvel::AppSection section = Quorvel::AppSection::timer, bool signedIn = true)
    {
        // As when a screen reader listens: the controls fill in their
        // accessible state only while accessibility is active.
        QuorvelTest::setScreenReaderListening(true);
        ASSERT_TRUE(QAccessible::isActive());
        if (signedIn) storeSignIn();
        model = makeModel();
        model->setSection(section);
        openDesktop();
        view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 800));
        ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        if (!signedIn) return;
        ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }, 60000));
        ASSERT_TRUE(runUntil([&] { return !model->tracker()->catalog().projects().empty(); }, 60000));
    }

    // The window a screen reader reads: the main window unless a screen
    // shows in a window of its own (the palette, the settings).
    QQuickWindow* readWindow() const { return walked ? walked : view->window(); }
    QAccessibleInterface* windowNode() const { return QAccessible::queryAccessibleInterface(readWindow()); }
    std::vector<Element> elements() const
    {
        std::vector<Element> found;
        walk(windowNode(), [&](QAccessibleInterface* node) { found.push_back(read(node)); });
        return found;
    }
    std::string dump() const
    {
        std::string text;
        walk(windowNode(), [&](QAccessibleInterface* node) {
            const Element e = read(node);
            text += QStringLiteral("%1 [%2] \"%3\" desc=\"%4\" actions=%5 value=%6 focusable=%7 checkable=%8 checked=%9 obj=%10\n")
                        .arg(int(e.role), 0, 16)
                        .arg(e.item ? QString::fromLatin1(e.item->metaObject()->className()) : QString())
                        .arg(e.name, e.description, e.actions.join(QLatin1Char('|')), e.value.toString())
                        .arg(e.state.focusable)
                        .arg(e.state.checkable)
                        .arg(e.state.checked)
                        .arg(e.item ? e.item->objectName() : QString())
                        .toStdString();
        });
        return text;
    }

    // A billable entry of Website on the locked Monday, and one of no project.
    // Codex proposes a new entry from an hour ago to twenty minutes ago on
    // the first project.
    void proposeNewEntry(const QString& description)
    {
        server.proposals().propose(
            workspace,
            QuorvelStandin::StandinProposals::Proposal{
                .entryId = std::nullopt,
                .fields = QJsonObject{{QStringLiteral("start"), isoText(minute(-60))},
                                      {QStringLiteral("stop"), isoText(minute(-20))},
                                      {QStringLiteral("description"), description},
                                      {QStringLiteral("work"), QJsonObject{{QStringLiteral("projectId"), QStringLiteral("p1")},
                                                                           {QStringLiteral("isBillable"), false},
                                                                           {QStringLiteral("shares"), QJsonArray()}}}},
                .client = QStringLiteral("Codex")},
            QStringLiteral("n1"));
    }
    void seedWeek()
    {
        server.workspace().setSettings(workspace, [] {
            QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
            settings.insert(QStringLiteral("lockedBefore"), QStringLiteral("2030-01-08"));
            return settings;
        }());
        seed(QStringLiteral("done"), QStringLiteral("Landing page"), 10, 40);
        QJsonObject billable{{QStringLiteral("id"), QStringLiteral("paid")},
                             {QStringLiteral("description"), QStringLiteral("Client call")},
                             {QStringLiteral("projectId"), QStringLiteral("p1")},
                             {QStringLiteral("tagIds"), QJsonArray()},
                             {QStringLiteral("isBillable"), true},
                             {QStringLiteral("shares"), QJsonArray()},
                             {QStringLiteral("start"), isoText(minute(50))},
                             {QStringLiteral("stop"), isoText(minute(80))}};
        server.timeEntries().put(workspace, billable);
        QJsonObject split = billable;
        split.insert(QStringLiteral("id"), QStringLiteral("split"));
        split.insert(QStringLiteral("description"), QStringLiteral("Planning"));
        split.insert(QStringLiteral("shares"),
                     QJsonArray{QJsonObject{{"projectId", "p1"}, {"isBillable", true}, {"percent", 60}},
                                QJsonObject{{"projectId", "p2"}, {"isBillable", false}, {"percent", 40}}});
        split.insert(QStringLiteral("start"), isoText(minute(90)));
        split.insert(QStringLiteral("stop"), isoText(minute(100)));
        server.timeEntries().put(workspace, split);
    }
    QQuickItem* shown(const QString& name)
    {
        QQuickItem* found = nullptr;
        // From the window's root: its header and footer stand beside its content.
        QQuickItem* root = readWindow()->contentItem();
        while (root->parentItem()) root = root->parentItem();
        runUntil([&] { return (found = QuorvelTest::findShown(root, name)) != nullptr; }, 10000);
        return found;
    }
    void click(QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(item->window(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    QQuickItem* sheetContent()
    {
        QQuickItem* content = nullptr;
        runUntil([&] { return (content = QuorvelTest::openSheetContent(*view)) != nullptr; }, 10000);
        return content;
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(readWindow(), key, modifiers); }
    QQuickItem* focused() const { return readWindow()->activeFocusItem(); }
    // The screen as the app shows it once loaded: a section, the sign-in
    // form, a sheet over the timer (the entry editor, a split's editor, the
    // onboarding), the running timer, the manual form, the day review, the
    // palette or the settings window.
    void show(const QString& screen)
    {
        if (showAgentWork(screen)) return;
        if (screen == QStringLiteral("signin")) {
            open(Quorvel::AppSection::timer, false);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_NE(shown(QStringLiteral("password")), nullptr);
            return;
        }
        const std::map<QString, Quorvel::AppSection> sections{
            {QStringLiteral("calendar"), Quorvel::AppSection::calendar}, {QStringLiteral("reports"), Quorvel::AppSection::reports},
            {QStringLiteral("detailed"), Quorvel::AppSection::reports},
            {QStringLiteral("projects"), Quorvel::AppSection::projects}, {QStringLiteral("clients"), Quorvel::AppSection::clients},
            {QStringLiteral("tags"), Quorvel::AppSection::tags}, {QStringLiteral("sidebarTimer"), Quorvel::AppSection::projects},
            {QStringLiteral("reportGroups"), Quorvel::AppSection::reports}, {QStringLiteral("reportGroupsOpen"), Quorvel::AppSection::reports},
            {QStringLiteral("rangePopover"), Quorvel::AppSection::reports},
            {QStringLiteral("projectEditor"), Quorvel::AppSection::projects}};
        seedWeek();
        const bool running = screen == QStringLiteral("running") || screen == QStringLiteral("palette")
                          || screen == QStringLiteral("sidebarTimer") || runsTheTimer(screen);
        // The server and the stores keep their entries from screen to
        // screen: the screens with a running timer come last.
        if (running) seed(QStringLiteral("live"), QStringLiteral("Writing"), 110, std::nullopt);
        // The calendar's activity toggle is a beta feature.
        if (screen == QStringLiteral("calendar")) settings.setBetaFeatures(true);
        prepare(screen);
        const auto section = sections.find(screen);
        open(section == sections.end() ? Quorvel::AppSection::timer : section->second);
        ASSERT_FALSE(HasFatalFailure());
        // What each screen waits for: its rows, its blocks, the running timer.
        const std::map<QString, QString> waitsFor{{QStringLiteral("calendar"), QStringLiteral("calendarBlock-paid|2030-01-07")},
                                                  {QStringLiteral("projects"), QStringLiteral("tableRow:p1")},
                                                  {QStringLiteral("sidebarTimer"), QStringLiteral("tableRow:p1")},
                                                  {QStringLiteral("clients"), QStringLiteral("tableRow:c1")},
                                                  {QStringLiteral("tags"), QStringLiteral("tableRow:t1")},
                                                  {QStringLiteral("reports"), QStringLiteral("filters")},
                                                  {QStringLiteral("detailed"), QStringLiteral("filters")},
                                                  {QStringLiteral("reportGroups"), QStringLiteral("filters")},
                                                  {QStringLiteral("reportGroupsOpen"), QStringLiteral("filters")},
                                                  {QStringLiteral("rangePopover"), QStringLiteral("filters")},
                                                  {QStringLiteral("projectEditor"), QStringLiteral("tableRow:p1")}};
        const auto waited = waitsFor.find(screen);
        ASSERT_NE(shown(waited == waitsFor.end() ? QStringLiteral("EntryRow:paid") : waited->second), nullptr);
        ASSERT_TRUE(!running || runUntil([&] { return model->tracker()->running().has_value(); }, 10000));
        // The lock an earlier screen left in the stores is gone once the
        // rows read open; the editor opened before would stay locked.
        if (screen == QStringLiteral("openEditor")) {
            ASSERT_TRUE(runUntil([&] {
                QQuickItem* row = shown(QStringLiteral("EntryRow:done"));
                QAccessibleInterface* node = row ? QAccessible::queryAccessibleInterface(row) : nullptr;
                return node && !node->text(QAccessible::Name).contains(QStringLiteral("Locked"));
            }, 10000));
        }
        if (screen == QStringLiteral("editor") || screen == QStringLiteral("split") || screen == QStringLiteral("openEditor")) {
            const bool split = screen == QStringLiteral("split");
            QTest::mouseDClick(view->window(), Qt::LeftButton, {},
                               QuorvelTest::centre(shown(split ? QStringLiteral("EntryRow:split") : QStringLiteral("EntryRow:done"))));
            ASSERT_NE(sheetContent(), nullptr);
            ASSERT_NE(shown(split ? QStringLiteral("partRow1") : QStringLiteral("descriptionField")), nullptr);
        }
        if (screen == QStringLiteral("manual")) {
            click(view->find<QQuickItem>(QStringLiteral("mode-manual")));
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_NE(shown(QStringLiteral("manualTimes")), nullptr);
        }
        if (screen == QStringLiteral("detailed")) {
            click(shown(QStringLiteral("tab-Detailed")));
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_NE(shown(QStringLiteral("DetailedReportView")), nullptr);
        }
        if (screen == QStringLiteral("review")) {
            const QuorvelKit::UserTime& time = model->tracker()->time();
            desktop->setReviewing(Quorvel::ReviewScope{{time.addingDays(-1, time.dayKey(now))}});
            ASSERT_NE(shown(QStringLiteral("DayReviewView")), nullptr);
        }
        if (screen == QStringLiteral("onboarding")) {
            desktop->setOnboarding(true);
            ASSERT_NE(sheetContent(), nullptr);
            ASSERT_NE(shown(QStringLiteral("stepDots")), nullptr);
        }
        if (screen == QStringLiteral("palette")) {
            palette = std::make_unique<Quorvel::QuickEntryController>(*model, *desktop);
            palette->show();
            walked = palette->window();
            ASSERT_NE(walked, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(walked));
            ASSERT_NE(shown(QStringLiteral("quickEntryField")), nullptr);
        }
        if (screen == QStringLiteral("settings") || screen == QStringLiteral("settingsAccount")) {
            // Agent logs on, a repository linked with a branch rule, one ignored.
            settings.setUseAgentLogs(true);
            Quorvel::SplitAdvisor* splits = desktop->splits();
            ASSERT_NE(splits, nullptr);
            splits->setAccount(email);
            splits->setBranchRules(QuorvelKit::ActivityRepository::make(QStringLiteral("origin:example.com/acme/monorepo"),
                                                                         QStringLiteral("monorepo")),
                                   QStringLiteral("p2"),
                                   {QuorvelKit::BranchRule{QStringLiteral("acme/*"), QStringLiteral("p1"), std::nullopt}});
            splits->ignoreRepository(QuorvelKit::ActivityRepository::make(QStringLiteral("origin:example.com/acme/secret"),
                                                                           QStringLiteral("secret")));
            settingsView = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/App/SettingsWindow.qml"),
                                                        QuorvelTest::Environment{model.get(), desktop.get()},
                                                        QVariantMap{{QStringLiteral("updates"), QVariant::fromValue(&updates)}});
            ASSERT_NE(settingsView->window(), nullptr) << settingsView->warnings().join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(settingsView->show());
            walked = settingsView->window();
            if (screen == QStringLiteral("settingsAccount")) {
                // The Account tab, chosen as a person clicks it.
                click(shown(QStringLiteral("accountTab")));
                ASSERT_FALSE(HasFatalFailure());
                ASSERT_NE(shown(QStringLiteral("currentPasswordField")), nullptr);
            }
        }
        // ---- The palette's chips and pages, the tray panel, the onboarding's
        // later steps, the summary's groups, the project editor and the range
        // popover's calendars.
        if (screen == QStringLiteral("paletteChips") || screen == QStringLiteral("paletteSplit")
            || screen == QStringLiteral("paletteTags")) {
            showPalette();
            ASSERT_FALSE(HasFatalFailure());
            if (screen == QStringLiteral("paletteChips")) {
                // A project and a tag picked from their mentions with Tab.
                QuorvelTest::typeText(walked, QStringLiteral("Review @Webs"));
                ASSERT_NE(shown(QStringLiteral("quickRow:mention:project:p1")), nullptr);
                key(Qt::Key_Tab);
                ASSERT_NE(shown(QStringLiteral("chip0")), nullptr);
                QuorvelTest::typeText(walked, QStringLiteral(" #<b>"));
                ASSERT_NE(shown(QStringLiteral("quickRow:mention:tag:t2")), nullptr);
                key(Qt::Key_Tab);
                ASSERT_NE(shown(QStringLiteral("chip1")), nullptr);
            } else {
                // A page opened from its row on the home list, chosen with the arrows.
                const QString name = screen == QStringLiteral("paletteSplit") ? QStringLiteral("quickRow:timer.split-last")
                                                                               : QStringLiteral("quickRow:timer.tags");
                const auto chosen = [&] {
                    QQuickItem* row = shown(name);
                    return row && row->property("selected").toBool();
                };
                for (int i = 0; i < 20 && !chosen(); ++i) key(Qt::Key_Down);
                ASSERT_TRUE(chosen());
                key(Qt::Key_Return);
                ASSERT_NE(shown(QStringLiteral("quickEntryBack")), nullptr);
                if (screen == QStringLiteral("paletteTags")) {
                    // Return puts the first tag on the running entry.
                    QQuickItem* tag = shown(QStringLiteral("quickRow:tag:t2"));
                    ASSERT_NE(tag, nullptr);
                    key(Qt::Key_Return);
                    ASSERT_TRUE(runUntil([&] {
                        QQuickItem* row = shown(QStringLiteral("quickRow:tag:t2"));
                        return row && row->property("checked").toBool();
                    }));
                }
            }
        }
        if (screen == QStringLiteral("tray") || screen == QStringLiteral("trayRunning")) {
            // The panel as a click on the tray's item opens it.
            trayIcon = std::make_shared<QuorvelPlatform::MemoryTrayIcon>();
            trayLabel = std::make_unique<Quorvel::MenuBarLabel>(model.get(), desktop.get());
            trayExtra = std::make_unique<Quorvel::MenuBarExtraModel>(settings, *trayLabel, *trayIcon);
            trayView = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/App/MenuBarExtra.qml"),
                                                    QuorvelTest::Environment{model.get(), desktop.get()},
                                                    QVariantMap{{QStringLiteral("extra"), QVariant::fromValue(trayExtra.get())}});
            ASSERT_NE(trayView->window(), nullptr) << trayView->warnings().join(QLatin1Char('\n')).toStdString();
            trayIcon->click();
            walked = trayView->window();
            ASSERT_TRUE(runUntil([&] { return walked->isVisible(); }, 10000));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(walked));
            ASSERT_NE(shown(running ? QStringLiteral("stopButton") : QStringLiteral("recent0")), nullptr);
        }
        if (screen == QStringLiteral("onboardingLink") || screen == QStringLiteral("onboardingReview")) {
            // Agents' work in two repositories over the days the onboarding reads.
            Quorvel::SplitAdvisor* splits = desktop->splits();
            ASSERT_NE(splits, nullptr);
            splits->setAccount(email);
            const QuorvelKit::UserTime& time = model->tracker()->time();
            splits->checkContext(time);
            const QuorvelKit::DayKey today = time.dayKey(QuorvelKit::AppClock::now());
            std::map<QuorvelKit::DayKey, QuorvelKit::ActivityDay> kept;
            for (int n = 1; n <= 3; ++n) {
                QuorvelKit::ActivityDay day;
                day.day = time.addingDays(-n, today);
                for (const auto& [name, hour] : {std::pair{QStringLiteral("website"), 9}, std::pair{QStringLiteral("<b>x</b>"), 11}}) {
                    QuorvelKit::AttentionSegment segment;
                    segment.repository = QuorvelKit::ActivityRepository(QStringLiteral("/src/") + name, name,
                                                                        QStringLiteral("example.com/acme/") + name, true,
                                                                        QStringLiteral("origin:example.com/acme/") + name);
                    const QuorvelAPI::Instant from = time.dateAtTime(day.day, hour, 0);
                    segment.range = {from, *from.addingSeconds(3600)};
                    segment.branches.insert(QStringLiteral("main"));
                    day.attention.push_back(segment);
                }
                kept.emplace(day.day, std::move(day));
            }
            splits->setKeptDays(std::move(kept));
            desktop->setOnboarding(true);
            ASSERT_NE(sheetContent(), nullptr);
            QQuickItem* next = shown(QStringLiteral("primaryButton"));
            ASSERT_NE(next, nullptr);
            ASSERT_TRUE(runUntil([&] { return next->isEnabled() && next->property("text").toString() == QStringLiteral("Next"); }, 20000));
            click(next);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_NE(shown(QStringLiteral("linkStep")), nullptr);
            if (screen == QStringLiteral("onboardingReview")) {
                click(next);
                ASSERT_FALSE(HasFatalFailure());
                ASSERT_NE(shown(QStringLiteral("reviewStep")), nullptr);
            }
        }
        if (screen == QStringLiteral("reportGroups") || screen == QStringLiteral("reportGroupsOpen")) {
            // The summary (the report remembers the kind shown last).
            click(shown(QStringLiteral("tab-Summary")));
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_NE(shown(QStringLiteral("expandAll")), nullptr);
            // "Expand all" from the keyboard (again when the report's reload
            // made the table anew meanwhile).
            if (screen == QStringLiteral("reportGroupsOpen")) {
                ASSERT_TRUE(runUntil([&] {
                    QQuickItem* all = shown(QStringLiteral("expandAll"));
                    if (!all) return false;
                    if (all->property("text").toString() == QStringLiteral("Collapse all")) return true;
                    all->forceActiveFocus(Qt::TabFocusReason);
                    key(Qt::Key_Space);
                    return false;
                }));
            }
        }
        if (screen == QStringLiteral("projectEditor")) {
            click(shown(QStringLiteral("newProject")));
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_NE(shown(QStringLiteral("swatches")), nullptr);
        }
        if (screen == QStringLiteral("conflicts")) {
            makeConflicts();
            ASSERT_FALSE(HasFatalFailure());
            // The toolbar's button opens them, clicked once the keys have brought it into view.
            QQuickItem* button = shown(QStringLiteral("conflictsButton"));
            ASSERT_NE(button, nullptr);
            button->forceActiveFocus(Qt::TabFocusReason);
            click(button);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(popupOpens(button, QStringLiteral("conflictsPopover")));
            ASSERT_NE(shown(QStringLiteral("conflictRow")), nullptr);
        }
        if (screen == QStringLiteral("rangePopover")) {
            QQuickItem* range = shown(QStringLiteral("rangeMenu"));
            ASSERT_NE(range, nullptr);
            click(range);
            ASSERT_FALSE(HasFatalFailure());
            QQuickItem* custom = shown(QStringLiteral("menuItem:customRange"));
            ASSERT_NE(custom, nullptr);
            click(custom);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_NE(shown(QStringLiteral("fromCalendar")), nullptr);
        }
    }

    // The screens of the block above that need something before the app starts.
    static bool runsTheTimer(const QString& screen)
    {
        return screen == QStringLiteral("trayRunning") || screen == QStringLiteral("paletteTags");
    }
    void prepare(const QString& screen)
    {
        // A tag whose name looks like markup.
        if (screen.startsWith(QStringLiteral("palette")))
            server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Urgent"}},
                                                           QJsonObject{{"id", "t2"}, {"name", "<b>x</b>"}}});
        // An admin makes projects.
        // The agents' work the onboarding reads is the test's own, not the logs'.
        if (screen.startsWith(QStringLiteral("onboarding"))) settings.setUseAgentLogs(false);
        if (screen == QStringLiteral("projectEditor"))
            server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("admin")}});
        // The editor on an entry that may change.
        if (screen == QStringLiteral("openEditor"))
            server.workspace().setSettings(workspace, QuorvelStandin::StandinWorkspace::defaultSettings());
        // Two entries that will change here and on another device: one of
        // Website whose description looks like markup, one deleted here.
        if (screen == QStringLiteral("conflicts")) {
            // Nothing locked: a locked entry is not to be changed here at all.
            server.workspace().setSettings(workspace, QuorvelStandin::StandinWorkspace::defaultSettings());
            seed(QStringLiteral("clash"), QStringLiteral("<b>Draft</b> notes"), 0, 5);
            QJsonObject clash = *server.timeEntries().entry(workspace, QStringLiteral("clash"));
            clash.insert(QStringLiteral("projectId"), QStringLiteral("p1"));
            server.timeEntries().put(workspace, clash);
            seed(QStringLiteral("gone"), QStringLiteral("Planning"), 102, 106);
        }
    }
    // Both entries changed on another device while this one changed the
    // first and deleted the second: the server refuses both changes, and
    // the outbox keeps them as conflicts.
    void makeConflicts()
    {
        // The tracker is looked up at each use: the account makes a new one
        // when the user's time settings arrive changed (an earlier screen's
        // zone), and frees the one before.
        // A change an earlier screen left waiting (the running entry's tag)
        // met the entry seeded again: the server's version stands.
        QuorvelKit::Outbox& outbox = model->account()->outbox();
        ASSERT_TRUE(runUntil([&] { return !outbox.isFlushing() && outbox.pendingCount() == qint64(outbox.conflicts().size()); }));
        for (const QuorvelKit::Outbox::Pending& earlier : outbox.conflicts()) QuorvelTest::waitFor(outbox.keepServer(earlier.seq));
        ASSERT_TRUE(outbox.conflicts().empty());
        std::optional<QuorvelAPI::TimeEntryResponse> mine, gone;
        ASSERT_TRUE(runUntil([&] {
            Tracker* tracker = model->tracker();
            if (!tracker || !tracker->state().is<Tracker::LoadState::Loaded>()) return false;
            mine = tracker->entry(QStringLiteral("clash"));
            gone = tracker->entry(QStringLiteral("gone"));
            return mine && gone;
        }));
        for (const auto& [id, description] : {std::pair{QStringLiteral("clash"), QStringLiteral("<b>Draft</b> notes, edited elsewhere")},
                                              std::pair{QStringLiteral("gone"), QStringLiteral("Planning, moved")}}) {
            QJsonObject elsewhere = *server.timeEntries().entry(workspace, id);
            elsewhere.insert(QStringLiteral("description"), description);
            server.timeEntries().put(workspace, elsewhere);
        }
        QuorvelKit::EntryRequest request = QuorvelKit::EntryRequest::fromEntry(*mine);
        request.details.description = mine->description + QStringLiteral(" (mine)");
        QuorvelTest::waitFor(model->tracker()->save(*mine, std::move(request), mine->id));
        QuorvelTest::waitFor(model->tracker()->delete_(*gone));
        ASSERT_TRUE(runUntil([&] { return model->account()->outbox().conflicts().size() == 2; }, 20000))
            << model->account()->outbox().conflicts().size() << " conflicts of " << model->account()->outbox().pendingCount()
            << " waiting";
    }
    // Presses the button named `name` under `under` through its accessible
    // action, as a screen reader does; false when there is none.
    bool pressNamed(QQuickItem* under, const QString& name)
    {
        QAccessibleInterface* found = nullptr;
        const std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
            if (found || !item || !item->isVisible()) return;
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
            if (node && node->role() == QAccessible::Button && node->text(QAccessible::Name) == name) found = node;
            for (QQuickItem* child : item->childItems()) look(child);
        };
        look(under);
        if (!found || !found->actionInterface()) return false;
        found->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    // The palette as the app opens it, its field with the keys.
    void showPalette()
    {
        palette = std::make_unique<Quorvel::QuickEntryController>(*model, *desktop);
        palette->show();
        walked = palette->window();
        ASSERT_NE(walked, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(walked));
        QQuickItem* field = shown(QStringLiteral("quickEntryField"));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(runUntil([&] { return field->hasActiveFocus(); }));
    }

    // ---- The screens of the agents' work ----
    // Today as the agents' logs in a home of the test's own tell it: the
    // agents worked on "Homepage copy" (Website, 09:00 to 10:00) first in
    // web, linked to Website, then in a repository on no project whose
    // folder is named with markup; later they worked in web with nothing
    // tracked. These screens stand on the real clock (the advisor and the
    // log reader read it) in a zone where it is early afternoon, so the
    // morning's clock times read the same at any instant. What agents
    // propose comes from the stand-in, and the previous entries from the
    // entries it holds.

    // hour:minutes of today on the user's clock.
    Instant agentDay(int hour, int minutes = 0) const
    {
        const QTimeZone zone(agentZone.toLatin1());
        const QDate today = QDateTime::fromMSecsSinceEpoch(now.flooredMillis(), zone).date();
        return Instant::fromMillis(QDateTime(today, QTime(hour, minutes), zone).toMSecsSinceEpoch());
    }

    void seedAgentWork()
    {
        now = QuorvelKit::AppClock::now();
        agentZone = QuorvelTest::zoneWhereItIs(13, now);
        server.account().setTimeZone(email, agentZone);
        // Today is open: the lock of the week the other screens show
        // (2030) would lock it.
        server.workspace().setSettings(workspace, QuorvelStandin::StandinWorkspace::defaultSettings());
        agentHome = std::make_unique<QuorvelTest::HomeFolder>();
        const QString src = agentHome->path() + QStringLiteral("/src");
        webCheckout = DesktopTesting::makeCheckout(src, QStringLiteral("web"));
        apiCheckout = DesktopTesting::makeCheckout(src, hostileRepository, QStringLiteral("api"));
        const QString logs = agentHome->path() + QStringLiteral("/.claude/projects");
        DesktopTesting::writeClaudeSession(logs, webCheckout, agentDay(9, 2), agentDay(9, 28), hostileTitle);
        DesktopTesting::writeClaudeSession(logs, apiCheckout, agentDay(9, 30), agentDay(9, 58));
        DesktopTesting::writeClaudeSession(logs, webCheckout, agentDay(11, 2), agentDay(11, 40));
        settings.setUseAgentLogs(true);
        settings.setActivitySources({QuorvelKit::AgentSource::claude});
        server.timeEntries().put(workspace, QJsonObject{{QStringLiteral("id"), QStringLiteral("e1")},
                                                        {QStringLiteral("description"), QStringLiteral("Homepage copy")},
                                                        {QStringLiteral("projectId"), QStringLiteral("p1")},
                                                        {QStringLiteral("tagIds"), QJsonArray()},
                                                        {QStringLiteral("isBillable"), false},
                                                        {QStringLiteral("shares"), QJsonArray()},
                                                        {QStringLiteral("start"), isoText(agentDay(9))},
                                                        {QStringLiteral("stop"), isoText(agentDay(10))}});
    }
    // Once the app runs: web is Website's.
    void linkWeb()
    {
        Quorvel::SplitAdvisor* splits = desktop->splits();
        ASSERT_NE(splits, nullptr);
        splits->linkRepository(QuorvelKit::ActivityRepository(webCheckout, QStringLiteral("web"),
                                                              QStringLiteral("https://example.com/acme/web.git"), true),
                               QStringLiteral("p1"));
    }
    // The first shown item under the window whose name begins with `prefix`.
    QQuickItem* shownStarting(const QString& prefix)
    {
        const std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
            if (!item || !item->isVisible()) return nullptr;
            if (item->objectName().startsWith(prefix)) return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* found = find(child)) return found;
            return nullptr;
        };
        QQuickItem* root = readWindow()->contentItem();
        while (root->parentItem()) root = root->parentItem();
        QQuickItem* found = nullptr;
        runUntil([&] { return (found = find(root)) != nullptr; }, 20000);
        return found;
    }
    // A popup `name`d under `host` is open.
    bool popupOpens(QObject* host, const QString& name)
    {
        QObject* popup = host ? host->findChild<QObject*>(name) : nullptr;
        return popup && runUntil([&] { return popup->property("opened").toBool(); }, 10000);
    }

    // ---- The offers over the agents' work: what they proposed shown on the
    // calendar, the running timer's drift and its earlier start ----
    //   proposalCalendar: two waiting proposals over today's week, a new
    //     entry over the late morning's work (named with markup, of Codex)
    //     and a change of "Homepage copy" (of no client);
    //   agentDrift, agentDriftMenu: a timer split between Website and
    //     Research since 10:15, whose Research work (docs) went quiet at
    //     10:40 while web went on, and the chip's menu;
    //   agentEarlierStart: a timer of no project started two minutes ago,
    //     the agents at work in web from 12:20 until just before it.
    static bool isAgentOffer(const QString& screen)
    {
        return screen == QStringLiteral("proposalCalendar") || screen.startsWith(QStringLiteral("agentDrift"))
            || screen == QStringLiteral("agentEarlierStart");
    }
    // Before the app starts.
    void seedAgentOffers(const QString& screen)
    {
        if (!isAgentOffer(screen)) return;
        const QString logs = agentHome->path() + QStringLiteral("/.claude/projects");
        const auto running = [&](Instant start, const QJsonArray& shares) {
            server.timeEntries().put(workspace, QJsonObject{{QStringLiteral("id"), QStringLiteral("agentLive")},
                                                            {QStringLiteral("description"), QStringLiteral("Pairing")},
                                                            {QStringLiteral("tagIds"), QJsonArray()},
                                                            {QStringLiteral("isBillable"), false},
                                                            {QStringLiteral("shares"), shares},
                                                            {QStringLiteral("start"), isoText(start)}});
        };
        if (screen == QStringLiteral("proposalCalendar")) {
            server.proposals();
            using Proposal = QuorvelStandin::StandinProposals::Proposal;
            server.proposals().propose(
                workspace,
                Proposal{.entryId = std::nullopt,
                         .fields = QJsonObject{{QStringLiteral("start"), isoText(agentDay(11))},
                                               {QStringLiteral("stop"), isoText(agentDay(12))},
                                               {QStringLiteral("description"), QStringLiteral("<b>Release</b> notes")},
                                               {QStringLiteral("work"), QJsonObject{{QStringLiteral("projectId"), QStringLiteral("p1")},
                                                                                    {QStringLiteral("isBillable"), false},
                                                                                    {QStringLiteral("shares"), QJsonArray()}}}},
                         .client = QStringLiteral("Codex")},
                QStringLiteral("newEntry"));
            server.proposals().propose(workspace,
                                       Proposal{.entryId = QStringLiteral("e1"),
                                                .fields = QJsonObject{{QStringLiteral("start"), isoText(agentDay(9))},
                                                                      {QStringLiteral("stop"), isoText(agentDay(10, 10))}},
                                                .client = std::nullopt},
                                       QStringLiteral("longer"));
        } else if (screen.startsWith(QStringLiteral("agentDrift"))) {
            docsCheckout = DesktopTesting::makeCheckout(agentHome->path() + QStringLiteral("/src"), QStringLiteral("docs"));
            DesktopTesting::writeClaudeSession(logs, docsCheckout, agentDay(10, 20), agentDay(10, 40));
            running(agentDay(10, 15), QJsonArray{QJsonObject{{"projectId", "p1"}, {"isBillable", false}, {"percent", 50}},
                                                 QJsonObject{{"projectId", "p2"}, {"isBillable", false}, {"percent", 50}}});
        } else {
            DesktopTesting::writeClaudeSession(logs, webCheckout, agentDay(12, 20), *now.addingSeconds(-4 * 60));
            running(*now.addingSeconds(-2 * 60), QJsonArray());
        }
    }
    // Once the app runs; false for any other screen.
    bool showAgentOffers(const QString& screen)
    {
        if (!isAgentOffer(screen)) return false;
        if (screen == QStringLiteral("proposalCalendar")) {
            desktop->proposals()->refresh(now);
            EXPECT_NE(shownStarting(QStringLiteral("proposalPiece-newEntry|")), nullptr) << "no proposal on the calendar";
            EXPECT_NE(shownStarting(QStringLiteral("proposalPiece-longer|")), nullptr) << "no proposed change on the calendar";
            return true;
        }
        EXPECT_TRUE(runUntil([&] { return model->tracker()->running().has_value(); }, 10000));
        if (screen.startsWith(QStringLiteral("agentDrift"))) {
            Quorvel::SplitAdvisor* splits = desktop->splits();
            // The statement an earlier run of the app kept when the timer
            // started: the split holds since then.
            const auto entry = model->tracker()->running();
            if (!entry) return true;
            splits->recordStatement(entry->id, Quorvel::SplitAdvisor::Statement{
                                                   Quorvel::SplitAdvisor::partsKey(QuorvelKit::splitParts(*entry)), entry->start});
            splits->linkRepository(QuorvelKit::ActivityRepository(docsCheckout, QStringLiteral("docs"),
                                                                  QStringLiteral("https://example.com/acme/docs.git"), true),
                                   QStringLiteral("p2"));
            QQuickItem* chip = shown(QStringLiteral("DriftChip"));
            EXPECT_NE(chip, nullptr) << "no drift chip";
            if (chip && screen == QStringLiteral("agentDriftMenu")) {
                click(chip);
                EXPECT_TRUE(runUntil([&] {
                    auto* menu = view->find<QObject>(QStringLiteral("driftMenu"));
                    return menu && menu->property("opened").toBool();
                }, 10000));
            }
            return true;
        }
        EXPECT_NE(shown(QStringLiteral("EarlierStartChip")), nullptr) << "no earlier start";
        return true;
    }

    // Shows the agents' screens; false for any other.
    //   agentTimer, agentEvidence: the entry's row with its split chip, and
    //     the evidence the chip opens when the pointer rests on it;
    //   agentEditor, agentChooseProject, agentBranchRules: the editor opened
    //     from the row, its split banner, the project picker of the repository
    //     on no project and web's branch rules;
    //   agentCalendar, agentActivity: the day with its activity lanes, and a
    //     run's details opened from its bar by the keys;
    //   agentReview, agentReviewLink: today's review, and the question for
    //     the repository's project opened from its button;
    //   previousEntries: the timer's description field with its list of
    //     previous entries as the user types;
    //   proposals, proposalEditor: what an agent proposed, opened from the
    //     timer's banner, and one proposal in the editor.
    bool showAgentWork(const QString& screen)
    {
        static const QStringList logScreens{QStringLiteral("agentTimer"),    QStringLiteral("agentEvidence"),
                                            QStringLiteral("agentEditor"),   QStringLiteral("agentChooseProject"),
                                            QStringLiteral("agentCalendar"), QStringLiteral("agentActivity"),
                                            QStringLiteral("agentReview"),   QStringLiteral("agentReviewLink"),
                                            QStringLiteral("agentBranchRules"),
                                            // The calendar's proposals, the timer's drift and earlier start.
                                            QStringLiteral("proposalCalendar"), QStringLiteral("agentDrift"),
                                            QStringLiteral("agentDriftMenu"), QStringLiteral("agentEarlierStart"),
                                            QStringLiteral("agentReviewDone")};
        static const QStringList otherScreens{QStringLiteral("previousEntries"), QStringLiteral("proposals"),
                                              QStringLiteral("proposalEditor")};
        if (!logScreens.contains(screen) && !otherScreens.contains(screen)) return false;
        const bool calendar = screen.startsWith(QStringLiteral("agentCalendar")) || screen == QStringLiteral("agentActivity");
        if (logScreens.contains(screen)) {
            seedAgentWork();
            if (HasFatalFailure()) return true;
            settings.setBetaFeatures(true);
            settings.setShowAgentActivity(true);
            seedAgentOffers(screen);
            if (HasFatalFailure()) return true;
        } else if (screen == QStringLiteral("previousEntries")) {
            seedWeek();
            seed(QStringLiteral("hostile"), QStringLiteral("<b>Client</b> call"), 20, 30);
        } else {
            seedWeek();
            server.proposals();
            proposeNewEntry(QStringLiteral("<b>Release</b> notes"));
        }
        open(calendar || screen == QStringLiteral("proposalCalendar") ? Quorvel::AppSection::calendar
                                                                        : Quorvel::AppSection::timer);
        if (HasFatalFailure()) return true;
        if (logScreens.contains(screen)) {
            linkWeb();
            if (HasFatalFailure()) return true;
        }
        if (showAgentOffers(screen)) return true;
        if (screen == QStringLiteral("agentTimer") || screen == QStringLiteral("agentEvidence")
            || screen == QStringLiteral("agentEditor") || screen == QStringLiteral("agentChooseProject")
            || screen == QStringLiteral("agentBranchRules")) {
            EXPECT_NE(shown(QStringLiteral("EntryRow:e1")), nullptr);
            // Looked up afresh each time: the list may make the row anew
            // while the advisor's days load.
            QQuickItem* root = readWindow()->contentItem();
            while (root->parentItem()) root = root->parentItem();
            QQuickItem* chip = nullptr;
            EXPECT_TRUE(runUntil([&] {
                QQuickItem* row = QuorvelTest::findShown(root, QStringLiteral("EntryRow:e1"));
                return row && (chip = QuorvelTest::findShown(row, QStringLiteral("chipButton")));
            }, 20000)) << "no split chip on the entry's row";
            if (!chip) return true;
            if (screen == QStringLiteral("agentEvidence")) {
                // The pointer rests on the chip.
                QTest::mouseMove(view->window(), QuorvelTest::centre(chip) - QPoint(6, 0));
                QTest::mouseMove(view->window(), QuorvelTest::centre(chip));
                EXPECT_TRUE(popupOpens(chip->parentItem(), QStringLiteral("evidencePopup"))) << "no evidence";
            }
            if (screen != QStringLiteral("agentTimer") && screen != QStringLiteral("agentEvidence")) {
                // A double click on the row opens its editor; one that lands
                // while the row is laid out again is clicked once more.
                QQuickItem* sheet = nullptr;
                for (int i = 0; i < 3 && !sheet; ++i) {
                    // The list may have made the row anew meanwhile.
                    QQuickItem* current = shown(QStringLiteral("EntryRow:e1"));
                    if (!current) break;
                    QTest::mouseDClick(view->window(), Qt::LeftButton, {},
                                       QuorvelTest::centre(current) - QPoint(current->width() / 4, 0));
                    runUntil([&] { return (sheet = QuorvelTest::openSheetContent(*view)) != nullptr; }, 4000);
                }
                EXPECT_NE(sheet, nullptr) << "the row's editor did not open";
                QQuickItem* choose = shown(QStringLiteral("chooseProject"));
                EXPECT_NE(choose, nullptr) << "no split banner with a repository on no project";
                if (screen == QStringLiteral("agentBranchRules")) {
                    QQuickItem* button = shown(QStringLiteral("branchRulesButton"));
                    EXPECT_NE(button, nullptr) << "web offers no branch rules";
                    click(button);
                    EXPECT_TRUE(runUntil([&] {
                        auto* sheet = view->find<QObject>(QStringLiteral("branchRulesSheet"));
                        return sheet && sheet->property("opened").toBool();
                    }, 10000));
                }
                if (choose && screen == QStringLiteral("agentChooseProject")) {
                    QQuickItem* button = QuorvelTest::findShown(choose, QStringLiteral("chooseProjectButton"));
                    EXPECT_NE(button, nullptr);
                    click(button);
                    EXPECT_TRUE(popupOpens(choose, QStringLiteral("choosePopup")));
                }
            }
        }
        if (calendar) {
            click(shown(QStringLiteral("mode-day")));
            if (HasFatalFailure()) return true;
            QQuickItem* bar = shownStarting(QStringLiteral("runBar-"));
            EXPECT_NE(bar, nullptr) << "no run of the agents in the day's activity lanes";
            EXPECT_NE(shownStarting(QStringLiteral("untrackedPiece-")), nullptr);
            if (bar && screen == QStringLiteral("agentActivity")) {
                // Tab reaches the bar; Return opens its details.
                for (int i = 0; i < 80 && !QuorvelTest::isWithin(focused(), bar); ++i) key(Qt::Key_Tab);
                EXPECT_EQ(focused(), bar);
                key(Qt::Key_Return);
                EXPECT_TRUE(popupOpens(bar, QStringLiteral("activityPopup")));
            }
        }
        if (screen == QStringLiteral("agentReview") || screen == QStringLiteral("agentReviewLink")
            || screen == QStringLiteral("agentReviewDone")) {
            desktop->setReviewing(Quorvel::ReviewScope{{model->tracker()->time().dayKey(now)}});
            QQuickItem* row = shown(QStringLiteral("row:split|e1"));
            EXPECT_NE(row, nullptr) << "no split offer of the entry in the review";
            EXPECT_NE(shownStarting(QStringLiteral("row:untracked|")), nullptr);
            if (row && screen == QStringLiteral("agentReviewLink")) {
                QQuickItem* question = QuorvelTest::findShown(row, QStringLiteral("question0"));
                EXPECT_NE(question, nullptr);
                click(question);
                EXPECT_TRUE(popupOpens(question, QStringLiteral("popover0")));
            }
            if (row && screen == QStringLiteral("agentReviewDone")) {
                // Both answered as a screen reader does: the split put off,
                // the stretch with nothing tracked added.
                EXPECT_TRUE(pressNamed(row, QStringLiteral("Not Now")));
                EXPECT_NE(shown(QStringLiteral("row:done|split|e1")), nullptr) << "the split stays waiting";
                QQuickItem* untracked = shownStarting(QStringLiteral("row:untracked|"));
                EXPECT_TRUE(untracked && pressNamed(untracked, QStringLiteral("Add Entry")));
                EXPECT_NE(shown(QStringLiteral("AllDone")), nullptr) << "the review is not done";
            }
        }
        if (screen == QStringLiteral("previousEntries")) {
            QQuickItem* field = shown(QStringLiteral("descriptionField"));
            EXPECT_NE(field, nullptr);
            if (!field) return true;
            click(field);
            QuorvelTest::typeText(view->window(), QStringLiteral("call"));
            EXPECT_NE(shown(QStringLiteral("suggestion:<b>Client</b> call")), nullptr) << "no previous entries";
        }
        if (screen == QStringLiteral("proposals") || screen == QStringLiteral("proposalEditor")) {
            desktop->proposals()->refresh(now);
            click(shown(QStringLiteral("bannerReview")));
            if (HasFatalFailure()) return true;
            EXPECT_NE(sheetContent(), nullptr);
            QQuickItem* edit = shown(QStringLiteral("editButton"));
            EXPECT_NE(edit, nullptr) << "no proposal in the review";
            if (edit && screen == QStringLiteral("proposalEditor")) {
                click(edit);
                EXPECT_TRUE(runUntil([&] {
                    auto* editor = view->find<QObject>(QStringLiteral("proposalEditor"));
                    return editor && editor->property("opened").toBool();
                }, 10000));
            }
        }
        return true;
    }

    // Each of `screens` against its rows of the table.
    void readsAsSpecified(QStringList screens);
    // No control or field of `screens` without a name.
    void controlsAreNamed(const QStringList& screens);

    void closeScreen()
    {
        walked = nullptr;
        palette.reset();
        closeTray();
        QuorvelTest::closeView(settingsView);
        QuorvelTest::closeView(view);
        desktop.reset();
        model.reset();
        // The agents' screens stand on the real clock, in a home of their own.
        agentHome.reset();
        now = minute(120);
        server.account().setTimeZone(email, QuorvelStandin::StandinAccount::timeZone());
    }

    std::unique_ptr<LoadedView> view;
    std::unique_ptr<LoadedView> settingsView;
    std::unique_ptr<Quorvel::QuickEntryController> palette;
    // The tray's item, its label and model, and the panel's window.
    void closeTray()
    {
        QuorvelTest::closeView(trayView);
        trayExtra.reset();
        trayLabel.reset();
        trayIcon.reset();
    }
    std::shared_ptr<QuorvelPlatform::MemoryTrayIcon> trayIcon;
    std::unique_ptr<Quorvel::MenuBarLabel> trayLabel;
    std::unique_ptr<Quorvel::MenuBarExtraModel> trayExtra;
    std::unique_ptr<LoadedView> trayView;
    QQuickWindow* walked = nullptr;
    Quorvel::Updates updates{false, QString(), {}};
    std::unique_ptr<QuorvelTest::HomeFolder> agentHome;
    QString agentZone;
    QString webCheckout;
    QString apiCheckout;
    QString docsCheckout;
};

// The roles a person reaches to act: each must be announced by a name.
bool isControl(const Element& e)
{
    static const QList<QAccessible::Role> controls{
        QAccessible::Button,   QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::EditableText,
        QAccessible::ComboBox, QAccessible::Slider,   QAccessible::SpinBox,     QAccessible::PageTab,
        QAccessible::MenuItem, QAccessible::ListItem, QAccessible::Dialog};
    return controls.contains(e.role) || (e.item && e.item->activeFocusOnTab());
}

// One text the app specifies for a screen reader, where it shows and how it
// reads: the element named `name` (or whose name begins with it when
// `prefix`) has this role, and this description, check state and press
// action where given. `absent` texts must not be in the tree at all.
struct Spoken {
    const char* screen;
    QString name;
    QAccessible::Role role;
    std::optional<QString> description = std::nullopt;
    std::optional<bool> checked = std::nullopt;
    bool pressable = false;
    bool prefix = false;
    bool absent = false;
};

// Every specified text on the screens this test opens, one row each.
const std::vector<Spoken>& spokenTexts()
{
    using R = QAccessible::Role;
    // The agents' evidence of "Homepage copy", which the chip, the banner,
    // the review and the evidence speak; the first run's bar.
    const QString agentSummary = QStringLiteral("Agent activity from 09:00 to 10:00: Website 30m, 7 prompts, with 2m the agent "
                                                "logs don't account for; ")
                               + hostileRepository + QStringLiteral(" 30m, 8 prompts. The work moved to ") + hostileRepository
                               + QStringLiteral(" at 09:30.");
    const QString agentChip = QStringLiteral("Split at 09:30, as agents worked: Website 0:30, ") + hostileRepository
                            + QStringLiteral(" 0:30");
    const QString agentRun = QStringLiteral("Claude Code, web, 09:02 to 09:28, 26m");
    static const std::vector<Spoken> rows{
        // The sidebar: the workspace menu's button, each section a row that is pressed.
        {"timer", QStringLiteral("Workspace: Work"), R::Button, {}, {}, true},
        {"timer", QStringLiteral("Timer"), R::ListItem, {}, {}, true},
        {"timer", QStringLiteral("Calendar"), R::ListItem, {}, {}, true},
        {"timer", QStringLiteral("Reports"), R::ListItem, {}, {}, true},
        {"timer", QStringLiteral("Projects"), R::ListItem, {}, {}, true},
        {"timer", QStringLiteral("Clients"), R::ListItem, {}, {}, true},
        {"timer", QStringLiteral("Tags"), R::ListItem, {}, {}, true},
        // The timer bar.
        {"timer", QStringLiteral("Start timer"), R::Button, {}, {}, true},
        {"timer", QStringLiteral("Description"), R::EditableText},
        {"timer", QStringLiteral("Choose project"), R::Button, {}, {}, true},
        {"timer", QStringLiteral("Choose tags"), R::Button, {}, {}, true},
        // A toggle: Qt reads a checkable button as a check box, "On"/"Off" its description.
        {"timer", QStringLiteral("Billable"), R::CheckBox, QStringLiteral("Off"), false},
        // The entry rows: the billable and lock symbols, the row as one element.
        {"timer", QStringLiteral("Billable"), R::Graphic},
        {"timer", QStringLiteral("Locked"), R::Graphic},
        {"timer", QStringLiteral("Client call, Website, Locked, Billable, "), R::ListItem, {}, {}, true, true},
        {"timer", QStringLiteral("Landing page, Locked, "), R::ListItem, {}, {}, true, true},
        {"timer", QStringLiteral("Planning, Split: Website 60%, Research 40%, Locked, Billable, "), R::ListItem, {}, {}, true, true},
        // The calendar: a block is one button, the lock of a day, no hour labels.
        {"calendar", QStringLiteral("Client call, Website, 10:50 \u2013 11:20, locked"), R::Button, {}, {}, true},
        {"calendar", QStringLiteral("Landing page, no project, 10:10 \u2013 10:40, locked"), R::Button, {}, {}, true},
        {"calendar", QStringLiteral("Planning, split: Website 60%, Research 40%, 11:30 \u2013 11:40, locked"), R::Button, {}, {}, true},
        {"calendar", QStringLiteral("Locked"), R::Graphic},
        {"calendar", QStringLiteral("09:00"), R::StaticText, {}, {}, false, false, true},
        {"calendar", QStringLiteral("13:00"), R::StaticText, {}, {}, false, false, true},
        // The sign-in form: the logo, the fields named by their labels.
        {"signin", QStringLiteral("Quorvel"), R::Graphic},
        {"signin", QStringLiteral("Email"), R::EditableText},
        {"signin", QStringLiteral("Password"), R::EditableText},
        // The entry editor: its sheet named by its title.
        {"editor", QStringLiteral("Time entry"), R::Dialog},
        {"editor", QStringLiteral("Description"), R::EditableText},
        {"editor", QStringLiteral("Date"), R::EditableText},
        // Its times named by their labels; their placeholder is no description.
        {"editor", QStringLiteral("Start"), R::EditableText, QString()},
        {"editor", QStringLiteral("End"), R::EditableText, QString()},
        // The report's filters: each menu's button by its bare label while
        // nothing is chosen, the description field by its label.
        {"reports", QStringLiteral("Project"), R::Button, {}, {}, true},
        {"reports", QStringLiteral("Client"), R::Button, {}, {}, true},
        {"reports", QStringLiteral("Tag"), R::Button, {}, {}, true},
        {"reports", QStringLiteral("Description contains"), R::EditableText},
        // The projects table.
        // Its status picker: a group of segments named by its hidden label.
        {"projects", QStringLiteral("Status"), R::Grouping},
        {"projects", QStringLiteral("Search projects or clients"), R::EditableText},
        {"projects", QStringLiteral("Billable"), R::Graphic},
        {"projects", QStringLiteral("Website, Billable, "), R::ListItem, {}, {}, true, true},
        // The timer bar's mode picker: its label hidden from view, its two segments.
        {"timer", QStringLiteral("Entry mode: Timer"), R::PageTabList},
        {"timer", QStringLiteral("Timer"), R::CheckBox, {}, true},
        {"timer", QStringLiteral("Add time manually"), R::CheckBox, {}, false},
        // The running timer: the bar's and the sidebar's controls, no start button or mode picker.
        {"running", QStringLiteral("Stop timer"), R::Button, {}, {}, true},
        {"running", QStringLiteral("Change start time"), R::Button, {}, {}, true},
        // The sidebar's timer while another section shows.
        {"sidebarTimer", QStringLiteral("Open the running timer"), R::Button, {}, {}, true},
        {"sidebarTimer", QStringLiteral("Stop timer"), R::Button, {}, {}, true},
        {"running", QStringLiteral("Description"), R::EditableText},
        {"running", QStringLiteral("Start timer"), R::Button, {}, {}, false, false, true},
        {"running", QStringLiteral("Entry mode: Timer"), R::PageTabList, {}, {}, false, false, true},
        // The manual form.
        {"manual", QStringLiteral("Entry mode: Add time manually"), R::PageTabList},
        {"manual", QStringLiteral("Add time manually"), R::CheckBox, {}, true},
        {"manual", QStringLiteral("Start time"), R::EditableText},
        {"manual", QStringLiteral("End time"), R::EditableText},
        {"manual", QStringLiteral("Duration"), R::EditableText},
        {"manual", QStringLiteral("Date"), R::EditableText},
        // The split editor in the entry editor: the divider, each part's controls.
        {"split", QStringLiteral("Time entry"), R::Dialog},
        {"split", QStringLiteral("Divider between Website and Research"), R::Slider, QStringLiteral("Website 60%, Research 40%")},
        {"split", QStringLiteral("Part 1: Website"), R::Button, {}, {}, true},
        {"split", QStringLiteral("Part 2: Research"), R::Button, {}, {}, true},
        {"split", QStringLiteral("Share of Website"), R::EditableText},
        {"split", QStringLiteral("Share of Research"), R::EditableText},
        {"split", QStringLiteral("Time on Website"), R::EditableText},
        {"split", QStringLiteral("Billable: Website"), R::CheckBox, QStringLiteral("On"), true},
        {"split", QStringLiteral("Billable: Research"), R::CheckBox, QStringLiteral("Off"), false},
        {"split", QStringLiteral("Remove Website from the split"), R::Button, {}, {}, true},
        {"split", QStringLiteral("Remove Research from the split"), R::Button, {}, {}, true},
        {"split", QStringLiteral("Add Project"), R::Button, {}, {}, true},
        {"split", QStringLiteral("Choose tags"), R::Button, {}, {}, true},
        // The clients and tags tables: each row one element, pressed.
        {"clients", QStringLiteral("Show archived"), R::CheckBox, {}, false},
        {"clients", QStringLiteral("Acme"), R::ListItem, {}, {}, true, true},
        {"tags", QStringLiteral("Urgent"), R::ListItem, {}, {}, true, true},
        // The calendar: the activity toggle, the week's steps, its view's
        // segments, a day's header read as one element.
        {"calendar", QStringLiteral("Agent activity"), R::CheckBox, QStringLiteral("Off"), false},
        {"calendar", QStringLiteral("Previous week"), R::Button, {}, {}, true},
        {"calendar", QStringLiteral("Today"), R::Button, {}, {}, true},
        {"calendar", QStringLiteral("Next week"), R::Button, {}, {}, true},
        {"calendar", QStringLiteral("Add Entry"), R::Button, {}, {}, true},
        {"calendar", QStringLiteral("View"), R::PageTabList},
        {"calendar", QStringLiteral("Day"), R::CheckBox, {}, false},
        {"calendar", QStringLiteral("Week"), R::CheckBox, {}, true},
        {"calendar", QStringLiteral("MON 7, 1h 10m"), R::StaticText},
        // The list's step back.
        {"timer", QStringLiteral("Load the Week Before"), R::Button, {}, {}, true},
        // The report: its kinds, the summary's chart and grouping.
        {"reports", QStringLiteral("Chart of the time by day"), R::Chart},
        {"reports", QStringLiteral("Group by"), R::ComboBox},
        {"reports", QStringLiteral("Then by"), R::ComboBox},
        // The report's kinds, and the detailed report's headers: the sorted
        // one says how, the others offer to sort.
        {"reports", QStringLiteral("Report"), R::PageTabList},
        {"reports", QStringLiteral("Summary"), R::CheckBox, {}, true},
        {"reports", QStringLiteral("Detailed"), R::CheckBox, {}, false},
        {"detailed", QStringLiteral("Detailed"), R::CheckBox, {}, true},
        {"detailed", QStringLiteral("Date, sorted descending"), R::Button, {}, {}, true},
        {"detailed", QStringLiteral("Sort by Duration"), R::Button, {}, {}, true},
        {"detailed", QStringLiteral("Sort by Description"), R::Button, {}, {}, true},
        // The day review: its steps and its view's segments.
        {"review", QStringLiteral("Previous day"), R::Button, {}, {}, true},
        {"review", QStringLiteral("Next day"), R::Button, {}, {}, true},
        {"review", QStringLiteral("View"), R::PageTabList},
        {"review", QStringLiteral("Day"), R::CheckBox, {}, true},
        {"review", QStringLiteral("Week"), R::CheckBox, {}, false},
        // The agents' work of today, read from their logs (web is Website's,
        // the other repository is on no project and named with markup, read
        // as typed). The entry row's split chip: its label, the evidence as
        // its hint; the evidence it opens, one element joining its labels.
        {"agentTimer", agentChip, R::Button, agentSummary, {}, true},
        {"agentEvidence", agentChip, R::Dialog},
        {"agentEvidence",
         agentSummary + QStringLiteral(", Website, 7 prompts \u00B7 30m, ") + hostileRepository
             + QStringLiteral(", 8 prompts \u00B7 30m, Hatched: 2m the logs don't account for, which stays on Website."),
         R::StaticText},
        {"agentEvidence", QStringLiteral("7 prompts \u00B7 30m"), R::StaticText, {}, {}, false, false, true},
        // The editor's split banner: its buttons, the strip (its times inside
        // it), the repository's "Choose Project", web's branch rules; the
        // picker that "Choose Project" opens.
        {"agentEditor", QStringLiteral("Keep as Is"), R::Button, {}, {}, true},
        {"agentEditor", QStringLiteral("Split 50 \u00B7 50"), R::Button, {}, {}, true},
        {"agentEditor", QStringLiteral("Split at 09:30"), R::Button, {}, {}, true},
        {"agentEditor", agentSummary, R::Graphic},
        {"agentEditor", QStringLiteral("09:00"), R::StaticText, {}, {}, false, false, true},
        {"agentEditor", QStringLiteral("Choose Project"), R::Button, {}, {}, true},
        {"agentEditor", QStringLiteral("Different Projects by Branch in web"), R::Button, {}, {}, true},
        {"agentChooseProject", QStringLiteral("Choose Project"), R::Dialog},
        {"agentChooseProject", QStringLiteral("Which project is ") + hostileRepository + QStringLiteral(" for?"), R::EditableText},
        {"agentChooseProject", QStringLiteral("Ignore repository"), R::Button, {}, {}, true},
        {"agentBranchRules", QStringLiteral("Different Projects by Branch"), R::Dialog},
        {"agentBranchRules", QStringLiteral("Add Rule"), R::Button, {}, {}, true},
        // The calendar's day with the activity lanes: each bar one button,
        // the day's focus in its header, no clock chip; a run's details
        // opened from its bar by the keys, named as the bar.
        {"agentCalendar", QStringLiteral("Agent activity"), R::CheckBox, QStringLiteral("On"), true},
        {"agentCalendar", QStringLiteral("Focus, 09:02 to 10:13, web 28m, ") + hostileRepository + QStringLiteral(" 43m"), R::Button,
         {}, {}, true},
        {"agentCalendar", QStringLiteral("Focus, 11:02 to 11:53, web 51m"), R::Button, {}, {}, true},
        {"agentCalendar", agentRun, R::Button, {}, {}, true},
        {"agentCalendar", QStringLiteral("Claude Code, ") + hostileRepository + QStringLiteral(", 09:30 to 09:58, 28m"), R::Button, {},
         {}, true},
        {"agentCalendar", QStringLiteral("Focus in agent logs, 2h 02m"), R::StaticText},
        {"agentCalendar", QStringLiteral("2h 02m"), R::StaticText, {}, {}, false, false, true},
        {"agentCalendar", QStringLiteral("Website \u00B7 11:02\u201311:53, Agents at work \u00B7 not tracked"), R::Button,
         QStringLiteral("Agents were at work 11:02\u201311:53 with nothing tracked. Click to add an entry for it."), {}, true},
        {"agentActivity", agentRun, R::Dialog},
        {"agentActivity", hostileTitle, R::StaticText},
        // Today's review: the progress as one element, each item's change
        // line, the evidence strip, the question for the repository's
        // project and the picker it opens, the buttons, the key hints.
        {"agentReview", QStringLiteral("Reviewed"), R::ProgressBar, QStringLiteral("0 of 2 done")},
        // Each card by its title and times.
        {"agentReview", QStringLiteral("Homepage copy, 09:00 \u2013 10:00"), R::Grouping},
        {"agentReview", QStringLiteral("Not tracked, 11:02 \u2013 11:53"), R::Grouping},
        {"agentReview", QStringLiteral("0 of 2 done"), R::StaticText, {}, {}, false, false, true},
        {"agentReview",
         QStringLiteral("Website 1h 00m becomes 2 entries: Website 09:00 to 09:30, ") + hostileRepository
             + QStringLiteral(" 09:30 to 10:00"),
         R::StaticText},
        {"agentReview", QStringLiteral("Nothing tracked becomes a new entry, Website 51m"), R::StaticText},
        {"agentReview", agentSummary, R::Graphic},
        {"agentReview", QStringLiteral("Choose a project for ") + hostileRepository, R::Button, {}, {}, true},
        {"agentReview", QStringLiteral("Not Now"), R::Button, {}, {}, true},
        {"agentReview", QStringLiteral("Change\u2026"), R::Button, {}, {}, true},
        {"agentReview", QStringLiteral("Add Entry"), R::Button, {}, {}, true},
        {"agentReview", QStringLiteral("\u21A9 Take"), R::StaticText},
        {"agentReview", QStringLiteral("\u232B Not Now"), R::StaticText},
        {"agentReviewLink", QStringLiteral("Choose a project for ") + hostileRepository, R::Dialog},
        {"agentReviewLink", QStringLiteral("Which project is ") + hostileRepository + QStringLiteral(" for?"), R::EditableText},
        // The description field's previous entries as the user types: one
        // list named as its header, each entry a button read as typed.
        {"previousEntries", QStringLiteral("Previous entries"), R::List},
        {"previousEntries", QStringLiteral("Client call, Website"), R::Button, {}, {}, true},
        {"previousEntries", QStringLiteral("<b>Client</b> call"), R::Button, {}, {}, true},
        // What an agent proposed, opened from the timer's banner: the banner
        // as one element, the review named by its title, a proposal's card
        // (its description as typed) and buttons; the proposal in the editor.
        {"proposals", QStringLiteral("Codex proposed "), R::StaticText, {}, {}, false, true},
        {"proposals", QStringLiteral("Proposed by Codex"), R::Dialog},
        {"proposals", QStringLiteral("<b>Release</b> notes"), R::Grouping},
        {"proposals", QStringLiteral("Add"), R::Button, {}, {}, true},
        {"proposals", QStringLiteral("Edit\u2026"), R::Button, {}, {}, true},
        {"proposals", QStringLiteral("Discard"), R::Button, {}, {}, true},
        {"proposals", QStringLiteral("Discard All"), R::Button, {}, {}, true},
        {"proposals", QStringLiteral("Add All"), R::Button, {}, {}, true},
        {"proposalEditor", QStringLiteral("New time entry"), R::Dialog},
        {"proposalEditor", QStringLiteral("Description"), R::EditableText},
        // ---- The offers over the agents' work.
        // The calendar's waiting proposals: each piece one button joining
        // its lines (the description as typed), who proposed it as its hint,
        // pressed to review; the late morning's work under the new entry is
        // not offered as untracked as well. The day's untracked work reads
        // as one element too.
        {"proposalCalendar", QStringLiteral("<b>Release</b> notes, Proposed \u00B7 not saved"), R::Button,
         QStringLiteral("Proposed by Codex. Click to review."), {}, true},
        {"proposalCalendar", QStringLiteral("Homepage copy, Proposed change \u00B7 not applied"), R::Button,
         QStringLiteral("Proposed by an agent. Click to review."), {}, true},
        {"proposalCalendar", QStringLiteral("Proposed \u00B7 not saved"), R::StaticText, {}, {}, false, false, true},
        {"proposalCalendar", QStringLiteral("Proposed change \u00B7 not applied"), R::StaticText, {}, {}, false, false, true},
        {"proposalCalendar", QStringLiteral("Website \u00B7 11:02"), R::Button, {}, {}, false, true, true},
        {"agentCalendar", QStringLiteral("Agents at work \u00B7 not tracked"), R::StaticText, {}, {}, false, false, true},
        // The running timer's drift: the chip by its action, the statement
        // and question its hint; its menu's statement, action, review and
        // "Not Now".
        {"agentDrift", QStringLiteral("End Split at 10:55"), R::Button,
         QStringLiteral("Research has been quiet since 10:55. End the split then and continue on Website?"), {}, true},
        {"agentDriftMenu", QStringLiteral("Research has been quiet since 10:55"), R::MenuItem},
        {"agentDriftMenu", QStringLiteral("End Split at 10:55"), R::MenuItem, {}, {}, true},
        {"agentDriftMenu", QStringLiteral("Review\u2026"), R::MenuItem, {}, {}, true},
        {"agentDriftMenu", QStringLiteral("Not Now"), R::MenuItem, {}, {}, true},
        // Its earlier start: the title without its question mark, the help
        // its hint.
        {"agentEarlierStart", QStringLiteral("Start Website at 12:20"), R::Button,
         QStringLiteral("Agents were working in Website from 12:20 with nothing tracked. Click to start the timer at 12:20 on "
                        "Website."),
         {}, true},
        {"agentEarlierStart", QStringLiteral("Start Website at 12:20?"), R::StaticText, {}, {}, false, false, true},
        // The agent-logs onboarding in the main window's sheet.
        {"onboarding", QStringLiteral("Step 1 of 3"), R::StaticText},
        // The palette over a running timer: its field with its hint, the running card.
        {"palette", QStringLiteral("Quick entry"), R::EditableText,
         QStringLiteral("Type @ for a project, # for a tag, $ for billable, and a time at the end, such as since 9:40 or 9:00-10:30.")},
        {"palette", QStringLiteral("Running for"), R::StaticText, QStringLiteral("0:10:00")},
        // The settings window's tabs, their bar named by the window.
        {"settings", QStringLiteral("Settings"), R::PageTabList},
        {"settings", QStringLiteral("General"), R::PageTab, {}, {}, true},
        {"settings", QStringLiteral("Account"), R::PageTab, {}, {}, true},
        // Its agents' repositories: a linked one by its project, its branch rules, an ignored one.
        {"settings", QStringLiteral("monorepo: Research"), R::Button, {}, {}, true},
        {"settings", QStringLiteral("Branches (1)\u2026"), R::Button, {}, {}, true},
        {"settings", QStringLiteral("Stop ignoring secret"), R::Button, {}, {}, true},
        // The reminders' days by their full names, the shortcuts' remove buttons.
        {"settings", QStringLiteral("Monday"), R::CheckBox},
        {"settings", QStringLiteral("Sunday"), R::CheckBox},
        {"settings", QStringLiteral("Remove the shortcut"), R::Button, QStringLiteral("Quick entry"), {}, true},
        // Each shortcut's buttons say which action they are for.
        {"settings", QStringLiteral("Meta+Ctrl+Alt+K"), R::Button, QStringLiteral("Quick entry"), {}, true},
        {"settings", QStringLiteral("Meta+Ctrl+Alt+S"), R::Button, QStringLiteral("Start or stop the timer"), {}, true},
        {"settings", QStringLiteral("When away for"), R::ComboBox},
        // The Account tab: its fields named by their rows' labels, the
        // password fields too.
        {"settingsAccount", QStringLiteral("Account"), R::PageTab, {}, {}, true},
        {"settingsAccount", QStringLiteral("Full name"), R::EditableText},
        {"settingsAccount", QStringLiteral("Time zone"), R::ComboBox},
        {"settingsAccount", QStringLiteral("Current password"), R::EditableText},
        {"settingsAccount", QStringLiteral("New password"), R::EditableText},
        {"settingsAccount", QStringLiteral("Repeat the new password"), R::EditableText},
        // ---- The palette's chips and pages, the tray panel, the onboarding's
        // later steps, the summary's groups, the project editor's colours and
        // the range popover's calendars.
        // The palette's chips: the strip, each pick by its name (one that
        // looks like markup read as typed) with its remove button; the chosen
        // row (checked) with its primary action as its hint; a footer hint
        // read by its label, never by its key caps.
        {"paletteChips", QStringLiteral("Picked for the entry"), R::Grouping},
        {"paletteChips", QStringLiteral("Website"), R::StaticText},
        {"paletteChips", QStringLiteral("Remove Website"), R::Button, {}, {}, true},
        {"paletteChips", QStringLiteral("<b>x</b>"), R::StaticText},
        {"paletteChips", QStringLiteral("Remove tag <b>x</b>"), R::Button, {}, {}, true},
        {"paletteChips", QStringLiteral("Start \u201CReview\u201D, Website \u00B7 #<b>x</b> \u00B7 Billable"), R::Button,
         QStringLiteral("Can\u2019t save"), true, true, true},
        {"paletteChips", QStringLiteral("Can\u2019t save"), R::StaticText},
        {"paletteChips", QStringLiteral("esc"), R::StaticText, {}, {}, false, false, true},
        {"paletteChips", QStringLiteral("\u21A9"), R::StaticText, {}, {}, false, false, true},
        // A page: its back button and title, the split bar as one element,
        // the section's title a heading, the part rows, the back hint.
        {"paletteSplit", QStringLiteral("Back"), R::Button, {}, {}, true},
        {"paletteSplit", QStringLiteral("Split \u201CPlanning\u201D"), R::StaticText},
        {"paletteSplit", QStringLiteral("Split: Website 60%, Research 40%"), R::StaticText},
        {"paletteSplit", QStringLiteral("TIME BEFORE 8 JANUARY 2030 IS LOCKED"), R::Heading, {}, {}, false, true},
        {"paletteSplit", QStringLiteral("Website, 0:06"), R::Button, QStringLiteral("Can\u2019t save"), true, true, true},
        {"paletteSplit", QStringLiteral("Research, 0:04"), R::Button, QStringLiteral("Can\u2019t save"), false, true, true},
        {"paletteSplit", QStringLiteral("Back"), R::StaticText},
        {"paletteSplit", QStringLiteral("\u2190"), R::StaticText, {}, {}, false, false, true},
        {"paletteSplit", QStringLiteral("+"), R::StaticText, {}, {}, false, false, true},
        // The tags page over the running timer: a tag on it reads "On".
        {"paletteTags", QStringLiteral("Tags"), R::StaticText},
        {"paletteTags", QStringLiteral("<b>x</b>, On"), R::Button, QStringLiteral("Remove"), {}, true},
        {"paletteTags", QStringLiteral("Urgent"), R::Button, QStringLiteral("Add"), {}, true},
        // The tray panel: idle, its field and Start, the recent entries by
        // their faces; running, Stop and no Start.
        {"tray", QStringLiteral("Description"), R::EditableText, QStringLiteral("What are you working on?")},
        {"tray", QStringLiteral("Start timer"), R::Button, {}, {}, true},
        {"tray", QStringLiteral("Client call, Website"), R::Button, QStringLiteral("Continue"), {}, true},
        {"tray", QStringLiteral("Quick Entry\u2026"), R::Button, {}, {}, true},
        {"tray", QStringLiteral("Open Quorvel"), R::Button, {}, {}, true},
        {"tray", QStringLiteral("Quit"), R::Button, {}, {}, true},
        {"tray", QStringLiteral("Stop timer"), R::Button, {}, {}, false, false, true},
        {"trayRunning", QStringLiteral("Stop timer"), R::Button, {}, {}, true},
        {"trayRunning", QStringLiteral("Start timer"), R::Button, {}, {}, false, false, true},
        // The onboarding's link step: the sheet by its heading, the step
        // dots, each repository's picker (a name that looks like markup read
        // as typed) and branch rules; its review step.
        {"onboardingLink", QStringLiteral("Link repositories to projects"), R::Dialog},
        {"onboardingLink", QStringLiteral("Step 2 of 3"), R::StaticText},
        {"onboardingLink", QStringLiteral("Project for website"), R::ComboBox},
        {"onboardingLink", QStringLiteral("Project for <b>x</b>"), R::ComboBox},
        {"onboardingLink", QStringLiteral("Branches\u2026"), R::Button, {}, {}, true},
        {"onboardingLink", QStringLiteral("Back"), R::Button, {}, {}, true},
        {"onboardingLink", QStringLiteral("Link 1 Repository"), R::Button, {}, {}, true},
        {"onboardingReview", QStringLiteral("Nothing to review from the last 7 days"), R::Dialog},
        {"onboardingReview", QStringLiteral("Step 3 of 3"), R::StaticText},
        {"onboardingReview", QStringLiteral("Done"), R::Button, {}, {}, true},
        // The summary's groups: "Expand all", each group's disclosure by what
        // it does; all open, "Collapse all" and each group's "Collapse".
        {"reportGroups", QStringLiteral("Expand all"), R::Button, {}, {}, true},
        {"reportGroups", QStringLiteral("Expand Website"), R::Button, {}, {}, true},
        {"reportGroups", QStringLiteral("Expand No project"), R::Button, {}, {}, true},
        {"reportGroups", QStringLiteral("Website, 0:40:00, 57%"), R::Row},
        {"reportGroupsOpen", QStringLiteral("Collapse all"), R::Button, {}, {}, true},
        {"reportGroupsOpen", QStringLiteral("Collapse Website"), R::Button, {}, {}, true},
        {"reportGroupsOpen", QStringLiteral("Collapse No project"), R::Button, {}, {}, true},
        // The project editor: the sheet by its title, each colour's swatch by
        // its text, the new project's colour checked.
        {"projectEditor", QStringLiteral("New project"), R::Dialog},
        {"projectEditor", QStringLiteral("#0B83D9"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#9E5BD9"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#D94182"), R::CheckBox, {}, true, true},
        {"projectEditor", QStringLiteral("#E36A00"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#BF7000"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#2DA608"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#06A893"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#C9806B"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#465BB3"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#990099"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#C7AF14"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#566614"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#D92B2B"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#525266"), R::CheckBox, {}, false, true},
        {"projectEditor", QStringLiteral("#991102"), R::CheckBox, {}, false, true},
        // The range popover: its calendars by their labels, each day a button
        // named by its date, checked while chosen.
        {"rangePopover", QStringLiteral("From"), R::Grouping},
        {"rangePopover", QStringLiteral("To"), R::Grouping},
        {"rangePopover", QStringLiteral("Monday, 7 January 2030"), R::Button, {}, true, true},
        {"rangePopover", QStringLiteral("Tuesday, 8 January 2030"), R::Button, {}, false, true},
        // ---- The sync conflicts and the day review's answered items.
        // The toolbar's button by its text, its help as its description; the
        // popover it opens named as the button; each conflict's columns (the
        // descriptions as typed, "Deleted" for the one deleted here) and
        // buttons.
        {"conflicts", QStringLiteral("2 changes to review"), R::Button,
         QStringLiteral("These entries changed on another device after you changed them here. Choose which version to keep."), {},
         true},
        {"conflicts", QStringLiteral("2 changes to review"), R::Dialog},
        {"conflicts", QStringLiteral("Changed on another device"), R::StaticText},
        {"conflicts", QStringLiteral("These entries changed elsewhere after you changed them here. Choose which version to keep."),
         R::StaticText},
        {"conflicts", QStringLiteral("Yours"), R::StaticText},
        {"conflicts", QStringLiteral("On the server"), R::StaticText},
        {"conflicts", QStringLiteral("<b>Draft</b> notes (mine)"), R::StaticText},
        {"conflicts", QStringLiteral("<b>Draft</b> notes, edited elsewhere"), R::StaticText},
        {"conflicts", QStringLiteral("Today, 10:00\u201310:05"), R::StaticText},
        {"conflicts", QStringLiteral("Deleted"), R::StaticText},
        {"conflicts", QStringLiteral("Planning, moved"), R::StaticText},
        {"conflicts", QStringLiteral("Today, 11:42\u201311:46"), R::StaticText},
        {"conflicts", QStringLiteral("Keep mine"), R::Button, {}, {}, true},
        {"conflicts", QStringLiteral("Keep theirs"), R::Button, {}, {}, true},
        {"conflicts", QStringLiteral("Done"), R::Button, {}, {}, true},
        // Today's review with both items answered, pressed as a screen reader
        // does: the put-off split and the stretch added, each its title, its
        // times where it has them and its Undo named by the title with its
        // help; the banner read as one element in plain words.
        {"agentReviewDone", QStringLiteral("Reviewed"), R::ProgressBar, QStringLiteral("2 of 2 done")},
        {"agentReviewDone", QStringLiteral("All done. Everything here is answered. Undo works until you close the review."),
         R::StaticText},
        {"agentReviewDone", QStringLiteral("<b>All done"), R::StaticText, {}, {}, false, true, true},
        {"agentReviewDone", QStringLiteral("Not Now"), R::StaticText},
        {"agentReviewDone", QStringLiteral("09:00\u201310:00 \u00B7 Homepage copy"), R::StaticText},
        {"agentReviewDone", QStringLiteral("Undo: Not Now"), R::Button, QStringLiteral("Bring it back into the review"), {}, true},
        {"agentReviewDone", QStringLiteral("Added Website 11:02\u201311:53"), R::StaticText},
        {"agentReviewDone", QStringLiteral("Undo: Added Website 11:02\u201311:53"), R::Button,
         QStringLiteral("Put the time back as it was"), {}, true},
    };
    return rows;
}

std::string describe(const std::vector<Element>& elements)
{
    std::string text;
    for (const Element& e : elements)
        text += QStringLiteral("  0x%1 \"%2\" \"%3\"\n").arg(int(e.role), 0, 16).arg(e.name, e.description).toStdString();
    return text;
}

} // namespace

// The screens of the agents' work and proposals, and the previous entries:
// they run in a fixture of their own, first, as the advisor's state of the
// other screens' days would stand in their way.
bool isAgentScreen(const QString& screen)
{
    return screen.startsWith(QStringLiteral("agent")) || screen.startsWith(QStringLiteral("proposal"))
        || screen == QStringLiteral("previousEntries");
}

// Each screen's tree holds every text specified for it, with its role,
// description, check state and action, and none that is to stay hidden.
TEST_F(Accessibility, EveryScreenReadsAsSpecified)
{
    QStringList screens;
    for (const Spoken& row : spokenTexts())
        if (!screens.contains(QString::fromLatin1(row.screen)) && !isAgentScreen(QString::fromLatin1(row.screen)))
            screens.push_back(QString::fromLatin1(row.screen));
    readsAsSpecified(screens);
}

// The same for the screens of the agents' work, what they propose and the
// previous entries.
TEST_F(Accessibility, TheAgentsWorkReadsAsSpecified)
{
    QStringList screens;
    for (const Spoken& row : spokenTexts())
        if (!screens.contains(QString::fromLatin1(row.screen)) && isAgentScreen(QString::fromLatin1(row.screen)))
            screens.push_back(QString::fromLatin1(row.screen));
    readsAsSpecified(screens);
}

void Accessibility::readsAsSpecified(QStringList screens)
{
    // The sign-in form first, the screens with a running timer last.
    screens.removeAll(QStringLiteral("signin"));
    screens.prepend(QStringLiteral("signin"));
    for (const QString& running : {QStringLiteral("running"), QStringLiteral("sidebarTimer"), QStringLiteral("palette"),
                                   QStringLiteral("trayRunning"), QStringLiteral("paletteTags")})
        if (screens.removeAll(running) > 0) screens.append(running);
    // The conflicts stay in the outbox: they come last of all.
    if (screens.removeAll(QStringLiteral("conflicts")) > 0) screens.append(QStringLiteral("conflicts"));
    for (const QString& screen : screens) {
        SCOPED_TRACE(screen.toStdString());
        show(screen);
        ASSERT_FALSE(HasFatalFailure());
        std::vector<Element> all;
        // The tree settles as the screen's loads land.
        runUntil([&] {
            all = elements();
            return std::all_of(spokenTexts().begin(), spokenTexts().end(), [&](const Spoken& row) {
                if (QString::fromLatin1(row.screen) != screen || row.absent) return true;
                return std::any_of(all.begin(), all.end(), [&](const Element& e) {
                    return row.prefix ? e.name.startsWith(row.name) : e.name == row.name;
                });
            });
        }, 10000);
        for (const Spoken& row : spokenTexts()) {
            if (QString::fromLatin1(row.screen) != screen) continue;
            SCOPED_TRACE(row.name.toStdString());
            std::vector<const Element*> named;
            for (const Element& e : all)
                if (row.prefix ? e.name.startsWith(row.name) : e.name == row.name) named.push_back(&e);
            if (row.absent) {
                EXPECT_TRUE(named.empty()) << describe(all);
                continue;
            }
            const auto match = std::find_if(named.begin(), named.end(), [&](const Element* e) { return e->role == row.role; });
            if (match == named.end()) {
                ADD_FAILURE() << "no element of role 0x" << std::hex << int(row.role) << "\n" << describe(all);
                continue;
            }
            const Element& e = **match;
            if (row.description) {
                EXPECT_EQ(e.description, *row.description);
            }
            if (row.checked) {
                EXPECT_TRUE(e.state.checkable);
                EXPECT_EQ(bool(e.state.checked), *row.checked);
            }
            EXPECT_TRUE(!row.pressable || e.actions.contains(QAccessibleActionInterface::pressAction()));
        }
        closeScreen();
    }
}

// No control or field on any screen is announced without a name.
TEST_F(Accessibility, NoControlIsUnnamed)
{
    controlsAreNamed(
         {QStringLiteral("signin"), QStringLiteral("timer"), QStringLiteral("manual"), QStringLiteral("editor"),
          QStringLiteral("split"), QStringLiteral("calendar"), QStringLiteral("reports"), QStringLiteral("detailed"),
          QStringLiteral("projects"),
          QStringLiteral("clients"), QStringLiteral("tags"), QStringLiteral("review"), QStringLiteral("onboarding"),
          QStringLiteral("settings"), QStringLiteral("settingsAccount"), QStringLiteral("paletteChips"), QStringLiteral("paletteSplit"), QStringLiteral("tray"),
          QStringLiteral("onboardingLink"), QStringLiteral("onboardingReview"), QStringLiteral("reportGroupsOpen"),
          QStringLiteral("projectEditor"), QStringLiteral("rangePopover"), QStringLiteral("running"),
          QStringLiteral("sidebarTimer"), QStringLiteral("palette"), QStringLiteral("trayRunning"), QStringLiteral("paletteTags"),
          QStringLiteral("conflicts")});
}

// Nor on the screens of the agents' work, what they propose and the previous
// entries.
TEST_F(Accessibility, NoControlOfTheAgentsWorkIsUnnamed)
{
    controlsAreNamed({QStringLiteral("agentTimer"), QStringLiteral("agentEvidence"), QStringLiteral("agentEditor"),
                      QStringLiteral("agentChooseProject"), QStringLiteral("agentBranchRules"), QStringLiteral("agentCalendar"),
                      QStringLiteral("agentActivity"), QStringLiteral("agentReview"), QStringLiteral("agentReviewLink"),
                      QStringLiteral("previousEntries"), QStringLiteral("proposals"), QStringLiteral("proposalEditor"),
                      QStringLiteral("proposalCalendar"), QStringLiteral("agentDrift"), QStringLiteral("agentDriftMenu"),
                      QStringLiteral("agentEarlierStart"), QStringLiteral("agentReviewDone")});
}

void Accessibility::controlsAreNamed(const QStringList& screens)
{
    for (const QString& screen : screens) {
        SCOPED_TRACE(screen.toStdString());
        show(screen);
        ASSERT_FALSE(HasFatalFailure());
        int controls = 0;
        for (const Element& e : elements()) {
            // A disabled field still reads its text, so it needs its name too.
            if (!isControl(e) || (e.state.disabled && e.role != QAccessible::EditableText)) continue;
            ++controls;
            EXPECT_FALSE(e.name.trimmed().isEmpty())
                << "role 0x" << std::hex << int(e.role) << " " << (e.item ? e.item->metaObject()->className() : "")
                << " \"" << (e.item ? e.item->objectName().toStdString() : std::string()) << "\"";
        }
        // The sidebar's sections alone are seven; the sign-in form has its
        // two fields, the palette its field, the settings window its tabs.
        const bool ownWindow = screen.startsWith(QStringLiteral("palette")) || screen.startsWith(QStringLiteral("tray"))
                            || screen.startsWith(QStringLiteral("settings"));
        EXPECT_GE(controls, screen == QStringLiteral("signin") || ownWindow ? 1 : 7);
        closeScreen();
    }
}

// The texts an element that reads as one shows (its labels and plain texts,
// not those of a control inside it, which is an element of its own).
QStringList shownTexts(const QQuickItem* item)
{
    QStringList texts;
    for (QQuickItem* child : item->childItems()) {
        if (!child->isVisible() || child->inherits("QQuickControl")) continue;
        if (child->inherits("QQuickText") && !child->property("text").toString().isEmpty())
            texts.push_back(child->property("text").toString());
        texts += shownTexts(child);
    }
    return texts;
}

// An element that reads as one hides the texts it shows: no element inside
// it is named by one of them, so a screen reader's review mode reads each
// once. Each element by its object name's start or its view's type.
TEST_F(Accessibility, CombinedElementsHideTheirTexts)
{
    struct Combined {
        const char* screen;
        const char* item;
    };
    const std::vector<Combined> combined{
        {"timer", "EntryRow:"},     {"timer", "workspaceButton"}, {"calendar", "CalendarDayHeader"},
        {"onboarding", "Tile"},     {"onboardingReview", "Way"},
    };
    const auto isCombined = [](const QQuickItem* item, const char* key) {
        const QString start = QString::fromLatin1(key);
        return item->objectName().startsWith(start)
            || QString::fromLatin1(item->metaObject()->className()).startsWith(start + QStringLiteral("_QML"));
    };
    QStringList screens;
    for (const Combined& row : combined)
        if (!screens.contains(QString::fromLatin1(row.screen))) screens.push_back(QString::fromLatin1(row.screen));
    for (const QString& screen : screens) {
        SCOPED_TRACE(screen.toStdString());
        show(screen);
        ASSERT_FALSE(HasFatalFailure());
        for (const Combined& row : combined) {
            if (QString::fromLatin1(row.screen) != screen) continue;
            SCOPED_TRACE(row.item);
            std::vector<Element> all;
            // The tree settles as the screen's loads land.
            runUntil([&] {
                all = elements();
                return std::any_of(all.begin(), all.end(), [&](const Element& e) {
                    return e.item && isCombined(e.item, row.item) && !shownTexts(e.item).isEmpty();
                });
            }, 10000);
            int checked = 0;
            for (const Element& e : all) {
                if (!e.item || !isCombined(e.item, row.item)) continue;
                const QStringList texts = shownTexts(e.item);
                if (texts.isEmpty()) continue;
                ++checked;
                for (const Element& inner : all)
                    if (inner.item && inner.item != e.item && e.item->isAncestorOf(inner.item))
                        EXPECT_FALSE(texts.contains(inner.name))
                            << "\"" << e.name.toStdString() << "\" reads \"" << inner.name.toStdString() << "\" again";
            }
            EXPECT_GT(checked, 0) << describe(all);
        }
        closeScreen();
    }
}

// What a person typed into the password field cannot be read back.
TEST_F(Accessibility, ThePasswordCannotBeReadBack)
{
    show(QStringLiteral("signin"));
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* field = shown(QStringLiteral("password"));
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, QuorvelTest::centre(field));
    ASSERT_TRUE(runUntil([&] { return field->hasActiveFocus(); }));
    const QString secret = QStringLiteral("hunter2secret");
    QuorvelTest::typeText(view->window(), secret);
    ASSERT_EQ(field->property("text").toString(), secret);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Password"));
    EXPECT_TRUE(node->state().passwordEdit);
    for (const auto kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
        EXPECT_FALSE(node->text(kind).contains(QStringLiteral("hunter"))) << int(kind);
    if (QAccessibleTextInterface* text = node->textInterface()) {
        EXPECT_FALSE(text->text(0, text->characterCount()).contains(QStringLiteral("hunter")));
        int start = 0, end = 0;
        EXPECT_FALSE(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end).contains(QStringLiteral("hunter")));
        text->setSelection(0, 0, text->characterCount());
        EXPECT_FALSE(text->text(0, -1).contains(QStringLiteral("hunter")));
    }
}

// The calendar from the keyboard: Tab reaches a block, the arrows go to the
// next and back, Return opens the editor on the block's entry.
TEST_F(Accessibility, CalendarBlocksTakeTheKeys)
{
    show(QStringLiteral("calendar"));
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* first = shown(QStringLiteral("calendarBlock-done|2030-01-07"));
    QQuickItem* second = shown(QStringLiteral("calendarBlock-paid|2030-01-07"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (int i = 0; i < 40 && focused() != first && focused() != second; ++i) key(Qt::Key_Tab);
    ASSERT_TRUE(focused() == first || focused() == second);
    key(focused() == first ? Qt::Key_Down : Qt::Key_Up);
    // From the earlier block Down goes to the later one, Up comes back.
    if (focused() == second) {
        key(Qt::Key_Up);
        EXPECT_EQ(focused(), first);
        key(Qt::Key_Right);
    }
    ASSERT_EQ(focused(), second);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(second)->state().focused);
    key(Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return model->isEditing(); }));
    EXPECT_EQ(model->editing()->entry ? model->editing()->entry->id : QString(), QStringLiteral("paid"));
}

// A catalog table from the keyboard: the row the arrows choose has the keys,
// so a screen reader hears it, and Return is its primary action.
TEST_F(Accessibility, CatalogRowsTakeTheKeys)
{
    show(QStringLiteral("projects"));
    ASSERT_FALSE(HasFatalFailure());
    auto* rows = view->find<QQuickItem>(QStringLiteral("rows"));
    ASSERT_NE(rows, nullptr);
    for (int i = 0; i < 40 && !QuorvelTest::isWithin(focused(), rows); ++i) key(Qt::Key_Tab);
    ASSERT_TRUE(QuorvelTest::isWithin(focused(), rows));
    // Sorted by name: Research, then Website.
    key(Qt::Key_Down);
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName(), QStringLiteral("tableRow:p2"));
    key(Qt::Key_Down);
    ASSERT_NE(focused(), nullptr);
    ASSERT_EQ(focused()->objectName(), QStringLiteral("tableRow:p1"));
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(focused());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_TRUE(row->state().focused);
    EXPECT_TRUE(row->state().selected);
    EXPECT_TRUE(row->text(QAccessible::Name).startsWith(QStringLiteral("Website, Billable")));
    key(Qt::Key_Up);
    EXPECT_EQ(focused()->objectName(), QStringLiteral("tableRow:p2"));
    // Return is the row's primary action: its tasks.
    key(Qt::Key_Return);
    EXPECT_TRUE(runUntil([&] {
        QObject* sheet = view->find<QObject>(QStringLiteral("tasksSheet"));
        return sheet && sheet->property("opened").toBool();
    }));
}


// The range popover's calendars from the keyboard, opened through the range
// menu: Tab reaches the "From" calendar's chosen day, the arrows choose the
// day beside it or a week away (into the month before too) and hand it the
// keys, so a screen reader follows; a day before "From" cannot be chosen in
// "To"; a day is pressed as a screen reader does; Return shows the range.
TEST_F(Accessibility, TheRangeCalendarsDaysTakeTheKeys)
{
    show(QStringLiteral("rangePopover"));
    ASSERT_FALSE(HasFatalFailure());
    auto* reports = shown(QStringLiteral("ReportsView"))->property("viewModel").value<Quorvel::ReportsViewModel*>();
    ASSERT_NE(reports, nullptr);
    QQuickItem* from = shown(QStringLiteral("fromCalendar"));
    QQuickItem* to = shown(QStringLiteral("toCalendar"));
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const auto onADay = [&] {
        return QuorvelTest::isWithin(focused(), from) && focused()->objectName().startsWith(QStringLiteral("day-"));
    };
    for (int i = 0; i < 8 && !onADay(); ++i) key(Qt::Key_Tab);
    ASSERT_TRUE(onADay());
    const auto day = [&](const char* name, bool checked) {
        QQuickItem* item = focused();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->objectName(), QStringLiteral("day-") + QString::fromLatin1(name));
        EXPECT_TRUE(QuorvelTest::isWithin(item, from));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Button);
        EXPECT_TRUE(node->state().focused);
        EXPECT_EQ(bool(node->state().checked), checked);
        EXPECT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    };
    day("2030-01-07", true);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(focused())->text(QAccessible::Name), QStringLiteral("Monday, 7 January 2030"));
    const struct {
        Qt::Key key;
        const char* day;
    } steps[] = {{Qt::Key_Right, "2030-01-08"}, {Qt::Key_Down, "2030-01-15"}, {Qt::Key_Up, "2030-01-08"},
                 {Qt::Key_Left, "2030-01-07"}, {Qt::Key_Up, "2029-12-31"}, {Qt::Key_Left, "2029-12-30"},
                 {Qt::Key_Right, "2029-12-31"}, {Qt::Key_Down, "2030-01-07"}, {Qt::Key_Right, "2030-01-08"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.day);
        key(step.key);
        day(step.day, true);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(focused())->text(QAccessible::Name), QStringLiteral("Tuesday, 8 January 2030"));
    // In "To" a day before "From" is not to be chosen, pressed or not; a
    // later one is pressed through its accessible action.
    auto* range = shown(QStringLiteral("RangePicker"))->property("picker").value<Quorvel::RangePickerModel*>();
    ASSERT_NE(range, nullptr);
    QQuickItem* before = QuorvelTest::findShown(to, QStringLiteral("day-2030-01-07"));
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(before->isEnabled());
    QAccessible::queryAccessibleInterface(before)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(range->toDay(), QStringLiteral("2030-01-13"));
    QQuickItem* later = QuorvelTest::findShown(to, QStringLiteral("day-2030-01-10"));
    ASSERT_NE(later, nullptr);
    QAccessible::queryAccessibleInterface(later)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(runUntil([&] {
        QQuickItem* chosen = QuorvelTest::findShown(to, QStringLiteral("day-2030-01-10"));
        return chosen && QAccessible::queryAccessibleInterface(chosen)->state().checked;
    }));
    // The keys stayed on "From"'s day; Return shows the range.
    day("2030-01-08", true);
    key(Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return !reports->choosingRange(); }));
    EXPECT_EQ(reports->rangeFrom(), QStringLiteral("2030-01-08"));
    EXPECT_EQ(reports->rangeTo(), QStringLiteral("2030-01-10"));
}

// The "To" calendar keeps the keys while "From" is chosen with the mouse,
// which makes the days of "To" anew: its chosen day keeps them, and when
// "From" moves past it, the nearest day that may still be chosen takes them.
TEST_F(Accessibility, TheToCalendarKeepsTheKeysAsFromChanges)
{
    show(QStringLiteral("rangePopover"));
    ASSERT_FALSE(HasFatalFailure());
    auto* range = shown(QStringLiteral("RangePicker"))->property("picker").value<Quorvel::RangePickerModel*>();
    ASSERT_NE(range, nullptr);
    QQuickItem* from = shown(QStringLiteral("fromCalendar"));
    QQuickItem* to = shown(QStringLiteral("toCalendar"));
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const auto inTo = [&] { return QuorvelTest::isWithin(focused(), to) && focused()->objectName().startsWith(QStringLiteral("day-")); };
    for (int i = 0; i < 12 && !inTo(); ++i) key(Qt::Key_Tab);
    ASSERT_TRUE(inTo());
    ASSERT_EQ(focused()->objectName(), QStringLiteral("day-2030-01-13"));
    const auto hasTheKeys = [&](const char* day) {
        QQuickItem* item = focused();
        return item && QuorvelTest::isWithin(item, to) && item->objectName() == QStringLiteral("day-") + QString::fromLatin1(day)
            && QAccessible::queryAccessibleInterface(item)->state().focused;
    };
    const struct {
        const char* clicked; // in "From"
        const char* keys;    // the day in "To" with the keys after it
        Qt::Key then;        // a key sent next
        const char* toDay;   // "To"'s day after that key
    } steps[] = {{"2030-01-09", "2030-01-13", Qt::Key_Right, "2030-01-14"},
                 {"2030-01-03", "2030-01-14", Qt::Key_Down, "2030-01-21"},
                 // Past the chosen day, which may not be chosen then.
                 {"2030-01-24", "2030-01-24", Qt::Key_Right, "2030-01-25"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.clicked);
        QQuickItem* day = QuorvelTest::findShown(from, QStringLiteral("day-") + QString::fromLatin1(step.clicked));
        ASSERT_NE(day, nullptr);
        click(day);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(runUntil([&] { return range->fromDay() == QString::fromLatin1(step.clicked); }));
        EXPECT_TRUE(runUntil([&] { return hasTheKeys(step.keys); }))
            << (focused() ? focused()->objectName().toStdString() : std::string("nothing")) << " has the keys";
        key(step.then);
        EXPECT_TRUE(runUntil([&] { return range->toDay() == QString::fromLatin1(step.toDay); })) << range->toDay().toStdString();
        EXPECT_TRUE(runUntil([&] { return hasTheKeys(step.toDay); }));
    }
}

// Each control offers the action that fits its role: a menu item its press,
// which chooses it and closes its menu, as a click does.
TEST_F(Accessibility, MenuItemsArePressed)
{
    show(QStringLiteral("timer"));
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* button = shown(QStringLiteral("accountButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, QuorvelTest::centre(button));
    auto* menu = view->find<QObject>(QStringLiteral("accountItems"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(runUntil([&] { return menu->property("opened").toBool(); }));
    QQuickItem* item = shown(QStringLiteral("openWeb"));
    ASSERT_NE(item, nullptr);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::MenuItem);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Open Quorvel on the Web"));
    ASSERT_NE(node->actionInterface(), nullptr);
    ASSERT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(runUntil([&] { return !menu->property("visible").toBool(); }));
}

// The toolbar's menus, made when they first open, are named by their
// buttons: the account menu by the user's name, the workspace menu as its
// button reads.
TEST_F(Accessibility, TheToolbarsMenusAreNamed)
{
    show(QStringLiteral("timer"));
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& [buttonName, menuName] : {std::pair{QStringLiteral("accountButton"), QStringLiteral("accountItems")},
                                               std::pair{QStringLiteral("workspaceButton"), QStringLiteral("workspaceMenu")}}) {
        SCOPED_TRACE(menuName.toStdString());
        QQuickItem* button = shown(buttonName);
        ASSERT_NE(button, nullptr);
        const QString name = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        ASSERT_FALSE(name.isEmpty());
        click(button);
        ASSERT_FALSE(HasFatalFailure());
        auto* menu = view->find<QObject>(menuName);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(runUntil([&] { return menu->property("opened").toBool(); }));
        const std::vector<Element> all = elements();
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Element& e) {
            return e.role == QAccessible::PopupMenu && e.name == name;
        })) << describe(all);
        EXPECT_TRUE(std::none_of(all.begin(), all.end(), [&](const Element& e) {
            return e.role == QAccessible::PopupMenu && e.name.isEmpty();
        })) << describe(all);
        key(Qt::Key_Escape);
        ASSERT_TRUE(runUntil([&] { return !menu->property("visible").toBool(); }));
    }
}

// A row's Continue button, made while the pointer rests on the row, is named
// by the entry it continues, in curly quotation marks ("No description" for
// an entry without one); the row itself offers the same as its press action.
TEST_F(Accessibility, TheContinueButtonNamesItsEntry)
{
    seed(QStringLiteral("blank"), QString(), 20, 30);
    show(QStringLiteral("timer"));
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* row;
        QString name;
    } rows[] = {{"EntryRow:done", QStringLiteral("Continue \u201CLanding page\u201D")},
                {"EntryRow:blank", QStringLiteral("Continue \u201CNo description\u201D")}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        QQuickItem* row = shown(QString::fromLatin1(r.row));
        ASSERT_NE(row, nullptr);
        // Hover follows the second of two moves.
        QTest::mouseMove(view->window(), QuorvelTest::centre(row) - QPoint(40, 0));
        QTest::mouseMove(view->window(), QuorvelTest::centre(row));
        QQuickItem* button = nullptr;
        ASSERT_TRUE(runUntil([&] { return (button = QuorvelTest::findShown(row, QStringLiteral("continueButton"))) != nullptr; }));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Button);
        EXPECT_EQ(node->text(QAccessible::Name), r.name);
        QAccessibleInterface* rowNode = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(rowNode, nullptr);
        EXPECT_TRUE(rowNode->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
}

// The workspace switcher wears the focus ring while the keys reach it.
TEST_F(Accessibility, TheWorkspaceSwitcherShowsItHasTheKeys)
{
    show(QStringLiteral("timer"));
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* button = shown(QStringLiteral("workspaceButton"));
    ASSERT_NE(button, nullptr);
    auto* ring = view->find<QQuickItem>(QStringLiteral("workspaceFocusFrame"));
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->isVisible());
    for (int i = 0; i < 60 && focused() != button; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(focused(), button);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty(), false);
    key(Qt::Key_Tab);
    EXPECT_FALSE(ring->isVisible());
}

// The day review's arrows choose an item while its list keeps the keys: the
// list, which has them, is named by the chosen card, so a screen reader
// hears each choice.
TEST_F(Accessibility, TheReviewsChosenItemIsHeard)
{
    show(QStringLiteral("agentReview"));
    ASSERT_FALSE(HasFatalFailure());
    const auto heard = [&] {
        QAccessibleInterface* node = focused() ? QAccessible::queryAccessibleInterface(focused()) : nullptr;
        return node && node->role() == QAccessible::List ? node->text(QAccessible::Name) : QString();
    };
    const QString first = QStringLiteral("Homepage copy, 09:00 \u2013 10:00");
    const QString second = QStringLiteral("Not tracked, 11:02 \u2013 11:53");
    EXPECT_TRUE(runUntil([&] { return heard() == first; })) << heard().toStdString();
    key(Qt::Key_Down);
    EXPECT_TRUE(runUntil([&] { return heard() == second; })) << heard().toStdString();
    key(Qt::Key_Up);
    EXPECT_TRUE(runUntil([&] { return heard() == first; })) << heard().toStdString();
}

// The day review opened from a day's header with the keys gives them back
// to that button when Escape closes it, so Tab goes on from there.
TEST_F(Accessibility, ClosingTheReviewGivesTheKeysBack)
{
    show(QStringLiteral("agentCalendar"));
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* button = shown(QStringLiteral("ReviewDayButton"));
    ASSERT_NE(button, nullptr) << "no day to review on the calendar";
    for (int i = 0; i < 120 && focused() != button; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(focused(), button);
    key(Qt::Key_Space);
    ASSERT_TRUE(runUntil([&] { return desktop->isReviewing(); }));
    ASSERT_NE(shown(QStringLiteral("DayReviewView")), nullptr);
    ASSERT_FALSE(QuorvelTest::isWithin(focused(), button));
    key(Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !desktop->isReviewing(); }));
    EXPECT_TRUE(runUntil([&] { return focused() == button; }))
        << (focused() ? focused()->metaObject()->className() : "nothing") << " has the keys";
}

// A shortcut is removed from the keyboard: Tab reaches the remove button of
// the quick-entry shortcut, and Space removes it.
TEST_F(Accessibility, AShortcutIsRemovedFromTheKeyboard)
{
    show(QStringLiteral("settings"));
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* recorder = shown(QStringLiteral("recorder-quickEntry"));
    ASSERT_NE(recorder, nullptr);
    QQuickItem* remove = QuorvelTest::findShown(recorder, QStringLiteral("removeShortcut"));
    ASSERT_NE(remove, nullptr);
    for (int i = 0; i < 80 && focused() != remove; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(focused(), remove);
    key(Qt::Key_Space);
    // The row is made anew without its shortcut: its recorder offers to record one.
    EXPECT_TRUE(runUntil([&] {
        QQuickItem* now = shown(QStringLiteral("recorder-quickEntry"));
        QQuickItem* record = now ? QuorvelTest::findShown(now, QStringLiteral("recordButton")) : nullptr;
        return record && record->property("text").toString() == QStringLiteral("Record Shortcut");
    })) << "the shortcut stays";
}

// A control that takes the keys in a scrolled list shows: Tab past the
// entries of a long day lands on "Load the Week Before", scrolled into view.
TEST_F(Accessibility, TheFocusedControlScrollsIntoView)
{
    for (int i = 0; i < 36; ++i) seed(QStringLiteral("many%1").arg(i), QStringLiteral("Entry %1").arg(i), 3 * i, 3 * i + 2);
    open(Quorvel::AppSection::timer);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(shown(QStringLiteral("EntryRow:many35")), nullptr);
    auto* more = view->find<QQuickItem>(QStringLiteral("loadMore"));
    ASSERT_NE(more, nullptr);
    QQuickItem* list = more;
    while (list && !list->inherits("QQuickListView")) list = list->parentItem();
    ASSERT_NE(list, nullptr);
    const auto inView = [&] {
        const QRectF box = more->mapRectToItem(list, QRectF(0, 0, more->width(), more->height()));
        return box.top() >= 0 && box.bottom() <= list->height();
    };
    ASSERT_FALSE(inView()) << "the day is not long enough to hide the button";
    for (int i = 0; i < 80 && focused() != more; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(focused(), more);
    EXPECT_TRUE(runUntil([&] { return inView(); }));
}

// Each sheet and popover, opened through its host (a sheet over the main
// window, a popover from its button), is a dialog named by its title or as
// the control that opens it, and the fields and buttons in it are named.
TEST_F(Accessibility, SheetsAndPopoversAreNamedDialogs)
{
    // An admin of the workspace: the catalog's "New …" buttons show.
    server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("admin")}});
    struct Inside {
        QString name;
        QAccessible::Role role;
    };
    const struct {
        const char* screen;
        std::vector<const char*> clicks; // object names, clicked in turn
        const char* popup;
        QString name; // empty: the name of the first control clicked
        std::vector<Inside> inside;
        bool closesOnEscape = true; // a filter's list keeps Escape
    } cases[] = {
        {"timer", {"projectButton"}, "projectPopover", QStringLiteral("Choose project"), {}},
        {"timer", {"tagsButton"}, "tagPopover", QStringLiteral("Choose tags"), {}},
        {"timer", {"workspaceButton", "newWorkspace"}, "newWorkspaceSheet", QStringLiteral("New workspace"),
         {{QStringLiteral("Workspace name"), QAccessible::EditableText},
          {QStringLiteral("Cancel"), QAccessible::Button},
          {QStringLiteral("Create"), QAccessible::Button}}},
        {"clients", {"newClient"}, "nameSheet", QStringLiteral("New client"),
         {{QStringLiteral("Name"), QAccessible::EditableText}, {QStringLiteral("Cancel"), QAccessible::Button}}},
        {"tags", {"newTag"}, "nameSheet", QStringLiteral("New tag"),
         {{QStringLiteral("Name"), QAccessible::EditableText}, {QStringLiteral("Cancel"), QAccessible::Button}}},
        {"reports", {"rangeMenu", "menuItem:customRange"}, "rangePopover", QString(),
         {{QStringLiteral("Previous month"), QAccessible::Button}, {QStringLiteral("Next month"), QAccessible::Button},
          {QStringLiteral("Show"), QAccessible::Button}}},
        {"reports", {"projectMenu"}, "projectMenu.popover", QStringLiteral("Project"),
         {{QStringLiteral("Project"), QAccessible::List}, {QStringLiteral("Search"), QAccessible::EditableText},
          {QStringLiteral("Website"), QAccessible::Button}},
         false},
        {"split", {"partProject0"}, nullptr, QStringLiteral("Part 1: Website"), {}},
        {"split", {"addProject"}, nullptr, QStringLiteral("Add Project"), {}},
        {"settings", {"projectButton"}, "projectPopover", QStringLiteral("monorepo: Research"), {}},
        {"settings", {"BranchRulesButton"}, "branchRulesSheet", QStringLiteral("Different Projects by Branch"),
         {{QStringLiteral("Branches"), QAccessible::EditableText},
          {QStringLiteral("Remove the rule for acme/*"), QAccessible::Button},
          {QStringLiteral("Website"), QAccessible::Button},
          {QStringLiteral("Research"), QAccessible::Button},
          {QStringLiteral("Add Rule"), QAccessible::Button},
          {QStringLiteral("Cancel"), QAccessible::Button},
          {QStringLiteral("Save"), QAccessible::Button}}},
    };
    QString screen;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.clicks.back());
        if (screen != QString::fromLatin1(c.screen)) {
            if (!screen.isEmpty()) closeScreen();
            screen = QString::fromLatin1(c.screen);
            show(screen);
            ASSERT_FALSE(HasFatalFailure());
        }
        QString name = c.name;
        for (const char* objectName : c.clicks) {
            QQuickItem* control = shown(QString::fromLatin1(objectName));
            ASSERT_NE(control, nullptr) << objectName;
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(node, nullptr);
            if (name.isEmpty()) name = node->text(QAccessible::Name);
            // A menu's item is pressed as a screen reader does; the rest are
            // clicked once the keys have brought them into view.
            if (node->role() == QAccessible::MenuItem) {
                node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            } else {
                control->forceActiveFocus(Qt::TabFocusReason);
                ASSERT_TRUE(runUntil([&] {
                    const QPointF middle = control->mapToScene(QPointF(control->width() / 2, control->height() / 2));
                    return QRectF(QPointF(), control->window()->size()).contains(middle);
                })) << objectName << " stays out of view";
                click(control);
                ASSERT_FALSE(HasFatalFailure());
            }
        }
        ASSERT_FALSE(name.isEmpty());
        QAccessibleInterface* dialog = nullptr;
        ASSERT_TRUE(runUntil([&] {
            dialog = nullptr;
            walk(windowNode(), [&](QAccessibleInterface* node) {
                if (!dialog && node->role() == QAccessible::Dialog && node->text(QAccessible::Name) == name) dialog = node;
            });
            return dialog != nullptr;
        }, 10000)) << describe(elements());
        std::vector<Element> all = elements();
        EXPECT_FALSE(std::any_of(all.begin(), all.end(), [&](const Element& e) {
            return e.role == QAccessible::Dialog && e.name.isEmpty();
        })) << describe(all);
        std::vector<Element> within;
        walk(dialog, [&](QAccessibleInterface* node) { within.push_back(read(node)); });
        for (const Inside& expected : c.inside)
            EXPECT_TRUE(std::any_of(within.begin(), within.end(), [&](const Element& e) {
                return e.name == expected.name && e.role == expected.role;
            })) << expected.name.toStdString() << "\n" << describe(within);
        for (const Element& e : within)
            EXPECT_TRUE(!isControl(e) || e.state.disabled || !e.name.trimmed().isEmpty()) << describe(within);
        // A sheet made for its model (the name sheet) goes when it closes.
        // "control.property" names the popup a control holds.
        QPointer<QObject> popup;
        if (c.popup) {
            const QStringList path = QString::fromLatin1(c.popup).split(QLatin1Char('.'));
            popup = (settingsView ? settingsView : view)->find<QObject>(path.first());
            if (popup && path.size() > 1) popup = popup->property(path.last().toLatin1()).value<QObject*>();
        }
        if (c.closesOnEscape) {
            key(Qt::Key_Escape);
        } else {
            ASSERT_NE(popup, nullptr);
            QMetaObject::invokeMethod(popup, "close");
        }
        if (popup) {
            EXPECT_TRUE(runUntil([&] { return !popup || !popup->property("visible").toBool(); }));
        }
        EXPECT_TRUE(runUntil([&] {
            bool open = false;
            walk(windowNode(), [&](QAccessibleInterface* node) {
                open = open || (node->role() == QAccessible::Dialog && node->text(QAccessible::Name) == name);
            });
            return !open;
        }, 10000)) << "the dialog stayed open";
    }
}


// A screen reader presses a button through its press action, as a click or
// Space does: the summary's "Expand all" opens every group; a conflict's
// "Keep theirs" and the other's "Keep mine" settle both, and the popover
// closes by itself once none is left.
TEST_F(Accessibility, ButtonsArePressedAsAScreenReaderDoes)
{
    show(QStringLiteral("reportGroups"));
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* all = shown(QStringLiteral("expandAll"));
    ASSERT_NE(all, nullptr);
    ASSERT_TRUE(pressNamed(all, QStringLiteral("Expand all")));
    EXPECT_EQ(all->property("text").toString(), QStringLiteral("Collapse all"));
    EXPECT_TRUE(runUntil([&] {
        const std::vector<Element> all = elements();
        return std::any_of(all.begin(), all.end(), [](const Element& e) { return e.name == QStringLiteral("Collapse Website"); });
    }));
    closeScreen();

    show(QStringLiteral("conflicts"));
    ASSERT_FALSE(HasFatalFailure());
    QuorvelKit::Outbox& outbox = model->account()->outbox();
    auto* popover = view->find<QObject>(QStringLiteral("conflictsPopover"));
    ASSERT_NE(popover, nullptr);
    QQuickItem* first = shown(QStringLiteral("conflictRow"));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(pressNamed(first, QStringLiteral("Keep theirs")));
    ASSERT_TRUE(runUntil([&] { return outbox.conflicts().size() == 1; }, 10000));
    EXPECT_TRUE(popover->property("opened").toBool());
    QQuickItem* second = nullptr;
    ASSERT_TRUE(runUntil([&] { return (second = shown(QStringLiteral("conflictRow"))) && second != first; }));
    ASSERT_TRUE(pressNamed(second, QStringLiteral("Keep mine")));
    EXPECT_TRUE(runUntil([&] { return outbox.conflicts().empty() && !popover->property("visible").toBool(); }, 10000));
    // Theirs stands for the first entry; the second is deleted, as here.
    EXPECT_TRUE(runUntil([&] { return !server.timeEntries().entry(workspace, QStringLiteral("gone")); }, 10000));
    EXPECT_EQ(server.timeEntries().entry(workspace, QStringLiteral("clash"))->value(QStringLiteral("description")).toString(),
              QStringLiteral("<b>Draft</b> notes, edited elsewhere"));
}

// The views' own button faces (built on the templates' AbstractButton, not
// the style's buttons) are pressed as a screen reader does, each where the
// app shows it, and each press acts once: the workspace switcher opens its
// menu; a row of the editor's project picker chooses its project; an entry
// row's "Change proposed" opens the review; the editor's description
// suggestion and the timer's previous entry fill the description; a filter's
// row chooses its option (twice would choose it and take it back); a sort
// header sorts by its column ascending (twice would sort descending); a
// project colour is chosen; the palette's chip goes (twice would take the
// other too) and its page's "Back" closes the page; the sidebar's timer
// opens the Timer or stops; the tray panel's Start, Stop and a recent entry
// (one new entry each), Quick Entry (the palette) and the proposals' prompt
// (their review in the main window) act. So do the style's controls that Qt
// 6.4 leaves without a working press: a main menu's title opens it, a menu
// item runs its action's command, a settings tab is chosen (and stays so),
// a combo box opens its list.
TEST_F(Accessibility, TheViewsOwnButtonsArePressedAsAScreenReaderDoes)
{
    const auto root = [&] {
        QQuickItem* item = readWindow()->contentItem();
        while (item->parentItem()) item = item->parentItem();
        return item;
    };
    // The element of `role` named `name` under `under`'s element, as a
    // screen reader finds it in the tree.
    const auto named = [&](QAccessibleInterface* under, QAccessible::Role role, const QString& name) -> QQuickItem* {
        QQuickItem* found = nullptr;
        runUntil([&] {
            walk(under, [&](QAccessibleInterface* node) {
                if (!found && node->role() == role && node->text(QAccessible::Name) == name)
                    found = qobject_cast<QQuickItem*>(node->object());
            });
            return found != nullptr;
        }, 10000);
        return found;
    };
    const auto dialog = [&](const QString& name) -> QAccessibleInterface* {
        QAccessibleInterface* found = nullptr;
        runUntil([&] {
            walk(windowNode(), [&](QAccessibleInterface* node) {
                if (!found && node->role() == QAccessible::Dialog && node->text(QAccessible::Name) == name) found = node;
            });
            return found != nullptr;
        }, 10000);
        return found;
    };
    const auto opened = [&](const char* name) {
        auto* popup = (settingsView ? settingsView : view)->find<QObject>(QString::fromLatin1(name));
        return popup && popup->property("opened").toBool();
    };
    const auto runningOnServer = [&] {
        const QList<QJsonObject> all = server.timeEntries().entries(workspace);
        return std::count_if(all.begin(), all.end(), [](const QJsonObject& e) {
            return !e.contains(QStringLiteral("stop")) || e.value(QStringLiteral("stop")).isNull();
        });
    };
    const auto nameOf = [](QQuickItem* item) {
        QAccessibleInterface* node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return node ? node->text(QAccessible::Name) : QString();
    };
    // Clicks the item `find` gives until `done` holds: a click that lands
    // while the screen is laid out again (a report's load) is made once more.
    const auto clickUntil = [&](const std::function<QQuickItem*()>& find, const std::function<bool()>& done) {
        for (int i = 0; i < 3 && !done(); ++i) {
            QQuickItem* item = find();
            if (!item) return false;
            click(item);
            runUntil(done, 4000);
        }
        return done();
    };
    const auto paletteWindow = [&]() -> QQuickWindow* {
        auto* controller = dynamic_cast<Quorvel::QuickEntryController*>(&desktop->quickEntry());
        return controller ? controller->window() : nullptr;
    };
    // The screens after a timer started (or left running by a press that
    // failed) start idle.
    const auto stopTimer = [&] {
        if (model->tracker()->running()) QuorvelTest::waitFor(model->tracker()->stopTimer(*now.addingSeconds(60)));
        EXPECT_TRUE(runUntil([&] { return runningOnServer() == 0; }, 10000));
    };
    qsizetype entriesBefore = 0;
    QString colour;

    const struct {
        const char* screen;
        bool fresh; // shown anew even after a case of the same screen
        const char* what;
        std::function<QQuickItem*()> button; // brings the button into the tree
        std::function<bool()> pressed;       // what one press did
        std::function<void()> after = {};    // the app made ready for the next
    } cases[] = {
        {"timer", false, "workspace switcher", [&] { return shown(QStringLiteral("workspaceButton")); },
         [&] { return opened("workspaceMenu"); }},
        {"timer", true, "Change proposed",
         [&]() -> QQuickItem* {
             server.proposals();
             server.proposals().propose(
                 workspace,
                 QuorvelStandin::StandinProposals::Proposal{
                     .entryId = QStringLiteral("paid"),
                     .fields = QJsonObject{{QStringLiteral("start"), isoText(minute(50))},
                                           {QStringLiteral("stop"), isoText(minute(85))}},
                     .client = QStringLiteral("Codex")},
                 QStringLiteral("longer"));
             desktop->proposals()->refresh(now);
             QQuickItem* row = shown(QStringLiteral("EntryRow:paid"));
             QQuickItem* chip = nullptr;
             runUntil([&] { return row && (chip = QuorvelTest::findShown(row, QStringLiteral("ProposalChip"))); }, 10000);
             return chip ? QuorvelTest::findShown(chip, QStringLiteral("chipButton")) : nullptr;
         },
         [&] { return QuorvelTest::openSheetContent(*view) != nullptr; }},
        // The style's menu bar title and a menu item that carries an action
        // (the main menus' commands): the menu opens; "Start Timer" runs its
        // command once (twice would stop the timer again) and the menu closes.
        {"timer", true, "Timer menu",
         [&]() -> QQuickItem* {
             QObject* bar = view->find<QObject>(QStringLiteral("mainMenus"));
             QQuickItem* title = nullptr;
             // After "Quorvel" and "Edit".
             if (bar) QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, title), Q_ARG(int, 2));
             return title;
         },
         [&] { return opened("timerMenu"); }},
        {"timer", false, "command in a menu", [&] { return shown(QStringLiteral("toggleTimer")); },
         [&] { return model->tracker()->running() && runningOnServer() == 1 && !opened("timerMenu"); }, stopTimer},
        {"openEditor", false, "description suggestion",
         [&]() -> QQuickItem* {
             const auto field = [&] { return QuorvelTest::findShown(sheetContent(), QStringLiteral("descriptionField")); };
             if (!clickUntil(field, [&] { return field() && field()->hasActiveFocus(); })) return nullptr;
             key(Qt::Key_A, Qt::ControlModifier);
             QuorvelTest::typeText(readWindow(), QStringLiteral("Cli"));
             return shown(QStringLiteral("description:Client call"));
         },
         [&] {
             QQuickItem* field = QuorvelTest::findShown(sheetContent(), QStringLiteral("descriptionField"));
             return field && field->property("text").toString() == QStringLiteral("Client call");
         }},
        {"openEditor", false, "project picker row",
         [&]() -> QQuickItem* {
             const auto field = [&] { return QuorvelTest::findShown(sheetContent(), QStringLiteral("projectButton")); };
             const auto open = [&] {
                 QObject* popup = field() ? field()->findChild<QObject*>(QStringLiteral("projectPopover")) : nullptr;
                 return popup && popup->property("opened").toBool();
             };
             if (!clickUntil(field, open)) return nullptr;
             QAccessibleInterface* popover = dialog(QStringLiteral("Choose project"));
             return popover ? named(popover, QAccessible::Button, QStringLiteral("Research")) : nullptr;
         },
         [&] {
             QQuickItem* field = QuorvelTest::findShown(sheetContent(), QStringLiteral("projectButton"));
             QObject* popup = field ? field->findChild<QObject*>(QStringLiteral("projectPopover")) : nullptr;
             return popup && !popup->property("visible").toBool() && nameOf(field).contains(QStringLiteral("Research"));
         }},
        {"reports", false, "filter row",
         [&]() -> QQuickItem* {
             const auto menu = [&] { return shown(QStringLiteral("projectMenu")); };
             const auto open = [&] {
                 QQuickItem* button = QuorvelTest::findShown(root(), QStringLiteral("projectMenu"));
                 auto* popup = button ? button->property("popover").value<QObject*>() : nullptr;
                 return popup && popup->property("opened").toBool();
             };
             if (!clickUntil(menu, open)) return nullptr;
             QAccessibleInterface* popover = dialog(QStringLiteral("Project"));
             return popover ? named(popover, QAccessible::Button, QStringLiteral("Website")) : nullptr;
         },
         [&] {
             QAccessibleInterface* popover = dialog(QStringLiteral("Project"));
             QQuickItem* option = popover ? named(popover, QAccessible::Button, QStringLiteral("Website")) : nullptr;
             return option && QAccessible::queryAccessibleInterface(option)->state().selected;
         }},
        {"detailed", false, "sort header", [&] { return shown(QStringLiteral("sort-description")); },
         [&] { return nameOf(shown(QStringLiteral("sort-description"))) == QStringLiteral("Description, sorted ascending"); }},
        // The style's tabs: a tab pressed is chosen, and pressed again it
        // stays chosen, as a click leaves it.
        {"settings", false, "tab", [&] { return shown(QStringLiteral("pomodoroTab")); },
         [&] { return shown(QStringLiteral("settingsTabs"))->property("currentIndex").toInt() == 1; }},
        {"settings", false, "the chosen tab", [&] { return shown(QStringLiteral("pomodoroTab")); },
         [&] {
             return shown(QStringLiteral("settingsTabs"))->property("currentIndex").toInt() == 1
                 && shown(QStringLiteral("pomodoroTab"))->property("checked").toBool();
         }},
        // The style's combo box: its list opens.
        {"projects", false, "combo box", [&] { return shown(QStringLiteral("clientMenu")); },
         [&] {
             QQuickItem* menu = shown(QStringLiteral("clientMenu"));
             auto* popup = menu ? menu->property("popup").value<QObject*>() : nullptr;
             return popup && popup->property("opened").toBool();
         }},
        {"projectEditor", false, "project colour",
         [&]() -> QQuickItem* {
             QQuickItem* swatches = shown(QStringLiteral("swatches"));
             for (QQuickItem* swatch : swatches ? swatches->childItems() : QList<QQuickItem*>())
                 if (swatch->objectName().startsWith(QStringLiteral("swatch:")) && !swatch->property("checked").toBool()) {
                     colour = swatch->objectName();
                     return swatch;
                 }
             return nullptr;
         },
         [&] {
             QQuickItem* swatches = shown(QStringLiteral("swatches"));
             const QList<QQuickItem*> all = swatches ? swatches->childItems() : QList<QQuickItem*>();
             QStringList checked;
             for (QQuickItem* swatch : all)
                 if (swatch->objectName().startsWith(QStringLiteral("swatch:"))
                     && QAccessible::queryAccessibleInterface(swatch)->state().checked)
                     checked.push_back(swatch->objectName());
             return checked == QStringList{colour};
         }},
        {"paletteChips", false, "chip's remove",
         [&]() -> QQuickItem* {
             QQuickItem* chip = shown(QStringLiteral("chip0"));
             return chip ? QuorvelTest::findShown(chip, QStringLiteral("chipRemove")) : nullptr;
         },
         [&] {
             QQuickItem* chip = QuorvelTest::findShown(root(), QStringLiteral("chip0"));
             QQuickItem* text = chip ? QuorvelTest::findShown(chip, QStringLiteral("chipText")) : nullptr;
             return !QuorvelTest::findShown(root(), QStringLiteral("chip1")) && text
                 && text->property("text").toString() == QStringLiteral("<b>x</b>");
         }},
        {"paletteSplit", false, "palette's Back", [&] { return shown(QStringLiteral("quickEntryBack")); },
         [&] { return !QuorvelTest::findShown(root(), QStringLiteral("quickEntryBack")) && readWindow()->isVisible(); }},
        {"previousEntries", false, "previous entry", [&] { return shown(QStringLiteral("suggestion:<b>Client</b> call")); },
         [&] {
             const auto running = model->tracker()->running();
             return running && running->description == QStringLiteral("<b>Client</b> call") && runningOnServer() == 1;
         },
         stopTimer},
        {"sidebarTimer", false, "sidebar timer", [&] { return shown(QStringLiteral("openTimer")); },
         [&] { return model->section() == Quorvel::AppSection::timer; }},
        {"sidebarTimer", true, "sidebar timer's stop", [&] { return shown(QStringLiteral("stopTimer")); },
         [&] { return !model->tracker()->running() && runningOnServer() == 0; }, stopTimer},
        {"tray", false, "tray's Start", [&] { return shown(QStringLiteral("startButton")); },
         [&] { return model->tracker()->running().has_value() && runningOnServer() == 1; }},
        {"tray", false, "tray's Stop", [&] { return shown(QStringLiteral("stopButton")); },
         [&] { return !model->tracker()->running() && runningOnServer() == 0; }},
        {"tray", false, "tray's recent entry",
         [&] {
             entriesBefore = server.timeEntries().entries(workspace).size();
             return shown(QStringLiteral("recent0"));
         },
         [&] {
             return model->tracker()->running().has_value() && runningOnServer() == 1
                 && server.timeEntries().entries(workspace).size() == entriesBefore + 1;
         }},
        {"tray", false, "tray's Quick Entry", [&] { return shown(QStringLiteral("quickEntry")); },
         [&] { return paletteWindow() && paletteWindow()->isVisible(); }},
        {"tray", false, "tray's proposals prompt",
         [&]() -> QQuickItem* {
             server.proposals();
             proposeNewEntry(QStringLiteral("Release notes"));
             desktop->proposals()->refresh(now);
             // Quick Entry closed the panel: a click on the tray's item opens it again.
             if (!readWindow()->isVisible()) trayIcon->click();
             return shown(QStringLiteral("ProposalsPrompt"));
         },
         [&] { return QuorvelTest::openSheetContent(*view) != nullptr; }},
    };
    QString screen;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + ": " + c.what);
        if (c.fresh || screen != QString::fromLatin1(c.screen)) {
            if (!screen.isEmpty()) closeScreen();
            screen = QString::fromLatin1(c.screen);
            show(screen);
            ASSERT_FALSE(HasFatalFailure());
        }
        // A case whose button does not show leaves the next of its screen to fail too.
        QQuickItem* button = c.button();
        QAccessibleInterface* node = button ? QAccessible::queryAccessibleInterface(button) : nullptr;
        if (!node || !node->actionInterface()) {
            ADD_FAILURE() << "no button to press\n" << describe(elements());
            continue;
        }
        EXPECT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty());
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(runUntil([&] { return c.pressed(); }, 10000)) << describe(elements());
        if (c.after) c.after();
    }
}
