// The whole app against a stand-in server with years of entries, each figure
// printed beside its floor:
//  - the n-th calendar week step back from this week and the n-th "Load the
//    Week Before" of the entry list (n = 1, 10, 20): main-thread CPU and the
//    time until the next frame is drawn, against 50 ms and 1.5 × the first,
//    each the median over --runs walks (five; each a fresh app);
//  - start-up to the first frame that shows this week's entries (the
//    workspace's snapshot already in the store), against a bare Qt Quick
//    window with one Text (the same Qt, style and display), ≤ 2 ×, with the
//    main thread's CPU until then beside it; both from the child's start to
//    the frame's swap, the median of --starts (11) of each, started in turn;
//  - resident memory after start and after visiting every section, against
//    the bare window, ≤ 1.5 × and ≤ 2 ×;
//  - frames drawn per minute while idle with the timer stopped (none) and
//    running (≤ 60: only the clock's text changes).
//
//   app_bench [--smoke] [--entries=N] [--steps=N] [--idle-seconds=S] [--runs=N] [--starts=N]
//             [--parts=start,weeks,older]
//
// Every app and bare window runs in a process of its own (this program
// again, with --child); the stand-in runs as its own program, so the figures
// are this process's alone. --smoke: a small account, 3 steps, 2 idle
// seconds and one run, to keep it building and running.
#include "App/QuorvelApp.h"
#include "Calendar/CalendarViewModel.h"
#include "Client/URLLoadingTransport.h"
#include "Connection/AuthSession.h"
#include "Connection/MemoryTokenStore.h"
#include "Entries/EntryDetails.h"
#include "Kit/ViewLoading.h"
#include "LoginItem.h"
#include "MemoryTrayIcon.h"
#include "Services/AppModel/Account.h"
#include "Services/AppModel/AppModel.h"
#include "Services/AppModel/AppSection.h"
#include "Support/Performance.h"
#include "Support/PerformanceNames.h"
#include "Sync/LiveSync.h"
#include "Timer/EntryListModel.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

namespace {

const QString benchEmail = QStringLiteral("bench@quorvel.test");
const QString benchPassword = QStringLiteral("bench-password");

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QRegularExpression line(QStringLiteral("^VmRSS:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// The monotonic clock, which the parent and its children share.
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void say(const char* key, const QString& value)
{
    std::printf("%s %s\n", key, qPrintable(value));
    std::fflush(stdout);
}

// Runs the event loop until `done` holds or `ms` have passed; whether it held.
// The loop sleeps until an event comes, so waiting for the server costs the
// main thread nothing and its CPU figures are the app's work: `done` is read
// after each batch of events, and a timer wakes the loop at the deadline.
// A condition that turns true by time alone, with no event, asks for a wake
// every `pollMs`. (processEvents with a time limit never waits: it would spin
// through the whole wait.)
bool runUntil(const std::function<bool()>& done, int ms, int pollMs = 0)
{
    QElapsedTimer timer;
    timer.start();
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(ms + 1);
    QTimer wake;
    if (pollMs > 0) wake.start(pollMs);
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Outside an exec() loop, processEvents leaves the objects given to
        // deleteLater alive: a screen the app let go of would go on working.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Counts the window's frames and the performance events the app marks.
struct Watch {
    int frames = 0;
    std::map<QString, int> events; // name, or name + " " + message

    explicit Watch(QQuickWindow* window)
    {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++frames; });
        QuorvelKit::Performance::setRecorder([this](const QuorvelKit::Performance::Mark& mark) {
            if (mark.kind != QuorvelKit::Performance::Mark::Kind::event) return;
            const QString name = QString::fromLatin1(mark.name);
            ++events[name];
            if (!mark.message.isEmpty()) ++events[name + u' ' + mark.message];
        });
    }
    int count(const QString& name) const
    {
        const auto it = events.find(name);
        return it == events.end() ? 0 : it->second;
    }
    // Asks for a frame and waits until it is drawn.
    bool nextFrame(QQuickWindow* window)
    {
        const int before = frames;
        window->update();
        return runUntil([&] { return frames > before; }, 30000);
    }
};

// The performance marks are on for the events above; their debug lines are dropped.
void quietPerformanceMarks()
{
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorvelhq.performance.debug=true"));
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (context.category && qstrcmp(context.category, "com.quorvelhq.performance") == 0) return;
        if (previous) previous(type, context, text);
    });
}

