/*
 * Orders two texts by the code points of their NFC forms. Two ASCII texts are compared directly,
 * since normalization leaves ASCII unchanged and its unit order is its code-point order. Other
 * texts are normalized first and then walked in step, one code point at a time.
 */
#include "Support/UnicodeText.h"

#include <QStringView>

namespace QuorvelKit::UnicodeText {

namespace {

bool isAscii(const QString& s)
{
    for (const QChar c : s) {
        if (c.unicode() >= 0x80) return false;
    }
    return true;
}

char32_t nextCodePoint(QStringView s, qsizetype& i)
{
    const char16_t c = s[i++].unicode();
    // An unpaired surrogate falls through and is returned as its own value, so malformed text
    // still advances and compares.
    if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
        return QChar::surrogateToUcs4(c, s[i++].unicode());
    return c;
}

std::strong_ordering order(int c)
{
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

} // namespace

std::strong_ordering compare(const QString& a, const QString& b)
{
    if (isAscii(a) && isAscii(b)) return order(QStringView(a).compare(QStringView(b)));
    const QString x = a.normalized(QString::NormalizationForm_C);
    const QString y = b.normalized(QString::NormalizationForm_C);
    // UTF-16 unit order differs from code-point order once surrogates meet
    // U+E000…U+FFFF, so compare whole code points.
    qsizetype i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        const char32_t cx = nextCodePoint(x, i);
        const char32_t cy = nextCodePoint(y, j);
        if (cx != cy) return cx < cy ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // One text is now used up: the one with units left is greater, so "a" sorts before "ab".
    return (x.size() - i > 0) <=> (y.size() - j > 0);
}

} // namespace QuorvelKit::UnicodeText
