#include "QuickEntry/PaletteMatch.h"

#include <QHash>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <memory>

namespace QuorvelKit::PaletteMatch {

namespace {

const UChar* uchars(QStringView s) { return reinterpret_cast<const UChar*>(s.utf16()); }

bool isAscii(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

char32_t firstScalar(QStringView c)
{
    if (c.isEmpty()) return 0;
    if (c.size() >= 2 && c[0].isHighSurrogate() && c[1].isLowSurrogate())
        return QChar::surrogateToUcs4(c[0], c[1]);
    return c[0].unicode();
}

bool isSingleScalar(QStringView c)
{
    return c.size() == 1 || (c.size() == 2 && c[0].isHighSurrogate() && c[1].isLowSurrogate());
}

// One character break iterator per thread; creating one is the costly part.
icu::BreakIterator* characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) it.reset();
        return it;
    }();
    return iterator.get();
}

// Calls `visit(begin, end)` for each grapheme cluster, in UTF-16 offsets.
template <typename Emit>
void forEachCluster(QStringView text, Emit&& visit)
{
    const qsizetype n = text.size();
    if (n == 0) return;
    if (isAscii(text)) {
        for (qsizetype i = 0; i < n;) {
            const qsizetype len = (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
            visit(i, i + len);
            i += len;
        }
        return;
    }
    icu::BreakIterator* it = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUChars(nullptr, uchars(text), n, &status);
    if (it == nullptr || U_FAILURE(status)) {
        utext_close(ut);
        for (qsizetype i = 0; i < n; ++i) visit(i, i + 1);
        return;
    }
    it->setText(ut, status);
    qsizetype begin = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next()) {
        visit(begin, qsizetype(end));
        begin = end;
    }
    utext_close(ut);
}

qsizetype clusterCount(QStringView text)
{
    if (text.isEmpty()) return 0;
    if (isSingleScalar(text)) return 1;
    qsizetype count = 0;
    forEachCluster(text, [&](qsizetype, qsizetype) { ++count; });
    return count;
}

QString fromUChars(const std::u16string& s) { return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size())); }

template <typename Fn>
QString caseMap(QStringView text, Fn&& fn)
{
    std::u16string out(size_t(text.size()) + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t len = fn(out.data(), int32_t(out.size()), uchars(text), int32_t(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(size_t(len), u'\0');
        status = U_ZERO_ERROR;
        len = fn(out.data(), int32_t(out.size()), uchars(text), int32_t(text.size()), &status);
    }
    if (U_FAILURE(status)) return text.toString();
    out.resize(size_t(len));
    return fromUChars(out);
}

QString toLower(QStringView text)
{
    return caseMap(text, [](UChar* d, int32_t cap, const UChar* s, int32_t len, UErrorCode* st) {
        return u_strToLower(d, cap, s, len, "", st);
    });
}

QString toUpper(QStringView text)
{
    return caseMap(text, [](UChar* d, int32_t cap, const UChar* s, int32_t len, UErrorCode* st) {
        return u_strToUpper(d, cap, s, len, "", st);
    });
}

QString nfd(QStringView text)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* norm = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status)) return text.toString();
    if (unorm2_isNormalized(norm, uchars(text), int32_t(text.size()), &status) && U_SUCCESS(status))
        return text.toString();
    status = U_ZERO_ERROR;
    std::u16string out(size_t(text.size()) * 3 + 4, u'\0');
    int32_t len = unorm2_normalize(norm, uchars(text), int32_t(text.size()), out.data(), int32_t(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(size_t(len), u'\0');
        status = U_ZERO_ERROR;
        len = unorm2_normalize(norm, uchars(text), int32_t(text.size()), out.data(), int32_t(out.size()), &status);
    }
    if (U_FAILURE(status)) return text.toString();
    out.resize(size_t(len));
    return fromUChars(out);
}

