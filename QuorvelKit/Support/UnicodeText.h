#pragma once

#include "Coding/Record.h"

#include <QString>

#include <compare>
#include <cstddef>

namespace QuorvelKit {

// The text rules of the agent-activity values: canonically equivalent texts
// are equal and hash alike (the codec's NFC rule), and order is the
// code-point order of the NFC forms, which for ASCII is byte order. Texts
// themselves keep the code points they were given.
namespace UnicodeText {

inline bool equal(const QString& a, const QString& b) { return QuorvelAPI::rec::textEqual(a, b); }
inline size_t hash(const QString& s, size_t seed = 0) { return QuorvelAPI::rec::textHash(s, seed); }
std::strong_ordering compare(const QString& a, const QString& b);
// The length of a text in UTF-8 bytes.
inline qint64 utf8Length(const QString& s) { return s.toUtf8().size(); }
// What a text costs a cache: two bytes for each of its UTF-8 bytes.
inline qint64 cacheCost(const QString& s) { return 2 * utf8Length(s); }

} // namespace UnicodeText

// Function objects for standard containers and algorithms.
struct UnicodeTextHash {
    size_t operator()(const QString& s) const { return UnicodeText::hash(s); }
};
struct UnicodeTextEqual {
    bool operator()(const QString& a, const QString& b) const { return UnicodeText::equal(a, b); }
};
struct UnicodeTextLess {
    bool operator()(const QString& a, const QString& b) const { return UnicodeText::compare(a, b) < 0; }
};

} // namespace QuorvelKit
