#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <optional>
#include <utility>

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

inline constexpr double usageFactor = 15;

template <typename Row>
struct Ranked {
    Row row;
    double score = 0;
    Match match;
};

// Matching rows ordered by score (match + 15 × weight + boost), highest first;
// equal scores keep the given order. Weight and boost are asked only of
// matching rows, weight first.
template <typename Row, typename TitleFn, typename KeywordsFn, typename BoostFn, typename WeightFn>
QList<Ranked<Row>> rank(const QList<Row>& rows, QStringView query, TitleFn&& title,
                        KeywordsFn&& keywords, BoostFn&& boost, WeightFn&& weight)
{
    const Query prepared = prepare(query);
    QList<Ranked<Row>> result;
    result.reserve(rows.size());
    for (const Row& row : rows) {
        std::optional<Match> m = best(title(row), keywords(row), prepared);
        if (!m) continue;
        const double w = weight(row);
        const double b = boost(row);
        const double score = m->score + usageFactor * w + b;
        result.append(Ranked<Row>{row, score, std::move(*m)});
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Ranked<Row>& a, const Ranked<Row>& b) { return a.score > b.score; });
    return result;
}

} // namespace QuorvelKit::PaletteMatch
