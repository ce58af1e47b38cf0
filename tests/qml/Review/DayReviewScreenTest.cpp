// The day review drawn offscreen over the stand-in's entries: a day with
// pending items, a put-off item and context rows; a week; all done; the
// review card on the timer screen. Then the review driven from the keyboard
// as a new user would, with the stand-in's entries checked after each step.
#include "integration/Services/Desktop/DesktopOffersHarness.h"
#include "standin/StandinWorkspace.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "Kit/Brand.h"
#include "Review/DayReviewViewModel.h"
#include "Review/ReviewCardModel.h"
#include "Time/CalendarLayout.h"
#include "Time/UserTime.h"

#include <QAccessible>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

using namespace DesktopTesting;
using Quorvel::DayReviewViewModel;
using Quorvel::ReviewScope;
using QuorvelKit::DayKey;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;

// The first item under `root` (itself included) with the object name.
QQuickItem* within(QQuickItem* root, const QString& name)
{
    // A null root and a match leave by the same return, so a lookup that found nothing can be
    // passed straight in, as in within(find(...), ...), and gives null again. The search goes
    // depth first through the visual children and tests a parent before its children, so the
    // outermost match of a branch wins.
    if (!root || root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = within(child, name)) return found;
    return nullptr;
}

class DayReviewScreenTest : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        realApplier = true;
        // Exactly two projects: seed() waits until the tracker's catalog holds 2, so a project
        // added here needs that number changed too.
        server.catalog().setProjects(
            workspace, QJsonArray{QuorvelStandin::StandinCatalog::project("p1", "Acme", QJsonObject{{"color", "#4A90D9"}}),
                                  QuorvelStandin::StandinCatalog::project("p2", "Beta", QJsonObject{{"color", "#D9534A"}})});
        server.account().setWeekStart(email, 1);
        // The clock stands at 17:30 today. today() and day() are counted from it, and the seeded
        // times use at() with -1 for yesterday and -2 for the day before.
        now = at(17, 30);
    }

    void TearDown() override
    {
        // The view was given bare pointers to the model and the desktop, so it has to go before
        // the harness is taken down.
        view.reset();
        DesktopOffersHarness::TearDown();
    }

    // Yesterday: two entries offered for a split, two for context; and agent
    // work with no entry. The day before: one more offered entry.
    void seed()
    {
        seedEntry("e1", "Checkout redesign review", at(9, 0, -1), at(10, 30, -1), QStringLiteral("p1"));
        seedEntry("c1", "Standup", at(10, 30, -1), at(10, 45, -1), QStringLiteral("p2"));
        seedEntry("e2", "Sprint planning", at(11, 0, -1), at(12, 30, -1), QStringLiteral("p1"));
        seedEntry("c2", "", at(12, 30, -1), at(13, 15, -1), std::nullopt);
        seedEntry("e3", "Release notes", at(10, 0, -2), at(11, 30, -2), QStringLiteral("p1"));
        startOffers();
        const QuorvelKit::UserTime time = model->tracker()->time();
        // The range runs from seven days back to the start of tomorrow, so it takes in e3 of two
        // days ago as well as yesterday's four entries.
        QuorvelTest::waitFor(model->tracker()->fetchEntries(time.startOfDay(day(-7)), time.startOfDay(day(1))));
        // item() reads an entry without checking that it is there, so the offers below can only be
        // built once the tracker has the entries. An ASSERT leaves only this method, which is why
        // the tests call seed() inside ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(runUntil([&] { return entry("e3").has_value() && model->tracker()->catalog().projects().size() == 2; }));
        review->byDay = true;
        // Three of these items fall on yesterday and e3 on the day before. The tests of a single
        // day count 3, so e3 must stay out of their numbers. Some tests replace this list after
        // seed() to work with fewer items.
        review->found = {item("e1"), item("e2"), untracked(), item("e3")};
    }

    // A split offer of the entry, its work switching to Beta half way.
    ReviewItem item(const char* id)
    {
        // The entry must already be loaded and must have a stop time, as both optionals are read
        // unchecked. Call this only after the wait in seed() or one like it.
        const TimeEntryResponse e = *entry(QString::fromLatin1(id));
        // The switch falls on the middle of the entry, start plus half its length in microseconds:
        // e1 from 9:00 to 10:30 switches at 9:45, e2 from 11:00 to 12:30 at 11:45.
        return ReviewItem::split(splitOffer(e, Instant{e.start.micros + (e.stop->micros - e.start.micros) / 2}));
    }
    ReviewItem untracked() const
    {
        // The day, the range and the minute describe the same start and have to be changed
        // together: 14:00 yesterday is minute 14 * 60 = 840. That number ends the item's id,
        // "untracked|<day>|840", which the locked day test expects.
        Quorvel::UntrackedBlock block;
        block.day = day(-1);
        block.stretch.range = {at(14, 0, -1), at(15, 10, -1)};
        block.stretch.projects = {QStringLiteral("p2")};
        block.minute = 14 * 60;
        return ReviewItem::untracked(block);
    }
    // The id also names the rows: a pending e1 is "row:split|e1", and once answered
    // "row:done|split|e1".
    static QString splitId(const char* id) { return QStringLiteral("split|") + QString::fromLatin1(id); }

    DayKey today() const { return model->tracker()->time().dayKey(now); }
    // Days are stepped by the tracker's own calendar from today(), so day(0) is today, day(-1)
    // yesterday and day(1) tomorrow.
    DayKey day(qint64 n) const { return model->tracker()->time().addingDays(n, today()); }

    void show(std::vector<DayKey> days)
    {
        // The scope is set before the view is loaded, so the review finds its days as soon as it
        // is created.
        desktop->setReviewing(ReviewScope{std::move(days)});
        // The new view is built before the assignment destroys an old one. Tests that show a
        // second view therefore reset `view` first, so that two never stand over the same model.
        view = std::make_unique<LoadedView>(QuorvelTest::fixtureUrl(QStringLiteral("views/DayReviewHost.qml")),
                                            QuorvelTest::Environment{model.get(), desktop.get()},
                                            QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(model->tracker())}},
                                            QSize(800, 640));
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        reviewModel = view->find<DayReviewViewModel>(QStringLiteral("reviewModel"));
        ASSERT_NE(reviewModel, nullptr);
        ASSERT_TRUE(view->show());
        // Rows, counts and the selection are read right after show(), so it returns only when the
        // review has loaded its items.
        ASSERT_TRUE(runUntil([&] { return reviewModel->loaded(); }));
    }

    QQuickItem* find(const QString& name) const { return view->find<QQuickItem>(name); }
    QString text(const QString& name) const
    {
        // A missing item gives an empty string instead of a crash, the same as an item that has no
        // text.
        QQuickItem* found = find(name);
        return found ? found->property("text").toString() : QString();
    }
    // The key goes to the window, not to an item, so it reaches whatever has the focus. This is
    // how the tests notice that the list has lost its keys.
    void key(int key) { QTest::keyClick(view->window(), Qt::Key(key)); }
    void click(QQuickItem* target)
    {
        // With no target the test is marked as failed and no click is sent, but the calling test
        // goes on, as the ASSERT returns only from this method.
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(target));
    }
    bool settled()
    {
        // This covers the view model alone: no item is being taken and Take All is not running.
        // What the desktop recorded and what reached the server are waited for separately.
        return runUntil([&] { return reviewModel->busyIds().isEmpty() && !reviewModel->takingAll(); });
    }
    // The server's entries as "id start–stop project", sorted.
    QStringList serverEntries()
    {
        // Read from the server, not the tracker, so a change counts only once it has been saved.
        // With id, times and project in each line, comparing two lists shows an added, removed,
        // moved or reassigned entry; a changed description does not show. Sorting makes the
        // server's order irrelevant.
        QStringList found;
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            found.append(e.value("id").toString() + ' ' + e.value("start").toString() + "\u2013"
                         + e.value("stop").toString() + ' ' + e.value("projectId").toString());
        found.sort();
        return found;
    }

    std::unique_ptr<LoadedView> view;
    // Points into `view`, so it is valid only as long as that view is. show() sets it anew; a test
    // that loads another view itself has to look it up or leave it alone.
    DayReviewViewModel* reviewModel = nullptr;
};

} // namespace