const QHash<QString, QString>& foldExceptions()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("đ"), QStringLiteral("d")},
        {QStringLiteral("ł"), QStringLiteral("l")},
        {QStringLiteral("ø"), QStringLiteral("o")},
        {QStringLiteral("ħ"), QStringLiteral("h")},
    };
    return table;
}

bool isLetterOrNumber(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)
        || u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

struct CharClass {
    bool alnum = false;
    bool lower = false;
    bool upper = false;
};

CharClass classify(QStringView c)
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
        const bool lowerUnchanged = toLower(c) == c;
        const bool upperUnchanged = toUpper(c) == c;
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

// A text ready for scoring: characters as typed, folded (ellipsis cut), word starts.
struct Prepared {
    Characters typed;
    Characters folded;
    QList<qsizetype> starts;
};

Prepared prepareText(QStringView text)
{
    Prepared p;
    p.typed = characters(text);
    p.folded.reserve(p.typed.units().size(), p.typed.size());
    for (qsizetype i = 0; i < p.typed.size(); ++i) {
        appendFolded(p.folded, p.typed[i]);
    }
    if (!p.folded.isEmpty() && p.folded.last() == u"\u2026") p.folded.removeLast();
    p.starts = wordStarts(p.typed);
    return p;
}

std::optional<Match> matchPrepared(const Prepared& text, const Query& query)
{
    if (query.words.isEmpty()) return Match{};
    if (query.words.size() >= 2) {
        std::optional<Match> phrase = scoreWord(text.typed, text.folded, text.starts, query.phrase);
        if (phrase && phrase->score > 55) return phrase;
    }
    double sum = 0;
    QList<Range> ranges;
    for (const Characters& word : query.words) {
        std::optional<Match> m = scoreWord(text.typed, text.folded, text.starts, word);
        if (!m) return std::nullopt;
        sum += m->score;
        ranges.append(m->ranges);
    }
    return Match{sum / double(query.words.size()), mergeRanges(std::move(ranges))};
}

Query singleWord(const Characters& word) { return Query{{word}, word}; }

void appendFolded(Characters& folded, QStringView c)
{
    if (c.size() == 1 && c[0].unicode() < 0x80) {
        const QChar lower = c[0].toLower();
        folded.append(QStringView(&lower, 1));
    } else {
        folded.append(fold(c));
    }
}

} // namespace

bool Characters::equalsAt(qsizetype at, const Characters& other) const
{
    const qsizetype n = other.size();
    if (at < 0 || at + n > size()) return false;
    const qsizetype base = m_bounds[at];
    for (qsizetype j = 1; j <= n; ++j)
        if (m_bounds[at + j] - base != other.m_bounds[j]) return false;
    return QStringView(m_units).mid(base, m_bounds[at + n] - base) == QStringView(other.m_units);
}

Characters Characters::fromList(const QStringList& characters)
{
    Characters result;
    for (const QString& c : characters) result.append(c);
    return result;
}

QStringList Characters::toList() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) list.append((*this)[i].toString());
    return list;
}

Characters characters(QStringView text)
{
    Characters result;
    result.reserve(text.size(), text.size());
    forEachCluster(text, [&](qsizetype begin, qsizetype end) { result.append(text.mid(begin, end - begin)); });
    return result;
}

QString stripMarks(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QStringView scalar = text.mid(i, len);
        const UChar32 c = UChar32(firstScalar(scalar));
        if (!u_hasBinaryProperty(c, UCHAR_DIACRITIC) || u_hasBinaryProperty(c, UCHAR_ALPHABETIC))
            out.append(scalar);
        i += len;
    }
    return out;
}

QString fold(QStringView character)
{
    if (character.size() == 1 && character[0].unicode() < 0x80) return QString(character[0].toLower());
    const QString lower = toLower(character);
    const auto& exceptions = foldExceptions();
    if (auto it = exceptions.constFind(lower); it != exceptions.constEnd()) return it.value();
    const QString decomposed = nfd(lower);
    const QString stripped = stripMarks(decomposed);
    if (clusterCount(stripped) == 1)
        return stripped.size() == decomposed.size() ? stripped : nfd(stripped);
    if (clusterCount(lower) == 1) return decomposed;
    return nfd(character);
}

