// The app as it ships against a stand-in server with years of entries, each
// figure printed beside its anchor and its goal in the same run:
//  - start-up to the frame that shows this week's entries (the workspace's
//    snapshot already in the store), against the first frame of a plain Qt
//    Quick window (bench/plain_window.cpp: one Text in a Window, Fusion):
//    ≤ 1.5 ×, and no frame with a spinner on a warm start. Both are timed
//    from the child's start to the frame's swap, the median of --starts (11)
//    of each, started in turn; the process's CPU until then beside it;
//  - resident memory after start and after a walk of --steps (20) calendar
//    week steps back, against the plain window after its start: ≤ 1.5 ×;
//  - the whole process's CPU (every thread) while idle on the timer screen,
//    with the timer stopped and running, over --idle-seconds (60) and given
//    per minute: ≤ 0.3 s a minute with the timer running; beside it the plain
//    window with its text changed every second; the frames drawn beside both;
//  - the n-th calendar week step back and the n-th "Load the Week Before" of
//    the entry list (n = 1, 10, 20): main-thread CPU and the time until the
//    next frame is drawn, against 50 ms and 1.5 × the first, each the median
//    over --runs walks (five; each a fresh app).
//
//   app_bench [--smoke] [--entries=N] [--steps=N] [--idle-seconds=S] [--runs=N] [--starts=N]
//             [--parts=start,weeks,older]
//
// The app is made as Quorvel's main makes it: the single-instance check,
// the default options (the keyring through the Secret Service, the user's
// settings, the system's tray and login item, the desktop's background work).
// It runs in a process of its own (this program again, with --child=app), on
// a private session bus with the stand-in Secret Service and a tray watcher
// (tests/support/with-secret-service --standin, which this program runs
// itself under), and at a fixed instant (tests/support/at-instant, unless the
// clock already stands): the stand-in's account is laid out from the clock.
// The stand-in server and the plain window are programs of their own, so
// every figure is one process's alone. Run it pinned to the cores both sides
// share (taskset -c 0-3 app_bench); the cores and the load are printed.
// --smoke: a small account, 3 steps, 2 idle seconds and one run, to keep it
// building and running.
#include "App/QuorvelApp.h"
#include "Calendar/CalendarViewModel.h"
#include "Client/URLLoadingTransport.h"
#include "Connection/AuthSession.h"
#include "Connection/Keychain.h"
#include "Entries/EntryDetails.h"
#include "Kit/ViewLoading.h"
#include "SecretServiceKeyring.h"
#include "Services/AppModel/Account.h"
#include "Services/AppModel/AppModel.h"
#include "Services/AppModel/AppSection.h"
#include "SingleInstance.h"
#include "Support/Performance.h"
#include "Support/PerformanceNames.h"
#include "Sync/LiveSync.h"
#include "Timer/EntryListModel.h"
#include "Workspace/Tracker.h"
#include "support/Async.h"
#include "support/FakeStatusNotifierWatcher.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

namespace {

const QString benchEmail = QStringLiteral("bench@quorvel.test");
const QString benchPassword = QStringLiteral("bench-password");
// Where the stand-in's account is laid out from, unless the clock already stands.
constexpr const char* benchInstant = "2026-12-16T14:00:00+01:00";
// Set in the environment of this program once it runs under its wrappers.
constexpr const char* wrappedVariable = "QUORVEL_APP_BENCH_WRAPPED";

// Goals.
constexpr double startGoal = 1.5;      // × the plain window's first frame
constexpr double memoryGoal = 1.5;     // × the plain window's resident memory
constexpr double idleGoalMs = 300;     // process CPU a minute, the timer running

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The whole process's CPU: every thread, user and system.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Another process's CPU, every thread, from /proc/PID/stat; -1 when it is gone.
double processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which ends at the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    // utime and stime are the 14th and 15th fields: the 12th and 13th after the name.
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

qint64 residentKiB(const QString& process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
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
    }
    // The performance marks, turned on once the start is measured; their
    // debug lines are dropped.
    void watchMarks()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("com.quorvelhq.performance.debug=true"));
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (context.category && qstrcmp(context.category, "com.quorvelhq.performance") == 0) return;
            if (previous) previous(type, context, text);
        });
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

// ---- The app ----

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

// Whether a spinner shows among the item's visible items.
bool showsSpinner(QQuickItem* item)
{
    if (!item || !item->isVisible() || item->opacity() <= 0) return false;
    if (item->inherits("QQuickBusyIndicator") && item->property("running").toBool()) return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [](QQuickItem* child) { return showsSpinner(child); });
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

