/*
 * Scores how well a typed query fits a row's title and keywords, and sorts rows by score. A text
 * is prepared as its characters as typed, their folded forms and its word starts; a query becomes
 * folded words plus one joined phrase. scoreWord grades one word against one text, matchPrepared
 * combines a query's words within a text, and best weighs the title against the keywords. Folding
 * has to yield one entry per typed character, because a hit found in the folded text is reported
 * as positions in the typed one.
 */
#include "QuickEntry/PaletteMatch.h"

#include "Support/UnicodeCharacters.h"

#include <QVarLengthArray>

#include <unicode/uchar.h>

#include <array>

namespace QuorvelKit::PaletteMatch {

namespace {

using UnicodeCharacters::firstScalar;
using UnicodeCharacters::forEachCluster;
using UnicodeCharacters::isLetterOrNumber;

bool isAsciiOnly(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

bool isSingleScalar(QStringView c)
{
    return c.size() == 1 || (c.size() == 2 && c[0].isHighSurrogate() && c[1].isLowSurrogate());
}

qsizetype clusterCount(QStringView text)
{
    if (text.isEmpty()) return 0;
    if (isSingleScalar(text)) return 1;
    qsizetype count = 0;
    forEachCluster(text, [&](qsizetype, qsizetype) { ++count; });
    return count;
}

// Short texts on the stack: one character's case mapping and decomposition.
using Units = QVarLengthArray<char16_t, 32>;

QStringView view(const Units& units) { return QStringView(units.data(), units.size()); }

void lowerInto(QStringView source, Units& out)
{
    const QString lower = UnicodeCharacters::lowercased(source);
    out.clear();
    out.append(reinterpret_cast<const char16_t*>(lower.utf16()), lower.size());
}

void upperInto(QStringView source, Units& out)
{
    const QString upper = UnicodeCharacters::uppercased(source);
    out.clear();
    out.append(reinterpret_cast<const char16_t*>(upper.utf16()), upper.size());
}

// Canonical decomposition; a text already decomposed is copied as it is.
void nfdInto(QStringView source, Units& out)
{
    out.clear();
    if (isAsciiOnly(source)) {
        out.append(source.utf16(), source.size());
        return;
    }
    const QString nfd = UnicodeCharacters::decomposed(source);
    out.append(reinterpret_cast<const char16_t*>(nfd.utf16()), nfd.size());
}

// Drops a combining acute (U+0301: diacritic, not alphabetic) but keeps a diacritic that is also
// alphabetic, since that counts as a letter.
bool keptByStripMarks(UChar32 c)
{
    return !u_hasBinaryProperty(c, UCHAR_DIACRITIC) || u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}

void stripInto(QStringView source, Units& out)
{
    out.clear();
    for (qsizetype i = 0; i < source.size();) {
        const qsizetype len =
            (source[i].isHighSurrogate() && i + 1 < source.size() && source[i + 1].isLowSurrogate()) ? 2 : 1;
        if (keptByStripMarks(UChar32(firstScalar(source.mid(i, len)))))
            out.append(source.utf16() + i, len);
        i += len;
    }
}

// Lower-case letters with no decomposition that fold to a base letter.
std::optional<char16_t> foldException(QStringView lower)
{
    static const std::array<std::pair<char16_t, char16_t>, 4> foldExceptions{{
        {u'\u0111', u'd'}, // đ
        {u'\u0142', u'l'}, // ł
        {u'\u00F8', u'o'}, // ø
        {u'\u0127', u'h'}, // ħ
    }};
    if (lower.size() != 1) return std::nullopt;
    for (const auto& [from, to] : foldExceptions)
        if (lower[0] == from) return to;
    return std::nullopt;
}

// Tries the strongest folding first and steps back when the result is not one cluster. É becomes
// é, then e plus U+0301, then e. The letters of foldException are handled before decomposition,
// since stripping marks would leave them unchanged.
void foldInto(QStringView character, Units& result)
{
    if (character.size() == 1 && character[0].unicode() < 0x80) {
        result.clear();
        result.append(character[0].toLower().unicode());
        return;
    }
    Units lower;
    lowerInto(character, lower);
    if (const std::optional<char16_t> base = foldException(view(lower))) {
        result.clear();
        result.append(*base);
        return;
    }
    Units decomposed;
    nfdInto(view(lower), decomposed);
    Units stripped;
    stripInto(view(decomposed), stripped);
    // Stripping can leave nothing: the spacing acute U+00B4 is itself a diacritic and vanishes, so
    // the count is 0 and the unstripped form below is used.
    if (clusterCount(view(stripped)) == 1) {
        if (stripped.size() == decomposed.size())
            result = stripped;
        else
            nfdInto(view(stripped), result);
        return;
    }
    if (clusterCount(view(lower)) == 1) {
        result = decomposed;
        return;
    }
    nfdInto(character, result);
}

struct CharClass {
    bool alnum = false;
    bool lower = false;
    bool upper = false;
};

CharClass classifyCharacter(QStringView c)
{
    if (c.size() == 1 && c[0].unicode() < 0x80) {
        const char16_t u = c[0].unicode();
        const bool lo = u >= u'a' && u <= u'z';
        const bool up = u >= u'A' && u <= u'Z';
        return {lo || up || (u >= u'0' && u <= u'9'), lo, up};
    }
    const char32_t first = firstScalar(c);
    CharClass k;
    k.alnum = isLetterOrNumber(first);
    if (isSingleScalar(c)) {
        k.lower = u_hasBinaryProperty(UChar32(first), UCHAR_LOWERCASE);
        k.upper = u_hasBinaryProperty(UChar32(first), UCHAR_UPPERCASE);
    } else {
        // Unchanged by one mapping and changed by the other (so cased).
        Units mapped;
        // For e plus U+0301, lower-casing changes nothing and upper-casing does, so it is lower. A
        // digit plus a mark is changed by neither and gets no case.
        lowerInto(c, mapped);
        const bool lowerUnchanged = view(mapped) == c;
        upperInto(c, mapped);
        const bool upperUnchanged = view(mapped) == c;
        k.lower = lowerUnchanged && !upperUnchanged;
        k.upper = upperUnchanged && !lowerUnchanged;
    }
    return k;
}

bool isWhiteSpaceCharacter(QStringView c)
{
    return !c.isEmpty() && u_hasBinaryProperty(UChar32(firstScalar(c)), UCHAR_WHITE_SPACE);
}

void appendFolded(Characters& folded, QStringView c);

} // namespace

Text prepareText(const QString& text)
{
    Text p;
    p.typed = characters(text);
    if (isAsciiOnly(text)) {
        // One unit per character (but "\r\n"): the folded text shares the bounds.
        p.folded = Characters(text.toLower(), p.typed.bounds());
        // Word starts come from the typed text, because folding erases the case changes that mark
        // humps.
        p.starts = wordStarts(p.typed);
        return p;
    }
    p.folded.reserve(p.typed.units().size(), p.typed.size());
    for (qsizetype i = 0; i < p.typed.size(); ++i) {
        appendFolded(p.folded, p.typed[i]);
    }
    // Lets the query "open" equal the title "Open…" and score 100. From here folded may be one
    // shorter than typed, so positions taken from typed must be checked against folded.size().
    if (!p.folded.isEmpty() && p.folded.last() == u"\u2026") p.folded.removeLast();
    p.starts = wordStarts(p.typed);
    return p;
}

namespace {

// The scores of a query's words in one text, each worked out once: the
// match of the whole query and the per-word fallback both read them.
class WordScores {
public:
    WordScores() = default;
    // Keeps pointers, not copies: the text and the query must outlive this object and stay
    // unchanged, or the stored scores go stale.
    WordScores(const Text& text, const Query& query) : m_text(&text), m_query(&query), m_done(query.words.size(), false)
    {
        m_scores.resize(query.words.size());
    }