// ---- The children ----

int bareChild(int idleSeconds)
{
    Quorvel::useStandardStyle();
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
import QtQuick.Controls
ApplicationWindow {
    visible: true
    width: 1100
    height: 720
    title: "Quorvel"
    Text { anchors.centerIn: parent; text: "Quorvel" }
})");
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) return 1;
    int frames = 0;
    // The first frame counts when it is swapped, on the render thread.
    std::atomic<qint64> drawnAt = 0;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            qint64 none = 0;
            drawnAt.compare_exchange_strong(none, monotonicNs());
        },
        Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    if (!runUntil([&] { return frames > 0; }, 60000)) return 1;
    say("cpu-ready", QString::number(threadCpuMs(), 'f', 1));
    say("drawn-at", QString::number(drawnAt.load()));
    say("ready", QStringLiteral("1"));
    say("rss-start", QString::number(residentKiB()));
    if (idleSeconds > 0) {
        const int before = frames;
        QElapsedTimer timer;
        timer.start();
        runUntil([] { return false; }, idleSeconds * 1000);
        say("frames-idle", QString::number(double(frames - before) * 60000.0 / double(timer.elapsed()), 'f', 1));
    }
    return 0;
}

// The app as its main makes it, but for the token store (the parent's
// sign-in, in memory), the tray and login item (in memory) and no desktop
// background work (hot keys, notifications, sleep watching).
std::unique_ptr<Quorvel::QuorvelApp> makeApp(const QUrl& server, const QString& tokenFile)
{
    auto tokens = std::make_shared<QuorvelKit::MemoryTokenStore>();
    QFile file(tokenFile);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2) return nullptr;
    tokens->set(QString::fromUtf8(lines[1]), QString::fromUtf8(lines[0]));
    file.remove();

    Quorvel::useStandardStyle();
    Quorvel::QuorvelApp::Options options = Quorvel::QuorvelApp::defaultOptions();
    options.tokens = tokens;
    options.fixedServer = server;
    options.loginItem = std::make_shared<QuorvelPlatform::MemoryLoginItem>();
    options.trayIcon = std::make_shared<QuorvelPlatform::MemoryTrayIcon>();
    options.desktopBackgroundWork = false;
    return std::make_unique<Quorvel::QuorvelApp>(std::move(options));
}

// The object of this name in the window's items or among their QObject children.
QObject* findNamed(QQuickItem* item, const QString& name)
{
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QObject* child : item->children())
        if (child->objectName() == name) return child;
    for (QQuickItem* child : item->childItems())
        if (QObject* found = findNamed(child, name)) return found;
    return nullptr;
}

Quorvel::EntryListModel* entryList(QQuickWindow* window)
{
    return qobject_cast<Quorvel::EntryListModel*>(findNamed(window->contentItem(), QStringLiteral("entryListModel")));
}

// A child's exit when this week holds no entry: no start can be timed, and
// the parent stops at once.
constexpr int nothingToDraw = 3;