// The app's process, made as Quorvel's main makes it.
int appChild(const QString& measure, int steps, int idleSeconds)
{
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationDomain(QStringLiteral("quorvelhq.com"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));
    using QuorvelPlatform::SingleInstance;
    const SingleInstance::Message request =
        SingleInstance::messageForArguments({}).withToken(SingleInstance::takeActivationToken());
    SingleInstance instance;
    const SingleInstance::Role role = instance.start(request);
    if (role != SingleInstance::Role::primary && role != SingleInstance::Role::alone)
        childFails("another app answers the single-instance check");
    Quorvel::useStandardStyle();
    Quorvel::chooseGraphics();
    auto app = std::make_unique<Quorvel::QuorvelApp>(Quorvel::QuorvelApp::defaultOptions());
    if (!app->mainWindow()) childFails("no main window");
    app->answerLaterLaunches(instance);
    app->handle(request);

    QQuickWindow* window = app->mainWindow();
    Watch watch(window);
    Quorvel::AppModel& model = app->model();
    // Every run ends on the timer screen, which the app remembers; one that
    // did not finish may have left another.
    if (model.section() != Quorvel::AppSection::timer) model.setSection(Quorvel::AppSection::timer);

    // The first frame drawn with this week's entries listed. The list is
    // read while a frame's scene is synchronized, when the main thread
    // waits for the render thread, and that frame counts when it is
    // swapped: not when the main thread is next free to notice. A frame
    // synchronized before it with a spinner showing is a spinner frame.
    std::atomic<bool> listedInScene = false;
    std::atomic<qint64> drawnAt = 0;
    std::atomic<int> framesBefore = 0;
    std::atomic<int> spinnerFrames = 0;
    QPointer<Quorvel::EntryListModel> list;
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            if (listedInScene) return;
            if (!list) list = entryList(window);
            if (list && list->rowCount() > 0) {
                listedInScene = true;
                return;
            }
            ++framesBefore;
            if (showsSpinner(window->contentItem())) ++spinnerFrames;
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
    say("process-cpu-ready", QString::number(processCpuMs(), 'f', 1));
    say("drawn-at", QString::number(drawnAt.load()));
    say("frames-before", QString::number(framesBefore.load()));
    say("spinner-frames", QString::number(spinnerFrames.load()));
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
    watch.watchMarks();
    QuorvelKit::Tracker* tracker = model.tracker();
    say("rss-start", QString::number(residentKiB()));

    // The calendar's view model once its screen shows.
    auto calendarView = [&] {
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
        return calendar;
    };
    // Steps the calendar back `steps` weeks, each step's figures said as "step n cpu drawn".
    auto walkWeeks = [&](Quorvel::CalendarViewModel* calendar, bool tell) {
        int ended = 0;
        QObject::connect(calendar, &Quorvel::CalendarViewModel::loadEnded, calendar, [&] { ++ended; });
        // A person looks at the days the calendar opened on before stepping
        // back: the calendar prepares the step back in that time.
        bool prepared = false;
        QObject::connect(calendar, &Quorvel::CalendarViewModel::stepBackPrepared, calendar, [&] { prepared = true; });
        runUntil([&] { return ended > 0; }, 60000);
        runUntil([&] { return prepared; }, 30000);
        watch.nextFrame(window);
        for (int n = 1; n <= steps; ++n) {
            const int before = ended;
            QElapsedTimer wall;
            wall.start();
            const double cpu = threadCpuMs();
            calendar->previous();
            if (!runUntil([&] { return ended > before; }, 120000) || !watch.nextFrame(window))
                childFails(qPrintable(QStringLiteral("week step %1 did not end").arg(n)));
            if (tell)
                say("step", QStringLiteral("%1 %2 %3").arg(n).arg(threadCpuMs() - cpu, 0, 'f', 1).arg(wall.nsecsElapsed() / 1e6, 0, 'f', 1));
        }
        QObject::disconnect(calendar, &Quorvel::CalendarViewModel::loadEnded, calendar, nullptr);
        QObject::disconnect(calendar, &Quorvel::CalendarViewModel::stepBackPrepared, calendar, nullptr);
    };

    if (measure == QLatin1String("start")) {
        // The week walk, then every section once (what memory they keep),
        // then the timer screen idles.
        walkWeeks(calendarView(), false);
        say("rss-walk", QString::number(residentKiB()));
        for (const Quorvel::AppSection& section : Quorvel::AppSection::allCases()) {
            const QString drawn = QString::fromLatin1(QuorvelKit::PerformanceNames::sectionDrawn) + u' ' + section.rawValue();
            const int before = watch.count(drawn);
            const bool shown = model.section() == section;
            model.setSection(section);
            if (model.section() != section) continue;
            if (!shown) runUntil([&] { return watch.count(drawn) > before; }, 30000);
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
            // The frames and the process's CPU, each per minute.
            auto idle = [&](const char* frames, const char* cpu) {
                const int before = watch.frames;
                const double cpuBefore = processCpuMs();
                QElapsedTimer timer;
                timer.start();
                runUntil([] { return false; }, idleSeconds * 1000);
                const double minutes = double(timer.elapsed()) / 60000.0;
                say(frames, QString::number(double(watch.frames - before) / minutes, 'f', 1));
                say(cpu, QString::number((processCpuMs() - cpuBefore) / minutes, 'f', 1));
            };
            settle(1000);
            idle("frames-stopped", "cpu-stopped");
            QuorvelKit::EntryDetails details;
            details.description = QStringLiteral("Benchmark");
            const bool started = QuorvelTest::waitFor(model.startTimer(details), std::chrono::seconds(60));
            if (!started || !runUntil([&] { return tracker->running().has_value(); }, 30000))
                childFails("the timer did not start");
            settle(500);
            const int ticked = watch.frames;
            runUntil([&] { return watch.frames > ticked; }, 5000);
            idle("frames-running", "cpu-running");
            QuorvelTest::waitFor(model.stopTimer(tracker->now()), std::chrono::seconds(60));
        }
    } else if (measure == QLatin1String("weeks")) {
        walkWeeks(calendarView(), true);
        model.setSection(Quorvel::AppSection::timer);
        watch.nextFrame(window);
    } else if (measure == QLatin1String("older")) {
        Quorvel::EntryListModel* entries = entryList(window);
        if (!entries) childFails("no entry list");
        for (int n = 1; n <= steps; ++n) {
            const qint64 weeks = tracker->weeksLoaded();
            QElapsedTimer wall;
            wall.start();
            const double cpu = threadCpuMs();
            // A load the server failed is tried again, as a person would.
            for (int attempt = 1; attempt <= 3 && tracker->weeksLoaded() == weeks; ++attempt) {
                if (attempt > 1) std::fprintf(stderr, "app_bench: older week %d failed, trying again\n", n);
                entries->loadMore();
                if (!runUntil([&] { return !entries->loadingMore(); }, 120000)) break;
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

    double value(const char* key) const
    {
        const auto it = values.find(QString::fromLatin1(key));
        return it == values.end() ? 0 : it->second.toDouble();
    }
};

// The stand-in Secret Service on this process's session bus, as the keychain's tests start it.
class Keyring {
public:
    bool start()
    {
        m_process.setProgram(QStringLiteral(QUORVEL_SECRET_SERVICE));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        return m_process.waitForStarted(5000) && m_process.waitForReadyRead(10000)
            && m_process.readAll().contains("ready");
    }
    ~Keyring() { stop(); }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

class Bench {
public:
    QTemporaryDir home;
    QProcess standin;
    QUrl server;
    QNetworkAccessManager manager;
    Keyring keyring;
    QuorvelTest::FakeStatusNotifierWatcher tray;
    // The app's keychain, as its default options make it.
    std::shared_ptr<QuorvelKit::Keychain> keychain =
        QuorvelPlatform::secretServiceKeychain(QStringLiteral("com.quorvelhq.refresh-token"));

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

    // A fresh sign-in for the next app, its refresh token in the keyring
    // where the app's keychain finds it.
    bool signIn()
    {
        QuorvelKit::AuthSession session(server, keychain, QStringLiteral("Benchmark"),
                                        std::make_shared<QuorvelAPI::URLLoadingTransport>(&manager, std::chrono::seconds(30)));
        try {
            QuorvelTest::waitFor(session.signIn(benchEmail, benchPassword), std::chrono::seconds(60));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "app_bench: the sign-in failed: %s\n", error.what());
            return false;
        }
        return true;
    }

    QProcessEnvironment environment(const QString& folder) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QDir().mkpath(folder + QStringLiteral("/data"));
        QDir().mkpath(folder + QStringLiteral("/config"));
        QDir().mkpath(folder + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("QuorvelServerURL"), server.toString());
        return environment;
    }

    // Reads the child's "key value" lines until it ends.
    Figures run(const QString& program, const QStringList& arguments, const QString& folder)
    {
        Figures figures;
        QProcess child;
        child.setProcessEnvironment(environment(folder));
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 startedAt = monotonicNs();
        child.start(program, arguments);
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
        if (!figures.ok) std::fprintf(stderr, "app_bench: %s %s failed\n", qPrintable(program), qPrintable(arguments.join(u' ')));
        return figures;
    }

    // The plain window: its first frame, its process's CPU until it was
    // told, its resident memory a second later, and with `idleSeconds` its
    // process's CPU and frames a minute while its text changes every second.
    Figures plain(int idleSeconds)
    {
        Figures figures;
        QProcess child;
        child.setProcessEnvironment(environment(home.filePath(QStringLiteral("plain"))));
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 startedAt = monotonicNs();
        child.start(QStringLiteral(QUORVEL_PLAIN_WINDOW), idleSeconds > 0 ? QStringList{QStringLiteral("--ticking")} : QStringList{});
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains('\n') && child.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
            child.waitForReadyRead(1000);
            out += child.readAllStandardOutput();
        }
        const QList<QByteArray> words = out.trimmed().split(' ');
        if (words.size() == 2 && words[0] == "drawn-at") {
            const qint64 pid = child.processId();
            figures.values[QStringLiteral("process-cpu-ready")] = QString::number(processCpuMs(pid), 'f', 1);
            figures.startMs = double(words[1].toLongLong() - startedAt) / 1e6;
            QThread::msleep(1000);
            figures.values[QStringLiteral("rss-start")] = QString::number(residentKiB(QString::number(pid)));
            if (idleSeconds > 0) {
                const double before = processCpuMs(pid);
                QElapsedTimer timer;
                timer.start();
                QThread::msleep(qint64(idleSeconds) * 1000);
                const double minutes = double(timer.elapsed()) / 60000.0;
                figures.values[QStringLiteral("cpu-running")] = QString::number((processCpuMs(pid) - before) / minutes, 'f', 1);
            }
            figures.ok = processCpuMs(pid) >= 0;
        }
        child.terminate();
        if (!child.waitForFinished(10000)) child.kill();
        child.waitForFinished(10000);
        if (!figures.ok) std::fprintf(stderr, "app_bench: the plain window did not draw\n");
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

QString loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(load.readAll()).section(u' ', 0, 2);
}

// The cores this process (and so every child) may run on, as "0-3,8".
QString cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return QStringLiteral("?");
    QStringList ranges;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &set)) continue;
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
        ranges << (last == cpu ? QString::number(cpu) : QStringLiteral("%1-%2").arg(cpu).arg(last));
        cpu = last;
    }
    return ranges.join(u',');
}

