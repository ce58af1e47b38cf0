// Long and wide names in the main window as the app hosts it: a project name
// of 120 characters, one of emoji and one of CJK, with tags of the same
// kinds, in the Projects table, an entry row and a calendar block. Nothing
// overlaps (each text stays in its own box and the boxes keep apart), the
// popovers of the timer bar and of the entry editor stay inside the window,
// the delete question is padded like the other sheets, and the Save dialog
// of an export starts in the user's Documents folder (or the home).

#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "qml/VisibleItems.h"
#include "standin/StandinReports.h"
#include "standin/StandinSavedReports.h"
#include "support/HomeFolder.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelStandin::Answer;
using QuorvelStandin::StandinCatalog;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;
using QuorvelTest::findVisibleItem;

// 120 characters.
const QString longName = QStringLiteral("Quarterly website redesign and content migration for the northern region "
                                        "offices, including the new brand guidelines");
// QString counts UTF-16 units, and each emoji here takes two. That matters wherever this name is
// shortened with left().
const QString emojiName = QStringLiteral("\U0001F680 Launch \U0001F389 party \U0001F388 planning \U0001F37E with "
                                         "\U0001F3B8 music \U0001F3A4 and \U0001F355 food \U0001F370 for everyone");
const QString cjkName = QStringLiteral("ウェブサイトの全面的な再設計と新しいブランドガイドラインに基づくコンテンツ移行プロジェクト"
                                       "（北部地域のすべての事務所を含む）");