    const std::optional<Match>& operator()(qsizetype w)
    {
        if (!m_done[w]) {
            m_scores[w] = scoreWord(m_text->typed, m_text->folded, m_text->starts, m_query->words[w]);
            m_done[w] = true;
        }
        return m_scores[w];
    }

    std::optional<Match> phrase() const
    {
        return scoreWord(m_text->typed, m_text->folded, m_text->starts, m_query->phrase);
    }

private:
    const Text* m_text = nullptr;
    const Query* m_query = nullptr;
    // Kept apart from the scores because an empty optional is a valid result: a word that does not
    // match is not scored again.
    QVarLengthArray<bool, 4> m_done;
    QVarLengthArray<std::optional<Match>, 4> m_scores;
};

// A query with no words matches with score 0. Otherwise all words must occur in this text: for
// "New Message", the query "mes new" fails as a phrase and scores (70 + 80) / 2 = 75.
std::optional<Match> matchPrepared(WordScores& scores, const Query& query)
{
    if (query.words.isEmpty()) return Match{};
    if (query.words.size() >= 2) {
        std::optional<Match> phrase = scores.phrase();
        // Only an exact hit or one at a word start (100, 80 or 70) lets the phrase win; a phrase
        // found elsewhere (35) gives way to the average of the words.
        if (phrase && phrase->score > 55) return phrase;
    }
    double sum = 0;
    QList<Range> ranges;
    for (qsizetype w = 0; w < query.words.size(); ++w) {
        const std::optional<Match>& m = scores(w);
        if (!m) return std::nullopt;
        sum += m->score;
        ranges.append(m->ranges);
    }
    return Match{sum / double(query.words.size()), mergeRanges(std::move(ranges))};
}

std::optional<Match> matchPrepared(const Text& text, const Query& query)
{
    WordScores scores(text, query);
    return matchPrepared(scores, query);
}

// What matchPrepared gives for a query of word `w` alone.
std::optional<Match> matchWord(WordScores& scores, qsizetype w)
{
    const std::optional<Match>& m = scores(w);
    if (!m) return std::nullopt;
    return Match{m->score, mergeRanges(m->ranges)};
}

// Adds exactly one entry per call, whatever the folding yields, which keeps folded[i] paired with
// typed[i].
void appendFolded(Characters& folded, QStringView c)
{
    if (c.size() == 1 && c[0].unicode() < 0x80) {
        const QChar lower = c[0].toLower();
        folded.append(QStringView(&lower, 1));
    } else {
        Units units;
        foldInto(c, units);
        folded.append(view(units));
    }
}

} // namespace

bool Characters::equalsAt(qsizetype at, const Characters& other) const
{
    const qsizetype n = other.size();
    if (at < 0 || at + n > size()) return false;
    if (n == 0) return true;
    const qsizetype base = m_bounds[at];
    // Most candidate positions fail on their first unit.
    if (!other.m_units.isEmpty() && (base >= m_units.size() || m_units[base] != other.m_units[0])) return false;
    // Bounds are compared relative to the start, so equal units split into different characters do
    // not match. The check at j == n also proves that the unit range read below lies inside
    // m_units.
    for (qsizetype j = 1; j <= n; ++j)
        if (m_bounds[at + j] - base != other.m_bounds[j]) return false;
    return std::equal(other.m_units.cbegin(), other.m_units.cend(), m_units.cbegin() + base);
}

Characters characters(const QString& text)
{
    QList<qsizetype> bounds;
    bounds.reserve(text.size() + 1);
    // The leading 0 is there even for an empty text, whose size() is then 0.
    bounds.append(0);
    forEachCluster(text, [&](qsizetype, qsizetype end) { bounds.append(end); });
    return Characters(text, std::move(bounds));
}

// Does not decompose first: a separate U+0301 is removed, but a precomposed é stays as it is.
QString stripMarks(QStringView text)
{
    Units out;
    stripInto(text, out);
    return view(out).toString();
}

QString fold(QStringView character)
{
    Units folded;
    foldInto(character, folded);
    return view(folded).toString();
}

Characters foldCharacters(const QString& text)
{
    const Characters typed = characters(text);
    Characters folded;
    folded.reserve(typed.units().size(), typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) appendFolded(folded, typed[i]);
    return folded;
}

// Runs of white space yield no empty words, and a blank query yields an empty list, which match
// and best answer with score 0.
QList<Characters> words(QStringView query)
{
    const Characters folded = foldCharacters(query.toString());
    QList<Characters> result;
    Characters current;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const QStringView c = folded[i];
        if (isWhiteSpaceCharacter(c)) {
            // The exchange leaves a fresh object with its leading 0 bound; a merely moved-from one
            // could lack it, and size() depends on it.
            if (!current.isEmpty()) result.append(std::exchange(current, Characters{}));
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty()) result.append(std::move(current));
    return result;
}

// The result is ascending without duplicates, which scoreWord relies on. "openURL v2" gives 0, 4
// and 8: U follows a lower-case letter, R follows an upper-case one, and 2 follows a letter.
QList<qsizetype> wordStarts(const Characters& typed)
{
    QList<qsizetype> starts;
    CharClass previous;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const CharClass k = classifyCharacter(typed[i]);
        if (k.alnum && (i == 0 || !previous.alnum || (previous.lower && k.upper))) starts.append(i);
        previous = k;
    }
    return starts;
}

// Tries the kinds of hit from best to worst and returns the first: whole text 100, first word
// start 80, other word start 70, initials 55, anywhere 35. Reordering the steps would change the
// scores.
std::optional<Match> scoreWord(const Characters& typed, const Characters& folded,
                               const QList<qsizetype>& starts, const Characters& word)
{
    const qsizetype len = word.size();
    // The range spans typed, not folded, so a cut ellipsis is covered as well.
    if (folded == word) return Match{100, {Range{0, typed.size()}}};

    for (qsizetype s : starts) {
        if (s + len > folded.size()) continue;
        // The first start need not be position 0: in "(New)" it is 1, and "new" still scores 80.
        if (folded.equalsAt(s, word)) return Match{s == starts.first() ? 80.0 : 70.0, {Range{s, s + len}}};
    }

    // Each character of the word must begin a word of the text, in order, though words may be
    // skipped: "nw" in "New Chat Window" (starts 0, 4, 9) hits 0 and 9.
    if (len >= 2 && starts.size() >= len) {
        QList<Range> ranges;
        qsizetype cursor = 0;
        bool found = true;
        for (qsizetype j = 0; j < len && found; ++j) {
            found = false;
            // The cursor is not reset between characters, so no start serves two of them. Taking
            // the earliest fitting start is enough to find a full sequence if one exists.
            for (; cursor < starts.size(); ++cursor) {
                const qsizetype s = starts[cursor];
                if (s < folded.size() && folded[s] == word[j]) {
                    ranges.append(Range{s, s + 1});
                    ++cursor;
                    found = true;
                    break;
                }
            }
        }
        if (found) return Match{55, ranges};
    }

    // Most positions fail on their first unit: test it here, in one loop.
    const QList<qsizetype>& bounds = folded.bounds();
    const QString& units = folded.units();
    const qsizetype unitCount = units.size();
    const QChar* data = units.constData();
    const std::optional<QChar> first = word.units().isEmpty() ? std::nullopt : std::optional<QChar>(word.units()[0]);
    // The leftmost hit wins: "name" in "Rename" gives the range 2 to 6.
    for (qsizetype i = 0; i + len <= folded.size(); ++i) {
        if (first && (bounds[i] >= unitCount || data[bounds[i]] != *first)) continue;
        if (folded.equalsAt(i, word)) return Match{35, {Range{i, i + len}}};
    }
    return std::nullopt;
}

QList<Range> mergeRanges(QList<Range> ranges)
{
    // Once sorted by lower end, each range need only be compared with the last merged one.
    // Touching ranges join too: 4 to 7, 0 to 3 and 3 to 5 become 0 to 7.
    std::stable_sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.lower < b.lower; });
    QList<Range> merged;
    for (const Range& r : ranges) {
        if (!merged.isEmpty() && merged.last().upper >= r.lower)
            merged.last().upper = std::max(merged.last().upper, r.upper);
        else
            merged.append(r);
    }
    return merged;
}