// A child that cannot go on says why and ends as a finished one does,
// without the app's teardown: that is not what is measured.
[[noreturn]] void childFails(const char* why, int code = 1)
{
    std::fprintf(stderr, "app_bench: %s\n", why);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

int appChild(const QString& measure, const QUrl& server, const QString& tokenFile, int steps, int idleSeconds)
{
    quietPerformanceMarks();
    std::unique_ptr<Quorvel::QuorvelApp> app = makeApp(server, tokenFile);
    if (!app || !app->mainWindow()) return 1;
    QQuickWindow* window = app->mainWindow();
    Watch watch(window);
    Quorvel::AppModel& model = app->model();
    if (model.section() != Quorvel::AppSection::timer) model.setSection(Quorvel::AppSection::timer);

    // The first frame drawn with this week's entries listed. The list is
    // read while a frame's scene is synchronized, when the main thread
    // waits for the render thread, and that frame counts when it is
    // swapped: not when the main thread is next free to notice.
    std::atomic<bool> listedInScene = false;
    std::atomic<qint64> drawnAt = 0;
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            if (listedInScene) return;
            const Quorvel::EntryListModel* list = entryList(window);
            if (list && list->rowCount() > 0) listedInScene = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            qint64 none = 0;
            if (listedInScene) drawnAt.compare_exchange_strong(none, monotonicNs());
        },
        Qt::DirectConnection);
    // Loaded from the server with this week empty, and still empty a few
    // seconds on: the account has nothing to draw.
    QElapsedTimer empty;
    const bool drawn = runUntil(
        [&] {
            if (drawnAt > 0) return true;
            const QuorvelKit::Tracker* tracker = model.tracker();
            const bool none = tracker && tracker->state().is<QuorvelKit::Tracker::LoadState::Loaded>()
                && model.hasAccount() && model.account()->liveSync().state() == QuorvelKit::LiveSync::State::connected
                && tracker->entries().empty();
            if (!none) empty.invalidate();
            else if (!empty.isValid()) empty.start();
            return empty.isValid() && empty.elapsed() >= 3000;
        },
        120000, 10);
    if (drawnAt == 0)
        childFails(drawn ? "the account holds no entry this week: nothing to draw" : "no entries were drawn",
                   drawn ? nothingToDraw : 1);
    say("cpu-ready", QString::number(threadCpuMs(), 'f', 1));
    say("drawn-at", QString::number(drawnAt.load()));
    say("ready", QStringLiteral("1"));

    // Started: the first load done and live sync connected.
    const bool settled = runUntil(
        [&] {
            QuorvelKit::Tracker* tracker = model.tracker();
            return tracker && tracker->state().is<QuorvelKit::Tracker::LoadState::Loaded>() && model.hasAccount()
                && model.account()->liveSync().state() == QuorvelKit::LiveSync::State::connected;
        },
        120000);
    if (!settled) childFails("the app did not finish loading");
    watch.nextFrame(window);
    QuorvelKit::Tracker* tracker = model.tracker();

    if (measure == QLatin1String("ready") || measure == QLatin1String("start")) say("rss-start", QString::number(residentKiB()));
    if (measure == QLatin1String("start")) {
        for (const Quorvel::AppSection& section : Quorvel::AppSection::allCases()) {
            const QString drawn = QString::fromLatin1(QuorvelKit::PerformanceNames::sectionDrawn) + u' ' + section.rawValue();
            const int before = watch.count(drawn);
            // The section shown at start was drawn before the watch began.
            const bool shown = model.section() == section;
            model.setSection(section);
            if (model.section() != section) continue;
            if (!shown) runUntil([&] { return watch.count(drawn) > before || before > 0; }, 30000);
            watch.nextFrame(window);
        }
        say("rss-sections", QString::number(residentKiB()));
        model.setSection(Quorvel::AppSection::timer);
        watch.nextFrame(window);
        if (idleSeconds > 0) {
            // From the first second without a frame (what the section change
            // set moving has come to rest), or, while the timer runs, from
            // the first frame after a quiet half second.
            auto settle = [&](int quietMs) {
                QElapsedTimer quiet;
                quiet.start();
                int seen = watch.frames;
                runUntil(
                    [&] {
                        if (watch.frames != seen) {
                            seen = watch.frames;
                            quiet.restart();
                        }
                        return quiet.elapsed() >= quietMs;
                    },
                    10000, 5);
            };
            auto idleFrames = [&] {
                const int before = watch.frames;
                QElapsedTimer timer;
                timer.start();
                runUntil([] { return false; }, idleSeconds * 1000);
                return double(watch.frames - before) * 60000.0 / double(timer.elapsed());
            };
            settle(1000);
            say("frames-stopped", QString::number(idleFrames(), 'f', 1));
            QuorvelKit::EntryDetails details;
            details.description = QStringLiteral("Benchmark");
            const bool started = QuorvelTest::waitFor(model.startTimer(details), std::chrono::seconds(60));
            if (!started || !runUntil([&] { return tracker->running().has_value(); }, 30000))
                childFails("the timer did not start");
            settle(500);
            const int ticked = watch.frames;
            runUntil([&] { return watch.frames > ticked; }, 5000);
            say("frames-running", QString::number(idleFrames(), 'f', 1));
            QuorvelTest::waitFor(model.stopTimer(tracker->now()), std::chrono::seconds(60));
        }
    } else if (measure == QLatin1String("weeks")) {
        model.setSection(Quorvel::AppSection::calendar);
        Quorvel::CalendarViewModel* calendar = nullptr;
        runUntil(
            [&] {
                QObject* view = findNamed(window->contentItem(), QStringLiteral("CalendarView"));
                if (view) calendar = view->property("viewModel").value<Quorvel::CalendarViewModel*>();
                return calendar != nullptr;
            },
            30000);
        if (!calendar) childFails("no calendar");
        int ended = 0;
        QObject::connect(calendar, &Quorvel::CalendarViewModel::loadEnded, calendar, [&] { ++ended; });
        runUntil([&] { return ended > 0; }, 60000);
        watch.nextFrame(window);
        for (int n = 1; n <= steps; ++n) {
            const int before = ended;
            QElapsedTimer wall;
            wall.start();
            const double cpu = threadCpuMs();
            calendar->previous();
            if (!runUntil([&] { return ended > before; }, 120000) || !watch.nextFrame(window))
                childFails(qPrintable(QStringLiteral("week step %1 did not end").arg(n)));
            say("step", QStringLiteral("%1 %2 %3").arg(n).arg(threadCpuMs() - cpu, 0, 'f', 1).arg(wall.nsecsElapsed() / 1e6, 0, 'f', 1));
        }
    } else if (measure == QLatin1String("older")) {
        Quorvel::EntryListModel* list = entryList(window);
        if (!list) childFails("no entry list");
        for (int n = 1; n <= steps; ++n) {
            const qint64 weeks = tracker->weeksLoaded();
            QElapsedTimer wall;
            wall.start();
            const double cpu = threadCpuMs();
            // A load the server failed is tried again, as a person would.
            for (int attempt = 1; attempt <= 3 && tracker->weeksLoaded() == weeks; ++attempt) {
                if (attempt > 1) std::fprintf(stderr, "app_bench: older week %d failed, trying again\n", n);
                list->loadMore();
                if (!runUntil([&] { return !list->loadingMore(); }, 120000)) break;
            }
            if (tracker->weeksLoaded() != weeks + 1 || !watch.nextFrame(window))
                childFails(qPrintable(QStringLiteral("older week %1 did not load").arg(n)));
            say("older", QStringLiteral("%1 %2 %3").arg(n).arg(threadCpuMs() - cpu, 0, 'f', 1).arg(wall.nsecsElapsed() / 1e6, 0, 'f', 1));
        }
    }
    std::fflush(stdout);
    // The figures are out; the app's teardown is not measured.
    std::_Exit(0);
}

