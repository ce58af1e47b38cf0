// Per-keystroke cost of the quick-entry palette: ranking 2,000 rows for a
// query (their candidates and usage weights prepared once, as the palette
// keeps them across keystrokes), against a plain case-insensitive contains
// over the same titles, and reading a sentence into a span. Everything is
// reported, nothing asserted.
#include "QuickEntry/EntrySentence.h"
#include "QuickEntry/PaletteMatch.h"
#include "QuickEntry/PaletteUsage.h"
#include "Time/UserTime.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QStringList>

#include <cstdio>
#include <map>
#include <string>

using QuorvelAPI::Instant;
using namespace QuorvelKit;

namespace {

// The rank benchmark hands these fields to PaletteMatch through small lambdas, so the matcher
// never needs to know this type.
struct Row {
    QString id;
    QString title;
    QStringList keywords;
    double boost = 0;
};

// A fixed moment instead of the clock, so usage weights and the spans read from sentences come out
// the same on every run.
const Instant now = Instant::fromMicros(1715774850LL * 1000000);

QList<Row> makeRows()
{
    const QStringList words{"Acme", "Wrocław", "Ørsted", "Café", "Łódź", "Team", "Sync", "Review",
                            "DataSync", "QuickEntry", "Website", "redesign", "Billing", "Đakovo",
                            "Berlin", "office", "PDFExport", "Müller", "Straße", "Planning"};
    const QStringList decorations{"", "🇩🇪 ", "😀 ", "", ""};
    QList<Row> rows;
    rows.reserve(2000);
    for (int i = 0; i < 2000; ++i) {
        Row row;
        row.id = QStringLiteral("entry:%1").arg(i);
        QStringList parts;
        // Titles have one to four words, picked by fixed steps through the 20 words, so the rows
        // are the same in each run. For i = 6 the count is 3 and the indexes are 42, 55 and 68
        // modulo 20, that is 2, 15 and 8. With the second decoration and the hyphen for multiples
        // of three, the title is "🇩🇪 Ørsted-office-DataSync".
        for (int w = 0; w < 1 + i % 4; ++w) parts.append(words[(i * 7 + w * 13) % words.size()]);
        row.title = decorations[i % decorations.size()] + parts.join(i % 3 == 0 ? u"-" : u" ");
        if (i % 10 == 0) row.title += QStringLiteral("…");
        // Every fifth row can also match through a keyword: row 5 gets "ACME-5" and "Team",
        // whatever its title says.
        if (i % 5 == 0) row.keywords = {QStringLiteral("ACME-%1").arg(i), words[i % words.size()]};
        row.boost = i % 17 == 0 ? -3 : 0;
        rows.append(row);
    }
    return rows;
}

const QList<Row>& rows()
{
    // Built on the first call and then shared, so the rank and contains benchmarks search the same
    // rows. They call this before their loops, which keeps the building out of the timing.
    static const QList<Row> r = makeRows();
    return r;
}

const PaletteUsage& usage()
{
    static const PaletteUsage u = [] {
        PaletteUsage usage;
        // Spreads 120 uses seven hours apart, back to 833 hours before now. The last one goes to
        // entry:1547, so the ids all belong to rows that exist.
        for (int i = 0; i < 120; ++i)
            usage.record(QStringLiteral("entry:%1").arg(i * 13), *now.addingSeconds(-i * 3600.0 * 7));
        return usage;
    }();
    return u;
}

// The map sorts by name, so both the registration and the closing table run empty, no_match,
// one_word, three_words, two_words. The keys also become the part of the benchmark name after the
// slash.
const std::map<std::string, QString> queries{
    {"empty", ""}, {"one_word", "acme"}, {"two_words", "team sy"}, {"three_words", "cafe lodz web"}, {"no_match", "zqxv"},
};

void BM_rank(benchmark::State& state, const QString& query)
{
    const auto& all = rows();
    const auto& u = usage();
    // Prepared once, as the palette keeps them while the user types: the
    // candidates while the rows stay, the weights for one showing.
    const PaletteMatch::Candidates candidates = PaletteMatch::Candidates::of(
        all, [](const Row& r) { return r.title; }, [](const Row& r) { return r.keywords; });
    const PaletteMatch::Weights weights = PaletteMatch::Weights::of(all, [&](const Row& r) { return u.weight(r.id, now); });
    for (auto _ : state) {
        auto ranked = PaletteMatch::rank(all, candidates, weights, query, [](const Row& r) { return r.boost; });
        benchmark::DoNotOptimize(ranked);
    }
}

void BM_contains(benchmark::State& state, const QString& query)
{
    const auto& all = rows();
    for (auto _ : state) {
        qsizetype hits = 0;
        // Counting the hits gives the loop a result that DoNotOptimize can hold on to; without it
        // the compiler could drop the search.
        for (const Row& row : all) hits += row.title.contains(query, Qt::CaseInsensitive) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}

void BM_readAndSpan(benchmark::State& state)
{
    static const QStringList sentences{
        "Review PR since 9:40", "standup fri 9-11", "call 1pm-3", "lunch 45 ago", "fix login yesterday 45m",
        "Write docs $", "meeting from 9 to 11", "gym 29.2. 1h", "plan the week", "deploy 10h-12:30",
    };
    const UserTime time(*UserTime::timeZoneNamed("Europe/Berlin"), 1, true, Durations::Format::hm);
    const QList<EntrySentence::Chip> chips{EntrySentence::ProjectChip{"p1", std::nullopt}, EntrySentence::TagChip{"t"}};
    // Reports no stops for any day, so the span depends on the sentence and the fixed time alone.
    const EntrySentence::StopsOnDay stops = [](const DayKey&) { return QList<Instant>{}; };
    qsizetype i = 0;
    for (auto _ : state) {
        // Steps through the ten sentences and wraps, the eleventh iteration reading the first
        // again. The reported time is therefore an average over the mix.
        const auto reading = EntrySentence::read(sentences[i++ % sentences.size()], chips, {});
        auto span = EntrySentence::span(reading.time, now, time, stops);
        benchmark::DoNotOptimize(span);
    }
    state.SetLabel("per sentence");
}

// Keeps each run's time per iteration (ns) to print ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanos;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Aggregate rows such as the mean of repetitions are left out, and a run without
            // iterations would divide by zero below.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            // The accumulated time is the sum over the iterations in seconds: 0.02 s over 1,000
            // iterations is stored as 20,000 ns. A repeated benchmark overwrites its earlier
            // figure.
            const double seconds = run.real_accumulated_time / double(run.iterations);
            nanos[run.benchmark_name()] = seconds * 1e9;
        }
        // Still prints the usual console table, which this override would otherwise swallow.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    for (const auto& [name, query] : queries) {
        benchmark::RegisterBenchmark(("rank/" + name).c_str(), BM_rank, query)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("contains/" + name).c_str(), BM_contains, query)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("read_and_span", BM_readAndSpan)->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-14s %14s %14s %10s\n", "query (2000)", "rank µs", "contains µs", "ratio");
    for (const auto& [name, query] : queries) {
        const auto r = reporter.nanos.find("rank/" + name);
        const auto c = reporter.nanos.find("contains/" + name);
        // A benchmark filter on the command line can leave out either half of a pair, and a ratio
        // needs both.
        if (r == reporter.nanos.end() || c == reporter.nanos.end()) continue;
        std::printf("%-14s %14.1f %14.1f %10.1f\n", name.c_str(), r->second / 1e3, c->second / 1e3,
                    c->second > 0 ? r->second / c->second : 0.0);
    }
    if (const auto s = reporter.nanos.find("read_and_span"); s != reporter.nanos.end())
        std::printf("read + span per sentence: %.2f µs\n", s->second / 1e3);
    benchmark::Shutdown();
    return 0;
}
