// Names from outside are shown as typed. The stand-in holds "<img src=a>"
// (which crashed Qt's icon label at every start) and an image tag pointing at
// a local hit server as a workspace, project, task, tag, client, the user's
// full name and e-mail and an entry's description. The main window opens on
// them, then the workspace menu, the account menu, the entry list's
// multi-select menu with its project list, a drift chip and its menu, the
// delete questions of a project, client and tag, the agent-logs onboarding and
// the time-away dialog: nothing crashes, every text that holds a name reads it
// as plain text and shows it literally, and the hit server is never asked.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "integration/Services/Desktop/DesktopHarness.h"
#include "qml/MainWindowView.h"
#include "support/HostileText.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "Activity/ActivityDay.h"
#include "Agents/AgentLogsOnboarding/AgentLogsOnboardingModel.h"
#include "Catalog/ClientsAndTagsView/ClientsViewModel.h"
#include "Catalog/ClientsAndTagsView/TagsViewModel.h"
#include "Catalog/ProjectsView/ProjectsViewModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Desktop/TimeAwayPrompt.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Support/ShownText.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelStandin::StandinCatalog;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;

class HostileNamesScreenTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        // The image tag points at this server, so it has to listen before the tag is taken.
        // Otherwise a fetch could fail unnoticed and the hit count would stay at zero for the
        // wrong reason.
        ASSERT_TRUE(hits.isListening());
        image = hits.image();
        // The user signs in with a name and an e-mail that would be markup.
        server.auth().addUser(hostileEmail, password, image);
        // Two workspaces, so that the menu lists both kinds of name: the broken tag is the name of
        // the one the tests work in, the fetching tag that of the other.
        server.account().setWorkspaces(hostileEmail, {{workspace, broken}, {QStringLiteral("w2"), image}});
        server.catalog().setClients(workspace, QJsonArray{StandinCatalog::client(QStringLiteral("c1"), image)});
        server.catalog().setProjects(
            workspace,
            QJsonArray{StandinCatalog::project(
                           QStringLiteral("p1"), broken,
                           QJsonObject{{"color", "#4A90D9"},
                                       {"clientId", "c1"},
                                       {"tasks", QJsonArray{StandinCatalog::task(QStringLiteral("k1"), QStringLiteral("p1"),
                                                                                 image)}}}),
                       StandinCatalog::project(QStringLiteral("p2"), image, QJsonObject{{"color", "#E8833A"}})});
        server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t1"}, {"name", broken}},
                                                       QJsonObject{{"id", "t2"}, {"name", image}}});
        // Minute 1440. The entry "run" starts at 1440 - 30 = 1410 and has no stop, so it has been
        // running for half an hour.
        now = minute(24 * 60);
        // Carries a project and both tags, so its row brings several hostile names at once: p2 and
        // t2 hold the fetching tag, t1 and the description the broken one.
        entry(QStringLiteral("e1"), broken, 60, 120, {{"projectId", "p2"}, {"tagIds", QJsonArray{"t1", "t2"}}});
        entry(QStringLiteral("e2"), QStringLiteral("Fix <b> handling"), 130, 200,
              {{"projectId", "p1"}, {"taskId", "k1"}});
        entry(QStringLiteral("run"), image, 24 * 60 - 30, std::nullopt, {{"projectId", "p1"}});

        // This session lives only for the sign-in. It writes to the harness's `tokens`, and a test
        // may sign in as someone else in the same way before it calls open().
        QuorvelKit::AuthSession session(serverURL(), tokens, QStringLiteral("Linux app on box"), urlSession.transport);
        QuorvelTest::waitFor(session.signIn(hostileEmail, password));
    }
    void TearDown() override
    {
        // The prompt's window shows an object owned by the desktop, and the main window refers to
        // desktop and model, so both go before the base class takes those down.
        prompt.reset();
        view.reset();
        WithAppDesktop::TearDown();
    }

    // Puts an entry on the server; without a stop minute it is a running one.
    void entry(const QString& id, const QString& description, int startMinute, std::optional<int> stopMinute,
               const QJsonObject& more)
    {
        QJsonObject e{{"id", id},         {"description", description}, {"tagIds", QJsonArray()},
                      {"isBillable", false}, {"shares", QJsonArray()},     {"start", isoText(minute(startMinute))}};
        if (stopMinute) e.insert("stop", isoText(minute(*stopMinute)));
        // Inserted last, so a key in `more` replaces the default: e1's tagIds turn from the empty
        // list into t1 and t2.
        for (auto it = more.begin(); it != more.end(); ++it) e.insert(it.key(), it.value());
        server.timeEntries().put(workspace, e);
    }

    // The main window over a started model, as the app shows it.
    void open(const QString& section)
    {
        // Stored before makeModel(), so that the window comes up on this section without a click
        // in the sidebar.
        defaults->setValue(QStringLiteral("section"), section);
        model = makeModel();
        openDesktop();
        view = QuorvelTest::loadMainWindow(*model, *desktop);
        ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        ASSERT_NE(waitFor(QStringLiteral("MainView")), nullptr);
        ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
        ASSERT_TRUE(runUntil([&] { return model->tracker()->catalog().projects().size() == 2; }));
    }

    // Polls for up to ten seconds and gives null when the time is up, so callers assert the
    // result. T is QObject for popups, which are not items in Qt Quick Controls.
    template <typename T = QQuickItem>
    T* waitFor(const QString& name)
    {
        T* found = nullptr;
        runUntil([&] { return (found = view->find<T>(name)) != nullptr; }, 10000);
        return found;
    }
    // Aims at the centre of the item in the main window, so whatever lies on top there takes the
    // click. On a null item the test is marked failed, but the ASSERT leaves only this helper and
    // the caller goes on.
    void click(QQuickItem* item, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(view->window(), button, modifiers, centre(item));
    }
    // A popup's `opened` becomes true only after its enter transition has ended, while `visible`
    // is true from the start. Waiting for `opened` keeps clicks from landing on items that still
    // move.
    bool opened(const QString& name)
    {
        return runUntil([&] {
            QObject* popup = view->find<QObject>(name);
            return popup && popup->property("opened").toBool();
        });
    }
    // A menu item showing the text, once its menu has come in.
    QQuickItem* menuItem(const QString& text)
    {
        // Climbs from each text item through its parents to a menu item with the given title. The
        // class is matched by name because QQuickMenuItem is private to Qt, and full opacity rules
        // out an item still fading in.
        QQuickItem* found = nullptr;
        runUntil([&] {
            // Cleared on each poll, so that a pointer from an earlier round is not returned after
            // its item has gone.
            found = nullptr;
            for (QQuickItem* item : textItems())
                for (QQuickItem* up = item; up; up = up->parentItem())
                    if (up->inherits("QQuickMenuItem") && up->property("text").toString() == text && up->opacity() == 1.0)
                        found = up;
            return found != nullptr;
        });
        return found;
    }
    // Covers the main window only; the windows of the drift chip and the time-away dialog are
    // checked through their own views.
    QList<QQuickItem*> textItems() const { return QuorvelTest::textItems(view->window()); }
    // Opens the submenu under the item titled `title` until it shows an item titled `shown`: a click
    // that lands while the menu's pointer hover opens the same submenu can leave it closed, so a
    // person clicks again.
    QQuickItem* submenuItem(const QString& title, const QString& shown)
    {
        // At most three clicks, each followed by two seconds of waiting. If the parent item itself
        // does not appear, null is returned without a further attempt.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QQuickItem* parentItem = menuItem(title);
            if (!parentItem) return nullptr;
            click(parentItem);
            QQuickItem* found = nullptr;
            if (runUntil([&] { return (found = visibleMenuItem(shown)) != nullptr; }, 2000)) return found;
        }
        return nullptr;
    }
    // A single look without waiting, which lets submenuItem() poll it with a limit of its own. It
    // also asks for isVisible(), since the items of a closed submenu can still exist.
    QQuickItem* visibleMenuItem(const QString& text) const
    {
        for (QQuickItem* item : textItems())
            for (QQuickItem* up = item; up; up = up->parentItem())
                if (up->inherits("QQuickMenuItem") && up->isVisible() && up->property("text").toString() == text
                    && up->opacity() == 1.0)
                    return up;
        return nullptr;
    }

    // Every name on the screen reads as plain text, the hostile names in
    // `shown` show as typed, and nothing was fetched.
    void expectLiteral(QQuickWindow* window, const QStringList& shown, const QString& screen)
    {
        QTest::qWait(50); // a fetch, had one started, reaches the hit server meanwhile
        // Checks these names on every screen, also where the caller does not expect them. "<b>"
        // stands for the description of e2, which is markup inside ordinary words.
        for (const QString& name : {broken, image, QStringLiteral("<b>")}) {
            const QStringList markup = QuorvelTest::markupReadings(window, name);
            EXPECT_TRUE(markup.isEmpty()) << screen.toStdString() << ": " << markup.join(u'\n').toStdString();
        }
        // A name that is not on the screen gives no markup reading either, so the names a screen
        // must show are asserted separately.
        for (const QString& text : shown)
            EXPECT_TRUE(QuorvelTest::showsLiterally(window, text)) << screen.toStdString() << ": " << text.toStdString();
        // The count runs over the whole test and is not reset between screens, so a fetch that
        // arrives late still fails at the next screen.
        EXPECT_EQ(hits.hits, 0) << screen.toStdString();
        // Grabbing renders the window, so the screen is also drawn once with these names in it.
        // The picture's file is named after `screen`; two checks with the same name would
        // overwrite each other.
        const QImage picture = window->grabWindow();
        EXPECT_FALSE(picture.isNull());
        QDir().mkpath(QuorvelTest::buildDir() + QStringLiteral("/screens"));
        EXPECT_TRUE(picture.save(QuorvelTest::buildDir() + QStringLiteral("/screens/hostile-%1.png").arg(screen)));
    }
    // Reads the main window's warnings only; a test that loads another view checks that view's own
    // list.
    void expectNoWarnings() { EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(u'\n').toStdString(); }

    // Also the key under which SetUp stores the user and the workspaces, so the sign-in has to use
    // exactly this text.
    static inline const QString hostileEmail = QStringLiteral("<img src=a>@example.com");
    const QString broken = QuorvelTest::brokenImage;
    QuorvelTest::HitServer hits;
    // Empty until SetUp takes it from the listening hit server.
    QString image;
    std::unique_ptr<LoadedView> view;
    std::unique_ptr<LoadedView> prompt;
};