// Maps the item's own box to scene coordinates, the one space in which these tests compare boxes
// from different parents.
QRectF sceneRect(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// The box a text draws in: its own inside its padding, narrower when the text is shorter.
QRectF drawnRect(const QQuickItem* text)
{
    // Padding that the item doesn't have reads as an invalid property and counts as 0, so plain
    // texts can be measured too.
    const double left = text->property("leftPadding").toDouble();
    const double top = text->property("topPadding").toDouble();
    const double inner = text->width() - left - text->property("rightPadding").toDouble();
    // For a text 200 wide with 8 of padding on each side and a content width of 90, inner is 184
    // and the box runs from 8 to 98. A content width over 184 is held to 184, so text that runs
    // over its box doesn't show here; expectFits measures that.
    const double width = std::min(inner, text->property("contentWidth").toDouble());
    return text->mapRectToScene(
        QRectF(left, top, width, text->height() - top - text->property("bottomPadding").toDouble()));
}

std::string describe(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Searches depth first and gives the first visible match, a parent before its children, or null
// when there is none. It serves items whose object name goes on after the part a test knows.
QQuickItem* findByPrefix(QQuickItem* from, const QString& prefix)
{
    if (!from) return nullptr;
    if (from->objectName().startsWith(prefix) && from->isVisible()) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findByPrefix(child, prefix)) return found;
    return nullptr;
}

// Appends to the caller's list in child order. A hidden item ends its branch, since Qt Quick
// counts everything under it as hidden too.
void visibleNamed(QQuickItem* from, const QString& name, QList<QQuickItem*>& found)
{
    if (!from || !from->isVisible()) return;
    if (from->objectName() == name) found.append(from);
    for (QQuickItem* child : from->childItems()) visibleNamed(child, name, found);
}

class TextThatFitsScreenTest : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.reports();
        server.savedReports();
        // The CJK client is the long one, for the Clients table and for project p2. Project p1 has
        // the short one and p3 has none, so the client column is seen with long, short and missing
        // names.
        server.catalog().setClients(workspace, QJsonArray{StandinCatalog::client(QStringLiteral("c1"), cjkName),
                                                          StandinCatalog::client(QStringLiteral("c2"), QStringLiteral("Acme"))});
        // The marks differ by project: p1 is private and billable, p3 is billable only, and p2 has
        // neither. open() waits for exactly this number of projects, so a change here needs one
        // there.
        server.catalog().setProjects(
            workspace,
            QJsonArray{StandinCatalog::project(QStringLiteral("p1"), longName,
                                               {{"color", "#4A90D9"}, {"clientId", "c2"}, {"isBillable", true},
                                                {"isPrivate", true}, {"trackedSeconds", 7200}}),
                       StandinCatalog::project(QStringLiteral("p2"), emojiName,
                                               {{"color", "#E8833A"}, {"clientId", "c1"}, {"trackedSeconds", 3600}}),
                       StandinCatalog::project(QStringLiteral("p3"), cjkName,
                                               {{"color", "#2DA608"}, {"isBillable", true}, {"trackedSeconds", 5400}})});
        // One short tag and two long ones. In t3 the 30 units are three emoji at two units each
        // and 24 other characters, so the cut falls just after "planning" and splits no emoji.
        server.catalog().setTags(workspace, QJsonArray{QJsonObject{{"id", "t1"}, {"name", "review"}},
                                                       QJsonObject{{"id", "t2"}, {"name", cjkName.left(24)}},
                                                       QJsonObject{{"id", "t3"}, {"name", emojiName.left(30)}}});
        // Minute 540 lies after the last entry's stop at 450, so the three entries are all
        // finished. They last 150, 140 and 140 minutes with 10 between them, so no two overlap in
        // the calendar.
        now = minute(9 * 60);
        entry(QStringLiteral("e1"), longName, 0, 150, QStringLiteral("p1"));
        entry(QStringLiteral("e2"), emojiName, 160, 300, QStringLiteral("p2"));
        entry(QStringLiteral("e3"), cjkName, 310, 450, QStringLiteral("p3"));
        // Stored before a model exists, so that open() can wait for the main view without going
        // through the sign-in screen.
        storeSignIn();
    }
    void TearDown() override
    {
        // The view was loaded on the model and the desktop by reference, so it is destroyed before
        // the base class takes those down.
        view.reset();
        WithAppDesktop::TearDown();
    }

    // Every entry is billable and carries all three tags, which is why the row test can expect a
    // "$" and exactly three chips in each row. The start and stop are minutes on the scale of
    // minute().
    void entry(const QString& id, const QString& description, int startMinute, int stopMinute, const QString& project)
    {
        server.timeEntries().put(workspace, QJsonObject{{"id", id},
                                                        {"description", description},
                                                        {"projectId", project},
                                                        {"tagIds", QJsonArray{"t1", "t2", "t3"}},
                                                        {"isBillable", true},
                                                        {"shares", QJsonArray()},
                                                        {"start", isoText(minute(startMinute))},
                                                        {"stop", isoText(minute(stopMinute))}});
    }

    // The main window at the window's smallest size, on a section, as the app shows it.
    void open(const QString& section, QSize size = QSize(900, 560))
    {
        // The section is written before the model and the window are made, so the window comes up
        // on it and no test has to click its way there.
        defaults->setValue(QStringLiteral("section"), section);
        model = makeModel();
        openDesktop();
        view = QuorvelTest::loadMainWindow(*model, *desktop, size);
        ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        view->window()->resize(size);
        ASSERT_TRUE(view->show());
        ASSERT_NE(waitFor(QStringLiteral("MainView")), nullptr);
        // The tracker can still be null at first, so it is tested before its state is read.
        ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
        // The catalog is waited for on its own: the rows and chips need the project names, and the
        // number is that of the projects in SetUp.
        ASSERT_TRUE(runUntil([&] { return model->tracker()->catalog().projects().size() == 3; }));
    }

    // Looks again until a visible item has the name, for at most 10 seconds. The outcome of the
    // wait is dropped, so a timeout shows only as a null result, which the caller has to check.
    QQuickItem* waitFor(const QString& name)
    {
        QQuickItem* found = nullptr;
        runUntil([&] { return (found = findVisibleItem(view->window()->contentItem(), name)) != nullptr; }, 10000);
        return found;
    }
    // Looks once, without waiting, so the item above it must already be filled in. A missing child
    // comes back as null, which expectFits and expectBefore report under their label.
    QQuickItem* child(QQuickItem* under, const QString& name) const { return findVisibleItem(under, name); }
    void click(QQuickItem* item, Qt::KeyboardModifiers modifiers = {})
    {
        // A failed ASSERT leaves only this helper and the test itself runs on, so the tests also
        // check an item before they click it.
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(view->window(), Qt::LeftButton, modifiers, centre(item));
    }
    // Waits until an item that just appeared (in a popup that is opening)
    // is laid out, opaque and has kept its place for a while.
    static bool settled(QQuickItem* item)
    {
        // An item with a size never equals this empty rectangle, so the first look that gets as
        // far as comparing places always starts the clock anew.
        QRectF last;
        QElapsedTimer still;
        still.start();
        return runUntil([&] {
            if (item->width() <= 0 || item->height() <= 0) return false;
            // A popup may fade through an item further up, which leaves this item's own opacity at
            // 1, so the whole chain of parents is checked. While anything in it is still
            // see-through the place is not recorded.
            for (QQuickItem* p = item; p; p = p->parentItem())
                if (p->opacity() < 1) return false;
            const QRectF now = sceneRect(item);
            // Any move or change of scale alters the scene rectangle and restarts the 60 ms. If
            // the last change is seen at 80 ms, the item counts as settled at the first look from
            // 140 ms on.
            if (now != last) {
                last = now;
                still.restart();
            }
            return still.elapsed() >= 60;
        }, 10000);
    }
    QRectF windowRect() const { return QRectF(0, 0, view->window()->width(), view->window()->height()); }
    // Covers everything the view has gathered since it was loaded, so it belongs at the end of a
    // test and before the view is reset.
    void expectNoWarnings() { EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(u'\n').toStdString(); }

    // The text draws inside its own box and, when it is cut short, says so.
    static void expectFits(QQuickItem* text, const char* what)
    {
        ASSERT_NE(text, nullptr) << what;
        const double inner = text->width() - text->property("leftPadding").toDouble() - text->property("rightPadding").toDouble();
    // For a shortened text the content width is that of the part still shown, so a text that runs
    // on past its box fails. With 184 of room, up to 185 passes. Whether a text was cut at all is
    // a separate question, put to its "truncated" property by the tests that expect a cut.
    EXPECT_LE(text->property("contentWidth").toDouble(), inner + 1)
            << what << ": " << text->property("text").toString().toStdString();
    }
    // `left` ends before `right` starts, with at least `gap` between them.
    static void expectBefore(QQuickItem* left, QQuickItem* right, double gap, const char* what)
    {
        ASSERT_NE(left, nullptr) << what;
        ASSERT_NE(right, nullptr) << what;
        // An item with a content width is a text and is measured by what it draws, since its box
        // may reach further than its words. Anything else counts with its whole box.
        const QRectF a = left->property("contentWidth").isValid() ? drawnRect(left) : sceneRect(left);
        const QRectF b = sceneRect(right);
        // If the left one ends at 300 and the gap is 12, the right one may start at 311.5 or
        // later; the half pixel allows for rounding.
        EXPECT_LE(a.right() + gap, b.left() + 0.5) << what << ": " << describe(a) << " then " << describe(b);
    }

    std::unique_ptr<LoadedView> view;
};

