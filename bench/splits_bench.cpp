// Split suggestions against the agent activity they read. Inputs come from a
// fixed-seed generator; goals are reported as counters, never asserted.
//
// B1: SplitSuggestion::build for a week of 40 entries (8 a day over five
//     days, some crossing midnight; each reads its day and the next) with N
//     attention segments a day over R repository × branch-set pairs, placed
//     by a matcher over 100 projects. Counters: x_baseline (a week of builds
//     over a week of stable sorts by start of the same two days' segments,
//     the floor of any build), placements_per_build and its goal 2·R.
// B3: RepositoryLinks::learn over 128 days × N segments × E entries.
//     Counter: x_pass (over one pass that sums the segments' durations).
//
//   splits_bench [--smoke] [benchmark flags]
#include "Records/ProjectResponse.h"
#include "Records/TimeEntryResponse.h"
#include "Splitting/RepositoryLinks.h"
#include "Splitting/SplitSuggestion.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <random>

using namespace QuorvelKit;
using QuorvelAPI::Instant;
using Clock = std::chrono::steady_clock;

namespace {

bool smoke = false;

constexpr qint64 secondMicros = 1000000;
constexpr qint64 dayMicros = 86400 * secondMicros;
const Instant monday = Instant::fromMicros(1709510400LL * secondMicros); // 2024-03-04 UTC

Instant atSeconds(double seconds) { return *monday.addingSeconds(seconds); }

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// R pairs: repository k / 2 on "main" or on a feature branch.
struct Pair {
    ActivityRepository repository;
    TextSet branches;
};

std::vector<Pair> pairs(int count)
{
    std::vector<Pair> result;
    for (int k = 0; k < count; ++k) {
        const int r = k / 2;
        // Some repositories are named like projects, the rest are not.
        const QString name = r % 3 == 0 ? QStringLiteral("project-%1").arg(r) : QStringLiteral("repo-%1").arg(r);
        Pair pair{ActivityRepository::make(QStringLiteral("origin:codehost/acme/%1").arg(name), name), {}};
        pair.branches.insert(k % 2 == 0 ? QStringLiteral("main") : QStringLiteral("feature/f%1").arg(k));
        result.push_back(std::move(pair));
    }
    return result;
}

// `perDay` segments a day for `count` days from Monday, spread over the day
// with short quiet gaps, each on a pair chosen by a fixed-seed generator,
// with one or two prompts.
std::vector<ActivityDay> generateDays(int count, int perDay, const std::vector<Pair>& onPairs, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<ActivityDay> days;
    const double slot = 86400.0 / perDay;
    for (int d = 0; d < count; ++d) {
        ActivityDay day;
        day.attention.reserve(static_cast<size_t>(perDay));
        for (int i = 0; i < perDay; ++i) {
            const Pair& pair = onPairs[random() % onPairs.size()];
            const double start = d * 86400.0 + i * slot;
            const double length = slot * (0.5 + 0.4 * static_cast<double>(random() % 1000) / 1000.0);
            AttentionSegment segment;
            segment.repository = pair.repository;
            segment.branches = pair.branches;
            segment.range = {atSeconds(start), atSeconds(start + length)};
            segment.prompts.push_back(segment.range.start);
            if (random() % 2) segment.prompts.push_back(atSeconds(start + length / 2));
            day.attention.push_back(std::move(segment));
        }
        if (d % 2 == 1) day.ignored.push_back({atSeconds(d * 86400.0 + 3600), atSeconds(d * 86400.0 + 3660)});
        days.push_back(std::move(day));
    }
    return days;
}

// 100 projects, four archived; links chosen for some repositories, learned
// for others, rules for feature branches, a few marked as no project.
RepositoryLinks::Matcher matcher(const std::vector<Pair>& onPairs)
{
    std::vector<QuorvelAPI::ProjectResponse> projects;
    for (int p = 0; p < 100; ++p) {
        QuorvelAPI::ProjectResponse project;
        project.id = QStringLiteral("p%1").arg(p);
        project.name = QStringLiteral("Project %1").arg(p);
        if (p % 25 == 24) project.archivedAt = monday;
        projects.push_back(std::move(project));
    }
    RepositoryLinks links;
    for (size_t k = 0; k < onPairs.size(); k += 2) {
        const QString identity = *onPairs[k].repository.identity;
        const int r = static_cast<int>(k / 2);
        if (r % 4 == 1) links.chosen.insert(identity, QStringLiteral("p%1").arg(r % 100));
        if (r % 4 == 2) links.learned.insert(identity, QStringLiteral("p%1").arg((r * 7) % 100));
        if (r % 5 == 0) links.rules[identity] = {BranchRule{"feature/*", QStringLiteral("p%1").arg((r + 3) % 100), "t1"}};
        if (r % 9 == 4) links.noProject.insert(identity);
    }
    return links.matcher(projects);
}

struct Entry {
    Instant start;
    Instant end;
    std::optional<QString> projectId;
    size_t firstDay; // the entry reads this day and the next
};

// 8 entries a day over five days; the last of Tuesday and Thursday runs
// past midnight.
std::vector<Entry> week()
{
    std::vector<Entry> entries;
    for (int d = 0; d < 5; ++d) {
        for (int e = 0; e < 8; ++e) {
            const double start = d * 86400.0 + (8 + e * 1.75) * 3600;
            double length = 1.5 * 3600;
            if (e == 7 && d % 2 == 1) length = 4 * 3600; // 20:15 → 00:15
            std::optional<QString> project;
            if (e % 3 != 2) project = QStringLiteral("p%1").arg((d * 8 + e) % 100);
            entries.push_back(Entry{atSeconds(start), atSeconds(start + length), project, static_cast<size_t>(d)});
        }
    }
    return entries;
}

void B1(benchmark::State& state)
{
    const int perDay = static_cast<int>(state.range(0));
    const int pairCount = static_cast<int>(state.range(1));
    const std::vector<Pair> onPairs = pairs(pairCount);
    const std::vector<ActivityDay> days = generateDays(6, perDay, onPairs, 38);
    const RepositoryLinks::Matcher links = matcher(onPairs);
    const std::vector<Entry> entries = week();
    std::vector<std::vector<ActivityDay>> twoDays;
    for (const Entry& entry : entries) twoDays.push_back({days[entry.firstDay], days[entry.firstDay + 1]});

    qint64 placements = 0;
    const SplitSuggestion::Placement place = [&](const AttentionSegment& segment) {
        ++placements;
        return links.place(segment.repository, segment.branches);
    };

    // The floor: a stable sort by start of each entry's two days of segments.
    const auto baselineWeek = [&] {
        size_t checksum = 0;
        for (const auto& read : twoDays) {
            std::vector<const AttentionSegment*> sorted;
            for (const ActivityDay& day : read)
                for (const AttentionSegment& segment : day.attention) sorted.push_back(&segment);
            std::stable_sort(sorted.begin(), sorted.end(), [](const AttentionSegment* a, const AttentionSegment* b) {
                return a->range.start < b->range.start;
            });
            checksum += sorted.size();
        }
        return checksum;
    };
    double baseline = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(baselineWeek());
        baseline = std::min(baseline, seconds(start));
    }