// Goes through the menus one after another in a single window. Each step waits for a popup to
// open, judges the screen and closes it with Escape, because an open popup would take the clicks
// meant for the next one.
TEST_F(HostileNamesScreenTest, TheMainWindowItsMenusAndTheEntryListShowNamesAsTyped)
{
    open(QStringLiteral("timer"));
    QQuickWindow* window = view->window();
    ASSERT_NE(waitFor(QStringLiteral("EntryRow:e1")), nullptr);
    ASSERT_NE(waitFor(QStringLiteral("timerDescription")), nullptr);
    // The timer bar shows the running entry, whose description is the fetching tag, and the
    // toolbar the current workspace, which has the broken one.
    EXPECT_EQ(view->find<QQuickItem>(QStringLiteral("timerDescription"))->property("text").toString(), image);
    EXPECT_EQ(view->find<QQuickItem>(QStringLiteral("workspaceName"))->property("text").toString(), broken);
    expectLiteral(window, {broken, image, QStringLiteral("Fix <b> handling")}, QStringLiteral("main-window"));

    // The workspace menu: one item per workspace.
    click(view->find<QQuickItem>(QStringLiteral("workspaceButton")));
    ASSERT_TRUE(opened(QStringLiteral("workspaceMenu")));
    // Finding both items first makes sure the menu is filled before the screen is judged.
    ASSERT_NE(menuItem(image), nullptr);
    ASSERT_NE(menuItem(broken), nullptr);
    expectLiteral(window, {broken, image}, QStringLiteral("workspace-menu"));
    QTest::keyClick(window, Qt::Key_Escape);
    // Waits for `visible` and not `opened`: `opened` turns false as soon as the exit transition
    // starts, when the menu can still catch a click.
    ASSERT_TRUE(runUntil([&] { return !view->find<QObject>(QStringLiteral("workspaceMenu"))->property("visible").toBool(); }));

    // The account menu: the user's name and e-mail.
    click(view->find<QQuickItem>(QStringLiteral("accountButton")));
    ASSERT_TRUE(opened(QStringLiteral("accountItems")));
    expectLiteral(window, {image, hostileEmail}, QStringLiteral("account-menu"));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !view->find<QObject>(QStringLiteral("accountItems"))->property("visible").toBool(); }));

    // Two entries selected, then their menu and its project list (projects, tasks, clients).
    click(view->find<QQuickItem>(QStringLiteral("EntryRow:e1")));
    // Control adds e2 to the selection that the plain click on e1 began. The right click then
    // falls on a selected row, so the menu is the one for both entries.
    click(view->find<QQuickItem>(QStringLiteral("EntryRow:e2")), Qt::ControlModifier);
    click(view->find<QQuickItem>(QStringLiteral("EntryRow:e2")), {}, Qt::RightButton);
    ASSERT_TRUE(opened(QStringLiteral("entryMenu")));
    // The title waited for is that of p2, so the project list is on screen when expectLiteral()
    // looks for both project names.
    ASSERT_NE(submenuItem(QStringLiteral("Project"), image), nullptr);
    expectLiteral(window, {broken, image}, QStringLiteral("entry-menu-projects"));
    // One Escape for the submenu and one for the menu under it.
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !view->find<QObject>(QStringLiteral("entryMenu"))->property("visible").toBool(); }));
    click(view->find<QQuickItem>(QStringLiteral("EntryRow:e2")), {}, Qt::RightButton);
    ASSERT_TRUE(opened(QStringLiteral("entryMenu")));
    ASSERT_NE(submenuItem(QStringLiteral("Add Tag"), image), nullptr);
    expectLiteral(window, {broken, image}, QStringLiteral("entry-menu-tags"));
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Escape);

    // A drift offer names the project the entry drifted to: the card at the
    // main window's bottom edge, and the chip beside the running entry, whose
    // menu and tool tip name it again.
    QuorvelAPI::TimeEntryResponse drifted;
    // Built by hand instead of waiting for the advisor to find a drift. This copy of e1 says p1,
    // although the entry on the server has p2, so that the move to p2 is a change of project. It
    // runs from minute 60 to 120 and the drift starts halfway, at 90.
    drifted.id = QStringLiteral("e1");
    drifted.workspaceId = workspace;
    drifted.description = broken;
    drifted.projectId = QStringLiteral("p1");
    drifted.start = minute(60);
    drifted.stop = minute(120);
    const Quorvel::DriftOffer offer{drifted, QuorvelKit::SplitDrift::Drift::joined(QStringLiteral("p2"), minute(90)),
                                    QString()};
    // The advisor belongs to the desktop that the main window was loaded with, so setting the
    // offer there is enough to bring up the card.
    desktop->splits()->setDriftOffer(offer);
    QQuickItem* card = waitFor(QStringLiteral("DriftOfferCard"));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(runUntil([&] { return card->isVisible(); }));
    QTest::qWait(400); // the card comes in
    expectLiteral(window, {image}, QStringLiteral("drift-card"));
    // The chip gets a host window of its own, with the same desktop and tracker, and the offer is
    // passed to it as a property.
    LoadedView chipView(QuorvelTest::fixtureUrl(QStringLiteral("views/DriftChipHost.qml")),
                        QuorvelTest::Environment{nullptr, desktop.get()},
                        QVariantMap{{QStringLiteral("offer"), QVariant::fromValue(offer)},
                                    {QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(model->tracker()))}});
    ASSERT_NE(chipView.root(), nullptr) << chipView.warnings().join(u'\n').toStdString();
    ASSERT_TRUE(chipView.show());
    QQuickItem* chip = chipView.find<QQuickItem>(QStringLiteral("DriftChip"));
    ASSERT_NE(chip, nullptr);
    // Two moves a pixel apart, so that the pointer really moves within the chip and hovering is
    // noticed.
    QTest::mouseMove(chipView.window(), centre(chip) - QPoint(1, 1));
    QTest::mouseMove(chipView.window(), centre(chip));
    // Asserted before the click, so that the menu, which opens only afterwards, cannot be what
    // shows the name here.
    ASSERT_TRUE(runUntil([&] { return QuorvelTest::showsLiterally(chipView.window(), image); }));
    QTest::mouseClick(chipView.window(), Qt::LeftButton, {}, centre(chip));
    QObject* driftMenu = chipView.find<QObject>(QStringLiteral("driftMenu"));
    ASSERT_NE(driftMenu, nullptr);
    ASSERT_TRUE(runUntil([&] { return driftMenu->property("opened").toBool(); }));
    expectLiteral(chipView.window(), {image}, QStringLiteral("drift-chip"));
    QTest::keyClick(chipView.window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !driftMenu->property("visible").toBool(); }));
    // expectNoWarnings() reads the main window alone, so the chip's view is checked here.
    EXPECT_TRUE(chipView.warnings().isEmpty()) << chipView.warnings().join(u'\n').toStdString();
    // Withdrawn while the main window still lives, so warnings from bindings that lose the offer
    // are caught by the check that follows.
    desktop->splits()->setDriftOffer(std::nullopt);
    expectNoWarnings();
}