// Ties a label for failure messages to the project and the entry that carry the same kind of name;
// the ids must match those in SetUp.
struct WideCase {
    const char* name;
    const char* project;
    const char* entry;
};
const WideCase wideCases[] = {
    {"120 characters", "p1", "e1"},
    {"emoji", "p2", "e2"},
    {"CJK", "p3", "e3"},
};

// The Projects table: the name is cut at the Project column's edge; the
// marks after it, the client, tasks and tracked time keep their places.
TEST_F(TextThatFitsScreenTest, TheProjectsTableCutsLongNamesAtTheColumnsEdge)
{
    open(QStringLiteral("projects"));
    ASSERT_NE(waitFor(QStringLiteral("ProjectsView")), nullptr);
    QQuickItem* header = waitFor(QStringLiteral("header"));
    ASSERT_NE(header, nullptr);
    for (const WideCase& c : wideCases) {
        SCOPED_TRACE(c.name);
        QQuickItem* row = waitFor(QStringLiteral("tableRow:") + QString::fromLatin1(c.project));
        ASSERT_NE(row, nullptr);
        QQuickItem* name = child(row, QStringLiteral("projectName"));
        QQuickItem* cell = child(row, QStringLiteral("projectCell"));
        QQuickItem* client = child(row, QStringLiteral("clientCell"));
        QQuickItem* tasks = child(row, QStringLiteral("tasksCell"));
        QQuickItem* tracked = child(row, QStringLiteral("trackedCell"));
        expectFits(name, "name");
        // Together with the fit above, this proves the name was shortened to its column, and did
        // not merely happen to be short enough.
        EXPECT_TRUE(name->property("truncated").toBool());
        EXPECT_EQ(name->property("lineCount").toInt(), 1);
        EXPECT_LE(drawnRect(name).right(), sceneRect(cell).right() + 0.5);
        // A project shows only the marks it has, so a missing one is skipped: both are measured
        // for p1, only "billable" for p3 and none for p2.
        for (const char* mark : {"private", "billable"})
            if (QQuickItem* icon = child(row, QString::fromLatin1(mark))) {
                expectBefore(name, icon, 7, mark);
                EXPECT_LE(sceneRect(icon).right(), sceneRect(cell).right() + 0.5) << mark;
            }
        // These two are compared by their cells, not by the name, so the columns must keep apart
        // however short the drawn text is.
        expectBefore(cell, client, 12, "project, client");
        expectFits(client, "client");
        expectBefore(client, tasks, 12, "client, tasks");
        expectBefore(tasks, tracked, 12, "tasks, tracked");
        // The lower bounds make sure that a long name isn't given room by squeezing the narrow
        // columns.
        EXPECT_GE(tasks->width(), 70);
        EXPECT_GE(tracked->width(), 90);
        EXPECT_FALSE(tracked->property("text").toString().isEmpty());
        expectFits(tracked, "tracked");
        // The header's columns stand over the row's cells.
        QList<QQuickItem*> titles = header->childItems();
        // The header also has children that aren't titles; those without a text are dropped from
        // this copy of the list. What is left is used by position: 1 is the client, 3 the tracked
        // time and 4 the estimate.
        titles.removeIf([](QQuickItem* t) { return !t->property("text").isValid(); });
        ASSERT_EQ(titles.size(), 5);
        EXPECT_NEAR(sceneRect(titles[1]).left(), sceneRect(client).left(), 1);
        EXPECT_NEAR(sceneRect(titles[3]).left(), sceneRect(tracked).left(), 1);
        // The columns that may shrink do, and the last one ends inside the window.
        QQuickItem* estimate = child(row, QStringLiteral("estimateCell"));
        expectBefore(tracked, estimate, 12, "tracked, estimate");
        EXPECT_NEAR(sceneRect(titles[4]).left(), sceneRect(estimate).left(), 1);
        EXPECT_GE(estimate->width(), 120);
        // In the 900 wide window that open() makes by default, the last column has to end by
        // 880.5.
        EXPECT_LE(sceneRect(estimate).right(), view->window()->width() - 20 + 0.5) << describe(sceneRect(estimate));
    }
    EXPECT_FALSE(view->saveScreen(QStringLiteral("long-names-projects")).isEmpty());
    expectNoWarnings();
}