Query prepare(QStringView query)
{
    Query q;
    q.words = words(query);
    for (qsizetype i = 0; i < q.words.size(); ++i) {
        // One blank joins the words whatever was typed between them, so extra blanks in the query
        // do not spoil a phrase hit.
        if (i > 0) q.phrase.append(u" ");
        const Characters& w = q.words[i];
        for (qsizetype j = 0; j < w.size(); ++j) q.phrase.append(w[j]);
    }
    return q;
}

std::optional<Match> match(const QString& text, QStringView query) { return match(text, prepare(query)); }

std::optional<Match> match(const QString& text, const Query& query)
{
    if (query.words.isEmpty()) return Match{};
    return matchPrepared(prepareText(text), query);
}

std::optional<Match> best(const QString& title, const QStringList& keywords, QStringView query)
{
    return best(title, keywords, prepare(query));
}

std::optional<Match> best(const QString& title, const QStringList& keywords, const Query& query)
{
    if (query.words.isEmpty()) return Match{};
    return best(candidate(title, keywords), query);
}

Candidate candidate(const QString& title, const QStringList& keywords)
{
    Candidate c{prepareText(title), {}};
    c.keywords.reserve(keywords.size());
    for (const QString& keyword : keywords) c.keywords.append(prepareText(keyword));
    return c;
}

