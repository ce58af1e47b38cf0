// How close agent log reading comes to reading the same bytes raw (B0).
// Writes a deterministic corpus into a temporary folder first and removes it
// at the end. Every result carries x_B0, its throughput over B0's in the same
// run; nothing is asserted.
//
// B9 runs whole processes over a home folder of Claude Code logs: ours cold,
// a raw read of the same files, ours on one core (whose answer must be the
// same), and with --ccusage the program given (ccusage) over the same home;
// rounds alternate and each figure is a median beside its anchor.
// bench/agentlogs-vs-ccusage installs ccusage and runs it pinned to cores.
//
//   agentlogs_bench [--corpus-mib=300] [--files=2000] [--rounds=5]
//                   [--ccusage=PROGRAM] [--home=DIR] [benchmark flags]
//
// --home keeps B9's home of logs in DIR (written when it has none) for the
// next run.
#include "AgentLogCorpus.h"

#include "Activity/ActivityDay.h"
#include "AgentLogs/ActivityLedger.h"
#include "AgentLogs/ActivityLineReader.h"
#include "AgentLogs/AgentActivityLoader.h"
#include "AgentLogs/AgentLogParser.h"
#include "Support/BinaryPlist.h"
#include "Support/Fnv1a.h"
#include "Time/UserTime.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace QuorvelKit;
using Clock = std::chrono::steady_clock;

namespace {

// Filled from the command line at the start of main and only read afterwards. Below 16 MiB, so at
// --corpus-mib=15 but not at 16, small() also turns off the huge lines in both corpora and shrinks
// the big files of B4 and B7.
struct Settings {
    qint64 corpusMiB = 300;
    int files = 2000;
    int rounds = 5;
    QString ccusage; // the program B9 compares with, when given
    QString home;    // where B9's home is kept between runs, when given
    bool small() const { return corpusMiB < 16; } // the smoke pass shrinks the fixed-size cases too
};

Settings settings;
QString workRoot;                 // the temporary folder
AgentLogCorpus::Written corpus;   // the main corpus under workRoot + "/corpus"
// Stays 0 until main has measured it, before any benchmark runs; report leaves x_B0 out while it
// is 0.
double baselineRate = 0;          // B0 bytes per second
// Stays 0 when a filter leaves B3 out, and B10 then reports no x_B3. B3 has to be registered
// before B10 for the figure to be there.
double coldSeconds = 0;           // B3's time per pass, for B8
std::map<AgentSource, std::vector<QString>> filesByAgent;
// Filled by main after the child modes have returned, so the cold child takes its days from
// corpusWeek instead.
std::vector<DayKey> week;

const QSet<AgentSource> allSources{AgentSource::claude, AgentSource::codex, AgentSource::copilot};

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A fixed zone keeps the day boundaries, and so the work and the answers, independent of the
// machine's own time zone.
UserTime utc() { return UserTime(*UserTime::timeZoneNamed("UTC"), 1, false, Durations::Format::hms); }

// Owns one read-only descriptor for its scope. When the open fails it holds -1, which the
// destructor does not close and on which a read fails, so rawPass goes on to the next file.
// Close-on-exec keeps the descriptor out of the programs started here.
class Fd {
public:
    explicit Fd(const QString& path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~Fd()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// B0's work: 1 MiB reads and a memchr for every line end.
qint64 rawPass(const std::vector<QString>& files, qint64* lines)
{
    // Kept between calls so that only the first pass pays for the allocation. This makes rawPass
    // unfit for two threads at once.
    static std::vector<char> buffer(1 << 20);
    qint64 bytes = 0;
    for (const QString& path : files) {
        const Fd fd(path);
        for (;;) {
            const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
            // Ends the file both at its end (0) and on an error (-1); the bytes read so far still
            // count.
            if (got <= 0) break;
            bytes += got;
            const char* p = buffer.data();
            const char* end = p + got;
            // The search resumes one byte after each hit and stops when memchr returns null, which
            // it also does when the hit was the last byte and nothing is left. Counts are added to
            // *lines, so the caller sets the start value, and text after the last line end is not
            // counted.
            while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
                ++*lines;
                ++p;
            }
        }
    }
    return bytes;
}

// Turns a benchmark's totals into rates. The bytes and lines per second use the library's own
// clock, while x_B0 uses the elapsed time the caller took itself. For example, 300 MB in 0.5 s is
// 600 MB/s, and beside a baseline of 3,000 MB/s that gives 0.2.
void report(benchmark::State& state, double bytes, double lines, double elapsed)
{
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
    if (baselineRate > 0 && elapsed > 0) state.counters["x_B0"] = bytes / elapsed / baselineRate;
}

// Asks the loader for the seven days under the given root and takes the result before returning. A
// caller's clock therefore covers the whole request, and the captures by reference stay valid
// while it runs.
std::vector<ActivityDay> loadWeek(AgentActivityLoader& loader, const QString& root)
{
    return loader.run([&](AgentActivityLoader::State& l) {
        return l.loadDays(week, utc(), allSources, {}, QDir::homePath(), root, {});
    }).result();
}

// Repeats the pass that main took as the baseline, so an x_B0 far from 1 here shows how much the
// machine's speed shifted during the run.
void B0(benchmark::State& state)
{
    double bytes = 0, lines = 0, elapsed = 0;
    for (auto _ : state) {
        qint64 n = 0;
        const auto start = Clock::now();
        bytes += static_cast<double>(rawPass(corpus.files, &n));
        elapsed += seconds(start);
        lines += static_cast<double>(n);
    }
    report(state, bytes, lines, elapsed);
}

// Reads the same files through the line reader with a callback that only counts, at the loader's
// own line limit. The distance from B0 is the cost of finding and handing out lines, before any
// parsing.
void B1(benchmark::State& state)
{
    double bytes = 0, lines = 0, elapsed = 0;
    for (auto _ : state) {
        qint64 n = 0;
        const auto start = Clock::now();
        for (const QString& path : corpus.files) {
            const Fd fd(path);
            const auto read = ActivityLineReader::read(fd.get(), {}, std::nullopt, AgentActivityLoader::lineLimit,
                                                       [&n](QByteArrayView) { ++n; });
            bytes += static_cast<double>(read.bytes);
        }
        elapsed += seconds(start);
        lines += static_cast<double>(n);
    }
    report(state, bytes, lines, elapsed);
}

// Parses the logs of one agent, with the quick scan on or off. The first argument is an index into
// AgentSources::allCases, the second switches the scan. An untimed pass first counts the lines and
// how many the quick scan settles; that share is reported in both modes.
void B2(benchmark::State& state)
{
    const AgentSource source = AgentSources::allCases[static_cast<size_t>(state.range(0))];
    const bool quick = state.range(1) != 0;
    const std::vector<QString>& files = filesByAgent[source];

    // The share of lines the quick scan settles, outside the timing.
    qint64 settled = 0, total = 0;
    for (const QString& path : files) {
        // A parser carries state from line to line, so each file starts with a new one, here and
        // in the timed loop.
        AgentLogParser parser(source);
        const Fd fd(path);
        ActivityLineReader::read(fd.get(), {}, std::nullopt, AgentActivityLoader::lineLimit, [&](QByteArrayView line) {
            ++total;
            // A line the quick scan takes is finished here. Any other goes through the full parse
            // with the scan switched off, so it is not tried a second time, and then the scan is
            // switched on again. Copilot lines always take the full parse and count as not
            // settled.
            if (source != AgentSource::copilot && parser.consumeQuickly(line)) {
                ++settled;
                return;
            }
            parser.readsQuickly = false;
            parser.consume(line);
            parser.readsQuickly = true;
        });
    }

    double bytes = 0, lines = 0, elapsed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const QString& path : files) {
            AgentLogParser parser(source);
            parser.readsQuickly = quick;
            const Fd fd(path);
            // This overload feeds the lines straight to the parser instead of a callback. It gives
            // no line count here, which is why the total from the untimed pass is added below.
            const auto read = ActivityLineReader::read(fd.get(), {}, 0, true, AgentActivityLoader::lineLimit, parser);
            bytes += static_cast<double>(read.bytes);
        }
        elapsed += seconds(start);
        lines += static_cast<double>(total);
    }
    report(state, bytes, lines, elapsed);
    state.counters["settled"] = total ? static_cast<double>(settled) / static_cast<double>(total) : 0;
}

