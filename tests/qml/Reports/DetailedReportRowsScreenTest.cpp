// The detailed report in the main window's Reports, the first time it shows
// (Summary, then Detailed): every row stands below the one before it and
// every text, tag and separator of a row stays inside it, in the wide table
// and in the compact one.
#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "qml/VisibleItems.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "Reports/DetailedReportView/DetailedReportViewModel.h"
#include "Reports/ReportsViewModel.h"
#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/Desktop.h"
#include "standin/StandinSavedReports.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace AppModelTesting;
using QuorvelStandin::Answer;
using QuorvelStandin::StandinCatalog;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;
using QuorvelTest::findVisibleItem;

QRectF rowOnScene(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// The visible drawn leaves under `item` (texts, chips, icons, separators).
void drawnLeaves(QQuickItem* item, QList<QQuickItem*>& found)
{
    // An item's opacity applies to its whole subtree, so nothing under a fully transparent item is
    // drawn even if its children still count as visible.
    if (!item->isVisible() || item->opacity() == 0) return;
    const QList<QQuickItem*> children = item->childItems();
    bool any = false;
    for (QQuickItem* child : children)
        if (child->isVisible()) any = true;
    // An item whose children are all hidden counts as a leaf itself. One with visible children
    // adds only what they draw, never its own box.
    if (!any) {
        if (item->width() > 0 && item->height() > 0) found.append(item);
        return;
    }
    for (QQuickItem* child : children) drawnLeaves(child, found);
}

// The window's width: the wide table, then the compact one.
class DetailedReportRows : public QuorvelTest::WithAppDesktop<AppModelHarness>, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("admin")}});
        server.catalog().setProjects(workspace, {StandinCatalog::project("p1", "Website redesign", {{"color", "#0B83D9"}})});
        server.savedReports().setReport(
            "detailed", Answer::json(200, QuorvelTest::readFixture(QStringLiteral("reports/detailed-page-1.json"))));
        storeSignIn();
    }
    void TearDown() override
    {
        // The view goes first, while the model and the desktop it was loaded with still exist.
        QuorvelTest::closeView(view);
        WithAppDesktop::TearDown();
    }

    QQuickItem* waitFor(const QString& name)
    {
        QQuickItem* found = nullptr;
        // Searches the tree again on each pass, since items may be created late. After 10 seconds
        // the result is null, which callers have to check.
        runUntil([&] { return (found = findVisibleItem(view->window()->contentItem(), name)) != nullptr; }, 10000);
        return found;
    }
    void click(const QString& name)
    {
        QQuickItem* item = waitFor(name);
        // A failed assertion leaves only this helper, not the test, so the test still has to wait
        // for what the click should bring.
        ASSERT_NE(item, nullptr) << name.toStdString();
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item));
    }

    // The rows of the table in their order, with what each holds.
    QList<QQuickItem*> rows(Quorvel::DetailedReportViewModel* table)
    {
        QList<QQuickItem*> found;
        // Follows the view model's order, as the order of items in the tree need not match the
        // order on screen. A row without a visible item is left out, so a short list means missing
        // rows.
        for (const auto& row : table->rows()->rows())
            if (QQuickItem* item = findVisibleItem(view->window()->contentItem(), QStringLiteral("entry-") + row.id))
                found.append(item);
        return found;
    }
    // Each row below the one before, each drawn piece inside its row.
    void expectRowsApart(Quorvel::DetailedReportViewModel* table)
    {
        const QList<QQuickItem*> shown = rows(table);
        // Without this check, a row that was never drawn would simply be skipped below.
        ASSERT_EQ(shown.size(), table->rows()->count());
        const QQuickItem* previous = nullptr;
        for (QQuickItem* row : shown) {
            SCOPED_TRACE(row->objectName().toStdString());
            const QRectF box = rowOnScene(row);
            EXPECT_GT(box.height(), 20);
            // Half a pixel absorbs rounding: after a row ending at 100, one starting at 99.6
            // passes (100.1) and one at 99.4 fails (99.9).
            if (previous) EXPECT_GE(box.top() + 0.5, rowOnScene(previous).bottom());
            QList<QQuickItem*> pieces;
            drawnLeaves(row, pieces);
            EXPECT_FALSE(pieces.isEmpty());
            for (QQuickItem* piece : pieces) {
                const QRectF drawn = rowOnScene(piece);
                EXPECT_TRUE(drawn.top() >= box.top() - 0.5 && drawn.bottom() <= box.bottom() + 0.5)
                    << piece->metaObject()->className() << " '" << piece->property("text").toString().toStdString()
                    << "' " << drawn.top() << ".." << drawn.bottom() << " in " << box.top() << ".." << box.bottom();
            }
            previous = row;
        }
        // The pager follows the last row, inside the table's card.
        QQuickItem* pager = findVisibleItem(view->window()->contentItem(), QStringLiteral("pager"));
        QQuickItem* card = findVisibleItem(view->window()->contentItem(), QStringLiteral("tableCard"));
        // With an empty table there is no last row, so the null check also covers that case.
        ASSERT_TRUE(pager && card && previous);
        EXPECT_GE(rowOnScene(pager).top() + 0.5, rowOnScene(previous).bottom());
        EXPECT_LE(rowOnScene(pager).bottom(), rowOnScene(card).bottom());
    }

    std::unique_ptr<LoadedView> view;
};

} // namespace

TEST_P(DetailedReportRows, RowsStandApartWhenTheTableFirstShows)
{
    const QSize size(GetParam(), 760);
    model = makeModel();
    // Set before the window is loaded, so that it opens on Reports.
    model->setSection(Quorvel::AppSection::reports);
    openDesktop();
    view = QuorvelTest::loadMainWindow(*model, *desktop, size);
    ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
    view->window()->resize(size);
    ASSERT_TRUE(view->show());
    ASSERT_NE(waitFor(QStringLiteral("tab-Summary")), nullptr);
    click(QStringLiteral("tab-Detailed"));
    QQuickItem* detailed = waitFor(QStringLiteral("DetailedReportView"));
    ASSERT_NE(detailed, nullptr);
    // The cast gives null if the property holds an object of another type.
    auto* table = qobject_cast<Quorvel::DetailedReportViewModel*>(detailed->property("detailed").value<QObject*>());
    ASSERT_NE(table, nullptr);
    // The view model can have its 50 rows before their items exist, so both counts are awaited.
    ASSERT_TRUE(runUntil([&] { return table->rows()->count() == 50 && rows(table).size() == 50; }, 10000));
    // The next frame, drawn after every pending placement of the rows.
    QSignalSpy frames(view->window(), &QQuickWindow::frameSwapped);
    // An idle window may swap no frame, so one is asked for. The spy is already listening and
    // cannot miss it.
    view->window()->update();
    ASSERT_TRUE(frames.wait(5000));
    EXPECT_EQ(table->compact(), size.width() < 1500) << "the wide table at 1600, the compact one at 900";
    expectRowsApart(table);
    EXPECT_FALSE(view->saveScreen(QStringLiteral("reports-detailed-first-show-%1").arg(size.width())).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString();
}

// The test runs once per width: 1600 expects the wide table, and 900, being under 1500, the
// compact one.
INSTANTIATE_TEST_SUITE_P(Widths, DetailedReportRows, ::testing::Values(1600, 900));
