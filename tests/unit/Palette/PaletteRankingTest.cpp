/*
 * Pins the order, scores and ranges of the palette's ranking over a generated list of 2000 rows.
 * fixedRows builds the same list on each run, rankingText ranks it for each of the queries and
 * writes the result as text, and the test compares that text with a stored fixture. This is done
 * for three ways of preparing the rows, which must agree to the last digit. A change to the word
 * lists, the formulas or the queries changes the text, so the fixture has to change with them.
 */
#include "QuickEntry/PaletteMatch.h"
#include "Support/Fnv1a.h"

#include "support/Paths.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <utility>

namespace PM = QuorvelKit::PaletteMatch;

namespace {

// index repeats the row's position, so a line of the text can be traced back to the formulas that
// built the row.
struct RankingRow {
    int index = 0;
    QString title;
    QStringList keywords;
    double weight = 0;
    double boost = 0;
};

// A fixed list with the palette's texture: plain and accented words, letters
// without a decomposition, decomposed accents, emoji and flags, camel case,
// separators, cut titles and keywords.
QList<RankingRow> fixedRows()
{
    // Rows pick from these 28 words by index, so their order and number are part of the test data.
    const QStringList words{"Acme",    "Wrocław", "Ørsted",   "Café",       "Łódź",      "Team",     "Sync",
                            "Review",  "DataSync", "QuickEntry", "Website", "redesign", "Billing",  "Đakovo",
                            "Berlin",  "office",  "PDFExport", "Müller",     "Straße",    "Planning", "Cafe\u0301",
                            "ħelp",    "İstanbul", "naïve",    "Σίσυφος",    "日本語",     "x2Go",     "v10"};
    const QStringList decorations{"", "🇩🇪 ", "😀 ", "", "• ", "", "👩‍💻 "};
    const QStringList separators{" ", "-", " / ", "_", ": "};
    QList<RankingRow> rows;
    rows.reserve(2000);
    // Everything follows from i, with no random numbers. Row 5, for example, has two words, at 35
    // % 28 = 7 and 48 % 28 = 20, and separator 5 / 3 = 1, so its title is Review-Café and its
    // keywords are ACME-5 and Wrocław.
    for (int i = 0; i < 2000; ++i) {
        RankingRow row;
        row.index = i;
        QStringList parts;
        // i * 7 alone gives just four starting places among 28 words; i / 97 moves the start on by
        // one after 97 rows, so that other words come first too.
        for (int w = 0; w < 1 + i % 4; ++w) parts.append(words[(i * 7 + w * 13 + i / 97) % words.size()]);
        row.title = decorations[i % decorations.size()] + parts.join(separators[(i / 3) % separators.size()]);
        if (i % 10 == 0) row.title += QStringLiteral("…");
        if (i % 5 == 0) row.keywords = {QStringLiteral("ACME-%1").arg(i), words[(i / 5) % words.size()]};
        if (i % 11 == 0) row.keywords.append(QStringLiteral("client %1").arg(words[(i / 11) % words.size()]));
        // Weights run from 1 down to 1/7: row 0 gets 1 and row 13 gets 1 / (1 + 6).
        row.weight = (i % 13 == 0) ? 1.0 / double(1 + i % 7) : 0;
        row.boost = i % 17 == 0 ? -3 : 0;
        rows.append(row);
    }
    return rows;
}

// The text follows this order. The list holds spellings with and without accents, two initials,
// repeated blanks and a word, zqxv, that is not among the titles' words.
const QStringList queries{
    "", "a", "acme", "ACME", "cafe", "café", "lodz", "wroclaw", "orsted", "dakovo", "ds", "qe", "pdf", "pdfe",
    "team sy", "sync team", "cafe lodz", "müller straße", "straße", "acme ds", "team sync review", "istanbul", "naive", "σισυφος",
    "日本", "x2", "10", "help", "o", "client acme", "zqxv", "acme zqxv", "  review   billing ", "🇩🇪", "…",
};

// Per query a header with the number of ranked rows and the FNV-1a of all
// their lines, then the first rows in full: index, score and ranges.
// How the rows reach the ranking.
enum class Preparation { perQuery, candidates, candidatesAndWeights };

QString rankingText(const QList<RankingRow>& rows, Preparation preparation)
{
    constexpr qsizetype shown = 40;
    const auto title = [](const RankingRow& r) { return r.title; };
    const auto keywords = [](const RankingRow& r) { return r.keywords; };
    const auto boost = [](const RankingRow& r) { return r.boost; };
    const auto weight = [](const RankingRow& r) { return r.weight; };
    // Built once before the loop, so the modes that keep candidates or weights use the same tables
    // for the whole run of queries.
    const PM::Candidates candidates = PM::Candidates::of(rows, title, keywords);
    const PM::Weights weights = PM::Weights::of(rows, weight);
    QString out;
    for (const QString& query : queries) {
        const auto ranked = preparation == Preparation::perQuery
                                ? PM::rank(rows, query, title, keywords, boost, weight)
                                : preparation == Preparation::candidates
                                ? PM::rank(rows, candidates, query, boost, weight)
                                : PM::rank(rows, candidates, weights, query, boost);
        QStringList lines;
        for (const auto& r : ranked) {
            // 17 significant digits tell any two different doubles apart, so a change in the last
            // bit of a score shows.
            QString line = QString::number(rows[r.row].index) + u' ' + QString::number(r.score, 'g', 17);
            for (const PM::Range& range : r.match.ranges)
                line += QStringLiteral(" %1-%2").arg(range.lower).arg(range.upper);
            lines.append(line);
        }
        // The hash covers the rows past the 40 printed ones too, so a change further down still
        // alters the header. Chained arg calls fill the lowest marker left, so a query must not
        // contain a marker such as %2.
        out += QStringLiteral("# \"%1\" %2 %3\n")
                   .arg(query)
                   .arg(ranked.size())
                   .arg(QuorvelKit::fnv1a64(lines.join(u'\n').toUtf8()), 16, 16, QLatin1Char('0'));
        for (const QString& line : lines.mid(0, shown)) out += line + u'\n';
    }
    return out;
}

} // namespace

TEST(PaletteRanking, AFixedListRanksAsStoredForEveryQuery)
{
    const QList<RankingRow> rows = fixedRows();
    const QStringList expected = QString::fromUtf8(QuorvelTest::readFixture("palette/ranking-2000.txt")).split(u'\n');
    // An empty text splits into a single empty entry, which is not more than the 35 queries, so it
    // fails here at once.
    ASSERT_GT(expected.size(), queries.size());
    for (const auto& [preparation, name] :
         {std::pair{Preparation::perQuery, "rows prepared for each query"},
          std::pair{Preparation::candidates, "candidates kept across queries"},
          std::pair{Preparation::candidatesAndWeights, "candidates and weights kept across queries"}}) {
        SCOPED_TRACE(name);
        const QStringList actual = rankingText(rows, preparation).split(u'\n');
        // Needed before the loop, which indexes actual up to the length of expected. The text ends
        // in a line break, so the split leaves an empty last entry, and the fixture has to end the
        // same way.
        ASSERT_EQ(actual.size(), expected.size());
        // Stops at the first difference; the preparations that follow are then not run.
        for (qsizetype i = 0; i < expected.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1;
    }
}
