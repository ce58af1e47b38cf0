/*
 * Draws the calendar's pieces together (blocks, activity lanes, background lines and clock) and
 * checks them through properties, pixels and saved screens. Pieces owns the block models, their
 * catalog and a fixed time; a view gets bare pointers to the models, so Pieces is declared before
 * the view and outlives it. Activity is read from fixture logs by the real loader. Positions share
 * one scale of 0.8 pixels a minute, or 48 an hour, which frames, hints and pixel checks must all
 * follow. The preview test paints its canvas straight into an image, without a window.
 */
#include "AgentLogs/AgentActivityLoader.h"
#include "AgentLogs/IgnoredRepositories.h"
#include "Calendar/CalendarBackground.h"
#include "Calendar/CalendarBlock.h"
#include "Calendar/CalendarClock.h"
#include "Calendar/SplitPreview.h"
#include "Splits/SplitLabel/SplitLabel.h"
#include "qml/UtcTimes.h"
#include "support/Async.h"
#include "support/CalendarPieces.h"
#include "support/DarkPalette.h"
#include "support/LoadedView.h"
#include "support/Paths.h"
#include "support/TimeEntries.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <cmath>

using QuorvelAPI::Instant;
using QuorvelKit::ActivityDay;
using QuorvelKit::AgentSource;
using QuorvelKit::DayKey;
using QuorvelKit::UserTime;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::utcHoursMinutes;

// fixtureAt() below spells out the same date, so the two must change together.
constexpr DayKey fixtureDay{2025, 3, 1};

// The fixture day at h:m UTC.
Instant fixtureAt(int h, int m = 0) { return QuorvelTest::at(2025, 3, 1, h, m, 0, "UTC"); }

// The fixture agent logs' day, read by the activity loader.
ActivityDay fixtureActivity(const UserTime& time)
{
    QuorvelKit::AgentActivityLoader loader(std::nullopt);
    // A fresh temporary folder stands in for the home directory. It has to live until the loader
    // has answered, which holds because waitFor returns the days within this scope.
    QTemporaryDir home;
    const std::vector<ActivityDay> days = QuorvelTest::waitFor(
        loader.days({fixtureDay}, time, {AgentSource::claude, AgentSource::codex, AgentSource::copilot},
                    QuorvelKit::IgnoredRepositories::empty(), home.path(), QuorvelTest::fixturesDir() + "/agentlogs"));
    EXPECT_EQ(days.size(), 1u);
    // The expectation above does not stop the function, so an empty answer must not reach front().
    // The blank day returned instead makes renderDay stop at its check for activity.
    return days.empty() ? ActivityDay{} : days.front();
}

// The tallest item under `item` whose object name begins with `prefix`.
QQuickItem* tallestItem(QQuickItem* item, const QString& prefix)
{
    // Starts from the item itself and replaces it only with something strictly taller, so of equal
    // heights the first one found stays. For bars of 10, 30 and 30 the result is the second.
    QQuickItem* best = item->objectName().startsWith(prefix) ? item : nullptr;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = tallestItem(child, prefix); found && (!best || found->height() > best->height()))
            best = found;
    return best;
}

// Places a block on the grid at 0.8 pixels a minute. From 08:30 to 09:45 the top is 510 * 0.8 =
// 408 and the height 75 * 0.8 - 1 = 59. The pixel taken off keeps neighbours apart: a block ending
// at 08:00 stops at 383 and the next starts at 384.
QRectF frameOf(Instant from, Instant to)
{
    const double top = (from.secondsSince(fixtureAt(0)) / 60) * 0.8;
    return QRectF(56 + 4, top, 212, (to.secondsSince(from) / 60) * 0.8 - 1);
}

// The models point into this object, to its catalog and through their clock to now, so it must
// stay where it is while they live. Members are destroyed in reverse order, which lets the models
// go before the catalog.
struct Pieces {
    std::unique_ptr<QuorvelKit::Catalog> projects = QuorvelTest::CalendarPieces::catalog();
    UserTime time = utcHoursMinutes();
    Instant now = fixtureAt(12, 15);
    std::vector<std::unique_ptr<Quorvel::CalendarBlockModel>> models;
    int taken = 0;