// A name of 100,000 characters is cut before layout, the toolbar's account
// button and the account menu's title elide it, and the toolbar stays in the
// window.
TEST_F(HostileNamesScreenTest, AHundredThousandCharacterNameKeepsTheToolbarInTheWindow)
{
    // A second user takes the place of the one signed in by SetUp. The workspace is the same, so
    // the two projects open() waits for are still there.
    const QString longEmail = QStringLiteral("long@example.com");
    const QString longName = QString(100'000, u'W');
    server.auth().addUser(longEmail, password, longName);
    server.account().setWorkspaces(longEmail, {{workspace, QStringLiteral("Work")}});
    QuorvelKit::AuthSession session(serverURL(), tokens, QStringLiteral("Linux app on box"), urlSession.transport);
    // Has to come before open(), which makes the model from the stored sign-in.
    QuorvelTest::waitFor(session.signIn(longEmail, password));
    open(QStringLiteral("timer"));
    QQuickWindow* window = view->window();

    QQuickItem* button = waitFor(QStringLiteral("accountButton"));
    ASSERT_NE(button, nullptr);
    // Before layout the width is zero, and the limits below would then hold without proving
    // anything.
    ASSERT_TRUE(runUntil([&] { return button->isVisible() && button->width() > 0; }));
    const QString shown = button->property("text").toString();
    // The ellipsis counts toward the limit: the button's text is nameLimit characters long in
    // total, the last of them U+2026.
    EXPECT_EQ(shown.size(), QuorvelKit::ShownText::nameLimit);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // The text property holds the string before the button elides it, so its length says nothing
    // about the space it takes. The width is therefore checked by itself.
    EXPECT_LE(button->width(), 400);
    // The right edge in window coordinates: a button 400 wide that starts at x = 700 ends at 1100,
    // which a window of 1000 would cut off even though the button keeps to its own limit.
    const QPointF right = button->mapToScene(QPointF(button->width(), 0));
    EXPECT_LE(right.x(), window->width());

    click(button);
    ASSERT_TRUE(opened(QStringLiteral("accountItems")));
    QObject* menu = view->find<QObject>(QStringLiteral("accountItems"));
    ASSERT_NE(menu, nullptr);
    EXPECT_LE(menu->property("width").toReal(), 500);
    QTest::keyClick(window, Qt::Key_Escape);
}

// Names that would act unseen: a right-to-left override that turns
// "gnp.exe" into "exe.png", a zero-width space or joiner or a byte-order mark
// that makes "Acme" and another "Acme" look alike, an unterminated isolate.
// The workspace menu, the project picker and the tag picker show them with
// their controls made visible, so the two workspaces read apart, and no text
// in the window carries a control of theirs.
TEST_F(HostileNamesScreenTest, TheSwitcherAndThePickersShowControlsThatWouldActInNames)
{
    // U+202E turns the direction of what follows and U+202C ends it, so the letters are stored in
    // one order and would be drawn in the other.
    const QString overridden = QStringLiteral("Acme \u202Egnp.exe\u202C");
    const QString invisible = QStringLiteral("Acme\u200B");
    // The isolate opened by U+2066 is closed by U+2069, but the override after it has no end mark
    // and would act on all that follows in the same paragraph.
    const QString project = QStringLiteral("Billing \u2066x\u2069 \u202Eevil");
    const QString joined = QStringLiteral("Ac\u200Dme\uFEFF");
    const QString task = QStringLiteral("Design\u200B");
    const QString tag = QStringLiteral("urgent\u202E");
    // Replaces the names stored by SetUp while keeping the ids and the signed-in user. This has to
    // happen before open() fetches them.
    server.account().setWorkspaces(hostileEmail, {{workspace, overridden}, {QStringLiteral("w2"), invisible}});
    server.catalog().setClients(workspace, QJsonArray{StandinCatalog::client(QStringLiteral("c1"), invisible)});
    server.catalog().setProjects(
        workspace,
        QJsonArray{StandinCatalog::project(
                       QStringLiteral("p1"), project,
                       QJsonObject{{"color", "#4A90D9"},
                                   {"clientId", "c1"},
                                   {"tasks", QJsonArray{StandinCatalog::task(QStringLiteral("k1"), QStringLiteral("p1"), task)}}}),
                   StandinCatalog::project(QStringLiteral("p2"), joined, QJsonObject{{"color", "#E8833A"}})});
    server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t1"}, {"name", tag}},
                                                   QJsonObject{{"id", "t2"}, {"name", invisible}}});
    open(QStringLiteral("timer"));
    QQuickWindow* window = view->window();
    using QuorvelKit::ShownText::name;
    // Guards the rest of the test. If name() left the override alone, or dropped the zero-width
    // space and gave plain "Acme", the searches below would look for the wrong texts.
    ASSERT_NE(name(overridden), overridden);
    ASSERT_NE(name(invisible), QStringLiteral("Acme"));

    // The item's path by object names, for the failure message.
    const auto placeOf = [](QQuickItem* item) {
        // Builds the path from the inside out by putting each named ancestor in front: an item "b"
        // within "a" gives "a/b". Parents without an object name are skipped.
        std::string place;
        for (QQuickItem* up = item; up; up = up->parentItem())
            if (!up->objectName().isEmpty()) place = up->objectName().toStdString() + (place.empty() ? "" : "/") + place;
        return place;
    };
    // All of these lie in the basic plane, so each fits one char16_t and a search for a single
    // QChar finds it.
    const QList<char16_t> controls{0x202E, 0x202C, 0x200B, 0x200D, 0xFEFF, 0x2066};
    // Reads the raw text property and not the picture, because a zero-width character draws
    // nothing and would not be seen there.
    const auto expectNoControls = [&](const QString& screen) {
        for (QQuickItem* item : textItems())
            for (const char16_t control : controls)
                EXPECT_FALSE(item->property("text").toString().contains(QChar(control)))
                    << screen.toStdString() << ": U+" << std::hex << int(control) << " in \""
                    << item->property("text").toString().toStdString() << "\" in " << placeOf(item);
    };
    // The label can exist before the workspace's name has arrived, so the wait is for its text as
    // well.
    ASSERT_TRUE(runUntil([&] {
        QQuickItem* label = view->find<QQuickItem>(QStringLiteral("workspaceName"));
        return label && label->property("text").toString() == name(overridden);
    }));
    expectNoControls(QStringLiteral("main-window"));

    // The workspace menu: the two "Acme" read apart.
    click(view->find<QQuickItem>(QStringLiteral("workspaceButton")));
    ASSERT_TRUE(opened(QStringLiteral("workspaceMenu")));
    ASSERT_NE(menuItem(name(overridden)), nullptr);
    ASSERT_NE(menuItem(name(invisible)), nullptr);
    // Fails if the zero-width space is dropped instead of made visible, since the two workspaces
    // would then be hard to tell apart. menuItem() waits out its whole limit before it gives null,
    // so this line takes that long when it passes.
    EXPECT_EQ(menuItem(QStringLiteral("Acme")), nullptr);
    expectNoControls(QStringLiteral("workspace-menu"));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !view->find<QObject>(QStringLiteral("workspaceMenu"))->property("visible").toBool(); }));

    // The timer bar's pickers: projects, their client and task; tags.
    struct Picker {
        // `button` and `picker` are object names, `shown` the texts the open picker has to show,
        // already passed through name().
        const char* button;
        const char* picker;
        QStringList shown;
    };
    const QList<Picker> pickers{{"projectButton", "projectPicker", {name(project), name(joined), name(task), name(invisible)}},
                                {"tagsButton", "tagPicker", {name(tag), name(invisible)}}};
    for (const Picker& p : pickers) {
        SCOPED_TRACE(p.picker);
        click(view->find<QQuickItem>(QString::fromLatin1(p.button)));
        QQuickItem* picker = nullptr;
        // The picker may not exist until its button is clicked, so both its presence and its
        // visibility are polled.
        ASSERT_TRUE(runUntil([&] {
            return (picker = view->find<QQuickItem>(QString::fromLatin1(p.picker))) && picker->isVisible();
        }));
        // Waits for each text by itself, as the rows may come in after the picker has become
        // visible.
        for (const QString& text : p.shown)
            EXPECT_TRUE(runUntil([&] { return QuorvelTest::showsLiterally(window, text); })) << text.toStdString();
        expectNoControls(QString::fromLatin1(p.picker));
        QTest::keyClick(window, Qt::Key_Escape);
        // A closed picker may be destroyed or just hidden, and either counts as gone. The next one
        // is opened only after that.
        ASSERT_TRUE(runUntil([&] {
            QQuickItem* gone = view->find<QQuickItem>(QString::fromLatin1(p.picker));
            return !gone || !gone->isVisible();
        }));
    }
    expectNoWarnings();
}

