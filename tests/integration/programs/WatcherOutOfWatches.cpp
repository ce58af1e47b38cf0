// A child process that watches the Claude Code logs under a home folder with
// the app's activity watcher over inotify while the system allows only a few
// watches (the test runs it in a user namespace of its own with the limit
// lowered), then makes more folders than it may watch. It prints what the
// watcher said, one "name value" line each, as it goes.
//
// Argument: the home folder, which holds .claude/projects.
#include "Services/ActivityWatcher/ActivityWatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

void say(const char* name, qint64 value)
{
    std::printf("%s %lld\n", name, static_cast<long long>(value));
    std::fflush(stdout);
}

// Runs the event loop until `done` holds or 10 seconds passed.
bool waitUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("usage: watcher_out_of_watches <home folder>\n", stderr);
        return 2;
    }
    const QString home = args[1];
    const QString projects = home + QStringLiteral("/.claude/projects");
    Quorvel::ActivityWatcher::Seams seams;
    seams.throttle = 0;
    seams.latency = std::chrono::milliseconds(20);
    Quorvel::ActivityWatcher watcher(std::move(seams));
    const QSet<QuorvelKit::AgentSource> sources{QuorvelKit::AgentSource::claude};

    watcher.watch(sources, home);
    say("watching", watcher.isWatching());
    if (!watcher.isWatching()) return 1;

    // A log line while the watches last is seen.
    QFile log(projects + QStringLiteral("/a/s.jsonl"));
    if (!log.open(QIODevice::Append)) return 1;
    log.write("{}\n");
    log.close();
    waitUntil([&] { return watcher.revision() >= 1; });
    say("seen", watcher.revision());

    // One folder more than the system allows: the stream stops itself.
    const qint64 before = watcher.revision();
    QDir().mkpath(projects + QStringLiteral("/b"));
    waitUntil([&] { return !watcher.isWatching(); });
    say("watching", watcher.isWatching());
    waitUntil([&] { return watcher.revision() > before; });
    say("rescan", watcher.revision() - before);

    // The next tick's watch tries again; the system still refuses.
    watcher.watch(sources, home);
    say("restarted", watcher.isWatching());
    return 0;
}
