// The calendar grid's cost, reported without thresholds:
//  1. a full redraw (layout, lanes, frames, blocks, headers) of a week with
//     50, 500 and 5,000 densely overlapping entries and a running entry, over
//     the tracker alone (no proposals or untracked work, which come from an
//     app model and a desktop controller), each as a ratio to the same week
//     without entries;
//  2. an offscreen render of a 300-block week through a scripted 60-step
//     drag: the median and p95 frame times and the "Calendar block drawn"
//     events per step (about one is expected: the dragged block).
#include "Calendar/CalendarGrid.h"
#include "Kit/ViewLoading.h"
#include "Records/WorkspaceSummary.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Support/Performance.h"
#include "Support/PerformanceNames.h"
#include "Time/UserTime.h"
#include "Workspace/Tracker.h"
#include "support/TrackerProbe.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

namespace {

using QuorvelAPI::Instant;
using QuorvelKit::DayKey;

QuorvelKit::UserTime utc()
{
    return QuorvelKit::UserTime(*QuorvelKit::UserTime::timeZoneNamed(QStringLiteral("UTC")), 1, false,
                                QuorvelKit::Durations::Format::hm);
}

// Monday 2 March 2026 to Sunday 8 March, "now" Thursday at 12:00.
std::vector<DayKey> week()
{
    std::vector<DayKey> days;
    for (int d = 2; d <= 8; ++d) days.push_back(DayKey{2026, 3, d});
    return days;
}

Instant at(int day, double minute) { return *utc().startOfDay(DayKey{2026, 3, day}).addingSeconds(minute * 60); }

std::vector<QuorvelAPI::TimeEntryResponse> entries(int count)
{
    std::vector<QuorvelAPI::TimeEntryResponse> list;
    for (int i = 0; i < count; ++i) {
        QuorvelAPI::TimeEntryResponse e;
        e.id = QStringLiteral("e%1").arg(i);
        e.workspaceId = QStringLiteral("w1");
        e.description = QStringLiteral("Entry %1").arg(i);
        e.version = QStringLiteral("1");
        // Dense overlaps: starts every 7 minutes over the working hours, 45 to 150 minutes long.
        const int day = 2 + i % 7;
        const double start = 480 + (i * 7) % 540;
        e.start = at(day, start);
        e.stop = at(day, start + 45 + (i * 13) % 105);
        list.push_back(e);
    }
    if (count > 0) {
        QuorvelAPI::TimeEntryResponse running;
        running.id = QStringLiteral("running");
        running.workspaceId = QStringLiteral("w1");
        running.start = at(5, 600);
        running.version = QStringLiteral("1");
        list.push_back(running);
    }
    return list;
}

struct Week {
    std::unique_ptr<QuorvelKit::Tracker> tracker;
    Quorvel::CalendarGrid grid;

    explicit Week(int count)
    {
        tracker = std::make_unique<QuorvelKit::Tracker>(
            nullptr, nullptr, nullptr,
            QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                         QuorvelAPI::WorkspaceRole::member},
            utc());
        const Instant now = at(5, 720);
        tracker->setClock([now] { return now; });
        QuorvelTest::probe(*tracker).setServerEntries(entries(count));
        // The tracker alone: no app model or desktop controller, so no
        // proposals or untracked work are laid over the blocks.
        grid.setTracker(tracker.get());
        grid.setDays(week());
        grid.setWidth(1200);
    }
};

double redrawSeconds(int count, int rounds)
{
    Week w(count);
    w.grid.redraw();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) w.grid.redraw();
    return double(timer.nsecsElapsed()) / 1e9 / rounds;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rounds = smoke ? 1 : 20;

    const double base = redrawSeconds(0, rounds);
    std::printf("empty week: %.3f ms per redraw\n", base * 1e3);
    for (int count : {50, 500, 5000}) {
        const double seconds = redrawSeconds(count, smoke ? 1 : std::max(2, rounds * 50 / count));
        std::printf("%5d entries: %.3f ms per redraw, %.1f × the empty week\n", count, seconds * 1e3,
                    base > 0 ? seconds / base : 0.0);
    }

    // The drag: count "Calendar block drawn" events per step.
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorvelhq.performance.debug=true"));
    int drawn = 0;
    QuorvelKit::Performance::setRecorder([&drawn](const QuorvelKit::Performance::Mark& mark) {
        if (mark.kind == QuorvelKit::Performance::Mark::Kind::event &&
            QByteArray(mark.name) == QuorvelKit::PerformanceNames::calendarBlockDrawn)
            ++drawn;
    });
    Week w(300);
    QQmlApplicationEngine engine;
    QObject* root = Quorvel::loadView(engine, QUrl(QStringLiteral("qrc:/Quorvel/Calendar/CalendarGridView.qml")),
                                      {{QStringLiteral("grid"), QVariant::fromValue(&w.grid)}});
    auto* item = qobject_cast<QQuickItem*>(root);
    if (!item) {
        std::fprintf(stderr, "the grid did not load\n");
        return 1;
    }
    QQuickWindow window;
    window.resize(1256, 900);
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1256, 900));
    window.show();
    window.grabWindow();

    const double column = w.grid.columnWidth();
    const QPointF from(56 + 3 * column + 10, 600 * 0.8);
    std::vector<double> frames;
    std::vector<int> perStep;
    w.grid.pointerChanged(from.x(), from.y(), from.x(), from.y());
    const int steps = smoke ? 5 : 60;
    for (int step = 1; step <= steps; ++step) {
        drawn = 0;
        const QPointF to = from + QPointF(0, 4.0 * step);
        QElapsedTimer timer;
        timer.start();
        w.grid.pointerChanged(from.x(), from.y(), to.x(), to.y());
        window.grabWindow();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        perStep.push_back(drawn);
    }
    w.grid.pointerEnded(from.x(), from.y(), from.x(), from.y() + 4.0 * steps);
    QuorvelKit::Performance::setRecorder({});
    double blocks = 0;
    for (int n : perStep) blocks += n;
    std::printf("drag over 300 blocks, %d steps: median %.2f ms, p95 %.2f ms per frame, %.2f blocks drawn per step\n",
                steps, percentile(frames, 0.5), percentile(frames, 0.95), blocks / double(perStep.size()));
    delete root;
    return 0;
}