    qint64 builds = 0;
    qint64 suggestions = 0;
    placements = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto suggestion =
                SplitSuggestion::build(entries[i].start, entries[i].end, twoDays[i], entries[i].projectId, place);
            suggestions += suggestion.has_value();
            benchmark::DoNotOptimize(suggestion);
            ++builds;
        }
    }
    const double perWeek = seconds(start) / static_cast<double>(state.iterations());
    state.counters["x_baseline"] = perWeek / std::max(baseline, 1e-9);
    state.counters["placements_per_build"] = static_cast<double>(placements) / static_cast<double>(builds);
    state.counters["placements_goal"] = 2.0 * pairCount;
    state.counters["suggestions_per_week"] = static_cast<double>(suggestions) / static_cast<double>(state.iterations());
}

void B3(benchmark::State& state)
{
    const int perDay = static_cast<int>(state.range(0));
    const int entryCount = static_cast<int>(state.range(1));
    const int dayCount = smoke ? 8 : 128;
    const std::vector<Pair> onPairs = pairs(20);
    const std::vector<ActivityDay> days = generateDays(dayCount, perDay, onPairs, 106);

    std::mt19937 random(1106);
    std::vector<QuorvelAPI::TimeEntryResponse> entries;
    for (int e = 0; e < entryCount; ++e) {
        QuorvelAPI::TimeEntryResponse entry;
        entry.id = QStringLiteral("e%1").arg(e);
        entry.projectId = QStringLiteral("p%1").arg(random() % 30);
        const double start = static_cast<double>(random() % (static_cast<unsigned>(dayCount) * 86400u));
        entry.start = atSeconds(start);
        entry.stop = atSeconds(start + 600 + random() % 7200);
        if (e % 10 == 9) entry.shares.resize(2);
        entries.push_back(std::move(entry));
    }
    const Instant now = Instant::fromMicros(monday.micros + dayCount * dayMicros);

    double pass = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        double sum = 0;
        for (const ActivityDay& day : days)
            for (const AttentionSegment& segment : day.attention) sum += segment.range.duration();
        benchmark::DoNotOptimize(sum);
        pass = std::min(pass, seconds(start));
    }

    qint64 learned = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        const QHash<QString, QString> links = RepositoryLinks::learn(entries, days, now, 1200, 0.6);
        learned = links.size();
        benchmark::DoNotOptimize(links);
    }
    const double perRun = seconds(start) / static_cast<double>(state.iterations());
    state.counters["x_pass"] = perRun / std::max(pass, 1e-9);
    state.counters["learned"] = static_cast<double>(learned);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--smoke") smoke = true;
        else rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    QCoreApplication app(restCount, rest.data());

    const auto ms = benchmark::kMillisecond;
    const std::vector<int64_t> perDay = smoke ? std::vector<int64_t>{100} : std::vector<int64_t>{100, 1000, 10000};
    const std::vector<int64_t> pairCounts = smoke ? std::vector<int64_t>{5} : std::vector<int64_t>{5, 50};
    benchmark::RegisterBenchmark("B1/week", B1)
        ->ArgsProduct({perDay, pairCounts})
        ->ArgNames({"N", "R"})
        ->UseRealTime()
        ->Unit(ms);
    const std::vector<int64_t> learnPerDay = smoke ? std::vector<int64_t>{100} : std::vector<int64_t>{100, 1000};
    const std::vector<int64_t> learnEntries = smoke ? std::vector<int64_t>{100} : std::vector<int64_t>{100, 1000};
    benchmark::RegisterBenchmark("B3/learn", B3)
        ->ArgsProduct({learnPerDay, learnEntries})
        ->ArgNames({"N", "E"})
        ->UseRealTime()
        ->Unit(ms);

    int benchArgc = restCount;
    benchmark::Initialize(&benchArgc, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
