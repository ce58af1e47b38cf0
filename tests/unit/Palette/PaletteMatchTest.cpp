/*
 * Checks how a typed query is matched against a title and its keywords, and how the matches are
 * then ordered. The tables feed query, title and optional keywords to PM::best through expectScore
 * and compare the score and the highlighted ranges, while smaller tests call the folding, word
 * start and range merging steps on their own. The later tests pass whole lists to PM::rank, where
 * usage weight and boost are added to the match score. Ranges are half-open and count characters
 * as a reader sees them, not UTF-16 units.
 */
#include "QuickEntry/PaletteMatch.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <limits>

namespace PM = QuorvelKit::PaletteMatch;

namespace {

// A case without a score expects no match, and its ranges are then not compared. keywords comes
// last with a default so that cases about the title alone can leave it out.
struct ScoreCase {
    const char* name;
    QString query;
    QString title;
    std::optional<double> score; // no value: no match
    QList<PM::Range> ranges;
    QStringList keywords = {};
};

// Runs one case under its name, so a failure inside a table says which entry broke. ASSERT_EQ
// leaves just this function, so the calling loop goes on with the next case.
void expectScore(const ScoreCase& c)
{
    SCOPED_TRACE(c.name);
    const std::optional<PM::Match> m = PM::best(c.title, c.keywords, c.query);
    ASSERT_EQ(m.has_value(), c.score.has_value());
    // Both sides agree at this point, so an empty result is a case that expected none; going on
    // would dereference two empty optionals.
    if (!m) return;
    EXPECT_DOUBLE_EQ(m->score, *c.score);
    EXPECT_EQ(m->ranges, c.ranges);
}

// Five UTF-16 units but four characters, which is why the cases with it expect the range 0 to 4.
QString cafeDecomposed() { return QStringLiteral("Cafe\u0301"); }

} // namespace

TEST(PaletteMatch, FoldsCaseAndAccents)
{
    // In "SS ß" the query equals a word that is not the first, so it gets 70 at place 3. Berlin
    // still counts as the first word after a flag: the flag is place 0 and the blank place 1,
    // which gives 80 and the range 2 to 8. A trailing ellipsis does not spoil a full match, and
    // the highlight takes it in: "Add time…" has nine characters.
    const ScoreCase cases[] = {
        // Letters without a decomposition come from the exception table.
        {"stroke l", "wroclaw", "Wrocław", 100, {{0, 7}}},
        {"slashed o", "orsted", "Ørsted", 100, {{0, 6}}},
        {"stroke d", "dakovo", "Đakovo", 100, {{0, 6}}},
        {"decomposed e", "lodz", "Łódź", 100, {{0, 4}}},
        {"upper query", "LODZ", "łódź", 100, {{0, 4}}},
        // A combining acute makes one character with its base.
        {"combining mark", "cafe", cafeDecomposed(), 100, {{0, 4}}},
        {"composed vs decomposed", "café", cafeDecomposed(), 100, {{0, 4}}},
        {"sharp s is not ss", "ss", "ß", std::nullopt, {}},
        {"sharp s equals itself", "ß", "SS ß", 70, {{3, 4}}},
        // A flag is one character, so ranges count it once.
        {"emoji flag", "berlin", "🇩🇪 Berlin office", 80, {{2, 8}}},
        {"trailing ellipsis", "add time", "Add time…", 100, {{0, 9}}},
        {"ellipsis highlight", "start", "Start…", 100, {{0, 6}}},
    };
    for (const auto& c : cases) expectScore(c);
}

TEST(PaletteMatch, FoldOfSingleCharacters)
{
    EXPECT_EQ(PM::fold(u"É"), u"e");
    EXPECT_EQ(PM::fold(u"ř"), u"r");
    // Ligatures lose their case but are not spelled out as two letters.
    EXPECT_EQ(PM::fold(u"Æ"), u"æ");
    EXPECT_EQ(PM::fold(u"ß"), u"ß");
    EXPECT_EQ(PM::fold(u"Ł"), u"l");
    // A lone combining mark stays as it is.
    EXPECT_EQ(PM::fold(u"\u0301"), u"\u0301");
    // Folded characters are kept in NFD, so Hangul compares by its jamo.
    EXPECT_EQ(PM::fold(u"\uAC00"), u"\u1100\u1161");
    // Seven letters, a blank and the emoji, which counts once although it takes two UTF-16 units.
    EXPECT_EQ(PM::foldCharacters(QStringLiteral("Ünïcödé 😀")).size(), 9);
}

TEST(PaletteMatch, WordStarts)
{
    // A word starts after a separator or where a small letter meets a capital, as at 5 in
    // QuickEntry. A run of capitals such as PDFExport is not cut, nor is a letter followed by a
    // digit, as in x2.
    struct Case {
        QString text;
        QList<qsizetype> starts;
    } cases[] = {
        {"QuickEntry", {0, 5}},
        {"acme-web 2", {0, 5, 9}},
        {"PDFExport", {0}},
        {"x2", {0}},
        {"DataSync", {0, 4}},
        {"🇩🇪 Berlin", {2}},
        {"élan Über", {0, 5}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PM::wordStarts(PM::characters(c.text)), c.starts);
    }
}