// The Clients table cuts a long client name before its Projects column.
TEST_F(TextThatFitsScreenTest, TheClientsTableCutsLongNamesAtTheColumnsEdge)
{
    open(QStringLiteral("clients"));
    QQuickItem* row = waitFor(QStringLiteral("tableRow:c1"));
    ASSERT_NE(row, nullptr);
    QQuickItem* name = child(row, QStringLiteral("clientName"));
    expectFits(name, "name");
    EXPECT_TRUE(name->property("truncated").toBool());
    // The cells are kept apart here and the name is held inside its cell below; only both together
    // keep the name clear of the Projects column.
    expectBefore(child(row, QStringLiteral("clientCell")), child(row, QStringLiteral("projectsCell")), 12, "client, projects");
    EXPECT_LE(drawnRect(name).right(), sceneRect(child(row, QStringLiteral("clientCell"))).right() + 0.5);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("long-names-clients")).isEmpty());
    expectNoWarnings();
}

// An entry row: the description, the project and the tag chips are cut
// short before the "$", the times and the duration, which keep their size.
TEST_F(TextThatFitsScreenTest, EntryRowsKeepTheirChipsClearOfTheTimes)
{
    open(QStringLiteral("timer"));
    for (const WideCase& c : wideCases) {
        SCOPED_TRACE(c.name);
        QQuickItem* row = waitFor(QStringLiteral("EntryRow:") + QString::fromLatin1(c.entry));
        ASSERT_NE(row, nullptr);
        QQuickItem* description = child(row, QStringLiteral("description"));
        QQuickItem* line = child(row, QStringLiteral("labelLine"));
        QQuickItem* billable = child(row, QStringLiteral("billable"));
        QQuickItem* times = child(row, QStringLiteral("times"));
        QQuickItem* duration = child(row, QStringLiteral("duration"));
        // The chips and the project name are looked up under this line, so the test can't go on
        // without it.
        ASSERT_NE(line, nullptr);
        expectFits(description, "description");
        EXPECT_TRUE(description->property("truncated").toBool());
        expectBefore(description, billable, 12, "description, $");
        // The row has two lines of text at its left, the description and the labels, and either
        // could run into the "$", so each is measured against it.
        expectBefore(line, billable, 12, "label line, $");
        expectBefore(billable, times, 12, "$, times");
        expectBefore(times, duration, 12, "times, duration");
        expectFits(times, "times");
        // The en dash stands between start and stop, so finding it shows that the times are still
        // given as a range.
        EXPECT_TRUE(times->property("text").toString().contains(u'\u2013'));
        // The project's name and every chip lie inside the label line, apart from each other.
        QQuickItem* projectName = child(line, QStringLiteral("name"));
        expectFits(projectName, "project");
        EXPECT_LE(drawnRect(projectName).right(), sceneRect(line).right() + 0.5);
        QList<QQuickItem*> chips;
        visibleNamed(line, QStringLiteral("tagChip"), chips);
        // Without this count, a row that dropped its chips to save room would pass the loop below
        // unmeasured.
        ASSERT_EQ(chips.size(), 3);
        // Each chip is compared with the one before it, starting from the project's name. This
        // relies on visibleNamed giving the chips in their order from left to right.
        QQuickItem* before = projectName;
        for (QQuickItem* chip : chips) {
            expectFits(chip, "chip");
            expectBefore(before, chip, 6, "chip");
            EXPECT_LE(sceneRect(chip).right(), sceneRect(line).right() + 0.5)
                << describe(sceneRect(chip)) << " in " << describe(sceneRect(line));
            before = chip;
        }
    }
    EXPECT_FALSE(view->saveScreen(QStringLiteral("long-names-entries")).isEmpty());
    expectNoWarnings();
}

