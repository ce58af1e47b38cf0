// How close agent log reading comes to reading the same bytes raw (B0).
// Writes a deterministic corpus into a temporary folder first and removes it
// at the end. Every result carries x_B0, its throughput over B0's in the same
// run; nothing is asserted.
//
//   agentlogs_bench [--corpus-mib=300] [--files=2000] [benchmark flags]
#include "AgentLogCorpus.h"

#include "AgentLogs/ActivityLedger.h"
#include "AgentLogs/ActivityLineReader.h"
#include "AgentLogs/AgentActivityLoader.h"
#include "AgentLogs/AgentLogParser.h"
#include "Support/BinaryPlist.h"
#include "Time/UserTime.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace QuorvelKit;
using Clock = std::chrono::steady_clock;

namespace {

struct Settings {
    qint64 corpusMiB = 300;
    int files = 2000;
    bool small() const { return corpusMiB < 16; } // the smoke pass shrinks the fixed-size cases too
};

Settings settings;
QString workRoot;                 // the temporary folder
AgentLogCorpus::Written corpus;   // the main corpus under workRoot + "/corpus"
double baselineRate = 0;          // B0 bytes per second
double coldSeconds = 0;           // B3's time per pass, for B8
std::map<AgentSource, std::vector<QString>> filesByAgent;
std::vector<DayKey> week;

const QSet<AgentSource> allSources{AgentSource::claude, AgentSource::codex, AgentSource::copilot};

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

UserTime utc() { return UserTime(*UserTime::timeZoneNamed("UTC"), 1, false, Durations::Format::hms); }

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
    static std::vector<char> buffer(1 << 20);
    qint64 bytes = 0;
    for (const QString& path : files) {
        const Fd fd(path);
        for (;;) {
            const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
            if (got <= 0) break;
            bytes += got;
            const char* p = buffer.data();
            const char* end = p + got;
            while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
                ++*lines;
                ++p;
            }
        }
    }
    return bytes;
}

void report(benchmark::State& state, double bytes, double lines, double elapsed)
{
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
    if (baselineRate > 0 && elapsed > 0) state.counters["x_B0"] = bytes / elapsed / baselineRate;
}

std::vector<ActivityDay> loadWeek(AgentActivityLoader& loader, const QString& root)
{
    return loader.run([&](AgentActivityLoader::State& l) {
        return l.loadDays(week, utc(), allSources, {}, QDir::homePath(), root, {});
    }).result();
}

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

void B2(benchmark::State& state)
{
    const AgentSource source = AgentSources::allCases[static_cast<size_t>(state.range(0))];
    const bool quick = state.range(1) != 0;
    const std::vector<QString>& files = filesByAgent[source];

    // The share of lines the quick scan settles, outside the timing.
    qint64 settled = 0, total = 0;
    for (const QString& path : files) {
        AgentLogParser parser(source);
        const Fd fd(path);
        ActivityLineReader::read(fd.get(), {}, std::nullopt, AgentActivityLoader::lineLimit, [&](QByteArrayView line) {
            ++total;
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
            const auto read = ActivityLineReader::read(fd.get(), {}, 0, true, AgentActivityLoader::lineLimit, parser);
            bytes += static_cast<double>(read.bytes);
        }
        elapsed += seconds(start);
        lines += static_cast<double>(total);
    }
    report(state, bytes, lines, elapsed);
    state.counters["settled"] = total ? static_cast<double>(settled) / static_cast<double>(total) : 0;
}

void B3(benchmark::State& state)
{
    double bytes = 0, elapsed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        AgentActivityLoader loader(std::nullopt);
        benchmark::DoNotOptimize(loadWeek(loader, corpus.root));
        bytes += static_cast<double>(loader.run([](AgentActivityLoader::State& l) { return l.parsedBytes; }).result());
        elapsed += seconds(start);
    }
    report(state, bytes, static_cast<double>(corpus.lines) * static_cast<double>(state.iterations()), elapsed);
    if (state.iterations() > 0) coldSeconds = elapsed / static_cast<double>(state.iterations());
}

// B8: B3's pass as the app's first start runs it, storing every log's
// record and the manifest in a new ledger. x_B3 is its time over B3's.
void B8(benchmark::State& state)
{
    const QString ledger = workRoot + "/ledger-B8";
    double bytes = 0, elapsed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(ledger).removeRecursively();
        state.ResumeTiming();
        const auto start = Clock::now();
        {
            AgentActivityLoader loader(ledger);
            benchmark::DoNotOptimize(loadWeek(loader, corpus.root));
            bytes += static_cast<double>(loader.run([](AgentActivityLoader::State& l) { return l.parsedBytes; }).result());
        }
        elapsed += seconds(start);
    }
    report(state, bytes, static_cast<double>(corpus.lines) * static_cast<double>(state.iterations()), elapsed);
    if (coldSeconds > 0 && state.iterations() > 0)
        state.counters["x_B3"] = elapsed / static_cast<double>(state.iterations()) / coldSeconds;
    QDir(ledger).removeRecursively();
}