// Asks each question through the section's view model instead of its row menu, then judges the
// dialog in the window. Every case builds its own model, desktop and window over the same server
// data.
TEST_F(HostileNamesScreenTest, TheDeleteQuestionsNameProjectsClientsAndTagsAsTyped)
{
    struct Case {
        // `view` is the object name of the section's root item, `id` the record to delete, and
        // `name` the name SetUp gave that record.
        const char* section;
        const char* view;
        const char* id;
        QString name;
    };
    const QList<Case> cases{{"projects", "ProjectsView", "p2", image},
                            {"clients", "ClientsView", "c1", image},
                            {"tags", "TagsView", "t1", broken}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        open(QString::fromLatin1(c.section));
        QQuickItem* sectionView = waitFor(QString::fromLatin1(c.view));
        ASSERT_NE(sectionView, nullptr);
        QObject* viewModel = nullptr;
        // The three view models are looked up by type and the section has the one that fits. It is
        // kept as a plain QObject, so that the calls below can go by method name for all three.
        if (auto* p = sectionView->findChild<Quorvel::ProjectsViewModel*>()) viewModel = p;
        if (auto* p = sectionView->findChild<Quorvel::ClientsViewModel*>()) viewModel = p;
        if (auto* p = sectionView->findChild<Quorvel::TagsViewModel*>()) viewModel = p;
        ASSERT_NE(viewModel, nullptr);
        // Called by name, so a view model without such a method is not a compile error: the call
        // just returns false, and the wait for the dialog then fails.
        QMetaObject::invokeMethod(viewModel, "perform", Q_ARG(QString, QString::fromLatin1(c.id)),
                                  Q_ARG(QString, QStringLiteral("delete")));
        ASSERT_TRUE(opened(QStringLiteral("deleteDialog")));
        QObject* dialog = view->find<QObject>(QStringLiteral("deleteDialog"));
        // Checks the title as a string; whether it is also drawn as typed, quotation marks
        // included, is left to expectLiteral().
        EXPECT_TRUE(dialog->property("title").toString().contains(c.name));
        // "Delete “name”?", "Delete the tag “name”?"
        expectLiteral(view->window(), {QStringLiteral("\u201C") + c.name + QStringLiteral("\u201D?")},
                      QStringLiteral("delete-") + QString::fromLatin1(c.section));
        // Answers the question without deleting, so the dialog is dismissed before the warnings
        // are read and the window goes.
        QMetaObject::invokeMethod(viewModel, "cancelDelete");
        expectNoWarnings();
        // The window first, then the desktop and the model it refers to. The next open() makes all
        // three again.
        view.reset();
        desktop.reset();
        model.reset();
    }
}