// A calendar block: its title, project line and times each keep to one line
// inside the block.
TEST_F(TextThatFitsScreenTest, CalendarBlocksKeepTheirTextsInside)
{
    open(QStringLiteral("calendar"));
    ASSERT_NE(waitFor(QStringLiteral("CalendarView")), nullptr);
    for (const WideCase& c : wideCases) {
        SCOPED_TRACE(c.name);
        QQuickItem* block = nullptr;
        // The bar after the id ends it, so "e1" can't match a block of an id such as "e10". The
        // block is looked up afresh on every try and has to be taller than 52 before its three
        // texts are measured.
        ASSERT_TRUE(runUntil([&] {
            return (block = findByPrefix(view->window()->contentItem(),
                                         QStringLiteral("calendarBlock-") + QString::fromLatin1(c.entry) + u'|'))
                && block->height() > 52;
        }));
        const QRectF box = sceneRect(block);
        for (const char* name : {"title", "projectLine", "timeText"}) {
            QQuickItem* text = child(block, QString::fromLatin1(name));
            ASSERT_NE(text, nullptr) << name;
            expectFits(text, name);
            // A wrapped text could stay within the block's width and still push the others down,
            // so the number of lines is checked as well as the edges.
            EXPECT_EQ(text->property("lineCount").toInt(), 1) << name;
            const QRectF drawn = drawnRect(text);
            EXPECT_GE(drawn.left(), box.left() - 0.5) << name;
            EXPECT_LE(drawn.right(), box.right() + 0.5) << name << ": " << describe(drawn) << " in " << describe(box);
        }
        EXPECT_TRUE(child(block, QStringLiteral("title"))->property("truncated").toBool());
    }
    EXPECT_FALSE(view->saveScreen(QStringLiteral("long-names-calendar")).isEmpty());
    expectNoWarnings();
}

