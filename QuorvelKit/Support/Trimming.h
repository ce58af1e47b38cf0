#pragma once

#include <QString>

namespace QuorvelKit {

// The text without white space and line breaks at either end (Unicode
// separators, tab, line feed through carriage return, next line). The one
// trim for descriptions and names the user typed.
inline QString trimmingWhitespaceAndNewlines(const QString& text) { return text.trimmed(); }

// The text without white space at either end, where white space is the tab and
// the Unicode space separators; line breaks stay.
inline QString trimmingWhitespace(const QString& text)
{
    const auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpace(text[from])) ++from;
    while (to > from && isSpace(text[to - 1])) --to;
    return text.sliced(from, to - from);
}

// The text without spaces (U+0020) and tabs at either end; every other
// character stays. The trim of the screens' typed searches, names and
// numbers.
inline QString trimmingSpacesAndTabs(const QString& text)
{
    const auto isSpace = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpace(text[from])) ++from;
    while (to > from && isSpace(text[to - 1])) --to;
    return text.sliced(from, to - from);
}

} // namespace QuorvelKit