Characters foldCharacters(QStringView text)
{
    const Characters typed = characters(text);
    Characters folded;
    folded.reserve(typed.units().size(), typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) appendFolded(folded, typed[i]);
    return folded;
}

QList<Characters> words(QStringView query)
{
    const Characters folded = foldCharacters(query);
    QList<Characters> result;
    Characters current;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const QStringView c = folded[i];
        if (isWhiteSpaceCharacter(c)) {
            if (!current.isEmpty()) result.append(std::exchange(current, Characters{}));
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty()) result.append(std::move(current));
    return result;
}

QList<qsizetype> wordStarts(const Characters& typed)
{
    QList<qsizetype> starts;
    CharClass previous;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const CharClass k = classify(typed[i]);
        if (k.alnum && (i == 0 || !previous.alnum || (previous.lower && k.upper))) starts.append(i);
        previous = k;
    }
    return starts;
}

std::optional<Match> scoreWord(const Characters& typed, const Characters& folded,
                               const QList<qsizetype>& starts, const Characters& word)
{
    const qsizetype len = word.size();
    if (folded == word) return Match{100, {Range{0, typed.size()}}};

    for (qsizetype s : starts) {
        if (s + len > folded.size()) continue;
        if (folded.equalsAt(s, word)) return Match{s == starts.first() ? 80.0 : 70.0, {Range{s, s + len}}};
    }

    if (len >= 2 && starts.size() >= len) {
        QList<Range> ranges;
        qsizetype cursor = 0;
        bool found = true;
        for (qsizetype j = 0; j < len && found; ++j) {
            found = false;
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

    for (qsizetype i = 0; i + len <= folded.size(); ++i)
        if (folded.equalsAt(i, word)) return Match{35, {Range{i, i + len}}};
    return std::nullopt;
}

QList<Range> mergeRanges(QList<Range> ranges)
{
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
        if (i > 0) q.phrase.append(u" ");
        const Characters& w = q.words[i];
        for (qsizetype j = 0; j < w.size(); ++j) q.phrase.append(w[j]);
    }
    return q;
}

std::optional<Match> match(QStringView text, QStringView query) { return match(text, prepare(query)); }

std::optional<Match> match(QStringView text, const Query& query)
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

    const Prepared preparedTitle = prepareText(title);
    QList<Prepared> preparedKeywords;
    preparedKeywords.reserve(keywords.size());
    for (const QString& keyword : keywords) preparedKeywords.append(prepareText(keyword));

    std::optional<Match> m = matchPrepared(preparedTitle, query);
    for (const Prepared& keyword : preparedKeywords) {
        const std::optional<Match> k = matchPrepared(keyword, query);
        if (!k) continue;
        const double c = 0.8 * k->score;
        if (!m || c > m->score) m = Match{c, {}};
    }
    if (m) return m;

    if (query.words.size() < 2) return std::nullopt;
    double sum = 0;
    QList<Range> ranges;
    for (const Characters& word : query.words) {
        const Query one = singleWord(word);
        const std::optional<Match> inTitle = matchPrepared(preparedTitle, one);
        double fieldScore = inTitle ? inTitle->score : -1;
        for (const Prepared& keyword : preparedKeywords)
            if (const std::optional<Match> k = matchPrepared(keyword, one)) fieldScore = std::max(fieldScore, k->score);
        if (fieldScore < 0) return std::nullopt;
        sum += fieldScore;
        if (inTitle) ranges.append(inTitle->ranges);
    }
    return Match{0.8 * (sum / double(query.words.size())), mergeRanges(std::move(ranges))};
}

} // namespace QuorvelKit::PaletteMatch