// One walk's rows are "n cpu drawn"; each step's figure is its median over the walks.
void printSteps(const char* title, const std::vector<std::vector<QStringList>>& walks, bool& allMet)
{
    std::printf("%s, median of %d walks (main-thread CPU ms / ms until drawn; goal: 50 ms CPU, n-th ≤ 1.5 × the 1st; load %s)\n",
                title, int(walks.size()), qPrintable(loadAverage()));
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

int parent(const QStringList& arguments)
{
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
    const int starts = std::max(1, option(QStringLiteral("starts"), smoke ? 1 : 11));
    QStringList parts = {QStringLiteral("start"), QStringLiteral("weeks"), QStringLiteral("older")};
    for (const QString& argument : arguments)
        if (argument.startsWith(QStringLiteral("--parts="))) parts = argument.section(u'=', 1).split(u',');

    if (!QDBusConnection::sessionBus().isConnected()) {
        std::fprintf(stderr, "app_bench: no private session bus (dbus-run-session is missing), so the app's keyring cannot be reached\n");
        return 1;
    }
    Bench bench;
    if (!bench.home.isValid() || !bench.keyring.start()) {
        std::fprintf(stderr, "app_bench: the stand-in Secret Service did not start\n");
        return 1;
    }
    if (!bench.tray.start(QStringLiteral("app-bench-tray"))) {
        std::fprintf(stderr, "app_bench: the tray's watcher did not start\n");
        return 1;
    }
    if (!bench.startStandin(QStringLiteral(QUORVEL_STANDIN_PROGRAM), entries)) {
        std::fprintf(stderr, "app_bench: the stand-in did not start\n");
        return 1;
    }
    std::printf("account: %d entries over three years, 300 projects, 50 clients, 100 tags; cores %s; load average %s\n",
                entries, qPrintable(cores()), qPrintable(loadAverage()));
    const QString appData = bench.home.filePath(QStringLiteral("app"));
    const QString self = QCoreApplication::applicationFilePath();
    // Like a child, the parent ends without its teardown: on a busy machine
    // Qt's network thread can outlast its manager's five-second wait for it,
    // and is then left to the leak check.
    const auto finish = [&](int code) -> int {
        // What this process started goes with it: a child left running
        // would hold the output open for whoever waits on it.
        bench.standin.terminate();
        bench.standin.waitForFinished(10000);
        bench.keyring.stop();
        bench.tray.stop();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    };
    // The first start that finds nothing to draw ends the benchmark: every
    // later one would find the same.
    auto appRun = [&](const QString& measure, int idle) {
        if (!bench.signIn()) finish(1);
        Figures figures = bench.run(self,
                                    {QStringLiteral("--child=app"), QStringLiteral("--measure=") + measure,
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
        // Start-up, warm: a first run writes the snapshot. The plain window
        // and the app start in turn, so both see the machine as it is then;
        // only the last start walks, visits every section and idles.
        const Figures cold = appRun(QStringLiteral("ready"), 0);
        allOk = allOk && cold.ok;
        const QString coldLoad = loadAverage();
        std::vector<double> plainStarts, plainCpus, appStarts, appCpus, appMainCpus, plainRss, appRss;
        int spinnerStarts = 0;
        std::vector<double> framesBefore;
        Figures plain;
        Figures warm;
        for (int r = 0; r < starts; ++r) {
            const bool last = r == starts - 1;
            plain = bench.plain(last ? idleSeconds : 0);
            allOk = allOk && plain.ok;
            plainStarts.push_back(plain.startMs);
            plainCpus.push_back(plain.value("process-cpu-ready"));
            plainRss.push_back(plain.value("rss-start") / 1024);
            warm = appRun(last ? QStringLiteral("start") : QStringLiteral("ready"), last ? idleSeconds : 0);
            allOk = allOk && warm.ok;
            appStarts.push_back(warm.startMs);
            appCpus.push_back(warm.value("process-cpu-ready"));
            appMainCpus.push_back(warm.value("cpu-ready"));
            appRss.push_back(warm.value("rss-start") / 1024);
            framesBefore.push_back(warm.value("frames-before"));
            if (warm.value("spinner-frames") > 0) ++spinnerStarts;
        }
        const QString load = loadAverage();
        auto range = [](const std::vector<double>& values) {
            return QStringLiteral("%1–%2")
                .arg(*std::min_element(values.begin(), values.end()), 0, 'f', 0)
                .arg(*std::max_element(values.begin(), values.end()), 0, 'f', 0);
        };
        const double plainStart = median(plainStarts);
        const double appStart = median(appStarts);
        const bool startMet = appStart <= startGoal * plainStart && spinnerStarts == 0;
        std::printf("start-up to the frame with this week's entries, median of %d starts in turn (goal: ≤ %.1f × the plain "
                    "window's first frame, no spinner frame; load %s)\n",
                    starts, startGoal, qPrintable(load));
        std::printf("  plain window %7.0f ms  (%s)\n", plainStart, qPrintable(range(plainStarts)));
        std::printf("  app, warm    %7.0f ms  (%s)  %.2f ×  %s\n", appStart, qPrintable(range(appStarts)),
                    plainStart > 0 ? appStart / plainStart : 0.0, qPrintable(verdict(appStart <= startGoal * plainStart)));
        std::printf("  spinner frames on a warm start: %d of %d starts showed one; frames drawn before the entries: median %.0f  %s\n",
                    spinnerStarts, starts, median(framesBefore), qPrintable(verdict(spinnerStarts == 0)));
        std::printf("  app, cold    %7.0f ms  (the first start, no snapshot yet; load %s)\n", cold.startMs, qPrintable(coldLoad));
        // The CPU until then moves far less with the machine's load than the wall clock.
        const double plainCpu = median(plainCpus);
        const double appCpu = median(appCpus);
        std::printf("  process CPU until then: plain window %.0f ms, app %.0f ms (%.2f ×; its main thread %.0f ms)\n", plainCpu,
                    appCpu, plainCpu > 0 ? appCpu / plainCpu : 0.0, median(appMainCpus));
        allMet = allMet && startMet;

        const double plainMemory = median(plainRss);
        const double startMemory = median(appRss);
        const double walkMemory = warm.value("rss-walk") / 1024;
        const double sectionsMemory = warm.value("rss-sections") / 1024;
        auto times = [&](double value) { return plainMemory > 0 ? value / plainMemory : 0.0; };
        std::printf("resident memory (goal: ≤ %.1f × the plain window after start and after the week walk; load %s)\n",
                    memoryGoal, qPrintable(load));
        std::printf("  plain window               %7.1f MiB  (%s)\n", plainMemory, qPrintable(range(plainRss)));
        std::printf("  app after start            %7.1f MiB  (%s)  %.2f ×  %s\n", startMemory, qPrintable(range(appRss)),
                    times(startMemory), qPrintable(verdict(startMemory <= memoryGoal * plainMemory)));
        std::printf("  app after %2d week steps    %7.1f MiB  %.2f ×  %s\n", steps, walkMemory, times(walkMemory),
                    qPrintable(verdict(walkMemory <= memoryGoal * plainMemory)));
        std::printf("  app after every section    %7.1f MiB  %.2f ×\n", sectionsMemory, times(sectionsMemory));
        allMet = allMet && startMemory <= memoryGoal * plainMemory && walkMemory <= memoryGoal * plainMemory;

        if (idleSeconds > 0) {
            const double running = warm.value("cpu-running");
            std::printf("idle on the timer screen, the whole process's CPU and frames a minute, measured over %d s and "
                        "scaled (goal: ≤ %.0f ms CPU a minute with the timer running; load %s)\n",
                        idleSeconds, idleGoalMs, qPrintable(loadAverage()));
            std::printf("  plain window, text changed every second  %7.1f ms CPU\n", plain.value("cpu-running"));
            std::printf("  app, timer stopped                       %7.1f ms CPU  %6.1f frames\n", warm.value("cpu-stopped"),
                        warm.value("frames-stopped"));
            std::printf("  app, timer running                       %7.1f ms CPU  %6.1f frames  %s\n", running,
                        warm.value("frames-running"), qPrintable(verdict(running <= idleGoalMs)));
            allMet = allMet && running <= idleGoalMs;
        }
    }

    // Each walk starts a fresh app on the same data. A single step moves
    // by several milliseconds with the host and the script engine's
    // collections: each step's figure is the median of --runs walks.
    auto walk = [&](const QString& measure) {
        std::vector<std::vector<QStringList>> rows;
        for (int r = 0; r < runs; ++r) {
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

// Runs this program again under its wrappers: a private session bus and a
// throwaway home (with-secret-service --standin) and, unless the clock
// already stands, the fixed instant.
int runWrapped(char** argv)
{
    setenv(wrappedVariable, "1", 1);
    std::vector<std::string> command = {QUORVEL_SUPPORT_FOLDER "/with-secret-service", "--standin"};
    if (!std::getenv("FAKETIME")) {
        command.insert(command.end(), {QUORVEL_SUPPORT_FOLDER "/at-instant", "--at", benchInstant});
#ifdef QUORVEL_STOOD_CLOCK
        // The test build's: a sanitized program waits on itself under libfaketime alone (StoodClock.cpp).
        command.insert(command.end(), {"--preload", QUORVEL_STOOD_CLOCK});
#endif
    }
    // This program by its file, whatever folder the wrappers start in.
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    command.emplace_back(length > 0 ? std::string(self, std::size_t(length)) : std::string(argv[0]));
    for (char** argument = argv + 1; *argument; ++argument) command.emplace_back(*argument);
    std::vector<char*> words;
    for (std::string& word : command) words.push_back(word.data());
    words.push_back(nullptr);
    execv(words[0], words.data());
    std::perror("app_bench: cannot run under with-secret-service");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    auto value = [&](const QString& name) {
        for (const QString& argument : arguments)
            if (argument.startsWith(QStringLiteral("--") + name + u'=')) return argument.section(u'=', 1);
        return QString();
    };
    const QString child = value(QStringLiteral("child"));
    if (child == QLatin1String("app")) {
        // A QApplication, as the app's main makes: the tray icon and the charts need widgets.
        QApplication application(argc, argv);
        return appChild(value(QStringLiteral("measure")), value(QStringLiteral("steps")).toInt(),
                        value(QStringLiteral("idle-seconds")).toInt());
    }
    if (!std::getenv(wrappedVariable)) return runWrapped(argv);
    QCoreApplication application(argc, argv);
    return parent(arguments);
}