TEST_F(DayReviewScreenTest, ADayWithPendingItemsAPutOffItemAndContext)
{
    ASSERT_NO_FATAL_FAILURE(seed());
    // Put off before the view is loaded, so e2 is already a done row when the review first
    // appears.
    desktop->putOffReviewItem(item("e2"));
    show({day(-1)});
    EXPECT_EQ(text("reviewTitle"), QStringLiteral("Yesterday \u00B7 ") + model->tracker()->time().formatDate(
                                                                       model->tracker()->time().startOfDay(day(-1)),
                                                                       QStringLiteral("d MMMM yyyy")));
    // Yesterday has e1, e2 and the untracked stretch. Putting e2 off counts as done, which gives 1
    // of 3 and leaves 2 for Take All.
    EXPECT_EQ(text("progressText"), QStringLiteral("1 of 3 done"));
    EXPECT_EQ(text("takeAllButton"), QStringLiteral("Take All (2)"));
    ASSERT_NE(find("row:" + splitId("e1")), nullptr);
    ASSERT_NE(find("row:done|" + splitId("e2")), nullptr);
    EXPECT_NE(find(QStringLiteral("row:entry|c1")), nullptr);
    EXPECT_NE(find(QStringLiteral("row:entry|c2")), nullptr);
    // An entry that has an item of its own is not listed a second time as context.
    EXPECT_EQ(find(QStringLiteral("row:entry|e1")), nullptr);
    EXPECT_TRUE(find(QStringLiteral("keyHints"))->isVisible());
    EXPECT_EQ(reviewModel->selected(), splitId("e1"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("day-review-day")).isEmpty());
}