    void add(Quorvel::CalendarBlock block)
    {
        auto model = std::make_unique<Quorvel::CalendarBlockModel>();
        // The clock goes in before the block, so whatever setBlock reads of the time is already
        // the fixture's and not the machine's.
        model->setClock([this] { return now; });
        block.catalog = projects.get();
        block.time = time;
        // An entry without a stop is shown up to now. The running one, from 11:00, thus ends at
        // 12:15 and gets a height of 59, like any entry of 75 minutes.
        block.shown = QuorvelKit::DateInterval{block.entry.start, block.entry.stop.value_or(now)};
        block.frame = frameOf(block.entry.start, block.entry.stop.value_or(now));
        block.sparkInset = 4;
        model->setBlock(std::move(block));
        models.push_back(std::move(model));
    }

    // The list holds plain pointers while ownership stays in models. It is a snapshot: blocks
    // added later are not in it.
    QVariantList blocks() const
    {
        QVariantList list;
        for (const auto& m : models) list.append(QVariant::fromValue(static_cast<QObject*>(m.get())));
        return list;
    }

    // A day of entries: locked, split short and tall, a suggestion with its
    // badge, running, a two-stretch suggestion previewed, and one dragged.
    void fill()
    {
        using QuorvelTest::CalendarPieces::byPercent;
        using QuorvelTest::CalendarPieces::byTime;
        using QuorvelTest::CalendarPieces::entry;
        using QuorvelTest::CalendarPieces::part;
        using QuorvelTest::CalendarPieces::share;

        Quorvel::CalendarBlock locked;
        locked.entry = entry("standup", "Standup", QStringLiteral("internal"), fixtureAt(7, 15), fixtureAt(8));
        locked.locked = true;
        add(locked);

        // Half an hour gives a block 23 pixels high, against 59 for the tall split below, so the
        // same kind of entry is drawn with little room and with more.
        Quorvel::CalendarBlock shortSplit;
        shortSplit.entry = entry("triage", "Triage", QStringLiteral("web"), fixtureAt(8), fixtureAt(8, 30));
        shortSplit.entry.shares = {share("web", 60), share("acme", 40)};
        add(shortSplit);

        Quorvel::CalendarBlock tallSplit;
        tallSplit.entry =
            entry("sync", "Client sync and notes", QStringLiteral("acme"), fixtureAt(8, 30), fixtureAt(9, 45));
        // The smaller share comes first here, so this block gets its shares out of size order.
        tallSplit.entry.shares = {share("internal", 30), share("acme", 70)};
        add(tallSplit);

        Quorvel::CalendarBlock suggested;
        suggested.entry = entry("review", "Review PR", QStringLiteral("acme"), fixtureAt(10), fixtureAt(10, 50));
        // Of the 50 minutes, 60 and 40 percent are 30 and 20 minutes, the same figures as in the
        // hint text that renderDay passes.
        suggested.suggestion = byPercent({part("acme", 60), part("web", 40)}, fixtureAt(10), fixtureAt(10, 50));
        suggested.suggestion->coverage = 0.3;
        add(suggested);

        Quorvel::CalendarBlock running;
        running.entry = entry("login", "Fix the login form", QStringLiteral("web"), fixtureAt(11), std::nullopt);
        add(running);

        Quorvel::CalendarBlock previewing;
        previewing.entry = entry("api", "API review", QStringLiteral("acme"), fixtureAt(13), fixtureAt(15));
        // The stretches meet at 14:10 and fill the entry without a gap: 70 minutes, then 50.
        previewing.suggestion =
            byTime({{"acme", fixtureAt(13), fixtureAt(14, 10)}, {"web", fixtureAt(14, 10), fixtureAt(15)}});
        previewing.previewing = true;
        // Counts takes on this object, so the callback relies on Pieces staying in place.
        previewing.onTake = [this] { ++taken; };
        add(previewing);

        Quorvel::CalendarBlock dragging;
        // Has neither a title nor a project, so the block must draw without both.
        dragging.entry = entry("plan", "", std::nullopt, fixtureAt(15, 30), fixtureAt(16, 30));
        dragging.dragging = true;
        add(dragging);
    }
};

} // namespace

