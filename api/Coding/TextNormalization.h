#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstddef>

namespace QuorvelAPI {

// Unicode text comparison: canonically equivalent texts are equal and hash
// alike, and order is the code-point order of their NFC forms. Pure-ASCII
// texts (already NFC) take a fast path without ICU. The texts themselves are
// never changed: a value keeps the code points it was given.
namespace Text {

bool isAscii(QStringView s) noexcept;

// The NFC form of `s`; `s` itself when it already is NFC.
QString nfc(const QString& s);

bool equal(QStringView a, QStringView b);

// Code-point order of the NFC forms (for ASCII: plain byte order).
std::strong_ordering compare(QStringView a, QStringView b);

// Equal for canonically equivalent texts.
size_t hash(QStringView s, size_t seed = 0);

} // namespace Text

// Function objects for standard containers keyed by text.
struct TextHash {
    size_t operator()(QStringView s) const { return Text::hash(s); }
};
struct TextEqual {
    bool operator()(QStringView a, QStringView b) const { return Text::equal(a, b); }
};
struct TextLess {
    bool operator()(QStringView a, QStringView b) const { return Text::compare(a, b) < 0; }
};

} // namespace QuorvelAPI