TEST_F(DayReviewScreenTest, AWeekHasADayHeadingPerDayAndNoContext)
{
    ASSERT_NO_FATAL_FAILURE(seed());
    // The week is the one that holds yesterday, which need not be the week of today.
    show(QuorvelKit::CalendarLayout::weekDays(day(-1), model->tracker()->time()));
    ASSERT_NE(find("section:" + day(-1).description()), nullptr);
    EXPECT_EQ(find(QStringLiteral("row:entry|c1")), nullptr);
    EXPECT_EQ(text("previousButton"), QString());
    EXPECT_EQ(reviewModel->previousHelp(), QStringLiteral("Previous week"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("day-review-week")).isEmpty());
}

TEST_F(DayReviewScreenTest, AllDone)
{
    ASSERT_NO_FATAL_FAILURE(seed());
    show({day(-1)});
    key(Qt::Key_Return); // takes the first, selected on showing
    ASSERT_TRUE(settled());
    ASSERT_TRUE(runUntil([&] { return desktop->reviewed().contains(splitId("e1")); }));
    // Pressed only after the take has settled, when the selection has moved on to the next pending
    // item. Each Backspace puts off the selected item and moves on again, so one taken and two put
    // off make 3 of 3.
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    ASSERT_TRUE(runUntil([&] { return reviewModel->allDone(); }));
    EXPECT_TRUE(find(QStringLiteral("AllDone"))->isVisible());
    EXPECT_EQ(text("reviewSubtitle"), QStringLiteral("All done"));
    EXPECT_EQ(text("progressText"), QStringLiteral("3 of 3 done"));
    EXPECT_FALSE(find(QStringLiteral("takeAllButton"))->isEnabled());
    model->notices()->dismiss();
    EXPECT_FALSE(find(QStringLiteral("keyHints"))->isVisible());
    EXPECT_FALSE(view->saveScreen(QStringLiteral("day-review-all-done")).isEmpty());
}

TEST_F(DayReviewScreenTest, TheReviewCardOnTheTimerScreen)
{
    ASSERT_NO_FATAL_FAILURE(seed());
    // Loaded directly and not through show(), as the card sits on the timer screen. reviewModel
    // stays null here, so settled() cannot be used.
    view = std::make_unique<LoadedView>(
        QStringLiteral("qrc:/Quorvel/Timer/TimerView.qml"),
        QuorvelTest::Environment{model.get(), desktop.get()},
        QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(model->tracker()))}},
        QSize(1000, 560));
    ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    ASSERT_TRUE(runUntil([&] { return text("cardTitle") == QStringLiteral("Yesterday: 3 to review"); }));
    EXPECT_EQ(text("cardSummary"), QStringLiteral("1 split, 2 untracked stretches"));
    EXPECT_FALSE(view->saveScreen(QStringLiteral("timer-review-card")).isEmpty());
}

