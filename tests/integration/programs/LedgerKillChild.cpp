// A child process for the ledger's kill test: the app's first start over a
// log folder with a new ledger, which the parent kills while the ledger's
// files are being written. It prints "answered" once the loader answered,
// and ends once the ledger is written.
//
// Arguments: the logs' root, the home folder, the ledger folder, then the
// days to load (yyyy-mm-dd, in UTC).
#include "AgentLogs/AgentActivityLoader.h"
#include "Time/UserTime.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    using namespace QuorvelKit;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: ledger_kill_child ROOT HOME LEDGER DAY...\n");
        return 2;
    }
    std::vector<DayKey> days;
    for (qsizetype i = 4; i < args.size(); ++i) {
        const QDate date = QDate::fromString(args[i], Qt::ISODate);
        if (!date.isValid()) return 2;
        days.push_back(DayKey{date.year(), date.month(), date.day()});
    }
    const UserTime time(*UserTime::timeZoneNamed("UTC"), 1, false, Durations::Format::hms);
    const QSet<AgentSource> sources{AgentSource::claude, AgentSource::codex, AgentSource::copilot};
    {
        AgentActivityLoader loader(args[3]);
        const std::vector<ActivityDay> answer = loader.run([&](AgentActivityLoader::State& l) {
            return l.loadDays(days, time, sources, {}, args[2], args[1], {});
        }).result();
        std::printf("answered %zu\n", answer.size());
        std::fflush(stdout);
    }
    return 0;
}
