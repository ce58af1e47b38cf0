// What a screen reader hears of the main window: the app model and its
// desktop against the stand-in, the window as the app loads it, and every
// screen's tree read through Qt's accessibility interfaces (what the AT-SPI
// bridge exports: role, name, description, state, value, actions).
#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "support/LoadedView.h"

#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/Desktop.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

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

class Accessibility : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        server.catalog().setProjects(
            workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}, {"isBillable", true}}),
                                  StandinCatalog::project("p2", "Research", {{"color", "#D9822B"}})});
        now = minute(120);
    }
    void TearDown() override
    {
        QuorvelTest::closeView(view);
        WithAppDesktop::TearDown();
        QAccessible::setActive(false);
    }

    void open(Quorvel::AppSection section = Quorvel::AppSection::timer, bool signedIn = true)
    {
        // As when a screen reader listens: the controls fill in their
        // accessible state only while accessibility is active.
        QAccessible::setActive(true);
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

    QAccessibleInterface* windowNode() const { return QAccessible::queryAccessibleInterface(view->window()); }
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
        runUntil([&] { return (found = QuorvelTest::findShown(view->window()->contentItem(), name)) != nullptr; }, 10000);
        return found;
    }
    QQuickItem* sheetContent()
    {
        QQuickItem* content = nullptr;
        runUntil([&] { return (content = QuorvelTest::openSheetContent(*view)) != nullptr; }, 10000);
        return content;
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(view->window(), key, modifiers); }
    QQuickItem* focused() const { return view->window()->activeFocusItem(); }
    // The screen as the app shows it once loaded: a section, the sign-in
    // form, or the entry editor's sheet over the timer.
    void show(const QString& screen)
    {
        if (screen == QStringLiteral("signin")) {
            open(Quorvel::AppSection::timer, false);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_NE(shown(QStringLiteral("password")), nullptr);
            return;
        }
        const std::map<QString, Quorvel::AppSection> sections{
            {QStringLiteral("timer"), Quorvel::AppSection::timer},       {QStringLiteral("editor"), Quorvel::AppSection::timer},
            {QStringLiteral("calendar"), Quorvel::AppSection::calendar}, {QStringLiteral("reports"), Quorvel::AppSection::reports},
            {QStringLiteral("projects"), Quorvel::AppSection::projects}, {QStringLiteral("clients"), Quorvel::AppSection::clients},
            {QStringLiteral("tags"), Quorvel::AppSection::tags}};
        seedWeek();
        open(sections.at(screen));
        ASSERT_FALSE(HasFatalFailure());
        if (screen == QStringLiteral("timer") || screen == QStringLiteral("editor"))
            ASSERT_NE(shown(QStringLiteral("EntryRow:paid")), nullptr);
        if (screen == QStringLiteral("calendar")) ASSERT_NE(shown(QStringLiteral("calendarBlock-paid|2030-01-07")), nullptr);
        if (screen == QStringLiteral("projects")) ASSERT_NE(shown(QStringLiteral("tableRow:p1")), nullptr);
        if (screen == QStringLiteral("editor")) {
            QTest::mouseDClick(view->window(), Qt::LeftButton, {}, QuorvelTest::centre(shown(QStringLiteral("EntryRow:done"))));
            ASSERT_NE(sheetContent(), nullptr);
            ASSERT_NE(shown(QStringLiteral("descriptionField")), nullptr);
        }
    }

    void closeScreen()
    {
        QuorvelTest::closeView(view);
        desktop.reset();
        model.reset();
    }

    std::unique_ptr<LoadedView> view;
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
        {"editor", QStringLiteral("Start"), R::EditableText},
        {"editor", QStringLiteral("End"), R::EditableText},
        // The report's filters: each menu's button by its bare label while
        // nothing is chosen, the description field by its label.
        {"reports", QStringLiteral("Project"), R::Button, {}, {}, true},
        {"reports", QStringLiteral("Client"), R::Button, {}, {}, true},
        {"reports", QStringLiteral("Tag"), R::Button, {}, {}, true},
        {"reports", QStringLiteral("Description contains"), R::EditableText},
        // The projects table.
        {"projects", QStringLiteral("Search projects or clients"), R::EditableText},
        {"projects", QStringLiteral("Billable"), R::Graphic},
        {"projects", QStringLiteral("Website, Billable, "), R::ListItem, {}, {}, true, true},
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