TEST_F(DayReviewScreenTest, ANewUserWorksThroughYesterdayFromTheCard)
{
    ASSERT_NO_FATAL_FAILURE(seed());
    // Narrowed to the two splits, so the pending and answered items in the steps below are just e1
    // and e2.
    review->found = {item("e1"), item("e2")};
    // The state that undoing both answers in step 5 has to bring back line for line.
    const QStringList before = serverEntries();

    // 1. Yesterday from the card, then down.
    view = std::make_unique<LoadedView>(
        QStringLiteral("qrc:/Quorvel/Timer/TimerView.qml"),
        QuorvelTest::Environment{model.get(), desktop.get()},
        QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(model->tracker()))}},
        QSize(1000, 560));
    ASSERT_NE(view->root(), nullptr);
    ASSERT_TRUE(view->show());
    ASSERT_TRUE(runUntil([&] { return find(QStringLiteral("cardReview")) && find(QStringLiteral("cardReview"))->isVisible(); }));
    click(find(QStringLiteral("cardReview")));
    ASSERT_TRUE(desktop->reviewing());
    EXPECT_EQ(desktop->reviewing()->days, std::vector<DayKey>{day(-1)});
    // The timer screen is loaded alone, without the window that would swap it for the review. The
    // click only sets the scope, and the test opens the review on those days itself.
    view.reset();
    show(desktop->reviewing()->days);
    EXPECT_EQ(reviewModel->selected(), splitId("e1"));
    key(Qt::Key_Down);
    EXPECT_EQ(reviewModel->selected(), splitId("e2"));

    // 2. Take it: the stand-in holds the split entries.
    key(Qt::Key_Return);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(runUntil([&] { return desktop->reviewed().contains(splitId("e2")); }));
    // Taking a split turns one entry into two, so the server ends up with one more than before.
    // The outbox is waited for as well, so that the later undo starts from a change that is fully
    // sent.
    ASSERT_TRUE(runUntil([&] { return serverEntries().size() == before.size() + 1; }));
    ASSERT_TRUE(runUntil([&] { return model->account()->outbox().pendingCount() == 0; }));
    // e2 was the last row, so the selection goes back to the one item still pending.
    EXPECT_EQ(reviewModel->selected(), splitId("e1"));

    // 3. Put the other off.
    key(Qt::Key_Backspace);
    // The answered items include those put off as well as those taken.
    EXPECT_TRUE(desktop->reviewed().contains(splitId("e1")));

    // 4. Week and back: the done rows stay.
    click(find(QStringLiteral("mode:Week")));
    EXPECT_TRUE(reviewModel->isWeek());
    click(find(QStringLiteral("mode:Day")));
    // Day mode returns to the day the review came from, not to today.
    EXPECT_EQ(desktop->reviewing()->days, std::vector<DayKey>{day(-1)});
    ASSERT_TRUE(runUntil([&] { return find("row:done|" + splitId("e1")) && find("row:done|" + splitId("e2")); }));

    // 5. Undo both: the entries as before, both pending again.
    click(within(find("row:done|" + splitId("e2")), QStringLiteral("undoButton")));
    ASSERT_TRUE(runUntil([&] { return !desktop->reviewed().contains(splitId("e2")); }));
    click(within(find("row:done|" + splitId("e1")), QStringLiteral("undoButton")));
    ASSERT_TRUE(runUntil([&] { return desktop->reviewed().isEmpty(); }));
    // The stand-in holds the day as it was (the added entry gone, the split
    // one back on its times and project), nothing waits, and the tracker
    // shows the day as it was.
    ASSERT_TRUE(runUntil([&] { return serverEntries() == before && model->account()->outbox().pendingCount() == 0; }))
        << serverEntries().join('\n').toStdString() << "\nwas\n" << before.join('\n').toStdString();
    const std::optional<TimeEntryResponse> restored = entry(QStringLiteral("e2"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->start, at(11, 0, -1));
    EXPECT_EQ(restored->stop, at(12, 30, -1));
    EXPECT_EQ(restored->projectId, QStringLiteral("p1"));
    EXPECT_EQ(reviewModel->pendingCount(), 2);

    // 6. Take one again, then Close: reopening shows no done row.
    ASSERT_TRUE(runUntil([&] { return reviewModel->selection().has_value(); }));
    // A click on the row's corner selects it and gives the list the keys back.
    QQuickItem* row = find("row:" + splitId("e1"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, row->mapToScene(QPointF(16, 12)).toPoint());
    ASSERT_EQ(reviewModel->selected(), splitId("e1"));
    key(Qt::Key_Return);
    ASSERT_TRUE(settled());
    // Close must have an answer to forget, or the check that it empties the list would prove
    // nothing.
    ASSERT_TRUE(runUntil([&] { return !desktop->reviewed().isEmpty(); }));
    click(find(QStringLiteral("closeButton")));
    EXPECT_FALSE(desktop->reviewing());
    EXPECT_TRUE(desktop->reviewed().isEmpty());
    view.reset();
    show({day(-1)});
    EXPECT_EQ(reviewModel->answeredCount(), 0);
}

// In the main window the review takes the place of the sidebar and the
// sections; an item opened in the editor ("e") comes as a sheet over it, and
// closing the editor goes back to the same review, selection and keys.
TEST_F(DayReviewScreenTest, TheEditorOpensOverTheReviewInTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(seed());
    review->found = {item("e1"), item("e2")};
    // MainView is loaded here without show(), so the test sets the scope first and fetches
    // reviewModel itself once the window has created it.
    desktop->setReviewing(ReviewScope{{day(-1)}});
    view = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/App/MainView/MainView.qml"),
                                        QuorvelTest::Environment{model.get(), desktop.get()},
                                        QVariantMap{},
                                        QSize(1100, 720));
    ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    ASSERT_TRUE(runUntil([&] { return (reviewModel = view->find<DayReviewViewModel>(QStringLiteral("reviewModel"))); }));
    // The keys act on the selection, so the first one waits until the items are loaded and e1 is
    // selected.
    ASSERT_TRUE(runUntil([&] { return reviewModel->loaded() && reviewModel->selected() == splitId("e1"); }));
    EXPECT_FALSE(find(QStringLiteral("sidebar"))->isVisible());
    key(Qt::Key_Down);
    ASSERT_EQ(reviewModel->selected(), splitId("e2"));

    key(Qt::Key_E);
    QQuickItem* editor = nullptr;
    ASSERT_TRUE(runUntil([&] { return (editor = find(QStringLiteral("EntryEditor"))) && editor->isVisible(); }));
    EXPECT_TRUE(find(QStringLiteral("DayReviewView"))->isVisible());
    // The same object as before means the review was not rebuilt under the sheet, which is what
    // keeps its selection.
    EXPECT_EQ(view->find<DayReviewViewModel>(QStringLiteral("reviewModel")), reviewModel) << "the review stays under the sheet";
    server.settle(400);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("day-review-editor")).isEmpty());

    click(within(editor, QStringLiteral("cancelButton")));
    // The editor has to be gone from the window, not merely hidden, before the keys are tried on
    // the list again.
    ASSERT_TRUE(runUntil([&] { return !model->isEditing() && !find(QStringLiteral("EntryEditor")); }));
    EXPECT_EQ(view->find<DayReviewViewModel>(QStringLiteral("reviewModel")), reviewModel);
    EXPECT_EQ(reviewModel->selected(), splitId("e2"));
    key(Qt::Key_Up);
    EXPECT_EQ(reviewModel->selected(), splitId("e1")) << "the list has the keys again";

    // Closed, the window shows the sections again.
    click(find(QStringLiteral("closeButton")));
    ASSERT_TRUE(runUntil([&] {
        return find(QStringLiteral("sidebar"))->isVisible() && !find(QStringLiteral("DayReviewView"));
    }));
    EXPECT_FALSE(desktop->reviewing());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

