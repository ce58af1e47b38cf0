// Short entries in the main window's calendar, in the week and in the day:
// each block's title line lies whole inside its block, and a block whose
// title does not show whole (cut short in a narrow lane) gives its title,
// project and times as the tooltip under the pointer. An entry of 30 hours
// is drawn on each day it covers.
#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "support/LoadedView.h"

#include "Calendar/CalendarBlock.h"
#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/Desktop.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace AppModelTesting;
using QuorvelStandin::StandinCatalog;
using QuorvelTest::LoadedView;

namespace {

QRectF blockOnScene(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

class CalendarShortEntries : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    static constexpr int day = 24 * 60;
    // Tuesday 8 January 2030 in Berlin; minute 0 is Monday 9:00.
    static constexpr int tuesday = day;

    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        server.catalog().setProjects(workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}})});
        storeSignIn();
        now = minute(tuesday + 8 * 60);
        // Three five-minute entries side by side, one of ten minutes alone,
        // and one of 30 hours from Monday evening.
        put("a", "<b>Quick</b> sync with the design team", tuesday + 60, tuesday + 65);
        put("b", "Reply to the client's questions", tuesday + 62, tuesday + 67);
        put("c", "Review the pull request", tuesday + 63, tuesday + 68);
        put("alone", "Standup", tuesday + 180, tuesday + 190);
        put("long", "Migration weekend", 10 * 60, 40 * 60);
    }
    void TearDown() override
    {
        QuorvelTest::closeView(view);
        WithAppDesktop::TearDown();
    }
    void put(const char* id, const char* description, int start, int stop)
    {
        seed(QString::fromLatin1(id), QString::fromLatin1(description), start, stop);
        QJsonObject entry = *server.timeEntries().entry(workspace, QString::fromLatin1(id));
        entry.insert(QStringLiteral("projectId"), QStringLiteral("p1"));
        server.timeEntries().put(workspace, entry);
    }

    QQuickItem* find(QQuickItem* within, const QString& name)
    {
        if (!within || !within->isVisible()) return nullptr;
        if (within->objectName() == name) return within;
        for (QQuickItem* child : within->childItems())
            if (QQuickItem* found = find(child, name)) return found;
        return nullptr;
    }
    QQuickItem* block(const char* id, const char* onDay)
    {
        QQuickItem* found = nullptr;
        runUntil([&] {
            found = find(view->window()->contentItem(),
                         QStringLiteral("calendarBlock-") + QLatin1String(id) + u'|' + QLatin1String(onDay));
            return found && found->width() > 0;
        }, 10000);
        return found;
    }
    void scrollTo(double minute)
    {
        QQuickItem* scroll = find(view->window()->contentItem(), QStringLiteral("calendarScroll"));
        ASSERT_NE(scroll, nullptr);
        scroll->setProperty("contentY", minute * 0.8);
    }

    // The short blocks of Tuesday: the title's line lies inside the block;
    // under the pointer, a block whose title does not show whole tells its
    // summary in the grid's tooltip. Gives how many did.
    int expectReadable()
    {
        int told = 0;
        QQuickItem* pointer = find(view->window()->contentItem(), QStringLiteral("calendarPointer"));
        EXPECT_NE(pointer, nullptr);
        if (!pointer) return 0;
        for (const char* id : {"a", "b", "c", "alone"}) {
            SCOPED_TRACE(id);
            QQuickItem* shown = block(id, "2030-01-08");
            if (!shown) {
                ADD_FAILURE() << "no block";
                continue;
            }
            EXPECT_EQ(shown->height(), 14);
            QQuickItem* title = find(shown, QStringLiteral("title"));
            if (!title) {
                ADD_FAILURE() << "no title";
                continue;
            }
            const QRectF line = blockOnScene(title);
            const QRectF box = blockOnScene(shown);
            EXPECT_GE(line.top(), box.top() - 0.5);
            EXPECT_LE(line.top() + title->property("implicitHeight").toReal(), box.bottom() + 0.5);
            EXPECT_GT(title->width(), 0);

            const QString summary = shown->property("block").value<Quorvel::CalendarBlockModel*>()->accessibilityLabel();
            EXPECT_TRUE(summary.startsWith(title->property("text").toString()));
            const bool whole = shown->property("titleShows").toBool();
            EXPECT_EQ(whole, !title->property("truncated").toBool());
            // Across the grid onto the block, as a hand moves.
            QTest::mouseMove(view->window(), box.center().toPoint() + QPoint(0, 40));
            QTest::mouseMove(view->window(), box.center().toPoint());
            EXPECT_TRUE(runUntil([&] { return pointer->property("help").toString() == (whole ? QString() : summary); }))
                << pointer->property("help").toString().toStdString() << " | " << summary.toStdString() << " | "
                << pointer->property("containsMouse").toBool() << " " << whole;
            if (!whole) {
                ++told;
                // The tip shows by the pointer, in the window's sight.
                QObject* tip = pointer->findChild<QObject*>(QStringLiteral("calendarTip"));
                if (!tip) {
                    ADD_FAILURE() << "no tip";
                    continue;
                }
                EXPECT_TRUE(runUntil([&] { return tip->property("visible").toBool() && tip->property("opacity").toReal() == 1.0; }));
                EXPECT_EQ(tip->property("text").toString(), summary);
                auto* tipItem = tip->property("contentItem").value<QQuickItem*>();
                if (!tipItem) {
                    ADD_FAILURE() << "no tip content";
                    continue;
                }
                const QRectF tipRect = blockOnScene(tipItem);
                EXPECT_TRUE(QRectF(QPointF(0, 0), view->window()->size()).contains(tipRect.center()));
                EXPECT_LT(std::abs(tipRect.top() - box.bottom()), 60);
            }
        }
        return told;
    }

    std::unique_ptr<LoadedView> view;
};

} // namespace