// Each screen's tree holds every text specified for it, with its role,
// description, check state and action, and none that is to stay hidden.
TEST_F(Accessibility, EveryScreenReadsAsSpecified)
{
    // The sign-in form first, before a sign-in is stored.
    QStringList screens;
    for (const Spoken& row : spokenTexts())
        if (!screens.contains(QString::fromLatin1(row.screen))) screens.push_back(QString::fromLatin1(row.screen));
    screens.removeAll(QStringLiteral("signin"));
    screens.prepend(QStringLiteral("signin"));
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
            ASSERT_NE(match, named.end()) << "no element of role 0x" << std::hex << int(row.role) << "\n" << describe(all);
            const Element& e = **match;
            if (row.description) EXPECT_EQ(e.description, *row.description);
            if (row.checked) {
                EXPECT_TRUE(e.state.checkable);
                EXPECT_EQ(bool(e.state.checked), *row.checked);
            }
            if (row.pressable) EXPECT_TRUE(e.actions.contains(QAccessibleActionInterface::pressAction()));
        }
        closeScreen();
    }
}

// No control or field on any screen is announced without a name.
TEST_F(Accessibility, NoControlIsUnnamed)
{
    for (const QString& screen : {QStringLiteral("signin"), QStringLiteral("timer"), QStringLiteral("editor"),
                                 QStringLiteral("calendar"), QStringLiteral("reports"), QStringLiteral("projects"),
                                 QStringLiteral("clients"), QStringLiteral("tags")}) {
        SCOPED_TRACE(screen.toStdString());
        show(screen);
        ASSERT_FALSE(HasFatalFailure());
        int controls = 0;
        for (const Element& e : elements()) {
            if (!isControl(e) || e.state.disabled) continue;
            ++controls;
            EXPECT_FALSE(e.name.trimmed().isEmpty())
                << "role 0x" << std::hex << int(e.role) << " " << (e.item ? e.item->metaObject()->className() : "")
                << " \"" << (e.item ? e.item->objectName().toStdString() : std::string()) << "\"";
        }
        // The sidebar's sections alone are seven; the sign-in form has its two fields.
        EXPECT_GE(controls, screen == QStringLiteral("signin") ? 2 : 7);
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

// A popover is a dialog named as the button that opens it.
TEST_F(Accessibility, PopoversAreNamedDialogs)
{
    show(QStringLiteral("timer"));
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* button;
        const char* popover;
        QString name;
    } popovers[] = {{"projectButton", "projectPopover", QStringLiteral("Choose project")},
                    {"tagsButton", "tagPopover", QStringLiteral("Choose tags")}};
    for (const auto& p : popovers) {
        SCOPED_TRACE(p.popover);
        QQuickItem* button = shown(QString::fromLatin1(p.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, QuorvelTest::centre(button));
        auto* popover = view->find<QObject>(QString::fromLatin1(p.popover));
        ASSERT_NE(popover, nullptr);
        ASSERT_TRUE(runUntil([&] { return popover->property("opened").toBool(); }));
        std::vector<Element> all = elements();
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Element& e) {
            return e.role == QAccessible::Dialog && e.name == p.name;
        })) << describe(all);
        EXPECT_FALSE(std::any_of(all.begin(), all.end(), [&](const Element& e) {
            return e.role == QAccessible::Dialog && e.name.isEmpty();
        })) << describe(all);
        key(Qt::Key_Escape);
        ASSERT_TRUE(runUntil([&] { return !popover->property("visible").toBool(); }));
    }
}