// Each iteration builds a new loader without a ledger, so nothing is remembered from the one
// before. The elapsed time is read while the loader still exists; its teardown counts in the
// benchmark's own time but not in x_B0 or coldSeconds.
void B3(benchmark::State& state)
{
    double bytes = 0, elapsed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        AgentActivityLoader loader(std::nullopt);
        benchmark::DoNotOptimize(loadWeek(loader, corpus.root));
        // Asks the loader what it really parsed instead of assuming the size of the corpus.
        bytes += static_cast<double>(loader.run([](AgentActivityLoader::State& l) { return l.parsedBytes; }).result());
        elapsed += seconds(start);
    }
    report(state, bytes, static_cast<double>(corpus.lines) * static_cast<double>(state.iterations()), elapsed);
    // The library may call this function several times while it looks for an iteration count; the
    // last call's figure is the one B10 uses.
    if (state.iterations() > 0) coldSeconds = elapsed / static_cast<double>(state.iterations());
}

// Takes a copy because it sorts. An even count averages the two middle values, so 1, 2, 4 and 9
// give 3; an empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The process's CPU time so far, user and system.
double processCPU()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One cold pass of a new loader, with a new ledger in `ledger` when given,
// until the loader is gone (its ledger written); the time until the answer
// into `answered`, the CPU time into `cpu`, when given.
double coldPass(const std::optional<QString>& ledger, double* bytes, double* cpu = nullptr,
                double* answered = nullptr)
{
    // Removed before the clocks start, so an old ledger neither speeds up the pass nor adds its
    // deletion to the time.
    if (ledger) QDir(*ledger).removeRecursively();
    const double cpuStart = processCPU();
    const auto start = Clock::now();
    {
        AgentActivityLoader loader(ledger);
        benchmark::DoNotOptimize(loadWeek(loader, corpus.root));
        // Read before the question about parsed bytes below, so that the extra request does not
        // count towards the answer.
        if (answered) *answered = seconds(start);
        *bytes += static_cast<double>(loader.run([](AgentActivityLoader::State& l) { return l.parsedBytes; }).result());
    }
    const double elapsed = seconds(start);
    if (cpu) *cpu = processCPU() - cpuStart;
    return elapsed;
}