// A split entry shown for context names its projects with their percents.
TEST_F(DayReviewScreenTest, ASplitContextEntryShowsItsProjectsAndPercents)
{
    // Seeds its own entries instead of calling seed(), as the context entry has to be a split one:
    // c1 has no single project and is expected to read as half Acme, half Beta.
    seedEntry("e1", "Checkout redesign review", at(9, 0, -1), at(10, 30, -1), QStringLiteral("p1"));
    seedEntry("c1", "Pairing", at(10, 30, -1), at(11, 30, -1), std::nullopt, true);
    startOffers();
    const QuorvelKit::UserTime time = model->tracker()->time();
    QuorvelTest::waitFor(model->tracker()->fetchEntries(time.startOfDay(day(-7)), time.startOfDay(day(1))));
    ASSERT_TRUE(runUntil([&] { return entry("c1").has_value() && model->tracker()->catalog().projects().size() == 2; }));
    review->byDay = true;
    review->found = {item("e1")};
    show({day(-1)});
    QQuickItem* row = find(QStringLiteral("row:entry|c1"));
    ASSERT_NE(row, nullptr);
    QQuickItem* label = within(row, QStringLiteral("SplitLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    QQuickItem* line = within(label, QStringLiteral("splitLabelText"));
    ASSERT_NE(line, nullptr);
    // The label's text is rich text, so its markup is removed before the words are compared.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(line->property("text").toString()).toPlainText(),
              QStringLiteral("Acme 50% \u00B7 Beta 50%"));
    EXPECT_GT(line->width(), 0);
    // Read as one element, the row names the split.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(within(row, QStringLiteral("ContextRow")));
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->text(QAccessible::Name).startsWith(QStringLiteral("Pairing, Split: Acme")))
        << element->text(QAccessible::Name).toStdString();
    EXPECT_FALSE(view->saveScreen(QStringLiteral("day-review-split-context")).isEmpty());
}

