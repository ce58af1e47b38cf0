#pragma once

#include <QString>
#include <QStringView>

#include <type_traits>

// Character-level Unicode services shared by name matching, branch patterns,
// the palette's scoring and the log readers: full lower-case mapping of the
// root locale (never the process locale), grapheme clusters through one
// character break iterator per thread, and character properties.
namespace QuorvelKit::UnicodeCharacters {

// Full lower-case mapping with the root locale: "İ" becomes "i" + U+0307 and
// "I" stays "i" whatever the process locale.
QString lowercased(QStringView text);
// Full upper-case mapping with the root locale.
QString uppercased(QStringView text);

// Canonical decomposition (NFD); `text` itself when it is already decomposed.
QString decomposed(QStringView text);

// The first code point of `text` (0 when empty).
char32_t firstScalar(QStringView text);

// Alphabetic, or of a numeric type.
bool isLetterOrNumber(char32_t c);

// The first `count` grapheme clusters of `text` (user-perceived characters);
// the whole text when it has no more.
QString firstCharacters(const QString& text, qsizetype count);
// The last `count` grapheme clusters of `text`; the whole text when it has
// no more.
QString lastCharacters(const QString& text, qsizetype count);

// Calls visit(begin, end) for each grapheme cluster of `text` in UTF-16
// offsets, in order; a visit that returns false ends the walk. ASCII runs
// are split directly, the rest through the break iterator.
using ClusterVisit = bool (*)(void* context, qsizetype begin, qsizetype end);
void walkClusters(QStringView text, ClusterVisit visit, void* context);

template <typename Visit>
void forEachCluster(QStringView text, Visit&& visit)
{
    using V = std::remove_reference_t<Visit>;
    walkClusters(
        text,
        [](void* context, qsizetype begin, qsizetype end) {
            V& v = *static_cast<V*>(context);
            if constexpr (std::is_void_v<decltype(v(begin, end))>) {
                v(begin, end);
                return true;
            } else {
                return static_cast<bool>(v(begin, end));
            }
        },
        const_cast<void*>(static_cast<const void*>(&visit)));
}

} // namespace QuorvelKit::UnicodeCharacters
