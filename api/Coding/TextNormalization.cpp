#include "Coding/TextNormalization.h"

#include <QHashFunctions>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstring>

namespace QuorvelAPI::Text {

namespace {

const icu::Normalizer2* nfcInstance()
{
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return instance;
}

// Read-only ICU view of UTF-16 text (no copy).
icu::UnicodeString alias(QStringView s)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()));
}

// The NFC form as UTF-16; `fallback` holds a normalized copy when one was
// needed, and the returned view points either into it or into `s`.
QStringView nfcView(QStringView s, QString& fallback)
{
    if (isAscii(s)) return s;
    const icu::Normalizer2* n = nfcInstance();
    if (!n) return s;
    const icu::UnicodeString source = alias(s);
    UErrorCode status = U_ZERO_ERROR;
    // "Maybe" from the quick check falls through to a full normalization.
    if (n->quickCheck(source, status) == UNORM_YES && U_SUCCESS(status)) return s;
    status = U_ZERO_ERROR;
    icu::UnicodeString out;
    n->normalize(source, out, status);
    if (U_FAILURE(status)) return s;
    fallback = QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
    return fallback;
}

char32_t codePointAt(QStringView s, qsizetype& i)
{
    const char16_t c = s[i].unicode();
    ++i;
    if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode())) {
        const char16_t low = s[i].unicode();
        ++i;
        return QChar::surrogateToUcs4(c, low);
    }
    return c;
}

} // namespace

bool isAscii(QStringView s) noexcept
{
    const char16_t* p = s.utf16();
    for (qsizetype i = 0, n = s.size(); i < n; ++i) {
        if (p[i] >= 0x80) return false;
    }
    return true;
}

QString nfc(const QString& s)
{
    QString copy;
    const QStringView v = nfcView(s, copy);
    if (v.data() == s.constData()) return s;
    return copy;
}

bool equal(QStringView a, QStringView b)
{
    if (isAscii(a) && isAscii(b)) return a == b;
    QString ca, cb;
    return nfcView(a, ca) == nfcView(b, cb);
}

std::strong_ordering compare(QStringView a, QStringView b)
{
    QString ca, cb;
    const QStringView x = nfcView(a, ca);
    const QStringView y = nfcView(b, cb);
    // UTF-16 unit order differs from code-point order once surrogates meet
    // U+E000…U+FFFF, so compare whole code points.
    qsizetype i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        const char32_t cx = codePointAt(x, i);
        const char32_t cy = codePointAt(y, j);
        if (cx != cy) return cx < cy ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    const bool xLeft = i < x.size();
    const bool yLeft = j < y.size();
    if (xLeft == yLeft) return std::strong_ordering::equal;
    return xLeft ? std::strong_ordering::greater : std::strong_ordering::less;
}

size_t hash(QStringView s, size_t seed)
{
    QString copy;
    return qHash(nfcView(s, copy), seed);
}

} // namespace QuorvelAPI::Text