TEST(PaletteMatch, ScoresAgainstWordsAndPhrases)
{
    // The expected scores form a scale: 100 for the whole title, 80 for a prefix of it, 70 for a
    // prefix of a later word, 55 for initials and 35 for a hit inside a word. Several words that
    // do not begin the title as a phrase get the mean of their scores: "corp acme" gives (70 + 80)
    // / 2 = 75 and "me co" gives (35 + 70) / 2 = 52.5.
    const ScoreCase cases[] = {
        // Against "Acme Corp".
        {"prefix first word", "ac", "Acme Corp", 80, {{0, 2}}},
        {"prefix later word", "corp", "Acme Corp", 70, {{5, 9}}},
        {"whole phrase equal", "acme corp", "Acme Corp", 100, {{0, 9}}},
        {"phrase prefix", "acme c", "Acme Corp", 80, {{0, 6}}},
        {"words reversed", "corp acme", "Acme Corp", 75, {{0, 4}, {5, 9}}},
        {"two prefixes", "ac co", "Acme Corp", 75, {{0, 2}, {5, 7}}},
        {"phrase substring only", "me co", "Acme Corp", 52.5, {{2, 4}, {5, 7}}},
        {"one word fails", "acme zzz", "Acme Corp", std::nullopt, {}},
        // Against "Team Sync".
        {"team s", "team s", "Team Sync", 80, {{0, 6}}},
        {"sync team", "sync team", "Team Sync", 75, {{0, 4}, {5, 9}}},
        {"am sy", "am sy", "Team Sync", 52.5, {{2, 4}, {5, 7}}},
        {"touching ranges merge", "te am", "Team Sync", 57.5, {{0, 4}}},
        // Initials and their limits.
        {"initials", "ds", "DataSync", 55, {{0, 1}, {4, 5}}},
        {"initials skip words", "qe", "Quick Big Entry", 55, {{0, 1}, {10, 11}}},
        {"camel initials", "qe", "QuickEntry", 55, {{0, 1}, {5, 6}}},
        {"camel later word", "entry", "QuickEntry", 70, {{5, 10}}},
        {"one character never initials", "e", "PDFExport", 35, {{3, 4}}},
        {"one character prefix", "p", "PDFExport", 80, {{0, 1}}},
        // Empty and blank queries match everything.
        {"empty query", "", "Anything", 0, {}},
        {"blank query", " \t ", "Anything", 0, {}},
        {"empty text, empty query", "", "", 0, {}},
        {"empty text", "a", "", std::nullopt, {}},
        {"repeated blanks", "  acme   corp ", "Acme Corp", 100, {{0, 9}}},
    };
    for (const auto& c : cases) expectScore(c);
}

TEST(PaletteMatch, KeywordsAndWordsAcrossFields)
{
    // Hits that need a keyword count at 0.8: acme is a prefix of ACME-7, so 80 × 0.8 = 64. With
    // words spread over both fields the mean comes first: "acme web" is (100 + 80) / 2 × 0.8 = 72.
    // Ranges point into the title, so a keyword hit adds none. For web both fields reach 80, and
    // the title wins so that its highlight is kept.
    const ScoreCase cases[] = {
        {"keyword and title across fields", "acme bill", "Billing", 64, {{0, 4}}, {"ACME-7"}},
        {"keyword alone, no ranges", "acme", "Billing", 64, {}, {"ACME-7"}},
        {"no keyword, no match", "acme bill", "Billing", std::nullopt, {}},
        {"keyword prefix", "acme", "Website redesign", 64, {}, {"ACME-42"}},
        {"keyword beats substring", "sign", "Website redesign", 80, {}, {"sign"}},
        {"title wins a tie", "web", "Website", 80, {{0, 3}}, {"web"}},
        {"across fields mean", "acme web", "Website", 72, {{0, 3}}, {"Acme"}},
        {"across fields equal keyword", "acme", "Website", 80, {}, {"Acme"}},
        {"a word in no field", "acme zzz", "Website", std::nullopt, {}, {"Acme"}},
    };
    for (const auto& c : cases) expectScore(c);
}

TEST(PaletteMatch, MergeRanges)
{
    // The input need not be sorted. 0-2 and 2-4 touch and become 0-4, while 5-7 and 6-9 overlap
    // and become 5-9. The parentheses round the expected list keep the preprocessor from splitting
    // the macro arguments at the commas inside the braces.
    EXPECT_EQ(PM::mergeRanges({{5, 7}, {0, 2}, {2, 4}, {6, 9}}), (QList<PM::Range>{{0, 4}, {5, 9}}));
    EXPECT_EQ(PM::mergeRanges({}), QList<PM::Range>{});
    // A range inside another must not shorten it: the end stays 5 and does not become 2.
    EXPECT_EQ(PM::mergeRanges({{0, 5}, {1, 2}}), (QList<PM::Range>{{0, 5}}));
}