namespace {

// Builds new pieces and a new view on every call, so both are made under the palette set at that
// time. A failed ASSERT leaves just this function; the calling test goes on and still restores the
// palette.
void renderDay(const QString& screen)
{
    Pieces pieces;
    pieces.fill();
    const ActivityDay activity = fixtureActivity(pieces.time);
    ASSERT_TRUE(activity.hasActivity());

    // The hint stands at 10:25, 625 * 0.8 = 500, the middle of the suggested entry. The untracked
    // stretch starts at 12:25, at 596, and its 30 minutes are 24 high.
    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/CalendarPieces.qml")),
                    {{QStringLiteral("time"), QVariant::fromValue(pieces.time)},
                     {QStringLiteral("day"), QVariant::fromValue(activity)},
                     {QStringLiteral("days"), QStringList{fixtureDay.description()}},
                     {QStringLiteral("blocks"), pieces.blocks()},
                     {QStringLiteral("hint"), QStringLiteral("Acme 0:30 \u00B7 Website 0:20")},
                     {QStringLiteral("hintY"), (10 * 60 + 25) * 0.8},
                     {QStringLiteral("untrackedY"), (12 * 60 + 25) * 0.8},
                     {QStringLiteral("untrackedHeight"), 30 * 0.8}},
                    QSize(820, 470));
    ASSERT_NE(view.root(), nullptr) << view.warnings().join('\n').toStdString();
    auto* clock = view.root()->property("clock").value<Quorvel::CalendarClockModel*>();
    ASSERT_NE(clock, nullptr);
    // Replaces the clock before the view is shown. The lambda refers to pieces, which is declared
    // earlier and so is destroyed after the view.
    clock->setClock([&pieces] { return pieces.now; });
    ASSERT_TRUE(view.show());

    // The clock stands at 12:15: the 12:00 label makes room for the chip.
    EXPECT_EQ(clock->nowText(), QStringLiteral("12:15"));
    // Now lies at 588, just 12 below the 12:00 line at 576, while 13:00 at 624 is 36 away and
    // keeps its label.
    EXPECT_EQ(view.find<QQuickItem>(QStringLiteral("hour-12")), nullptr);
    EXPECT_NE(view.find<QQuickItem>(QStringLiteral("hour-13")), nullptr);

    // One details popover open, beside the longest agent run.
    QQuickItem* column = view.find<QQuickItem>(QStringLiteral("activityColumn"));
    ASSERT_NE(column, nullptr);
    QQuickItem* bar = tallestItem(column, QStringLiteral("runBar-"));
    ASSERT_NE(bar, nullptr);
    // Opens the details through the property itself, with no click, so the screen does not depend
    // on where the bar lies.
    bar->setProperty("presented", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.find<QObject>(QStringLiteral("ActivityDetails")) != nullptr; }));
    // The item was found by the wait before, so it can be dereferenced here; existing does not yet
    // mean being shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.find<QQuickItem>(QStringLiteral("ActivityDetails"))->isVisible(); }));

    EXPECT_FALSE(view.saveScreen(screen).isEmpty());
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();
}

} // namespace

TEST(CalendarPiecesScreen, ADayOfBlocksActivityBackgroundAndClock)
{
    // The palette belongs to the whole application, so it is put back for tests that run later in
    // the same process.
    const QPalette original = QGuiApplication::palette();
    renderDay(QStringLiteral("calendar-pieces"));
    QGuiApplication::setPalette(QuorvelTest::darkPalette());
    renderDay(QStringLiteral("calendar-pieces-dark"));
    QGuiApplication::setPalette(original);
}