// B8: B3's pass as the app's first start runs it, storing every log's
// record and the manifest in a new ledger, in rounds that alternate with a
// start without a ledger. x_B3 is the median of each round's ratio of the
// two until the answer, x_B3_complete until the loader is gone (every file
// of the ledger written), x_B3_cpu of their CPU time; without_s, with_s and
// complete_s are the medians of the times.
void B8(benchmark::State& state)
{
    const QString ledger = workRoot + "/ledger-B8";
    double bytes = 0, elapsed = 0, ignored = 0;
    std::vector<double> without, with, complete, ratios, completeRatios, withoutCPU, withCPU, cpuRatios;
    for (auto _ : state) {
        // The rounds run inside the single iteration this benchmark is registered with, so
        // --rounds alone sets how many samples the medians have.
        for (int round = 0; round < settings.rounds; ++round) {
            double plainCPU = 0, storedCPU = 0, plainAnswer = 0, storedAnswer = 0;
            // Takes the pass without a ledger out of the benchmark's own clock, which then covers
            // only the passes that store one.
            state.PauseTiming();
            const double plain = coldPass(std::nullopt, &ignored, &plainCPU, &plainAnswer);
            state.ResumeTiming();
            const double stored = coldPass(ledger, &bytes, &storedCPU, &storedAnswer);
            elapsed += stored;
            without.push_back(plain);
            with.push_back(storedAnswer);
            complete.push_back(stored);
            // The ratio is formed within a round, so a slow spell of the machine tends to hit both
            // sides and cancel out. The floor of 1e-9 keeps the division finite.
            ratios.push_back(storedAnswer / std::max(plainAnswer, 1e-9));
            completeRatios.push_back(stored / std::max(plain, 1e-9));
            withoutCPU.push_back(plainCPU);
            withCPU.push_back(storedCPU);
            cpuRatios.push_back(storedCPU / std::max(plainCPU, 1e-9));
        }
    }
    // Each round read the corpus once with a ledger, so five rounds count its lines five times,
    // matching the bytes summed up by coldPass.
    report(state, bytes, static_cast<double>(corpus.lines) * static_cast<double>(with.size()), elapsed);
    state.counters["without_s"] = median(without);
    state.counters["with_s"] = median(with);
    state.counters["complete_s"] = median(complete);
    state.counters["x_B3"] = median(ratios);
    state.counters["x_B3_complete"] = median(completeRatios);
    state.counters["without_cpu_s"] = median(withoutCPU);
    state.counters["with_cpu_s"] = median(withCPU);
    state.counters["x_B3_cpu"] = median(cpuRatios);
    std::fprintf(stderr,
                 "B8: first start with a new ledger answers in %.3f s, without one %.3f s: %.2fx; its ledger "
                 "complete at %.3f s: %.2fx; CPU %.3f against %.3f s: %.2fx (medians of %zu rounds)\n",
                 median(with), median(without), median(ratios), median(complete), median(completeRatios),
                 median(withCPU), median(withoutCPU), median(cpuRatios), ratios.size());
    QDir(ledger).removeRecursively();
}

// B4's trees: M small logs and the one that grows, small or huge.
QString appendTree(int files, bool huge)
{
    const QString root = workRoot + QStringLiteral("/append-%1-%2").arg(files).arg(huge ? "huge" : "small");
    // The library can call B4 more than once for the same arguments, so a tree left at this path
    // goes first.
    if (QDir(root).exists()) QDir(root).removeRecursively();
    AgentLogCorpus::Options options;
    options.files = files;
    // About 4 KiB for each log, so 2,000 files come to some 8 MB. With huge lines off, only the
    // target written below makes the difference between the small and the huge case.
    options.totalBytes = static_cast<qint64>(files) * 4096;
    options.hugeLines = false;
    AgentLogCorpus::write(root, options);
    const QString target = root + "/claude/projects/-grow/target.jsonl";
    QDir().mkpath(root + "/claude/projects/-grow");
    if (huge) {
        AgentLogCorpus::writeOpenTurn(target, settings.small() ? (4 << 20) : (64 << 20));
    } else {
        QFile f(target);
        if (f.open(QIODevice::WriteOnly)) f.write(AgentLogCorpus::line(target, 0));
    }
    return root;
}

// Measures a request after one log has grown. The loader answers once before the loop, so the
// timed requests meet a loader that already knows the tree, and the target keeps growing from
// iteration to iteration.
void B4(benchmark::State& state)
{
    const qint64 appended = state.range(0);
    const int files = static_cast<int>(state.range(1));
    const bool huge = state.range(2) != 0;
    const QString root = appendTree(files, huge);
    const QString target = root + "/claude/projects/-grow/target.jsonl";
    // Declared before the loader, so it is destroyed after it and the folder still exists while
    // the loader finishes with its ledger.
    QTemporaryDir ledger;
    AgentActivityLoader loader(ledger.path() + "/ledger");
    loadWeek(loader, root);

    // Runs on across iterations, so no appended line repeats the number of an earlier one.
    quint64 serial = 1;
    double bytes = 0, lines = 0, elapsed = 0;
    for (auto _ : state) {
        // Making and writing the new lines is test setup and stays out of the benchmark's clock;
        // the clock for x_B0 starts later still.
        state.PauseTiming();
        QByteArray chunk;
        for (qint64 i = 0; i < appended; ++i) chunk += AgentLogCorpus::line(target, serial++);
        QFile f(target);
        if (f.open(QIODevice::Append)) f.write(chunk);
        // Closing flushes Qt's write buffer; otherwise the timed request could find the log
        // without some of the new lines.
        f.close();
        state.ResumeTiming();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(loadWeek(loader, root));
        elapsed += seconds(start);
        // Only the appended bytes count, not the size of the tree, so time spent on anything
        // already known shows as a lower x_B0.
        bytes += static_cast<double>(chunk.size());
        lines += static_cast<double>(appended);
    }
    report(state, bytes, lines, elapsed);
    QDir(root).removeRecursively();
}

// Repeats the same request on one loader that has already answered it. The first answer falls
// outside the timing, so the loop shows what asking again costs when no log has changed.
void B5(benchmark::State& state)
{
    AgentActivityLoader loader(std::nullopt);
    loadWeek(loader, corpus.root);
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(loadWeek(loader, corpus.root));
        elapsed += seconds(start);
    }
    // As if the answer covered the whole corpus.
    report(state, static_cast<double>(corpus.bytes) * static_cast<double>(state.iterations()),
           static_cast<double>(corpus.lines) * static_cast<double>(state.iterations()), elapsed);
}