std::optional<Match> best(const Candidate& candidate, const Query& query)
{
    if (query.words.isEmpty()) return Match{};

    WordScores title(candidate.title, query);
    QVarLengthArray<WordScores, 4> keywords;
    keywords.reserve(candidate.keywords.size());
    for (const Text& keyword : candidate.keywords) keywords.append(WordScores(keyword, query));

    std::optional<Match> m = matchPrepared(title, query);
    for (WordScores& keyword : keywords) {
        const std::optional<Match> k = matchPrepared(keyword, query);
        if (!k) continue;
        const double c = 0.8 * k->score;
        // Strictly greater, so a tie keeps the title's match and its ranges. An exact keyword (0.8
        // × 100 = 80) beats a title hit of 70 but not one of 80. The ranges are empty because
        // positions in a keyword mean nothing in the title.
        if (!m || c > m->score) m = Match{c, {}};
    }
    if (m) return m;

    // With a single word the fallback would only repeat the tests that just failed.
    if (query.words.size() < 2) return std::nullopt;
    double sum = 0;
    QList<Range> ranges;
    // Lets the words be spread over title and keywords. With title "New Chat" and keyword
    // "conversation", "new conv" scores 80 for each word, so 0.8 × 80 = 64, with a range for "New"
    // only.
    for (qsizetype w = 0; w < query.words.size(); ++w) {
        const std::optional<Match> inTitle = matchWord(title, w);
        double fieldScore = inTitle ? inTitle->score : -1;
        for (WordScores& keyword : keywords)
            if (const std::optional<Match> k = matchWord(keyword, w)) fieldScore = std::max(fieldScore, k->score);
        if (fieldScore < 0) return std::nullopt;
        sum += fieldScore;
        if (inTitle) ranges.append(inTitle->ranges);
    }
    return Match{0.8 * (sum / double(query.words.size())), mergeRanges(std::move(ranges))};
}