// The background's lines: every pixel as the day's lines painted over what
// lies under them, inside the background's bounds (the line at its right
// edge falls outside it), drawn again where they moved once the column is
// wider, and the same where the canvas covers only the rows a scrolled view
// shows (its image of the whole day is not kept).
TEST(CalendarPiecesScreen, TheBackgroundLinesDrawAsPaintedAndFollowTheColumnAndTheView)
{
    // No blocks and an empty day are passed, which leaves the background's lines clear of them.
    Pieces pieces;
    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/CalendarPieces.qml")),
                    {{QStringLiteral("time"), QVariant::fromValue(pieces.time)},
                     {QStringLiteral("day"), QVariant::fromValue(ActivityDay{})},
                     {QStringLiteral("days"), QStringList{fixtureDay.description()}},
                     {QStringLiteral("blocks"), QVariantList{}}},
                    QSize(420, 300));
    ASSERT_NE(view.root(), nullptr) << view.warnings().join('\n').toStdString();
    ASSERT_TRUE(view.show());
    auto* canvas = view.root()->findChild<Quorvel::CalendarBackgroundCanvas*>();
    ASSERT_NE(canvas, nullptr);
    auto* quickCanvas = static_cast<QQuickItem*>(canvas);
    QQuickItem* background = quickCanvas->parentItem();
    ASSERT_NE(background, nullptr);

    // What the window shows, and what it shows under the day's lines painted
    // as one image, shown where the canvas is.
    struct Case {
        double columnWidth;
        double viewTop;
        double viewHeight;
    };
    // A height of 0 stands for the whole day. The steps first widen the column, then limit the
    // canvas to a part of the day, then change the width and the part at once.
    const Case cases[] = {{220, 0, 0}, {300, 0, 0}, {300, 340.5, 200}, {260, 420, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columnWidth << " " << c.viewTop << " " << c.viewHeight);
        view.root()->setProperty("columnWidth", c.columnWidth);
        background->setProperty("viewTop", c.viewTop);
        background->setProperty("viewHeight", c.viewHeight);
        // Part rows are rounded outward to whole pixels. A view from 340.5 with height 200 ends at
        // 540.5, so the canvas covers 340 up to 541, which is 201 rows. The whole day is 24 * 48 =
        // 1152.
        const double top = c.viewHeight > 0 ? std::floor(c.viewTop) : 0;
        const double rows = c.viewHeight > 0 ? std::ceil(c.viewTop + c.viewHeight) - top : 1152;
        // Grabbing before the canvas has taken its new geometry would compare the previous case,
        // so width, position and height must all have arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return quickCanvas->width() == 56 + c.columnWidth && quickCanvas->y() == top && quickCanvas->height() == rows;
        }));
        const QImage shown = view.window()->grabWindow();
        // Hiding the canvas gives a picture of what lies beneath it, onto which the expected lines
        // are painted. It is shown again at once, for the next case.
        quickCanvas->setVisible(false);
        QImage expected = view.window()->grabWindow();
        quickCanvas->setVisible(true);
        ASSERT_EQ(shown.size(), expected.size());
        const QPointF origin = background->mapToScene(QPointF(0, 0));
        {
            // Always paints the whole day, even when the canvas covers a part, so a part must look
            // exactly like a cut from the full picture.
            QImage day(background->size().toSize(), QImage::Format_ARGB32_Premultiplied);
            day.fill(Qt::transparent);
            QPainter painter(&day);
            Quorvel::CalendarBackgroundCanvas::paintLines(&painter, canvas->background(), background->size(),
                                                          canvas->color());
            painter.end();
            QPainter over(&expected);
            // Keeps the expected lines to the rows and columns the canvas covers; without the clip
            // the full day's lines would appear outside it too.
            over.setClipRect(QRectF(quickCanvas->mapToScene(QPointF(0, 0)), quickCanvas->size()));
            over.drawImage(origin, day);
        }
        // Takes a row of the window and counts the first covered row in and the one after the last
        // out.
        const auto seen = [&](double y) { return y >= origin.y() + top && y < origin.y() + top + rows; };
        // An hour line and a half-hour line, the left edge's line, and no
        // line at the right edge, where the canvas shows them.
        const int right = int(origin.x() + 56 + c.columnWidth);
        // The checks read two pixels past the right edge, which must still lie inside the grabbed
        // image.
        ASSERT_LT(right + 2, shown.width());
        int lines = 0;
        for (int hour = 0; hour < 24; ++hour) {
            const int y = int(origin.y()) + hour * 48;
            // An hour is checked when both its line and the row 30 below can be read. With the
            // canvas at 420 and 90 rows, 09:00 qualifies with 432 and 462, but 10:00 does not, as
            // its 510 is one past the last row.
            if (y < 0 || y + 30 >= shown.height() || !seen(y) || !seen(y + 30)) continue;
            ++lines;
            // The rows 6 below the hour and 6 below the half hour are plain background, so a
            // difference proves that a line was drawn at y and at y + 24.
            EXPECT_NE(shown.pixel(100, y), shown.pixel(100, y + 6)) << hour;
            EXPECT_NE(shown.pixel(100, y + 24), shown.pixel(100, y + 30)) << hour;
            EXPECT_NE(shown.pixel(56, y + 6), shown.pixel(58, y + 6)) << hour;
            EXPECT_EQ(shown.pixel(right, y + 6), shown.pixel(right + 2, y + 6)) << hour;
        }
        // Without this, a case in which every hour was skipped would pass with no line checked.
        EXPECT_GT(lines, 0);
        // Compares the entire window with no tolerance, so a stray pixel outside the canvas counts
        // as well.
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != expected.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();
}