TEST_F(CalendarShortEntries, ShortEntriesReadInTheWeekAndTheDay)
{
    model = makeModel();
    model->setSection(Quorvel::AppSection::calendar);
    openDesktop();
    view = QuorvelTest::loadMainWindow(*model, *desktop);
    ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(view->show());
    ASSERT_NE(block("alone", "2030-01-08"), nullptr);
    scrollTo(9 * 60);

    // The week: narrow lanes cut the titles short; the tooltip reads them.
    EXPECT_GT(expectReadable(), 0);
    // The entry of 30 hours lies on the three days it covers: Monday from
    // 20:00, all of Tuesday, Wednesday to 02:00.
    const struct {
        const char* day;
        double top;
        double height;
    } pieces[] = {{"2030-01-07", 0.8 * 20 * 60, 0.8 * 4 * 60}, {"2030-01-08", 0, 1152}, {"2030-01-09", 0, 0.8 * 2 * 60}};
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.day);
        QQuickItem* shown = block("long", piece.day);
        ASSERT_NE(shown, nullptr);
        EXPECT_NEAR(shown->y(), piece.top, 0.5);
        EXPECT_NEAR(shown->height(), piece.height, 0.5);
    }
    EXPECT_FALSE(view->saveScreen(QStringLiteral("calendar-week-short-entries")).isEmpty());

    // The day: the titles have room, each line whole.
    QQuickItem* dayMode = find(view->window()->contentItem(), QStringLiteral("mode-day"));
    ASSERT_NE(dayMode, nullptr);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, blockOnScene(dayMode).center().toPoint());
    ASSERT_TRUE(runUntil([&] {
        QQuickItem* title = find(view->window()->contentItem(), QStringLiteral("calendarTitle"));
        return title && title->property("text").toString() == QStringLiteral("Tuesday 8 January 2030");
    }));
    scrollTo(9 * 60);
    expectReadable();
    EXPECT_FALSE(view->saveScreen(QStringLiteral("calendar-day-short-entries")).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}