// Shows the question about the running entry, whose description is the fetching tag, in a window
// apart from the main one.
TEST_F(HostileNamesScreenTest, TheTimeAwayDialogNamesTheEntryAsTyped)
{
    open(QStringLiteral("timer"));
    // The running entry comes from the server, and the call below dereferences it, so it has to be
    // there first.
    ASSERT_TRUE(runUntil([&] { return model->tracker()->running().has_value(); }));
    // As the desktop's default services show it: the prompt's own window.
    desktop->askAboutTimeAway(minute(24 * 60 - 30), *model->tracker()->running());
    // Loaded after the desktop has been asked, so the prompt already holds the entry when the
    // dialog's bindings first read it.
    prompt = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/App/TimeAwayDialog.qml"),
                                          QVariantMap{{QStringLiteral("prompt"),
                                                       QVariant::fromValue(desktop->timeAwayPrompt())}});
    ASSERT_NE(prompt->window(), nullptr) << prompt->warnings().join(u'\n').toStdString();
    // There is no show() here, unlike for the main window: the dialog has to come up by itself.
    ASSERT_TRUE(runUntil([&] { return prompt->window()->isExposed(); }));
    // First the sentence as a string with the name in curly quotation marks, then the dialog's
    // screen through expectLiteral().
    const QString informative = prompt->find<QQuickItem>(QStringLiteral("informative"))->property("text").toString();
    EXPECT_TRUE(informative.contains(QStringLiteral("\u201C") + image + QStringLiteral("\u201D"))) << informative.toStdString();
    expectLiteral(prompt->window(), {image}, QStringLiteral("time-away"));
    EXPECT_TRUE(prompt->warnings().isEmpty()) << prompt->warnings().join(u'\n').toStdString();
}