// B10: after the week, requests for other days, each a walk over every log
// (all were modified since), without a ledger. With more logs than the parse
// cache holds (2,048) each reads again only those that did not fit. x_B3 is
// a request's time over B3's cold pass.
void B10(benchmark::State& state)
{
    AgentActivityLoader loader(std::nullopt);
    loadWeek(loader, corpus.root);
    qint64 day = 0;
    double elapsed = 0, bytes = 0;
    for (auto _ : state) {
        // Walks through 1 to 28 February 2025 and then starts over, so it never asks for a day of
        // the March week that the loader answered first.
        const std::vector<DayKey> other{DayKey{2025, 2, 1 + day++ % 28}}; // never the same request twice in a row
        // The loader's count only grows, so the bytes of one request are the difference between
        // the readings before and after it. Both readings are taken outside the timed part.
        const quint64 before = loader.run([](AgentActivityLoader::State& l) { return l.parsedBytes; }).result();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(loader.run([&](AgentActivityLoader::State& l) {
            return l.loadDays(other, utc(), allSources, {}, QDir::homePath(), corpus.root, {});
        }).result());
        elapsed += seconds(start);
        bytes += static_cast<double>(loader.run([](AgentActivityLoader::State& l) { return l.parsedBytes; }).result() - before);
    }
    report(state, static_cast<double>(corpus.bytes) * static_cast<double>(state.iterations()),
           static_cast<double>(corpus.lines) * static_cast<double>(state.iterations()), elapsed);
    // The rates above treat each request as if it had covered the whole corpus; this is what a
    // request really parsed on average.
    state.counters["parsed_MB"] = bytes / 1e6 / std::max<double>(1, static_cast<double>(state.iterations()));
    if (coldSeconds > 0 && state.iterations() > 0)
        state.counters["x_B3"] = elapsed / static_cast<double>(state.iterations()) / coldSeconds;
}

// Measures a start that finds a full ledger. A first loader fills it and has to be gone before the
// loop, because its ledger is complete only then.
void B6(benchmark::State& state)
{
    const QString ledger = workRoot + "/ledger-B6";
    QDir(ledger).removeRecursively();
    {
        AgentActivityLoader first(ledger);
        loadWeek(first, corpus.root);
    }
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Built inside the timed part, since opening the ledger belongs to what a restart costs.
        AgentActivityLoader restarted(ledger);
        benchmark::DoNotOptimize(loadWeek(restarted, corpus.root));
        elapsed += seconds(start);
    }
    report(state, static_cast<double>(corpus.bytes) * static_cast<double>(state.iterations()),
           static_cast<double>(corpus.lines) * static_cast<double>(state.iterations()), elapsed);
    // The restart beside a start without a ledger, in alternating rounds:
    // x_B3 is the median of their ratios.
    std::vector<double> ratios;
    double ignored = 0;
    for (int round = 0; round < settings.rounds; ++round) {
        const double plain = coldPass(std::nullopt, &ignored);
        const auto restart = Clock::now();
        {
            AgentActivityLoader restarted(ledger);
            benchmark::DoNotOptimize(loadWeek(restarted, corpus.root));
            ratios.push_back(seconds(restart) / std::max(plain, 1e-9));
        }
    }
    state.counters["x_B3"] = median(ratios);
    std::fprintf(stderr, "B6: restart on a full ledger %.2fx a start without one (median of %zu rounds)\n",
                 median(ratios), ratios.size());

    // Decoding of the stored records alone.
    double recordBytes = 0;
    const auto start = Clock::now();
    QDirIterator it(ledger, {"*.plist"}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        // The manifest lies beside the records but is not one, so it is left out of both the
        // decoding and the byte count.
        if (!f.open(QIODevice::ReadOnly) || f.fileName().endsWith("manifest.plist")) continue;
        const QByteArray bytes = f.readAll();
        recordBytes += static_cast<double>(bytes.size());
        if (const auto value = BinaryPlist::decode(bytes)) benchmark::DoNotOptimize(ActivityLedger::Record::fromStored(*value));
    }
    state.counters["record_MB/s"] = recordBytes / 1e6 / std::max(seconds(start), 1e-9);
}

// B7: peak resident memory of a child process running one case. The child
// reports its own high-water mark (VmHWM): the rusage of an exec'd child
// still carries the forked parent's.
double ownPeakMiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   20480 kB" loses its label and padding, the part before the next
        // space is 20480, and dividing by 1,024 gives 20 MiB. Without such a line the answer is
        // -1.
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return -1;
}

// The measured side of B7. "line" and "turn" parse one file directly, "baseline" does no work, so
// that it shows what the program needs by itself, and any other name is a tree of logs to load.
// The peak is a high-water mark, so it can be read after the loader is gone.
int runChild(const QString& which, const QString& dir)
{
    if (which == "line" || which == "turn") {
        const QString path = dir + "/" + which + ".jsonl";
        const auto stamp = ActivityFileStamp::of(path);
        if (!stamp) return 2;
        AgentActivityLoader::parseFile(path, *stamp, AgentSource::claude, std::nullopt);
    } else if (which != "baseline") {
        AgentActivityLoader loader(std::nullopt);
        loadWeek(loader, dir + "/" + which);
    }
    std::printf("%.3f\n", ownPeakMiB());
    return 0;
}