namespace {
struct WeightedRow {
    QString title;
    double weight = 0;
    double boost = 0;
};
} // namespace

TEST(PaletteMatch, RankAsksWeightAndBoostOnlyOfMatchingRows)
{
    const QList<WeightedRow> rows{{"Acme"}, {"Zeta"}, {"Acme Corp"}};
    QStringList calls;
    // The boost function comes before the weight function in the argument list, although the
    // weight is asked first. Both have the same shape here, so swapping them would still compile.
    const auto ranked = PM::rank(
        rows, u"acme", [](const WeightedRow& r) { return r.title; }, [](const WeightedRow&) { return QStringList{}; },
        [&](const WeightedRow& r) { calls.append("boost " + r.title); return 0.0; },
        [&](const WeightedRow& r) { calls.append("weight " + r.title); return 0.0; });
    // Zeta does not match and must be missing from the calls.
    EXPECT_EQ(calls, (QStringList{"weight Acme", "boost Acme", "weight Acme Corp", "boost Acme Corp"}));
    ASSERT_EQ(ranked.size(), 2);
    EXPECT_EQ(rows[ranked[0].row].title, "Acme");
    EXPECT_DOUBLE_EQ(ranked[0].score, 100);
    EXPECT_EQ(rows[ranked[1].row].title, "Acme Corp");
    EXPECT_DOUBLE_EQ(ranked[1].score, 80);
}

TEST(PaletteMatch, RankWithEmptyQueryOrdersByWeightAndBoost)
{
    const QList<WeightedRow> rows{{"a", 0, 0}, {"b", 1, -15}, {"c", 0, -3}, {"d", 1, 0}};
    // An empty query gives each row a match score of 0, which leaves 15 × weight + boost. For b
    // that is 15 × 1 − 15 = 0, the same as a.
    const auto ranked = PM::rank(
        rows, u"", [](const WeightedRow& r) { return r.title; }, [](const WeightedRow&) { return QStringList{}; },
        [](const WeightedRow& r) { return r.boost; }, [](const WeightedRow& r) { return r.weight; });
    QStringList order;
    // A ranked entry holds a position in rows, so it has to be read against the same list in the
    // same order.
    for (const auto& r : ranked) order.append(rows[r.row].title);
    // d 15, a 0 and b 0 tie in input order, c −3.
    EXPECT_EQ(order, (QStringList{"d", "a", "b", "c"}));
    EXPECT_DOUBLE_EQ(ranked[0].score, 15);
}

TEST(PaletteMatch, RankAddsUsageAndBoostToTheMatch)
{
    const QList<WeightedRow> rows{{"Acme Corp", 0, 0}, {"Acme", 0, -25}, {"Corp of Acme", 0.5, 0}};
    const auto ranked = PM::rank(
        rows, u"acme", [](const WeightedRow& r) { return r.title; }, [](const WeightedRow&) { return QStringList{}; },
        [](const WeightedRow& r) { return r.boost; }, [](const WeightedRow& r) { return r.weight; });
    ASSERT_EQ(ranked.size(), 3);
    EXPECT_EQ(rows[ranked[0].row].title, "Acme Corp");    // 80
    EXPECT_EQ(rows[ranked[1].row].title, "Corp of Acme"); // 70 + 15 × 0.5
    EXPECT_EQ(rows[ranked[2].row].title, "Acme");         // 100 − 25
    EXPECT_DOUBLE_EQ(ranked[1].score, 77.5);
    // "Corp of " fills places 0 to 7, so the highlight of Acme starts at 8.
    EXPECT_EQ(ranked[1].match.ranges, (QList<PM::Range>{{8, 12}}));
}

TEST(PaletteMatch, RankWithTheWeightsOfAShowing)
{
    // The weights are taken once, as the palette shows; a row the table
    // does not reach weighs nothing, and a score that is not a number ranks last.
    QList<WeightedRow> rows{{"a", 0, 0}, {"b", 1, std::numeric_limits<double>::quiet_NaN()}, {"c", 0, -3}, {"d", 1, 0}};
    const auto title = [](const WeightedRow& r) { return r.title; };
    const auto keywords = [](const WeightedRow&) { return QStringList{}; };
    const PM::Candidates candidates = PM::Candidates::of(rows, title, keywords);
    const PM::Weights weights = PM::Weights::of(rows, [](const WeightedRow& r) { return r.weight; });
    // Appended after both tables were built, so row 4 has neither a candidate nor a weight, and
    // its own weight of 1 does not count.
    rows.append(WeightedRow{"e", 1, 0});
    EXPECT_EQ(weights[4], 0);
    // The boost is still asked from the row here, and that is how b gets a score that is not a
    // number: 15 × 1 plus NaN.
    const auto ranked = PM::rank(rows, candidates, weights, u"", [](const WeightedRow& r) { return r.boost; });
    QStringList order;
    for (const auto& r : ranked) order.append(rows[r.row].title);
    // "e" has no candidate either: it does not match.
    EXPECT_EQ(order, (QStringList{"d", "a", "c", "b"}));
}