// ---- The parent ----

struct Figures {
    std::map<QString, QString> values;
    std::vector<QStringList> rows; // "step"/"older" lines
    double startMs = 0;
    bool ok = false;
    bool nothingToDraw = false; // the child found this week empty
};

class Bench {
public:
    QTemporaryDir home;
    QProcess standin;
    QUrl server;
    QNetworkAccessManager manager;

    bool startStandin(const QString& program, int entries)
    {
        standin.setProgram(program);
        standin.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--user"),
                              benchEmail + u':' + benchPassword, QStringLiteral("--entries"), QString::number(entries)});
        standin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        standin.start();
        if (!standin.waitForStarted(30000)) return false;
        QByteArray out;
        while (!out.contains('\n')) {
            if (!standin.waitForReadyRead(120000)) return false;
            out += standin.readAllStandardOutput();
        }
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        if (!line.startsWith("listening ")) return false;
        server = QUrl(QString::fromUtf8(line.mid(10)) + u'/');
        return true;
    }

    // A fresh sign-in for a child, written to a file only this user reads.
    QString signIn()
    {
        auto tokens = std::make_shared<QuorvelKit::MemoryTokenStore>();
        QuorvelKit::AuthSession session(server, tokens, QStringLiteral("Benchmark"),
                                        std::make_shared<QuorvelAPI::URLLoadingTransport>(&manager, std::chrono::seconds(30)));
        QuorvelTest::waitFor(session.signIn(benchEmail, benchPassword), std::chrono::seconds(60));
        const QString path = home.filePath(QStringLiteral("token"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(session.storeKey().toUtf8() + '\n' + tokens->get(session.storeKey()).value_or(QString()).toUtf8());
        return path;
    }

    Figures run(const QStringList& arguments, const QString& dataFolder)
    {
        Figures figures;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QDir().mkpath(dataFolder + QStringLiteral("/data"));
        QDir().mkpath(dataFolder + QStringLiteral("/config"));
        environment.insert(QStringLiteral("HOME"), dataFolder);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dataFolder + QStringLiteral("/config"));
        environment.insert(QStringLiteral("QuorvelServerURL"), server.toString());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 startedAt = monotonicNs();
        child.start(QCoreApplication::applicationFilePath(), arguments);
        QByteArray pending;
        while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
            if (child.bytesAvailable() == 0) child.waitForReadyRead(1000);
            pending += child.readAllStandardOutput();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QStringList words = QString::fromUtf8(pending.left(end)).split(u' ');
                pending.remove(0, end + 1);
                if (words.size() < 2) continue;
                if (words[0] == QLatin1String("drawn-at")) figures.startMs = double(words[1].toLongLong() - startedAt) / 1e6;
                if (words[0] == QLatin1String("step") || words[0] == QLatin1String("older")) figures.rows.push_back(words.mid(1));
                else figures.values[words[0]] = words[1];
            }
        }
        figures.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        figures.nothingToDraw = child.exitStatus() == QProcess::NormalExit && child.exitCode() == nothingToDraw;
        if (!figures.ok) std::fprintf(stderr, "app_bench: %s failed\n", qPrintable(arguments.join(u' ')));
        return figures;
    }
};

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString verdict(bool met) { return met ? QStringLiteral("met") : QStringLiteral("NOT MET"); }

