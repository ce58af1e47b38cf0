// Per-keystroke cost of the quick-entry palette over a large workspace:
// 2,000 projects with 5 tasks each and 500 entries, the palette over the
// workspace's tracker alone (no app model, so no use counts).
// Twenty characters are typed one at a time; each keystroke is the field's
// text going to the view model, which sets the query, builds the sections
// and updates the list model. The baseline, measured in the same run, is one
// case-insensitive contains pass over the same row titles per keystroke.
// The median and the 95th percentile are printed with their ratios to the
// baseline's; nothing is asserted (the goal is a keystroke under 8 ms).
#include "Palette/QuickEntry.h"
#include "Palette/QuickEntryListModel.h"
#include "Palette/QuickEntryViewModel.h"
#include "Records/ProjectResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"
#include "support/TrackerProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using QuorvelAPI::Instant;

namespace {

const Instant now = Instant::fromMicros(1715774850LL * 1000000);

std::unique_ptr<QuorvelKit::Tracker> makeTracker()
{
    const auto zone = QuorvelKit::UserTime::timeZoneNamed(QStringLiteral("Europe/Berlin"));
    auto tracker = std::make_unique<QuorvelKit::Tracker>(
        nullptr, nullptr, nullptr,
        QuorvelAPI::WorkspaceSummary{QStringLiteral("w1"), QStringLiteral("o1"), QStringLiteral("Work"),
                                     QuorvelAPI::WorkspaceRole::member},
        QuorvelKit::UserTime(*zone, 1, false, QuorvelKit::Durations::Format::hms));
    tracker->setClock([] { return now; });
    const QStringList words{"Acme",    "Website", "Redesign", "Billing", "Mobile", "Sync",    "Review",
                            "Backend", "Müller",  "Straße",   "Café",    "Łódź",   "Planning", "Docs"};
    std::vector<QuorvelAPI::ProjectResponse> projects;
    for (int i = 0; i < 2000; ++i) {
        QuorvelAPI::ProjectResponse project;
        project.id = QStringLiteral("p%1").arg(i);
        project.name = words[i % words.size()] + u' ' + words[(i / words.size()) % words.size()] + u' ' +
                       QString::number(i);
        project.color = QStringLiteral("#4A90D9");
        for (int t = 0; t < 5; ++t)
            project.tasks.push_back({QStringLiteral("t%1-%2").arg(i).arg(t), project.id,
                                     words[(i + t * 3) % words.size()] + QStringLiteral(" task %1").arg(t)});
        projects.push_back(std::move(project));
    }
    tracker->catalog().setProjects(std::move(projects));
    QuorvelKit::Tracker::EntryList entries;
    for (int i = 0; i < 500; ++i) {
        QuorvelAPI::TimeEntryResponse entry;
        entry.id = QStringLiteral("e%1").arg(i);
        entry.workspaceId = QStringLiteral("w1");
        entry.description = words[i % words.size()] + QStringLiteral(" work ") + QString::number(i);
        entry.projectId = QStringLiteral("p%1").arg(i * 3 % 2000);
        entry.start = *now.addingSeconds(-3600.0 * (i + 2));
        entry.stop = *now.addingSeconds(-3600.0 * (i + 1));
        entry.version = QStringLiteral("1");
        entries.push_back(std::move(entry));
    }
    QuorvelTest::probe(*tracker).setServerEntries(std::move(entries));
    return tracker;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const std::size_t i = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto tracker = makeTracker();
    // Without the app model: no use counts, so the rows rank by match alone.
    Quorvel::QuickEntry quick;
    quick.setTracker(tracker.get());
    quick.setClock([] { return now; });
    Quorvel::QuickEntryViewModel view(&quick);

    QStringList titles;
    for (const auto& project : tracker->catalog().projects()) {
        titles.append(project.name);
        for (const auto& task : project.tasks) titles.append(task.name);
    }
    for (const auto& entry : tracker->serverEntries()) titles.append(entry.description);

    const QString typed = QStringLiteral("Review backend since");
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::vector<double> keystrokes;
    std::vector<double> baseline;
    qsizetype rowsShown = 0;
    volatile qsizetype found = 0;
    for (int round = 0; round < rounds; ++round) {
        quick.prepare();
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            const QString text = typed.left(n);
            QElapsedTimer timer;
            timer.start();
            view.setQuery(text);
            view.setCaret(int(n));
            keystrokes.push_back(double(timer.nsecsElapsed()) / 1e6);
            rowsShown = view.list()->rowCount();

            timer.restart();
            qsizetype matches = 0;
            for (const QString& title : titles)
                if (title.contains(text, Qt::CaseInsensitive)) ++matches;
            found = matches;
            baseline.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    const double median = percentile(keystrokes, 0.5);
    const double p95 = percentile(keystrokes, 0.95);
    const double baseMedian = percentile(baseline, 0.5);
    const double baseP95 = percentile(baseline, 0.95);
    std::printf("quick entry keystroke over %lld titles, %zu keystrokes (last list: %lld items)\n",
                qlonglong(titles.size()), keystrokes.size(), qlonglong(rowsShown));
    std::printf("  keystroke  median %.3f ms  p95 %.3f ms\n", median, p95);
    std::printf("  baseline   median %.3f ms  p95 %.3f ms\n", baseMedian, baseP95);
    std::printf("  ratio      median %.1f  p95 %.1f  (goal: a keystroke under 8 ms)\n", median / baseMedian,
                p95 / baseP95);
    (void)found;
    return 0;
}