// B4's trees: M small logs and the one that grows, small or huge.
QString appendTree(int files, bool huge)
{
    const QString root = workRoot + QStringLiteral("/append-%1-%2").arg(files).arg(huge ? "huge" : "small");
    if (QDir(root).exists()) QDir(root).removeRecursively();
    AgentLogCorpus::Options options;
    options.files = files;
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

void B4(benchmark::State& state)
{
    const qint64 appended = state.range(0);
    const int files = static_cast<int>(state.range(1));
    const bool huge = state.range(2) != 0;
    const QString root = appendTree(files, huge);
    const QString target = root + "/claude/projects/-grow/target.jsonl";
    QTemporaryDir ledger;
    AgentActivityLoader loader(ledger.path() + "/ledger");
    loadWeek(loader, root);

    quint64 serial = 1;
    double bytes = 0, lines = 0, elapsed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray chunk;
        for (qint64 i = 0; i < appended; ++i) chunk += AgentLogCorpus::line(target, serial++);
        QFile f(target);
        if (f.open(QIODevice::Append)) f.write(chunk);
        f.close();
        state.ResumeTiming();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(loadWeek(loader, root));
        elapsed += seconds(start);
        bytes += static_cast<double>(chunk.size());
        lines += static_cast<double>(appended);
    }
    report(state, bytes, lines, elapsed);
    QDir(root).removeRecursively();
}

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
        AgentActivityLoader restarted(ledger);
        benchmark::DoNotOptimize(loadWeek(restarted, corpus.root));
        elapsed += seconds(start);
    }
    report(state, static_cast<double>(corpus.bytes) * static_cast<double>(state.iterations()),
           static_cast<double>(corpus.lines) * static_cast<double>(state.iterations()), elapsed);

    // Decoding of the stored records alone.
    double recordBytes = 0;
    const auto start = Clock::now();
    QDirIterator it(ledger, {"*.plist"}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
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
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return -1;
}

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
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text.trimmed().toDouble();
}

void B7(benchmark::State& state)
{
    const QString dir = workRoot + "/rss";
    QDir().mkpath(dir);
    const qint64 lineBytes = settings.small() ? (4 << 20) : (100LL << 20);
    const qint64 turnBytes = settings.small() ? (2 << 20) : (30LL << 20);
    const int manyFiles = settings.small() ? 500 : 5000;
    if (!QFile::exists(dir + "/line.jsonl")) AgentLogCorpus::writeOneLine(dir + "/line.jsonl", lineBytes);
    if (!QFile::exists(dir + "/turn.jsonl")) AgentLogCorpus::writeOpenTurn(dir + "/turn.jsonl", turnBytes);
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

} // namespace

int main(int argc, char** argv)
{
    // Our own flags, taken out before Google Benchmark reads the rest.
    std::vector<char*> rest{argv[0]};
    QString rssChild, rssDir;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--corpus-mib=")) settings.corpusMiB = std::max<qint64>(1, arg.mid(13).toLongLong());
        else if (arg.startsWith("--files=")) settings.files = std::max(1, arg.mid(8).toInt());
        else if (arg.startsWith("--rss-child=")) rssChild = QString::fromUtf8(arg.mid(12));
        else if (arg.startsWith("--rss-dir=")) rssDir = QFile::decodeName(arg.mid(10));
        else rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    QCoreApplication app(restCount, rest.data());
    if (!rssChild.isEmpty()) return runChild(rssChild, rssDir);

    QTemporaryDir temp;
    if (!temp.isValid()) return 1;
    workRoot = temp.path();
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
        const AgentSource source = path.contains("/codex/")     ? AgentSource::codex
                                   : path.contains("/copilot/") ? AgentSource::copilot
                                                                : AgentSource::claude;
        filesByAgent[source].push_back(path);
    }

    // The baseline of this run, page cache warm.
    qint64 lines = 0;
    rawPass(corpus.files, &lines);
    const auto start = Clock::now();
    const qint64 bytes = rawPass(corpus.files, &lines);
    baselineRate = static_cast<double>(bytes) / std::max(seconds(start), 1e-9);

    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("B0/read+memchr", B0)->UseRealTime()->Unit(ms);
    benchmark::RegisterBenchmark("B1/line-reader", B1)->UseRealTime()->Unit(ms);
    benchmark::RegisterBenchmark("B2/parse", B2)
        ->ArgsProduct({{0, 1, 2}, {1, 0}})
        ->ArgNames({"agent", "quick"})
        ->UseRealTime()
        ->Unit(ms);
    benchmark::RegisterBenchmark("B3/cold-days", B3)->UseRealTime()->Unit(ms);
    benchmark::RegisterBenchmark("B8/first-start", B8)->UseRealTime()->Unit(ms);
    benchmark::RegisterBenchmark("B4/append", B4)
        ->ArgsProduct({{1, 100, 10000}, {100, 2000}, {0, 1}})
        ->ArgNames({"lines", "files", "huge"})
        ->UseRealTime()
        ->Unit(ms);
    benchmark::RegisterBenchmark("B5/warm-repeat", B5)->UseRealTime()->Unit(ms);
    benchmark::RegisterBenchmark("B6/restart", B6)->UseRealTime()->Unit(ms);
    benchmark::RegisterBenchmark("B7/peak-rss", B7)->Iterations(1)->UseRealTime()->Unit(ms);

    int benchArgc = restCount;
    benchmark::Initialize(&benchArgc, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