// One walk's rows are "n cpu drawn"; each step's figure is its median over the walks.
void printSteps(const char* title, const std::vector<std::vector<QStringList>>& walks, bool& allMet)
{
    std::printf("%s, median of %d walks (main-thread CPU ms / ms until drawn; floor: 50 ms CPU, n-th ≤ 1.5 × the 1st)\n",
                title, int(walks.size()));
    std::size_t steps = 0;
    for (const auto& walk : walks) steps = steps == 0 ? walk.size() : std::min(steps, walk.size());
    if (steps == 0) {
        allMet = false;
        return;
    }
    // Each step's CPU and drawn times over the walks.
    auto figure = [&](std::size_t i, int column) {
        std::vector<double> values;
        for (const auto& walk : walks) values.push_back(walk[i].value(column).toDouble());
        return values;
    };
    const double first = median(figure(0, 1));
    const int last = int(steps);
    for (std::size_t i = 0; i < steps; ++i) {
        const int n = int(i) + 1;
        if (n != 1 && n != 10 && n != 20 && n != last) continue;
        const std::vector<double> cpus = figure(i, 1);
        const double cpu = median(cpus);
        const bool met = cpu <= 50 && cpu <= 1.5 * std::max(first, 1.0);
        allMet = allMet && met;
        std::printf("  n = %2d: %8.1f ms CPU %8.1f ms drawn  (%.2f × the 1st; walks %.1f–%.1f)  %s\n", n, cpu,
                    median(figure(i, 2)), first > 0 ? cpu / first : 0.0, *std::min_element(cpus.begin(), cpus.end()),
                    *std::max_element(cpus.begin(), cpus.end()), qPrintable(verdict(met)));
    }
    // A single step moves with the machine's load and the script engine's
    // collections; the middle of all the others and of the last five moves less.
    if (steps > 5) {
        std::vector<double> rest;
        std::vector<double> lastFive;
        for (const auto& walk : walks)
            for (std::size_t i = 1; i < steps; ++i) {
                rest.push_back(walk[i].value(1).toDouble());
                if (i + 5 >= steps) lastFive.push_back(walk[i].value(1).toDouble());
            }
        std::printf("  median of n = 2..%d: %.1f ms CPU; of the last five: %.1f ms CPU (%.2f × the 1st)\n", last,
                    median(rest), median(lastFive), first > 0 ? median(lastFive) / first : 0.0);
        std::printf("  each walk's median of n = 2..%d:", last);
        for (const auto& walk : walks) {
            std::vector<double> own;
            for (std::size_t i = 1; i < steps; ++i) own.push_back(walk[i].value(1).toDouble());
            std::printf(" %.1f", median(own));
        }
        std::printf(" ms CPU\n");
    }
}

