// The first step back in the main window's calendar: while this week shows,
// the week before is read from the stand-in into the tracker and its blocks
// are made and laid out hidden, so the step shows what made blocks hold; the step still loads
// its week, and shows the server's latest entries, hostile names as plain
// text, with no block of this week left over.
#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "support/LoadedView.h"

#include "Calendar/CalendarBlock.h"
#include "Calendar/CalendarGrid.h"
#include "Calendar/CalendarViewModel.h"
#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/Desktop.h"
#include "Time/CalendarLayout.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;

namespace {

class CalendarStepBack : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    static constexpr int day = 24 * 60;
    // Minute 0 is Monday 7 January 2030, 9:00 in Berlin; the week before
    // runs from Monday 31 December.
    static constexpr int weekBefore = -7 * day;
    static constexpr int busyEntries = 40;

    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        storeSignIn();
        now = minute(90);
        // This week: one entry on Monday morning. The week before: a busy
        // one, five or six entries a day, some with hostile names.
        seed(QStringLiteral("today"), QStringLiteral("Standup"), 0, 15);
        for (int i = 0; i < busyEntries; ++i) {
            const int start = weekBefore + (i % 7) * day + (i / 7) * 75;
            seed(QStringLiteral("before-%1").arg(i), name(i), start, start + 60);
        }
    }
    void TearDown() override
    {
        QuorvelTest::closeView(view);
        WithAppDesktop::TearDown();
    }

    static QString name(int i)
    {
        switch (i % 4) {
        case 0: return QStringLiteral("<b>Bold</b> %1 <img src=x onerror=alert(1)>").arg(i);
        case 1: return QStringLiteral("\u202eReversed %1 &amp; more").arg(i);
        case 2: return QStringLiteral("%1 %2 <a href=\"javascript:x\">link</a>").arg(i);
        default: return QStringLiteral("Plain work %1").arg(i);
        }
    }
    QQuickItem* shown(const QString& name) { return QuorvelTest::findShown(view->window()->contentItem(), name); }
    QQuickItem* block(const QString& id, const QString& onDay) { return shown(QStringLiteral("calendarBlock-") + id + u'|' + onDay); }

    std::unique_ptr<LoadedView> view;
};

} // namespace

TEST_F(CalendarStepBack, TheWeekBeforeIsReadAndItsBlocksMadeBeforeTheStep)
{
    model = makeModel();
    model->setSection(Quorvel::AppSection::calendar);
    openDesktop();
    view = QuorvelTest::loadMainWindow(*model, *desktop);
    ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    ASSERT_TRUE(runUntil([&] { return block(QStringLiteral("today"), QStringLiteral("2030-01-07")) != nullptr; }));

    QObject* screen = shown(QStringLiteral("CalendarView"));
    ASSERT_NE(screen, nullptr);
    auto* calendar = screen->property("viewModel").value<Quorvel::CalendarViewModel*>();
    ASSERT_NE(calendar, nullptr);
    Quorvel::CalendarGrid* grid = calendar->grid();
    QuorvelKit::Tracker* tracker = model->tracker();
    ASSERT_NE(tracker, nullptr);
    const std::vector<QuorvelKit::DayKey> before = calendar->shiftedDays(-1);
    ASSERT_EQ(before.size(), 7u);
    EXPECT_EQ(before.front(), (QuorvelKit::DayKey{2029, 12, 31}));

    // Before any step: the week before is in the tracker, its blocks have
    // slots made (hidden, showing nothing; an eighth as many again as
    // spares, as a step that makes slots makes them), and this week still
    // shows alone.
    ASSERT_TRUE(runUntil([&] {
        return tracker->entriesOnDay(before).size() == std::size_t(busyEntries)
            && grid->slotCount() >= std::size_t(busyEntries + busyEntries / 8);
    }, 20000)) << tracker->entriesOnDay(before).size() << " entries, " << grid->slotCount() << " slots";
    EXPECT_EQ(calendar->days().front(), (QuorvelKit::DayKey{2030, 1, 7}));
    EXPECT_EQ(block(QStringLiteral("before-0"), QStringLiteral("2029-12-31")), nullptr);
    // The entry list still lists this week alone.
    for (const auto& entry : tracker->entries()) EXPECT_FALSE(entry.id.startsWith(QLatin1String("before-")));
    const std::size_t slotsMade = grid->slotCount();
    // The hidden spares are laid out for the week before's blocks, their
    // titles set, so the step only shows them.
    const auto hiddenTitles = [&](const QString& text) {
        int count = 0;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("title") && !item->isVisible()
                && item->property("text").toString() == text)
                ++count;
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(view->window()->contentItem());
        return count;
    };
    ASSERT_TRUE(runUntil([&] { return hiddenTitles(name(5)) == 1; })) << hiddenTitles(name(5));

    // The server changes one entry after it was read: the step loads its
    // days again and shows the latest.
    QJsonObject changed = *server.timeEntries().entry(workspace, QStringLiteral("before-3"));
    changed.insert(QStringLiteral("description"), QStringLiteral("Renamed <i>on the server</i>"));
    server.timeEntries().put(workspace, changed);

    QSignalSpy ended(calendar, &Quorvel::CalendarViewModel::loadEnded);
    QQuickItem* previous = shown(QStringLiteral("previousButton"));
    ASSERT_NE(previous, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {},
                      previous->mapToScene(QPointF(previous->width() / 2, previous->height() / 2)).toPoint());
    ASSERT_TRUE(ended.wait(10000) || !ended.isEmpty());
    EXPECT_EQ(calendar->days(), before);
    EXPECT_EQ(shown(QStringLiteral("calendarTitle"))->property("text").toString(),
              QuorvelKit::CalendarLayout::title(before, tracker->time()));

    // Every entry of the week before has its block, named as given; this
    // week's is gone; the step made no slot.
    ASSERT_TRUE(runUntil([&] {
        auto* b = block(QStringLiteral("before-3"), QStringLiteral("2030-01-03"));
        return b && b->property("block").value<Quorvel::CalendarBlockModel*>()->title() == QStringLiteral("Renamed <i>on the server</i>");
    }));
    for (int i = 0; i < busyEntries; ++i) {
        const QString id = QStringLiteral("before-%1").arg(i);
        const QString onDay = i % 7 == 0 ? QStringLiteral("2029-12-31") : QStringLiteral("2030-01-0%1").arg(i % 7);
        SCOPED_TRACE(id.toStdString());
        QQuickItem* b = block(id, onDay);
        ASSERT_NE(b, nullptr);
        EXPECT_GT(b->width(), 0);
        QQuickItem* title = QuorvelTest::findShown(b, QStringLiteral("title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
        EXPECT_EQ(title->property("text").toString(), i == 3 ? QStringLiteral("Renamed <i>on the server</i>") : name(i));
    }
    EXPECT_EQ(block(QStringLiteral("today"), QStringLiteral("2030-01-07")), nullptr);
    EXPECT_EQ(grid->slotCount(), slotsMade);
    EXPECT_FALSE(calendar->hasLoadError());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}