// A split block's project line: each project's name, as typed, in its tint
// with its percent, largest first, the parts apart by " · ".
TEST(CalendarPiecesScreen, ASplitBlockNamesItsProjectsWithTheirPercents)
{
    using QuorvelTest::CalendarPieces::entry;
    using QuorvelTest::CalendarPieces::project;
    using QuorvelTest::CalendarPieces::share;
    Pieces pieces;
    // Holds a tag, an ampersand and quotes, all of which have a meaning in styled text and must
    // come out as typed.
    const QString hostile = QStringLiteral("<b>Web</b> & \"Co\"");
    // The catalog is replaced before add(), which stores a bare pointer to it in the block;
    // replacing it afterwards would leave the model with a freed catalog.
    pieces.projects = std::make_unique<QuorvelKit::Catalog>(QuorvelKit::Catalog::ProjectList{
        project(QStringLiteral("web"), hostile, QStringLiteral("#3FA34D")),
        project(QStringLiteral("internal"), QStringLiteral("Internal"), QStringLiteral("#E8833A"))});
    Quorvel::CalendarBlock split;
    split.entry = entry("sync", "Client sync", QStringLiteral("web"), fixtureAt(8, 30), fixtureAt(9, 45));
    // Given smallest first, while the expected line starts with 70%, so the order has to come from
    // sorting.
    split.entry.shares = {share("internal", 30), share("web", 70)};
    pieces.add(split);

    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/CalendarPieces.qml")),
                    {{QStringLiteral("time"), QVariant::fromValue(pieces.time)},
                     {QStringLiteral("day"), QVariant::fromValue(ActivityDay{})},
                     {QStringLiteral("days"), QStringList{fixtureDay.description()}},
                     {QStringLiteral("blocks"), pieces.blocks()}},
                    QSize(820, 470));
    ASSERT_NE(view.root(), nullptr) << view.warnings().join('\n').toStdString();
    ASSERT_TRUE(view.show());
    QQuickItem* line = view.find<QQuickItem>(QStringLiteral("projectLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    const QString styled = line->property("text").toString();
    // Reading the styled text back as plain text must return the typed name. Had the name gone in
    // unescaped, its tag would be taken as formatting and vanish here.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(styled).toPlainText(), hostile + QStringLiteral(" 70% \u00B7 Internal 30%"));
    EXPECT_FALSE(styled.contains(QStringLiteral("<b>")));
    // The tints are worked out with the model's own dark flag, so the check holds under a light
    // and a dark palette alike.
    const bool dark = pieces.models.front()->dark();
    for (const char* hex : {"#3FA34D", "#E8833A"})
        EXPECT_TRUE(styled.contains(
            Quorvel::SplitLabel::textColor(QString::fromLatin1(hex), dark, QColor()).name(QColor::HexArgb)))
            << hex;
    // The model's own line is plain text, with the name unescaped and no colours in it.
    EXPECT_EQ(pieces.models.front()->projectLine(), hostile + QStringLiteral(" 70% \u00B7 Internal 30%"));
    EXPECT_FALSE(view.saveScreen(QStringLiteral("calendar-split-block")).isEmpty());
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();
}

// A preview's bands and their hatching stay inside the block's rounded
// corners: the corner pixels are left as they were.
TEST(CalendarPiecesScreen, APreviewsHatchingStaysInsideTheCorners)
{
    // Needs no window: the size is set by hand and paint() is called directly.
    Quorvel::SplitPreviewCanvas canvas;
    canvas.setSize(QSizeF(120, 80));
    Quorvel::SplitPreview::Layout layout;
    layout.size = QSizeF(120, 80);
    // The two bands fill the whole canvas and reach all four corners, so nothing but the rounding
    // can leave those pixels empty. The second also has a line along its upper edge, at 40.
    layout.bands = {{QRectF(0, 0, 120, 40), QColor(0x4A, 0x90, 0xD9), std::nullopt},
                    {QRectF(0, 40, 120, 40), QColor(0x3F, 0xA3, 0x4D), QLineF(0, 40, 120, 40)}};
    canvas.setLayout(QVariant::fromValue(layout));
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency makes an alpha of 0 mean that a pixel was never painted.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        canvas.paint(&painter);
    }
    for (const QPoint corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 79), QPoint(119, 79)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    // The corner checks alone would also pass on a canvas that painted nothing.
    EXPECT_GT(qAlpha(image.pixel(60, 20)), 0); // the band itself is drawn
}

