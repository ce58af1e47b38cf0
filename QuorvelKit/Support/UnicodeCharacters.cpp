/*
 * Splits text into user-perceived characters and changes its case or normal form through ICU. The
 * cluster walk settles plain ASCII itself and hands ICU only the stretches around other
 * characters, passing each range to a visitor that ends the walk by returning false. The mapping
 * functions share one helper that sizes the output buffer and returns the source unchanged when
 * ICU fails.
 */
#include "Support/UnicodeCharacters.h"

#include <QVarLengthArray>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace QuorvelKit::UnicodeCharacters {

namespace {

const UChar* uchars(QStringView s) { return reinterpret_cast<const UChar*>(s.utf16()); }

// One character break iterator per thread; creating one is the costly part.
icu::BreakIterator* characterIterator()
{
    // Per thread because an iterator holds its current text and position. If creation fails, the
    // null pointer is kept for the rest of the thread, so callers must check for it.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) it.reset();
        return it;
    }();
    return iterator.get();
}

// Between two ASCII units there is always a cluster boundary, except in "\r\n".
bool certainBoundary(QStringView text, qsizetype j)
{
    const char16_t a = text[j - 1].unicode();
    const char16_t b = text[j].unicode();
    return a < 0x80 && b < 0x80 && !(a == u'\r' && b == u'\n');
}

// The clusters of `text` (found at `offset` of the whole) through ICU; false
// when a visit ended the walk.
bool icuClusters(QStringView text, qsizetype offset, ClusterVisit visit, void* context)
{
    icu::BreakIterator* it = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, uchars(text), text.size(), &status);
    if (it != nullptr && U_SUCCESS(status)) it->setText(&ut, status);
    if (it == nullptr || U_FAILURE(status)) {
        utext_close(&ut);
        // Without ICU each UTF-16 unit counts as a cluster, so the walk still covers the text,
        // though a surrogate pair comes out as two.
        for (qsizetype i = 0; i < text.size(); ++i)
            if (!visit(context, offset + i, offset + i + 1)) return false;
        return true;
    }
    qsizetype begin = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next()) {
        // ICU counts from the start of the stretch, so offset turns its positions into those of
        // the whole text.
        if (!visit(context, offset + begin, offset + qsizetype(end))) {
            utext_close(&ut);
            return false;
        }
        begin = end;
    }
    utext_close(&ut);
    return true;
}

template <typename Fn>
QString mapped(QStringView source, Fn&& fn)
{
    if (source.isEmpty()) return QString();
    // A first guess of three times the source plus four, but at least 64 units: 10 units get 64,
    // 30 get 94.
    QVarLengthArray<char16_t, 64> out(std::max<qsizetype>(source.size() * 3 + 4, 64));
    UErrorCode status = U_ZERO_ERROR;
    int32_t len = fn(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), uchars(source),
                     int32_t(source.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(len);
        // The failed call left the needed length in len. The status must be cleared, since ICU
        // functions return at once when handed a failure.
        status = U_ZERO_ERROR;
        len = fn(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), uchars(source), int32_t(source.size()),
                 &status);
    }
    if (U_FAILURE(status)) return source.toString();
    return QString(reinterpret_cast<const QChar*>(out.data()), len);
}

} // namespace

QString lowercased(QStringView text)
{
    return mapped(text, [](UChar* d, int32_t cap, const UChar* s, int32_t len, UErrorCode* st) {
        // The empty locale name is the root locale, so the result does not vary with the user's
        // language, such as Turkish with its dotless i.
        return u_strToLower(d, cap, s, len, "", st);
    });
}

QString uppercased(QStringView text)
{
    return mapped(text, [](UChar* d, int32_t cap, const UChar* s, int32_t len, UErrorCode* st) {
        return u_strToUpper(d, cap, s, len, "", st);
    });
}

QString decomposed(QStringView text)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status)) return text.toString();
    // Only a certain yes takes this short way; a maybe is normalized in full.
    if (unorm2_quickCheck(nfd, uchars(text), int32_t(text.size()), &status) == UNORM_YES && U_SUCCESS(status))
        return text.toString();
    return mapped(text, [nfd](UChar* d, int32_t cap, const UChar* s, int32_t len, UErrorCode* st) {
        return unorm2_normalize(nfd, s, len, d, cap, st);
    });
}

char32_t firstScalar(QStringView c)
{
    if (c.isEmpty()) return 0;
    if (c.size() >= 2 && c[0].isHighSurrogate() && c[1].isLowSurrogate()) return QChar::surrogateToUcs4(c[0], c[1]);
    return c[0].unicode();
}

bool isLetterOrNumber(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)
        || u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

void walkClusters(QStringView text, ClusterVisit visit, void* context)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i].unicode() < 0x80 && (i + 1 == n || text[i + 1].unicode() < 0x80)) {
            const qsizetype len = (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
            if (!visit(context, i, i + len)) return;
            i += len;
            continue;
        }
        // Extends the stretch to the next certain boundary. In "ab", U+0301, "cd" the "a" is
        // visited directly; "b" starts a stretch that ends between "c" and "d", ICU splits it into
        // "b" with its accent and "c", and "d" is again plain ASCII.
        qsizetype j = i + 1;
        while (j < n && !certainBoundary(text, j)) ++j;
        if (!icuClusters(text.mid(i, j - i), i, visit, context)) return;
        i = j;
    }
}

QString firstCharacters(const QString& text, qsizetype count)
{
    if (count <= 0) return QString();
    const qsizetype n = text.size();
    if (n <= count) return text; // never more clusters than units
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        qsizetype i = 0;
        // CR LF counts as one character: a count of 2 on "a", CR, LF, "b" moves i to 1 and then 3,
        // keeping the pair whole.
        for (qsizetype k = 0; k < count && i < n; ++k)
            i += (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        return text.left(i);
    }
    qsizetype end = 0;
    qsizetype taken = 0;
    forEachCluster(text, [&](qsizetype, qsizetype clusterEnd) {
        end = clusterEnd;
        // False at the count-th cluster ends the walk, so the rest of a long text is not visited.
        return ++taken < count;
    });
    return text.left(end);
}

QString lastCharacters(const QString& text, qsizetype count)
{
    if (count <= 0) return QString();
    if (text.size() <= count) return text; // never more clusters than units
    // The start of every cluster, in order; the answer starts at the
    // count-th from the end. A ring of `count` starts keeps memory bounded.
    std::vector<qsizetype> starts(size_t(count), 0);
    qsizetype seen = 0;
    forEachCluster(text, [&](qsizetype begin, qsizetype) { starts[size_t(seen++ % count)] = begin; });
    if (seen <= count) return text;
    // Once the ring has wrapped, slot seen % count holds its oldest start. Five one-unit clusters
    // with a count of 2 leave 4 and 3 in the slots, and 5 % 2 = 1 picks 3, where the last two
    // begin.
    return text.sliced(starts[size_t(seen % count)]);
}

} // namespace QuorvelKit::UnicodeCharacters