// The onboarding's link step on its own harness (the desktop's advisor
// holding a day of agent work): a repository and projects with hostile
// names, the picker's rows open.
class HostileOnboardingScreenTest : public DesktopTesting::DesktopHarness {
protected:
    // This harness starts its model in start(), so the projects are put on the server here, before
    // the test calls it.
    void SetUp() override
    {
        DesktopHarness::SetUp();
        ASSERT_TRUE(hits.isListening());
        server.catalog().setProjects(
            workspace, QJsonArray{StandinCatalog::project("p1", QuorvelTest::brokenImage, QJsonObject{{"color", "#4A90D9"}}),
                                  StandinCatalog::project("p2", hits.image(), QJsonObject{{"color", "#D9534A"}})});
    }
    void TearDown() override
    {
        // The view was given the desktop and the tracker, so it goes before the harness takes them
        // down.
        view.reset();
        DesktopHarness::TearDown();
    }

    QuorvelTest::HitServer hits;
    std::unique_ptr<LoadedView> view;
};

// Hands the advisor one day of agent work made by hand, opens the onboarding over it and goes on
// to the step that links repositories to projects. Clicking the picker there opens the list with
// both project names.
TEST_F(HostileOnboardingScreenTest, TheLinkStepNamesRepositoriesAndProjectsAsTyped)
{
    const QString broken = QuorvelTest::brokenImage;
    const QString image = hits.image();
    start(false);
    ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->catalog().projects().size() == 2; }));
    const QuorvelKit::UserTime& time = model->tracker()->time();
    // Counted from the harness's clock in the user's own calendar, so the day does not depend on
    // when or where the test runs.
    const QuorvelKit::DayKey yesterday = time.addingDays(-1, time.dayKey(now));
    const auto at = [&](qint64 hour) { return time.dateAtTime(yesterday, hour, 0); };
    // Three tracked hours, 9:00 to 12:00, on the project with the broken name.
    server.timeEntries().put(workspace, QJsonObject{{"id", "e1"}, {"description", broken}, {"tagIds", QJsonArray()},
                                                    {"isBillable", false}, {"shares", QJsonArray()}, {"projectId", "p1"},
                                                    {"start", isoText(at(9))}, {"stop", isoText(at(12))}});
    // The entry was put on the server after the model had started, so it is fetched explicitly.
    // The range runs from seven days before yesterday to the start of tomorrow, nine days in all,
    // and so takes in yesterday and today.
    QuorvelTest::waitFor(model->tracker()->fetchEntries(time.startOfDay(time.addingDays(-7, yesterday)),
                                                        time.startOfDay(time.addingDays(2, yesterday))));
    Quorvel::SplitAdvisor* splits = desktop->splits();
    splits->setAccount(QStringLiteral("ann@example.com"));
    splits->checkContext(time);
    // The hostile name goes into the path, the name and both texts made from the remote, so
    // whichever of them a view shows is put to the test.
    const QuorvelKit::ActivityRepository repository(QStringLiteral("/src/") + broken, broken,
                                                    QStringLiteral("github.com/acme/") + broken, true,
                                                    QStringLiteral("origin:github.com/acme/") + broken);
    QuorvelKit::AttentionSegment segment;
    segment.repository = repository;
    // 5400 seconds are 90 minutes, so the work lasts from 9:00 to 10:30 and lies wholly within the
    // tracked entry.
    segment.range = {at(9), *at(9).addingSeconds(5400)};
    segment.branches.insert(image);
    QuorvelKit::ActivityDay day;
    day.day = yesterday;
    day.attention = {segment};
    std::map<QuorvelKit::DayKey, QuorvelKit::ActivityDay> kept;
    // Stored under the same day key as in `day.day`. The map is then moved into the advisor and
    // not used here again.
    kept.emplace(yesterday, std::move(day));
    splits->setKeptDays(std::move(kept));

    desktop->setOnboarding(true);
    view = std::make_unique<LoadedView>(QuorvelTest::fixtureUrl(QStringLiteral("views/OnboardingHost.qml")),
                                        QuorvelTest::Environment{nullptr, desktop.get()},
                                        QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(model->tracker())}},
                                        QSize(600, 600));
    ASSERT_NE(view->root(), nullptr) << view->warnings().join(u'\n').toStdString();
    // The view hands out its model as a plain QObject; the cast gives null for another type, which
    // the next line catches.
    auto* sheet = qobject_cast<Quorvel::AgentLogsOnboardingModel*>(
        view->find<QObject>(QStringLiteral("AgentLogsOnboarding"))->property("onboarding").value<QObject*>());
    ASSERT_NE(sheet, nullptr);
    // Set before the window is shown, so that the sheet measures days from the same `now` as the
    // data above and not from the real time.
    sheet->setClock([this] { return now; });
    ASSERT_TRUE(view->show());
    ASSERT_TRUE(runUntil([&] { return !sheet->loading(); }));
    ASSERT_TRUE(runUntil([&] { return view->find<QQuickItem>(QStringLiteral("foundStep")) != nullptr; }));
    QQuickItem* primary = view->find<QQuickItem>(QStringLiteral("primaryButton"));
    // A "Next" button means that the found step leads on to the link step. The screen is saved
    // only if this fails, because the message is not evaluated otherwise.
    ASSERT_EQ(primary->property("text").toString(), QStringLiteral("Next"))
        << view->saveScreen(QStringLiteral("hostile-onboarding-found")).toStdString();
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(primary));
    QQuickItem* picker = nullptr;
    // The picker appears with the link step, so finding it shows that the click on the button has
    // been taken.
    ASSERT_TRUE(runUntil([&] { return (picker = view->find<QQuickItem>(QStringLiteral("projectPicker"))) != nullptr; }));
    EXPECT_TRUE(QuorvelTest::showsLiterally(view->window(), broken));
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(picker));
    // The list is a popup and no child item of the picker, so it is reached through the picker's
    // `popup` property.
    QObject* popup = picker->property("popup").value<QObject*>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(runUntil([&] { return popup->property("opened").toBool(); }));
    // Gives a fetch, if one had started, time to reach the hit server before the count is read.
    QTest::qWait(50);
    // The broken tag is the name of both the repository and p1, the fetching one that of p2, so
    // finding the latter shows that the list's rows are on screen.
    for (const QString& name : {broken, image}) {
        EXPECT_TRUE(QuorvelTest::markupReadings(view->window(), name).isEmpty())
            << QuorvelTest::markupReadings(view->window(), name).join(u'\n').toStdString();
        EXPECT_TRUE(QuorvelTest::showsLiterally(view->window(), name)) << name.toStdString();
    }
    EXPECT_EQ(hits.hits, 0);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("hostile-onboarding-projects")).isEmpty());
    // The list is closed before the warnings are read, so that those raised while closing count
    // too.
    QTest::keyClick(view->window(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !popup->property("visible").toBool(); }));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(u'\n').toStdString();
}

} // namespace