int parent(QApplication& application)
{
    const QStringList arguments = application.arguments();
    auto option = [&](const QString& name, int fallback) {
        for (const QString& argument : arguments)
            if (argument.startsWith(QStringLiteral("--") + name + u'=')) return argument.section(u'=', 1).toInt();
        return fallback;
    };
    const bool smoke = arguments.contains(QStringLiteral("--smoke"));
    const int entries = option(QStringLiteral("entries"), smoke ? 2000 : 20000);
    const int steps = option(QStringLiteral("steps"), smoke ? 3 : 20);
    const int idleSeconds = option(QStringLiteral("idle-seconds"), smoke ? 2 : 60);
    const int runs = option(QStringLiteral("runs"), smoke ? 1 : 5);
    // A start moves with the host by more than a walk's step: more of them.
    const int starts = option(QStringLiteral("starts"), smoke ? 1 : 11);
    QStringList parts = {QStringLiteral("start"), QStringLiteral("weeks"), QStringLiteral("older")};
    for (const QString& argument : arguments)
        if (argument.startsWith(QStringLiteral("--parts="))) parts = argument.section(u'=', 1).split(u',');

    Bench bench;
    if (!bench.home.isValid() || !bench.startStandin(QStringLiteral(QUORVEL_STANDIN_PROGRAM), entries)) {
        std::fprintf(stderr, "app_bench: the stand-in did not start\n");
        return 1;
    }
    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    std::printf("account: %d entries over three years, 300 projects, 50 clients, 100 tags; load average %s\n", entries,
                load.readAll().trimmed().constData());
    const QString appData = bench.home.filePath(QStringLiteral("app"));
    // Like a child, the parent ends without its teardown: on a busy machine
    // Qt's network thread can outlast its manager's five-second wait for it,
    // and is then left to the leak check.
    const auto finish = [&](int code) -> int {
        bench.standin.terminate();
        bench.standin.waitForFinished(10000);
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    };
    // The first start that finds nothing to draw ends the benchmark: every
    // later one would find the same.
    auto appRun = [&](const QString& measure, int idle) {
        const QString token = bench.signIn();
        Figures figures = bench.run({QStringLiteral("--child=app"), QStringLiteral("--measure=") + measure,
                          QStringLiteral("--server=") + bench.server.toString(), QStringLiteral("--token=") + token,
                          QStringLiteral("--steps=%1").arg(steps), QStringLiteral("--idle-seconds=%1").arg(idle)},
                         appData);
        if (figures.nothingToDraw) {
            std::fprintf(stderr, "app_bench: the stand-in's account has no entry in this week, so no start can be timed\n");
            finish(1);
        }
        return figures;
    };

    bool allOk = true;
    bool allMet = true;
    if (parts.contains(QStringLiteral("start"))) {
        // Start-up, warm: a first run writes the snapshot. The bare window
        // and the app start in turn, so both see the machine as it is then;
        // only the last start visits every section and idles.
        const Figures cold = appRun(QStringLiteral("ready"), 0);
        allOk = allOk && cold.ok;
        std::vector<double> bareStarts;
        std::vector<double> bareCpus;
        std::vector<double> appStarts;
        std::vector<double> appCpus;
        Figures bare;
        Figures warm;
        for (int r = 0; r < starts; ++r) {
            const bool last = r == starts - 1;
            bare = bench.run({QStringLiteral("--child=bare"), QStringLiteral("--idle-seconds=0")},
                             bench.home.filePath(QStringLiteral("bare")));
            allOk = allOk && bare.ok;
            bareStarts.push_back(bare.startMs);
            bareCpus.push_back(bare.values[QStringLiteral("cpu-ready")].toDouble());
            warm = appRun(last ? QStringLiteral("start") : QStringLiteral("ready"), last ? idleSeconds : 0);
            allOk = allOk && warm.ok;
            appStarts.push_back(warm.startMs);
            appCpus.push_back(warm.values[QStringLiteral("cpu-ready")].toDouble());
        }
        const double bareStart = median(bareStarts);
        const double appStart = median(appStarts);
        std::printf("start-up to the first frame with this week's entries, median of %d (floor: ≤ 2 × the bare window)\n", starts);
        std::printf("  bare window %8.0f ms  (starts %.0f–%.0f)\n  app, warm   %8.0f ms  (%.2f ×; starts %.0f–%.0f)  %s\n"
                    "  app, cold   %8.0f ms\n",
                    bareStart, *std::min_element(bareStarts.begin(), bareStarts.end()),
                    *std::max_element(bareStarts.begin(), bareStarts.end()), appStart,
                    bareStart > 0 ? appStart / bareStart : 0.0, *std::min_element(appStarts.begin(), appStarts.end()),
                    *std::max_element(appStarts.begin(), appStarts.end()), qPrintable(verdict(appStart <= 2 * bareStart)),
                    cold.startMs);
        allMet = allMet && appStart <= 2 * bareStart;
        // The main thread's CPU until then moves far less with the machine's load than the wall clock.
        const double bareCpu = median(bareCpus);
        const double appCpu = median(appCpus);
        std::printf("  main-thread CPU until then: bare window %.0f ms, app %.0f ms (%.2f ×)\n", bareCpu, appCpu,
                    bareCpu > 0 ? appCpu / bareCpu : 0.0);

        const double bareRss = bare.values[QStringLiteral("rss-start")].toDouble() / 1024;
        const double startRss = warm.values[QStringLiteral("rss-start")].toDouble() / 1024;
        const double sectionsRss = warm.values[QStringLiteral("rss-sections")].toDouble() / 1024;
        std::printf("resident memory (floor: ≤ 1.5 × the bare window after start, ≤ 2 × after every section)\n");
        std::printf("  bare window          %7.1f MB\n", bareRss);
        std::printf("  app after start      %7.1f MB  (%.2f ×)  %s\n", startRss, bareRss > 0 ? startRss / bareRss : 0.0,
                    qPrintable(verdict(startRss <= 1.5 * bareRss)));
        std::printf("  app after sections   %7.1f MB  (%.2f ×)  %s\n", sectionsRss, bareRss > 0 ? sectionsRss / bareRss : 0.0,
                    qPrintable(verdict(sectionsRss <= 2 * bareRss)));
        allMet = allMet && startRss <= 1.5 * bareRss && sectionsRss <= 2 * bareRss;

        if (idleSeconds > 0) {
            const double stopped = warm.values[QStringLiteral("frames-stopped")].toDouble();
            const double running = warm.values[QStringLiteral("frames-running")].toDouble();
            std::printf("frames per minute while idle, over %d s (floor: none stopped, ≤ 60 running)\n", idleSeconds);
            std::printf("  timer stopped %6.1f  %s\n  timer running %6.1f  %s\n", stopped, qPrintable(verdict(stopped == 0)),
                        running, qPrintable(verdict(running <= 60)));
            allMet = allMet && stopped == 0 && running <= 60;
        }
    }

    // Each walk starts a fresh app on the same data. A single step moves
    // by several milliseconds with the host and the script engine's
    // collections: each step's figure is the median of --runs walks.
    const int walks = runs;
    auto walk = [&](const QString& measure) {
        std::vector<std::vector<QStringList>> rows;
        for (int r = 0; r < walks; ++r) {
            const Figures figures = appRun(measure, 0);
            allOk = allOk && figures.ok;
            if (figures.ok) rows.push_back(figures.rows);
        }
        return rows;
    };
    if (parts.contains(QStringLiteral("weeks")))
        printSteps("calendar week steps back from this week", walk(QStringLiteral("weeks")), allMet);
    if (parts.contains(QStringLiteral("older")))
        printSteps("\"Load the Week Before\" in the entry list", walk(QStringLiteral("older")), allMet);

    std::printf("%s\n", allMet ? "every goal met" : "some goals not met");
    // A smoke run passes when every part ran; the figures themselves are read by people.
    return finish(allOk ? 0 : 1);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationDomain(QStringLiteral("quorvelhq.com"));
    const QStringList arguments = application.arguments();
    auto value = [&](const QString& name) {
        for (const QString& argument : arguments)
            if (argument.startsWith(QStringLiteral("--") + name + u'=')) return argument.section(u'=', 1);
        return QString();
    };
    const QString child = value(QStringLiteral("child"));
    const int idleSeconds = value(QStringLiteral("idle-seconds")).toInt();
    if (child == QLatin1String("bare")) return bareChild(idleSeconds);
    if (child == QLatin1String("app"))
        return appChild(value(QStringLiteral("measure")), QUrl(value(QStringLiteral("server"))), value(QStringLiteral("token")),
                        value(QStringLiteral("steps")).toInt(), idleSeconds);
    return parent(application);
}