// The fixture's activity lies between 09:29 and 09:40: drawn at ten times
// the grid's scale, its lanes and the focus bar can be told apart.
TEST(CalendarPiecesScreen, TheFixtureActivityCloseUp)
{
    Pieces pieces;
    const ActivityDay activity = fixtureActivity(pieces.time);
    // At 480 an hour a minute is 8 pixels, so the 200 rows of the window hold 25 minutes. The
    // first hour, 9.45, is 09:27, shortly before the activity begins. The days list names a date
    // one week after the activity's own.
    LoadedView view(QuorvelTest::fixtureUrl(QStringLiteral("views/CalendarPieces.qml")),
                    {{QStringLiteral("time"), QVariant::fromValue(pieces.time)},
                     {QStringLiteral("day"), QVariant::fromValue(activity)},
                     {QStringLiteral("days"), QStringList{fixtureDay.plusDays(7).description()}},
                     {QStringLiteral("blocks"), QVariantList{}},
                     {QStringLiteral("activityHourHeight"), 480},
                     {QStringLiteral("showsGrid"), false},
                     {QStringLiteral("firstHour"), 9.45}},
                    QSize(180, 200));
    ASSERT_NE(view.root(), nullptr) << view.warnings().join('\n').toStdString();
    ASSERT_TRUE(view.show());
    // The picture is saved for looking at; the test itself asks just that saving worked and that
    // QML gave no warnings.
    EXPECT_FALSE(view.saveScreen(QStringLiteral("calendar-activity-close-up")).isEmpty());
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();
}
