#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// Matching of palette rows against a typed query: case and accents folded,
// positions counted in user-perceived characters (grapheme clusters).
namespace QuorvelKit::PaletteMatch {

// Half-open range of character positions.
struct Range {
    qsizetype lower = 0;
    qsizetype upper = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

struct Match {
    double score = 0;
    QList<Range> ranges;
};

// A text split into characters, stored contiguously: character i is the
// units from bounds[i] to bounds[i + 1].
class Characters {
public:
    Characters() = default;
    // `bounds` starts at 0 and ends at the size of `units`, ascending.
    Characters(QString units, QList<qsizetype> bounds) : m_units(std::move(units)), m_bounds(std::move(bounds)) {}

    qsizetype size() const { return m_bounds.size() - 1; }
    bool isEmpty() const { return size() == 0; }
    QStringView operator[](qsizetype i) const
    {
        return QStringView(m_units).mid(m_bounds[i], m_bounds[i + 1] - m_bounds[i]);
    }
    QStringView last() const { return (*this)[size() - 1]; }
    const QString& units() const { return m_units; }
    const QList<qsizetype>& bounds() const { return m_bounds; }

    void append(QStringView character)
    {
        m_units.append(character);
        m_bounds.append(m_units.size());
    }
    void removeLast()
    {
        m_bounds.removeLast();
        m_units.truncate(m_bounds.last());
    }
    void reserve(qsizetype units, qsizetype characters)
    {
        m_units.reserve(units);
        m_bounds.reserve(characters + 1);
    }

    // Whether characters [at, at + other.size()) equal `other`, element by element.
    bool equalsAt(qsizetype at, const Characters& other) const;