// The done and context rows draw their times in the kit's even-digit family
// (fixed here to one no text has by default), and a context row reads as
// one element: its description, its project label and its times.
TEST_F(DayReviewScreenTest, DoneAndContextRowsUseEvenDigitsAndReadAsOneElement)
{
    const QString family = QStringLiteral("DejaVu Sans Mono");
    Quorvel::Brand::fixEvenDigitsFamily(family);
    // The family is fixed for the whole process. The guard puts the default back even when an
    // ASSERT leaves the test early, so later tests do not draw with this one.
    const auto restore = qScopeGuard([] { Quorvel::Brand::fixEvenDigitsFamily(std::nullopt); });
    ASSERT_NO_FATAL_FAILURE(seed());
    desktop->putOffReviewItem(item("e2"));
    show({day(-1)});
    QQuickItem* done = find("row:done|" + splitId("e2"));
    ASSERT_NE(done, nullptr);
    QQuickItem* doneTimes = within(done, QStringLiteral("doneTimes"));
    ASSERT_NE(doneTimes, nullptr);
    EXPECT_EQ(doneTimes->property("font").value<QFont>().family(), family);
    for (const char* id : {"row:entry|c1", "row:entry|c2"}) {
        SCOPED_TRACE(id);
        QQuickItem* row = find(QString::fromLatin1(id));
        ASSERT_NE(row, nullptr);
        QQuickItem* times = within(row, QStringLiteral("contextTimes"));
        ASSERT_NE(times, nullptr);
        EXPECT_EQ(times->property("font").value<QFont>().family(), family);
        QQuickItem* context = within(row, QStringLiteral("ContextRow"));
        ASSERT_NE(context, nullptr);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(context);
        ASSERT_NE(element, nullptr);
        const QString name = element->text(QAccessible::Name);
        // Compared with the text the row shows, not with the seeded description, so the spoken
        // name has to match what is on the screen.
        const QString description = within(row, QStringLiteral("contextDescription"))->property("text").toString();
        EXPECT_TRUE(name.startsWith(description)) << name.toStdString();
        EXPECT_TRUE(name.endsWith(times->property("text").toString())) << name.toStdString();
        const QVariantMap shown = context->property("row").toMap();
        // Only a row labelled with a project has a project name to speak. c2 was seeded without
        // one.
        if (shown.value(QStringLiteral("label")).toString() == QStringLiteral("project")) {
            EXPECT_TRUE(name.contains(shown.value(QStringLiteral("projectName")).toString()))
                << "the project label is left out: " << name.toStdString();
        }
    }
}

// Agent work of a day that was locked after the review gathered it: Take
// checks it once more and saves nothing, and no editor opens over the
// locked day.
TEST_F(DayReviewScreenTest, TakingAnUntrackedItemOfANowLockedDaySavesNothing)
{
    // Days before the harness's Monday are locked for a member.
    server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
    QJsonObject settings = QuorvelStandin::StandinWorkspace::defaultSettings();
    // The first ten characters of the ISO text are the date. With today's date as the limit,
    // yesterday is locked and today is not.
    settings.insert(QStringLiteral("lockedBefore"), isoText(at(12, 0)).left(10));
    server.workspace().setSettings(workspace, settings);
    ASSERT_NO_FATAL_FAILURE(seed());
    // The untracked stretch is the only item, so it is the one selected when the review opens.
    review->found = {untracked()};
    const QStringList before = serverEntries();
    // The lock reaches the tracker with the settings, so the test waits for it; otherwise Take
    // could run while the day still counts as open.
    ASSERT_TRUE(runUntil([&] { return model->tracker()->isDayLocked(day(-1)); }));
    show({day(-1)});
    ASSERT_EQ(reviewModel->selected(), QStringLiteral("untracked|") + day(-1).description() + QStringLiteral("|840"));
    // Counting starts before the key is pressed, so that waitForTask() can tell the task that Take
    // starts from earlier ones.
    countTasks();
    key(Qt::Key_Return);
    ASSERT_TRUE(waitForTask());
    // Gives a save that should not happen time to reach the server, so the unchanged list below
    // means something.
    server.settle(200);
    EXPECT_FALSE(model->isEditing()) << "the editor opened over a locked day";
    EXPECT_EQ(serverEntries(), before);
    EXPECT_EQ(model->account()->outbox().pendingCount(), 0);
}