// The timer bar's pickers open under their buttons near the window's right
// edge, and the entry editor's under fields near its bottom: each popover
// stays inside the window.
TEST_F(TextThatFitsScreenTest, PopoversStayInsideTheWindow)
{
    open(QStringLiteral("timer"));
    QQuickItem* bar = waitFor(QStringLiteral("TimerBar"));
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char* button;
        const char* popover;
    };
    for (const Case& c : {Case{"projectButton", "projectPopover"}, Case{"tagsButton", "tagPopover"}}) {
        SCOPED_TRACE(c.popover);
        QQuickItem* button = child(bar, QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        click(button);
        QObject* popover = nullptr;
        // "opened" turns true only when the popup's entering transition is over, unlike "visible",
        // which is true from its start.
        ASSERT_TRUE(runUntil([&] {
            popover = view->find<QObject>(QString::fromLatin1(c.popover));
            return popover && popover->property("opened").toBool();
        }));
        // The popup is no item itself and has no box in the scene, so the background it draws
        // stands for it.
        auto* background = popover->property("background").value<QQuickItem*>();
        ASSERT_NE(background, nullptr);
        ASSERT_TRUE(settled(background));
        const QRectF shown = sceneRect(background);
        EXPECT_TRUE(windowRect().contains(shown)) << describe(shown);
        EXPECT_FALSE(view->saveScreen(QStringLiteral("popover-timer-") + QString::fromLatin1(c.popover)).isEmpty());
        QTest::keyClick(view->window(), Qt::Key_Escape);
        // "visible" stays true through the closing transition; waiting for it keeps the old
        // popover from taking the click on the next button.
        ASSERT_TRUE(runUntil([&] { return !popover->property("visible").toBool(); }));
    }

    // The editor of an entry, opened from its row.
    QQuickItem* row = waitFor(QStringLiteral("EntryRow:e1"));
    ASSERT_NE(row, nullptr);
    QTest::mouseDClick(view->window(), Qt::LeftButton, {}, centre(row));
    QQuickItem* editor = waitFor(QStringLiteral("EntryEditor"));
    ASSERT_NE(editor, nullptr);
    for (const Case& c : {Case{"projectButton", "projectPopover"}, Case{"tagsButton", "tagPopover"}}) {
        SCOPED_TRACE(c.popover);
        QQuickItem* button = nullptr;
        // The button is looked up again on each try, because the editor has only just appeared,
        // and it must stand still before its centre is clicked.
        ASSERT_TRUE(runUntil([&] { return (button = child(editor, QString::fromLatin1(c.button))) && settled(button); }));
        click(button);
        QObject* popover = nullptr;
        ASSERT_TRUE(runUntil([&] {
            // Cleared on each try, so that a popover seen open earlier isn't kept after it has
            // closed.
            popover = nullptr;
            // Searched under the editor because the timer bar has popovers of the same names. Of
            // several matches, the open one is taken.
            for (QObject* found : editor->findChildren<QObject*>(QString::fromLatin1(c.popover)))
                if (found->property("opened").toBool()) popover = found;
            return popover != nullptr;
        }));
        auto* background = popover->property("background").value<QQuickItem*>();
        ASSERT_NE(background, nullptr);
        ASSERT_TRUE(settled(background));
        const QRectF shown = sceneRect(background);
        EXPECT_TRUE(windowRect().contains(shown)) << describe(shown);
        EXPECT_FALSE(view->saveScreen(QStringLiteral("popover-editor-") + QString::fromLatin1(c.popover)).isEmpty());
        QTest::keyClick(view->window(), Qt::Key_Escape);
        ASSERT_TRUE(runUntil([&] { return !popover->property("visible").toBool(); }));
    }
    expectNoWarnings();
}

