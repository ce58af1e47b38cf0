// The entry list of the main window after "Load the Week Before" twice:
// this week's header keeps this week's total only, and each older week
// opens with its own header ("Last week", then "Week of" and its Monday)
// and its own total, above its newest day and below the days of the week
// after it.
#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "support/LoadedView.h"

#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/Desktop.h"
#include "Time/Durations.h"
#include "Timer/EntryListModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;

// Fixture for the week headers: the harness's server and clock feed the model, the real main
// window draws it, and the helpers read titles, totals and positions back from the visible items.
// The test seeds entries first, then makes the model, then loads the window.
class EntryListWeeks : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    // Wednesday 9 January 2030, 14:00 in Berlin; minute 0 is Monday 9:00.
    static constexpr int wednesday = 2 * 24 * 60 + 5 * 60;
    static constexpr int day = 24 * 60;

    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        storeSignIn();
        now = minute(wednesday);
    }
    void TearDown() override
    {
        // The window was loaded on the model and the desktop, so it closes ahead of the base's
        // teardown.
        QuorvelTest::closeView(view);
        WithAppDesktop::TearDown();
    }

    // Depth first, the item itself before its children, and the first match wins. A null start
    // gives null, so one search can be nested in another.
    QQuickItem* find(QQuickItem* within, const QString& name)
    {
        // A hidden item ends the search of its whole branch, so a match is an item that counts as
        // visible.
        if (!within || !within->isVisible()) return nullptr;
        if (within->objectName() == name) return within;
        for (QQuickItem* child : within->childItems())
            if (QQuickItem* found = find(child, name)) return found;
        return nullptr;
    }
    QQuickItem* find(const QString& name) { return find(view->window()->contentItem(), name); }
    static QString text(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }
    static QRectF scene(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }
    // Uses the tracker's own duration format, so the expected text follows the account's setting;
    // 75 minutes go in as 4500 seconds. The tracker must exist by then.
    QString total(int minutes) const
    {
        return QuorvelKit::Durations::format(model->tracker()->time().durationFormat(), minutes * 60.0);
    }
    void loadWeekBefore(int count)
    {
        QQuickItem* button = nullptr;
        // The button is looked up anew on each poll, so the click goes to the item present once it
        // is enabled.
        ASSERT_TRUE(runUntil([&] { return (button = find(QStringLiteral("loadMore"))) && button->isEnabled(); }, 10000));
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(button));
        // Waiting for the load to end as well as for the count keeps a second call from clicking
        // during the first load.
        ASSERT_TRUE(runUntil([&] { return list->count() == count && !list->loadingMore(); }, 10000));
    }

    std::unique_ptr<LoadedView> view;
    Quorvel::EntryListModel* list = nullptr;
};

} // namespace

TEST_F(EntryListWeeks, EachLoadedWeekHasItsOwnHeaderAndTotal)
{
    seed(QStringLiteral("mon"), QStringLiteral("Standup"), 0, 15);
    seed(QStringLiteral("wed"), QStringLiteral("Pairing"), wednesday - 120, wednesday - 60);
    // Minute 0 is Monday 7 January, so three days back is Friday 4 January and four is Thursday
    // the 3rd: 90 + 30 = 120 minutes for that week. Eleven days back is Thursday 27 December.
    seed(QStringLiteral("fri"), QStringLiteral("Last week's report"), -3 * day, -3 * day + 90);
    seed(QStringLiteral("thu"), QStringLiteral("Last week's call"), -4 * day, -4 * day + 30);
    seed(QStringLiteral("old"), QStringLiteral("Planning"), -11 * day, -11 * day + 45);
    model = makeModel();
    model->setSection(Quorvel::AppSection::timer);
    openDesktop();
    view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 1100));
    ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    ASSERT_TRUE(runUntil([&] { return (list = view->find<Quorvel::EntryListModel>(QStringLiteral("entryListModel"))); }, 10000));
    // Each seeded day holds one entry, so the count goes from 2 (Monday, Wednesday) to 4 and then
    // 5.
    ASSERT_TRUE(runUntil([&] { return list->count() == 2; }, 10000));
    loadWeekBefore(4);
    loadWeekBefore(5);
    // The date is the Monday of the oldest loaded week, not the 27th, where its only entry lies.
    EXPECT_EQ(list->showingSince(), QStringLiteral("Showing entries since 24 December 2029"));

    // This week's header counts this week only.
    QQuickItem* thisWeek = find(QStringLiteral("WeekTotal"));
    // This week's header has the bare name; older ones add a colon and their Monday. Names are
    // compared whole, so the two can't be confused.
    ASSERT_NE(thisWeek, nullptr);
    EXPECT_EQ(text(find(thisWeek, QStringLiteral("weekTitle"))), QStringLiteral("This week"));
    // 15 minutes on Monday and 60 on Wednesday.
    EXPECT_EQ(text(find(thisWeek, QStringLiteral("weekTotal"))), total(75));

    // Each older week opens above its newest day, with its own total.
    const struct {
        const char* week;
        const char* newestDay;
        const char* title;
        int minutes;
    } weeks[] = {
        {"2029-12-31", "2030-01-04", "Last week", 120},
        {"2029-12-24", "2029-12-27", "Week of 24 December 2029", 45},
    };
    QRectF above = scene(thisWeek);
    for (const auto& w : weeks) {
        SCOPED_TRACE(w.title);
        QQuickItem* header = nullptr;
        ASSERT_TRUE(runUntil([&] { return (header = find(QStringLiteral("DayHeader:") + QLatin1String(w.newestDay))); }));
        QQuickItem* week = nullptr;
        // Searching inside the day's header also proves that the week's header belongs to that
        // day.
        ASSERT_TRUE(runUntil([&] { return (week = find(header, QStringLiteral("WeekTotal:") + QLatin1String(w.week))); }));
        EXPECT_EQ(text(find(week, QStringLiteral("weekTitle"))), QLatin1String(w.title));
        EXPECT_EQ(text(find(week, QStringLiteral("weekTotal"))), total(w.minutes));
        // Below what came before, above its day's title, not over it.
        QQuickItem* dayTitle = find(header, QStringLiteral("dayTitle"));
        ASSERT_NE(dayTitle, nullptr);
        EXPECT_GE(scene(week).top(), above.bottom());
        EXPECT_LE(scene(week).bottom(), scene(dayTitle).top());
        // The next week is measured from this day's title, so the headers must follow each other
        // down the list.
        above = scene(dayTitle);
    }
    // The other days of a week open no week.
    QQuickItem* thursday = find(QStringLiteral("DayHeader:2030-01-03"));
    ASSERT_NE(thursday, nullptr);
    // Friday the 4th is that week's newest day, so its header carries the week and Thursday's
    // doesn't.
    EXPECT_EQ(find(thursday, QStringLiteral("WeekTotal:2029-12-31")), nullptr);
    QQuickItem* today = find(QStringLiteral("DayHeader:2030-01-09"));
    ASSERT_NE(today, nullptr);
    // Wednesday is this week's newest day, yet its header holds no week title, unlike the newest
    // days of older weeks.
    EXPECT_EQ(find(today, QStringLiteral("weekTitle")), nullptr);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("entry-list-three-weeks")).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}