// Starts this same program again in a child mode and reads the one number it prints through a
// pipe. A pipe or a fork that fails must not be mistaken for a measurement: -1 stands for no pipe,
// and a child that printed nothing gives 0.
double childPeakMiB(const QString& which, const QString& dir)
{
    int out[2];
    if (::pipe(out) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        const QByteArray a = "--rss-child=" + which.toUtf8();
        const QByteArray b = "--rss-dir=" + QFile::encodeName(dir);
        ::execl(self.constData(), self.constData(), a.constData(), b.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    QByteArray text;
    char buffer[64];
    // Ends when no write end of the pipe is open any more. That is why this process closed its own
    // copy first; otherwise the read would wait for ever.
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text.trimmed().toDouble();
}

// Each case runs in its own child, because a peak never falls and one case would hide the next.
// The baseline child's peak is subtracted, so 45 MiB beside a baseline of 30 is reported as 15
// over. The size of the line or turn stands next to it for comparison.
void B7(benchmark::State& state)
{
    const QString dir = workRoot + "/rss";
    QDir().mkpath(dir);
    const qint64 lineBytes = settings.small() ? (4 << 20) : (100LL << 20);
    const qint64 turnBytes = settings.small() ? (2 << 20) : (30LL << 20);
    const int manyFiles = settings.small() ? 500 : 5000;
    if (!QFile::exists(dir + "/line.jsonl")) AgentLogCorpus::writeOneLine(dir + "/line.jsonl", lineBytes);
    if (!QFile::exists(dir + "/turn.jsonl")) AgentLogCorpus::writeOpenTurn(dir + "/turn.jsonl", turnBytes);
    // Two trees that differ only in their number of logs, 1,000 and 5,000 in a full run. Comparing
    // their peaks shows how memory grows with the count.
    for (const int n : {manyFiles / 5, manyFiles}) {
        const QString tree = dir + QStringLiteral("/files-%1").arg(n);
        if (QDir(tree).exists()) continue;
        AgentLogCorpus::Options options;
        options.files = n;
        options.totalBytes = static_cast<qint64>(n) * 4096;
        options.hugeLines = false;
        QDir().mkpath(tree);
        AgentLogCorpus::write(tree, options);
    }
    for (auto _ : state) {
        const double baseline = childPeakMiB("baseline", dir);
        state.counters["baseline_MiB"] = baseline;
        state.counters["a_line_over_MiB"] = childPeakMiB("line", dir) - baseline;
        state.counters["a_line_MiB"] = static_cast<double>(lineBytes) / (1 << 20);
        state.counters["b_turn_over_MiB"] = childPeakMiB("turn", dir) - baseline;
        state.counters["b_turn_MiB"] = static_cast<double>(turnBytes) / (1 << 20);
        state.counters["c_few_files_over_MiB"] =
            childPeakMiB(QStringLiteral("files-%1").arg(manyFiles / 5), dir) - baseline;
        state.counters["c_many_files_over_MiB"] = childPeakMiB(QStringLiteral("files-%1").arg(manyFiles), dir) - baseline;
    }
}

// ---- B9: whole processes over a home folder of Claude Code logs ----

QString homeRoot; // a home folder with .claude/projects, written on first use

// The same seven days as the global week, made on the spot because a child process returns from
// main before that one is filled.
std::vector<DayKey> corpusWeek()
{
    std::vector<DayKey> days;
    for (qint64 i = 0; i < 7; ++i) days.push_back(DayKey{2025, 3, 1 + i});
    return days;
}

// A text of everything the days hold that a reader could get wrong.
QByteArray dump(const std::vector<ActivityDay>& days)
{
    QByteArray out;
    const auto instant = [](QuorvelAPI::Instant i) { return activityNumberText(i).toUtf8(); };
    for (const ActivityDay& day : days) {
        // Seventeen significant digits are enough to tell any two doubles apart, so even a
        // difference in the last bit changes the text.
        out += "day " + QByteArray::number(day.day.year) + '-' + QByteArray::number(day.day.month) + '-'
               + QByteArray::number(day.day.day) + " parallel " + QByteArray::number(day.parallel, 'g', 17) + '\n';
        for (const AttentionSegment& a : day.attention) {
            out += "attention " + a.id().toUtf8() + ' ' + instant(a.range.end) + ' '
                   + QByteArray::number(a.prompts.size()) + '\n';
        }
        for (const AgentRun& r : day.runs) out += "run " + r.id().toUtf8() + ' ' + instant(r.range.end) + '\n';
        for (const DateInterval& b : day.blocks) out += "block " + instant(b.start) + ' ' + instant(b.end) + '\n';
        for (const AgentSession& session : day.sessions) {
            out += "session " + session.id.toUtf8() + ' ' + session.cwd.toUtf8() + ' ' + session.title.toUtf8() + ' '
                   + session.parentID.value_or(QString()).toUtf8() + '\n';
            for (const AgentEvent& e : session.events) out += instant(e.date) + (e.isTouch ? " t\n" : "\n");
        }
        // Collected and sorted so that the text does not depend on the order in which the
        // container hands out its keys; two equal answers must give equal bytes.
        std::vector<QByteArray> totals;
        for (auto it = day.totals.begin(); it != day.totals.end(); ++it) {
            totals.push_back("total " + it.key().key.toUtf8() + ' ' + QByteArray::number(it->attention, 'g', 17) + ' '
                             + QByteArray::number(it->agent, 'g', 17) + '\n');
        }
        std::sort(totals.begin(), totals.end());
        for (const QByteArray& t : totals) out += t;
    }
    return out;
}

// The child that reads the home's logs cold, as the app's first request
// does, and prints a digest of the answer.
int coldChild(const QString& home)
{
    // Its phases on stderr, for a run by hand.
    const auto start = Clock::now();
    // Lives outside the loader's scope, so the answer outlasts the loader and the text is made
    // from it only after the second time is printed. B9 measures the whole process and so counts
    // that work too.
    std::vector<ActivityDay> days;
    {
        AgentActivityLoader loader(std::nullopt);
        days = loader.run([&](AgentActivityLoader::State& l) {
            // Passes the home itself and no separate root, unlike loadWeek, so the logs are looked
            // up the way they lie in a user's home folder.
            return l.loadDays(corpusWeek(), utc(), allSources, {}, home, std::nullopt, {});
        }).result();
        std::fprintf(stderr, "answer %.3f s\n", seconds(start));
    }
    std::fprintf(stderr, "loader gone %.3f s\n", seconds(start));
    const QByteArray text = dump(days);
    // The digest and length stand in for the whole answer on stdout, where B9 compares them. The
    // timings go to stderr, since they differ from run to run.
    std::printf("%016llx %lld\n", static_cast<unsigned long long>(fnv1a64(text)), static_cast<long long>(text.size()));
    return 0;
}

// The child that reads the same files raw: listed, opened, read in 1 MiB
// pieces and searched for line ends, on one thread.
int rawChild(const QString& home)
{
    std::vector<QString> files;
    QDirIterator it(home + "/.claude/projects", {"*.jsonl"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files.push_back(it.next());
    qint64 lines = 0;
    const qint64 bytes = rawPass(files, &lines);
    std::printf("%lld %lld\n", static_cast<long long>(bytes), static_cast<long long>(lines));
    return 0;
}

// What one measured process gave. ok turns true only after a normal exit with status 0, and
// peakMiB is -1 when the peak could not be read.
struct Run {
    double wall = 0; // seconds
    double cpu = 0;  // user + system seconds
    double peakMiB = 0;
    QByteArray out;
    bool ok = false;
};

// Starts `command` (with HOME set to the corpus home), on `cores` when given,
// and measures it from the start to its exit. Its peak memory comes from
// /usr/bin/time (whose small process it is forked from) where that exists:
// the rusage of a process spawned from this one counts this one's memory.
Run runProcess(const std::vector<QByteArray>& command, const std::optional<cpu_set_t>& cores = std::nullopt)
{
    Run run;
    static const bool timed = QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable();
    const QByteArray peakFile = QFile::encodeName(workRoot + "/peak.txt");
    std::vector<QByteArray> argv;
    // Puts the time program in front of the command and has it write the peak in KiB to a file, so
    // that its figure does not mix with the output that is compared.
    if (timed) argv = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
    argv.insert(argv.end(), command.begin(), command.end());
    int out[2];
    if (::pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The child's messages are dropped, so only stdout reaches the pipe and the comparison.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // These are pointers into the byte arrays of argv, which must stay unchanged until the spawn.
    // The closing null marks the end of the list, as it does for envp below.
    std::vector<char*> args;
    for (const QByteArray& a : argv) args.push_back(const_cast<char*>(a.constData()));
    args.push_back(nullptr);
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e) {
        // Both variables are dropped here and added again below with the home of logs, so the
        // child sees one value of each and never the user's own folders.
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "CLAUDE_CONFIG_DIR=", 18) != 0) env.emplace_back(*e);
    }
    env.push_back("HOME=" + QFile::encodeName(homeRoot));
    env.push_back("CLAUDE_CONFIG_DIR=" + QFile::encodeName(homeRoot + "/.claude"));
    std::vector<char*> envp;
    for (const QByteArray& e : env) envp.push_back(const_cast<char*>(e.constData()));
    envp.push_back(nullptr);

    // The mask this process had before. It is put back right after the spawn, whether that worked
    // or not, so the pinning stays with the child.
    cpu_set_t previous;
    CPU_ZERO(&previous);
    if (cores) {
        ::sched_getaffinity(0, sizeof previous, &previous);
        ::sched_setaffinity(0, sizeof *cores, &*cores); // the child inherits it
    }
    // Starts before the spawn, so loading the program is part of the wall time.
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    if (cores) ::sched_setaffinity(0, sizeof previous, &previous);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return run;
    }
    char buffer[4096];
    // Empties the pipe before waiting for the exit. A child that writes more than the pipe holds
    // would otherwise block while this process waits for it.
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, got);
    ::close(out[0]);
    int status = 0;
    // Receives the child's CPU time together with that of the descendants it waited for, so the
    // command counts even when the time program stands between.
    struct rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.wall = seconds(start);
    const auto tv = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    run.cpu = tv(usage.ru_utime) + tv(usage.ru_stime);
    run.peakMiB = -1;
    // Takes the last line because the time program puts a message above the figure when the
    // command fails. A figure of 51200 KiB becomes 50 MiB.
    if (QFile peak(QFile::decodeName(peakFile)); timed && peak.open(QIODevice::ReadOnly)) {
        run.peakMiB = peak.readAll().trimmed().split('\n').last().toDouble() / 1024.0;
    }
    // A child ended by a signal has no exit status of its own and counts as failed too.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Sets homeRoot on the first call and returns at once after that. runProcess puts this path in the
// child's environment, so it has to be set before anything is started.
void ensureHome()
{
    if (!homeRoot.isEmpty()) return;
    homeRoot = settings.home.isEmpty() ? workRoot + "/home" : settings.home;
    // Only the presence of the folder is checked, so a kept home can differ from --corpus-mib and
    // --files. B9 therefore reports the size it finds on disk.
    if (!settings.home.isEmpty() && QDir(homeRoot + "/.claude/projects").exists()) return; // kept from an earlier run
    AgentLogCorpus::Options options;
    options.totalBytes = settings.corpusMiB << 20;
    options.files = settings.files;
    options.hugeLines = !settings.small();
    options.claudeHome = true;
    options.seed = 20250302;
    QDir().mkpath(homeRoot);
    std::fprintf(stderr, "Writing a home of Claude Code logs: about %lld MiB over %d files…\n",
                 static_cast<long long>(settings.corpusMiB), settings.files);
    AgentLogCorpus::write(homeRoot, options);
}

// The home's logs and their bytes, as found on disk (a kept home may be of another size).
std::pair<qint64, qint64> homeSize()
{
    qint64 files = 0, bytes = 0;
    QDirIterator it(homeRoot + "/.claude/projects", {"*.jsonl"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Moves to the next file; fileInfo() below describes the file reached by this call.
        it.next();
        ++files;
        bytes += it.fileInfo().size();
    }
    return {files, bytes};
}

// Compares whole processes, start and exit included. After the warm-up, each round runs the cold
// read, the raw read and, when one was given, the other program, so slow spells spread over all of
// them. A cold read on one core comes before and after the rounds, and the answers must be byte
// for byte the same.
void B9(benchmark::State& state)
{
    ensureHome();
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray home = QFile::encodeName(homeRoot);
    const std::vector<QByteArray> ours{self, "--cold-child=" + home};
    const std::vector<QByteArray> raw{self, "--raw-child=" + home};
    const std::vector<QByteArray> other{QFile::encodeName(settings.ccusage), "daily", "--offline", "--json"};
    cpu_set_t all;
    CPU_ZERO(&all);
    ::sched_getaffinity(0, sizeof all, &all);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Picks the first core this process may use, which need not be core 0: with cores 2 to 5
    // allowed it is core 2.
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    }

    for (auto _ : state) {
        // Warm: the page cache holds the files, and each program is loaded once.
        runProcess(raw);
        // Its output is what the later answers are held against. Its time is not reported, as it
        // belongs to the warm-up.
        const Run reference = runProcess(ours, one);
        if (!settings.ccusage.isEmpty()) runProcess(other);
        std::vector<double> oursWall, oursCPU, oursMiB, rawWall, rawCPU, otherWall, otherCPU, otherMiB;
        bool same = reference.ok, otherFailed = false;
        for (int round = 0; round < settings.rounds; ++round) {
            const Run a = runProcess(ours);
            // Once false it stays false, so one failed or different run in any round is enough to
            // mark the result.
            same = same && a.ok && a.out == reference.out;
            oursWall.push_back(a.wall);
            oursCPU.push_back(a.cpu);
            oursMiB.push_back(a.peakMiB);
            const Run b = runProcess(raw);
            rawWall.push_back(b.wall);
            rawCPU.push_back(b.cpu);
            if (!settings.ccusage.isEmpty()) {
                const Run c = runProcess(other);
                otherFailed = otherFailed || !c.ok;
                otherWall.push_back(c.wall);
                otherCPU.push_back(c.cpu);
                otherMiB.push_back(c.peakMiB);
            }
        }
        // The one-core time that is reported, taken when the files and programs are as warm as
        // they were for the rounds.
        const Run single = runProcess(ours, one);
        same = same && single.ok && single.out == reference.out;
        state.counters["cores"] = CPU_COUNT(&all);
        state.counters["ours_s"] = median(oursWall);
        state.counters["ours_cpu_s"] = median(oursCPU);
        state.counters["ours_MiB"] = median(oursMiB);
        state.counters["ours_1core_s"] = single.wall;
        state.counters["raw_s"] = median(rawWall);
        // A ratio of two medians, unlike B8, which takes the median of each round's ratio: 1.5 s
        // beside 0.5 s gives 3.
        state.counters["x_raw"] = median(oursWall) / std::max(median(rawWall), 1e-9);
        state.counters["same_answer"] = same ? 1 : 0;
        if (!settings.ccusage.isEmpty()) {
            state.counters["ccusage_s"] = median(otherWall);
            state.counters["ccusage_cpu_s"] = median(otherCPU);
            state.counters["ccusage_MiB"] = median(otherMiB);
            state.counters["x_ccusage"] = median(oursWall) / std::max(median(otherWall), 1e-9);
            state.counters["x_ccusage_cpu"] = median(oursCPU) / std::max(median(otherCPU), 1e-9);
            // Marks the benchmark as failed but does not leave the loop body, so the line on
            // stderr below is still printed.
            if (otherFailed) state.SkipWithError("the compared program failed; its figures are not meaningful");
        }
        if (!same) state.SkipWithError("the parallel read answered differently from the one-core read");
        std::fprintf(stderr,
                     "B9: ours %.3f s wall, %.3f s CPU, %.1f MiB (one core %.3f s); raw read %.3f s: %.2fx raw",
                     median(oursWall), median(oursCPU), median(oursMiB), single.wall, median(rawWall),
                     median(oursWall) / std::max(median(rawWall), 1e-9));
        if (!settings.ccusage.isEmpty()) {
            std::fprintf(stderr, "; ccusage %.3f s wall, %.3f s CPU, %.1f MiB: %.2fx its wall, %.2fx its CPU",
                         median(otherWall), median(otherCPU), median(otherMiB),
                         median(oursWall) / std::max(median(otherWall), 1e-9),
                         median(oursCPU) / std::max(median(otherCPU), 1e-9));
        }
        const auto [files, bytes] = homeSize();
        std::fprintf(stderr, " (%lld logs of %.0f MB, %d cores, %d rounds)\n", static_cast<long long>(files),
                     static_cast<double>(bytes) / 1e6, CPU_COUNT(&all), settings.rounds);
        state.counters["logs"] = static_cast<double>(files);
        state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Our own flags, taken out before Google Benchmark reads the rest.
    std::vector<char*> rest{argv[0]};
    QString rssChild, rssDir, coldHome, rawHome;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // The number after the equals sign is raised to at least 1, and text that is not a number
        // reads as 0 and so becomes 1 as well. --files and --rounds are treated the same way.
        if (arg.startsWith("--corpus-mib=")) settings.corpusMiB = std::max<qint64>(1, arg.mid(13).toLongLong());
        else if (arg.startsWith("--files=")) settings.files = std::max(1, arg.mid(8).toInt());
        else if (arg.startsWith("--rss-child=")) rssChild = QString::fromUtf8(arg.mid(12));
        else if (arg.startsWith("--rss-dir=")) rssDir = QFile::decodeName(arg.mid(10));
        else if (arg.startsWith("--rounds=")) settings.rounds = std::max(1, arg.mid(9).toInt());
        else if (arg.startsWith("--ccusage=")) settings.ccusage = QFile::decodeName(arg.mid(10));
        else if (arg.startsWith("--home=")) settings.home = QFile::decodeName(arg.mid(7));
        else if (arg.startsWith("--cold-child=")) coldHome = QFile::decodeName(arg.mid(13));
        else if (arg.startsWith("--raw-child=")) rawHome = QFile::decodeName(arg.mid(12));
        else rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    // The application keeps a reference to the count and uses the argument array, so both must
    // live as long as it does.
    QCoreApplication app(restCount, rest.data());
    // The child modes leave here, before the temporary folder and the corpus are made. What the
    // parent measures is then the case itself and not this setup.
    if (!rssChild.isEmpty()) return runChild(rssChild, rssDir);
    if (!coldHome.isEmpty()) return coldChild(coldHome);
    if (!rawHome.isEmpty()) return rawChild(rawHome);

    QTemporaryDir temp;
    if (!temp.isValid()) return 1;
    workRoot = temp.path();
    // The first seven days of March 2025, which loadWeek asks for in each benchmark that calls it.
    for (qint64 i = 0; i < 7; ++i) week.push_back(DayKey{2025, 3, 1 + i});

    AgentLogCorpus::Options options;
    options.totalBytes = settings.corpusMiB << 20;
    options.files = settings.files;
    options.hugeLines = !settings.small();
    std::fprintf(stderr, "Writing the corpus: about %lld MiB over %d files…\n",
                 static_cast<long long>(settings.corpusMiB), settings.files);
    QDir().mkpath(workRoot + "/corpus");
    corpus = AgentLogCorpus::write(workRoot + "/corpus", options);
    for (const QString& path : corpus.files) {
        // The folder in the path tells which agent wrote a log, and whatever is neither codex nor
        // copilot counts as claude.
        const AgentSource source = path.contains("/codex/")     ? AgentSource::codex
                                   : path.contains("/copilot/") ? AgentSource::copilot
                                                                : AgentSource::claude;
        filesByAgent[source].push_back(path);
    }

    // The baseline of this run, page cache warm.
    qint64 lines = 0;
    // This pass only brings the files into the page cache; the one below is the one that is timed.
    rawPass(corpus.files, &lines);
    const auto start = Clock::now();
    const qint64 bytes = rawPass(corpus.files, &lines);
    // Set once for the whole run, so the x_B0 figures share one divisor and can be compared with
    // each other.
    baselineRate = static_cast<double>(bytes) / std::max(seconds(start), 1e-9);

    const auto ms = benchmark::kMillisecond;
    // These benchmarks report wall time: waiting for a child process, as B7 and B9 do, would
    // hardly show in this thread's CPU time.
    benchmark::RegisterBenchmark("B0/read+memchr", B0)->UseRealTime()->Unit(ms);
    benchmark::RegisterBenchmark("B1/line-reader", B1)->UseRealTime()->Unit(ms);
    // Three agents, each with the quick scan on and off, make six cases.
    benchmark::RegisterBenchmark("B2/parse", B2)
        ->ArgsProduct({{0, 1, 2}, {1, 0}})
        ->ArgNames({"agent", "quick"})
        ->UseRealTime()
        ->Unit(ms);
    benchmark::RegisterBenchmark("B3/cold-days", B3)->UseRealTime()->Unit(ms);
    benchmark::RegisterBenchmark("B8/first-start", B8)->Iterations(1)->UseRealTime()->Unit(ms);
    // Three sizes of append, two numbers of files and a small or huge target make twelve cases,
    // each with a tree of its own.
    benchmark::RegisterBenchmark("B4/append", B4)
        ->ArgsProduct({{1, 100, 10000}, {100, 2000}, {0, 1}})
        ->ArgNames({"lines", "files", "huge"})
        ->UseRealTime()
        ->Unit(ms);
    benchmark::RegisterBenchmark("B5/warm-repeat", B5)->UseRealTime()->Unit(ms);
    benchmark::RegisterBenchmark("B6/restart", B6)->UseRealTime()->Unit(ms);
    benchmark::RegisterBenchmark("B10/other-days", B10)->UseRealTime()->Unit(ms);
    benchmark::RegisterBenchmark("B7/peak-rss", B7)->Iterations(1)->UseRealTime()->Unit(ms);
    benchmark::RegisterBenchmark("B9/cold-process", B9)->Iterations(1)->UseRealTime()->Unit(ms);

    // A copy, because Initialize lowers the count as it takes out its flags, while the application
    // still refers to restCount.
    int benchArgc = restCount;
    benchmark::Initialize(&benchArgc, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