// The delete question of the entry list: its title, message and buttons
// stand 24 from the sheet's edges, as in the other sheets.
TEST_F(TextThatFitsScreenTest, TheDeleteQuestionIsPaddedLikeTheOtherSheets)
{
    open(QStringLiteral("timer"));
    QQuickItem* row = waitFor(QStringLiteral("EntryRow:e2"));
    ASSERT_NE(row, nullptr);
    // The click selects the row, so that Backspace in the next step applies to this entry.
    click(row);
    QTest::keyClick(view->window(), Qt::Key_Backspace);
    QObject* question = nullptr;
    ASSERT_TRUE(runUntil([&] {
        question = view->find<QObject>(QStringLiteral("deleteQuestion"));
        return question && question->property("opened").toBool();
    }));
    auto* background = question->property("background").value<QQuickItem*>();
    ASSERT_NE(background, nullptr);
    // A sheet still growing or fading in would give margins that are off, so it has to come to
    // rest before it is measured.
    ASSERT_TRUE(settled(background));
    const QRectF sheet = sceneRect(background);
    QQuickItem* title = waitFor(QStringLiteral("title"));
    QQuickItem* confirm = waitFor(QStringLiteral("confirm"));
    QQuickItem* cancel = waitFor(QStringLiteral("cancel"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(cancel, nullptr);
    // The name "title" is looked up in the whole window, so the text is compared with the
    // question's own title to show that the right item was found.
    EXPECT_EQ(title->property("text").toString(), question->property("title").toString());
    const QRectF titleText = drawnRect(title);
    // The two buttons are measured as one box, so the check holds whichever of them stands at the
    // right.
    const QRectF buttons = sceneRect(cancel).united(sceneRect(confirm));
    // With the sheet's left edge at 250, the title's text has to start between 273 and 275.
    EXPECT_NEAR(titleText.left() - sheet.left(), 24, 1) << describe(titleText) << " in " << describe(sheet);
    EXPECT_GE(titleText.top() - sheet.top(), 20) << describe(titleText) << " in " << describe(sheet);
    EXPECT_NEAR(sheet.right() - buttons.right(), 24, 1) << describe(buttons) << " in " << describe(sheet);
    EXPECT_NEAR(sheet.bottom() - buttons.bottom(), 24, 1) << describe(buttons) << " in " << describe(sheet);
    // The message is looked up from the background's parent because a popup's content lies beside
    // its background, not inside it. A question without a message skips these checks.
    if (QQuickItem* message = findVisibleItem(background->parentItem(), QStringLiteral("message"))) {
        EXPECT_NEAR(sceneRect(message).left() - sheet.left(), 24, 1);
        // 23 is the margin of 24 less a pixel of tolerance. This is only a limit, as a short
        // message may end well before it.
        EXPECT_LE(sceneRect(message).right(), sheet.right() - 23);
    }
    EXPECT_FALSE(view->saveScreen(QStringLiteral("delete-question")).isEmpty());
    // Cancelling leaves the entry in place, and the sheet is gone before the warnings are read.
    click(cancel);
    ASSERT_TRUE(runUntil([&] { return !question->property("visible").toBool(); }));
    expectNoWarnings();
}

// An export asks where to save it: the dialog starts in the user's
// Documents folder, or in the home when there is none.
TEST_F(TextThatFitsScreenTest, TheSaveDialogStartsInDocumentsOrTheHome)
{
    // One canned answer serves both rounds, as it is set outside the loop.
    server.savedReports().setExport("summary", Answer::text(200, "Project,Seconds\r\n", "text/csv; charset=utf-8"));
    for (const bool documents : {true, false}) {
        SCOPED_TRACE(documents ? "with Documents" : "without Documents");
        // Each round gets its own home, made before the app is opened. It is declared first in the
        // loop body, so it outlasts the view, the desktop and the model, which are reset by hand
        // below.
        QuorvelTest::HomeFolder home;
        if (documents) {
            ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
        }
        const QString expected = documents ? home.path() + QStringLiteral("/Documents") : home.path();

        open(QStringLiteral("reports"), QSize(1100, 640));
        ASSERT_NE(waitFor(QStringLiteral("ReportsView")), nullptr);
        QQuickItem* menu = waitFor(QStringLiteral("exportMenu"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(runUntil([&] { return menu->isEnabled(); }));
        ASSERT_TRUE(settled(menu));
        click(menu);
        QQuickItem* csv = waitFor(QStringLiteral("menuItem:export:csv"));
        ASSERT_NE(csv, nullptr);
        ASSERT_TRUE(settled(csv));
        click(csv);
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(runUntil([&] {
            // The save dialog is a widget with its own window and not an item in the scene, so
            // waitFor can't find it; the application's top-level widgets are searched.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) dialog = found;
            return dialog != nullptr;
        }, 10000));
        // Both sides are resolved to canonical paths, so a home reached through a symbolic link
        // still compares equal.
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(expected).canonicalPath());
        EXPECT_FALSE(dialog->selectedFiles().isEmpty());
        // A failed EXPECT doesn't stop the test, so the list is tested again before first() is
        // called on it.
        if (!dialog->selectedFiles().isEmpty()) {
            EXPECT_EQ(QFileInfo(dialog->selectedFiles().first()).dir().canonicalPath(), QDir(expected).canonicalPath());
        }
        dialog->reject();
        // A dialog left open would be picked up by the next round's search and show the wrong
        // folder.
        ASSERT_TRUE(runUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (qobject_cast<QFileDialog*>(widget) && widget->isVisible()) return false;
            return true;
        }));
        expectNoWarnings();
        // Taken down by hand so that the next round can open anew: the view first, since it refers
        // to the desktop and the model.
        view.reset();
        desktop.reset();
        // Gives a live sync that is still connecting up to 2 seconds to come to an outcome before
        // its model is destroyed. The result isn't checked, so a slow connection doesn't fail the
        // test.
        runUntil([&] { return model->account()->liveSync().state() != LiveSync::State::connecting; }, 2000);
        model.reset();
    }
}

} // namespace