    friend bool operator==(const Characters& a, const Characters& b)
    {
        return a.m_bounds == b.m_bounds && a.m_units == b.m_units;
    }

private:
    QString m_units;
    QList<qsizetype> m_bounds{0};
};

// The text's grapheme clusters, as typed.
Characters characters(const QString& text);

// The comparison form of one character: lower-cased, marks dropped, kept in NFD.
QString fold(QStringView character);

// The folded form of every character of the text; as many as the text has.
Characters foldCharacters(const QString& text);

// Drops the scalars that are diacritics and not alphabetic.
QString stripMarks(QStringView text);

// Folded words of a query, split at white space.
QList<Characters> words(QStringView query);

// Positions of word starts (letters or numbers after a non-alphanumeric,
// or camel-case humps) in characters as typed.
QList<qsizetype> wordStarts(const Characters& typed);

std::optional<Match> scoreWord(const Characters& typed, const Characters& folded,
                               const QList<qsizetype>& starts, const Characters& word);

QList<Range> mergeRanges(QList<Range> ranges);

// A query folded and split once, for matching against many texts.
struct Query {
    QList<Characters> words;
    Characters phrase; // the words joined with one blank
};
Query prepare(QStringView query);

std::optional<Match> match(const QString& text, QStringView query);
std::optional<Match> match(const QString& text, const Query& query);

// The best of the title's match and the keywords' matches (0.8 of their score).
// Ranges always refer to the title.
std::optional<Match> best(const QString& title, const QStringList& keywords, QStringView query);
std::optional<Match> best(const QString& title, const QStringList& keywords, const Query& query);

// A text ready for matching: its characters as typed, their folded forms
// (a trailing ellipsis cut) and its word starts. None of it depends on the
// query, so a caller that matches the same texts on every keystroke keeps it.
struct Text {
    Characters typed;
    Characters folded;
    QList<qsizetype> starts;
};
Text prepareText(const QString& text);

// A row's title and keywords, prepared.
struct Candidate {
    Text title;
    QList<Text> keywords;
};
Candidate candidate(const QString& title, const QStringList& keywords);
// The same as `best` over the texts the candidate was prepared from.
std::optional<Match> best(const Candidate& candidate, const Query& query);

// The candidates of a list of rows, in its order; made again when the rows change.
class Candidates {
public:
    Candidates() = default;
    template <typename Row, typename TitleFn, typename KeywordsFn>
    static Candidates of(const QList<Row>& rows, TitleFn&& title, KeywordsFn&& keywords)
    {
        Candidates c;
        c.m_items.reserve(rows.size());
        for (const Row& row : rows) c.m_items.append(candidate(title(row), keywords(row)));
        return c;
    }
    qsizetype size() const { return m_items.size(); }
    const Candidate& operator[](qsizetype i) const { return m_items[i]; }

private:
    QList<Candidate> m_items;
};

// Each row's usage weight, looked up once for a showing of the palette: the
// weights do not change while the user types, so no keystroke looks them up
// again. Made again when the rows change or the palette shows again.
class Weights {
public:
    Weights() = default;
    template <typename Row, typename WeightFn>
    static Weights of(const QList<Row>& rows, WeightFn&& weight)
    {
        Weights w;
        w.m_values.reserve(size_t(rows.size()));
        for (const Row& row : rows) w.m_values.push_back(weight(row));
        return w;
    }
    qsizetype size() const { return qsizetype(m_values.size()); }
    // The weight of row i; 0 for a row the table does not hold.
    double operator[](qsizetype i) const { return i >= 0 && i < size() ? m_values[size_t(i)] : 0.0; }

private:
    std::vector<double> m_values;
};

inline constexpr double usageFactor = 15;

// One matching row: its index in the ranked list, its score and its match.
struct Ranked {
    qsizetype row = 0;
    double score = 0;
    Match match;
};

namespace detail {

// Where a ranked row sits among the matches, by its score.
struct Order {
    double score;
    qsizetype slot; // in match order, which is row order
};
// Highest score first, equal scores in slot order. No score is NaN.
void sortByScore(std::vector<Order>& order);

// The matching rows, ranked: the sort moves small keys only, and each match
// is moved once, into its place.
template <typename Row, typename MatchFn, typename BoostFn, typename WeightFn>
QList<Ranked> ranked(const QList<Row>& rows, MatchFn&& matchOf, BoostFn&& boost, WeightFn&& weight)
{
    std::vector<Ranked> found;
    std::vector<Order> order;
    found.reserve(size_t(rows.size()));
    order.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        std::optional<Match> m = matchOf(i, rows[i]);
        if (!m) continue;
        const double w = weight(i, rows[i]);
        const double b = boost(rows[i]);
        const double score = m->score + usageFactor * w + b;
        // A score that is not a number sorts last instead of breaking the order.
        order.push_back(Order{score == score ? score : -std::numeric_limits<double>::infinity(), qsizetype(found.size())});
        found.push_back(Ranked{i, score, std::move(*m)});
    }
    sortByScore(order);
    QList<Ranked> result(qsizetype(order.size()));
    Ranked* out = result.data();
    for (const Order& o : order) *out++ = std::move(found[size_t(o.slot)]);
    return result;
}

} // namespace detail

// Matching rows ordered by score (match + 15 × weight + boost), highest first;
// equal scores keep the given order. Weight and boost are asked only of
// matching rows, weight first. `candidates` holds one entry per row.
template <typename Row, typename BoostFn, typename WeightFn>
QList<Ranked> rank(const QList<Row>& rows, const Candidates& candidates, QStringView query, BoostFn&& boost,
                   WeightFn&& weight)
{
    const Query prepared = prepare(query);
    return detail::ranked(
        rows,
        [&](qsizetype i, const Row&) -> std::optional<Match> {
            if (i >= candidates.size()) return std::nullopt;
            if (prepared.words.isEmpty()) return Match{};
            return best(candidates[i], prepared);
        },
        boost, [&](qsizetype, const Row& row) { return weight(row); });
}

// The same with the weights of this showing, one per row, as the palette
// ranks on every keystroke.
template <typename Row, typename BoostFn>
QList<Ranked> rank(const QList<Row>& rows, const Candidates& candidates, const Weights& weights, QStringView query,
                   BoostFn&& boost)
{
    const Query prepared = prepare(query);
    return detail::ranked(
        rows,
        [&](qsizetype i, const Row&) -> std::optional<Match> {
            if (i >= candidates.size()) return std::nullopt;
            if (prepared.words.isEmpty()) return Match{};
            return best(candidates[i], prepared);
        },
        boost, [&](qsizetype i, const Row&) { return weights[i]; });
}

// The same, preparing each row's texts for this one query.
template <typename Row, typename TitleFn, typename KeywordsFn, typename BoostFn, typename WeightFn>
QList<Ranked> rank(const QList<Row>& rows, QStringView query, TitleFn&& title, KeywordsFn&& keywords,
                   BoostFn&& boost, WeightFn&& weight)
{
    const Query prepared = prepare(query);
    return detail::ranked(
        rows, [&](qsizetype, const Row& row) { return best(title(row), keywords(row), prepared); }, boost,
        [&](qsizetype, const Row& row) { return weight(row); });
}

} // namespace QuorvelKit::PaletteMatch