namespace {

// The score most rows share, guessed from a few spread over the list: with no
// query, or a short one, most rows score the same and need not move.
double commonScore(const std::vector<detail::Order>& order)
{
    constexpr size_t samples = 15;
    std::array<double, samples> seen{};
    const size_t n = std::min(samples, order.size());
    // Spreads the samples evenly: 150 rows are read at 0, 10 and so on up to 140. A wrong guess
    // costs time only, not the order.
    for (size_t k = 0; k < n; ++k) seen[k] = order[k * order.size() / n].score;
    size_t bestCount = 0;
    double best = seen[0];
    for (size_t k = 0; k < n; ++k) {
        const size_t count = size_t(std::count(seen.begin(), seen.begin() + qsizetype(n), seen[k]));
        if (count > bestCount) {
            bestCount = count;
            best = seen[k];
        }
    }
    return best;
}

} // namespace

// Expects `order` to arrive in slot order, as ranked builds it, because the partition keeps rows
// with the common score in the order they came.
void detail::sortByScore(std::vector<Order>& order)
{
    const auto before = [](const Order& a, const Order& b) {
        return a.score > b.score || (a.score == b.score && a.slot < b.slot);
    };
    if (std::is_sorted(order.begin(), order.end(), before)) return;
    // The rows with the common score keep their order; only the others are
    // sorted, then all three parts are put together.
    const double common = commonScore(order);
    std::vector<Order> above, below;
    size_t equal = 0;
    for (const Order& o : order) {
        if (o.score > common) above.push_back(o);
        else if (o.score < common) below.push_back(o);
        else order[equal++] = o;
    }
    std::sort(above.begin(), above.end(), before);
    std::sort(below.begin(), below.end(), before);
    // The equal part moves first, or copying `above` would overwrite it; it moves backward because
    // source and destination can overlap. Scores 0, 80, 0, 35, 0 with common score 0 give two
    // above and three equal, which move to 2 through 4.
    std::move_backward(order.begin(), order.begin() + qsizetype(equal), order.begin() + qsizetype(above.size() + equal));
    std::copy(above.begin(), above.end(), order.begin());
    std::copy(below.begin(), below.end(), order.begin() + qsizetype(above.size() + equal));
}

} // namespace QuorvelKit::PaletteMatch
