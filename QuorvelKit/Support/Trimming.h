#pragma once

#include <QString>

namespace QuorvelKit {

// The text without white space and line breaks at either end (Unicode
// separators, tab, line feed through carriage return, next line). The one
// trim for descriptions and names the user typed.
inline QString trimmingWhitespaceAndNewlines(const QString& text) { return text.trimmed(); }

// The text without white space at either end, where white space is the tab and
// the Unicode space separators (U+0020, U+00A0, U+2009 and the others); line
// breaks and every other character stay. The one trim of typed searches,
// sentences, times, names and numbers that keep their line breaks.
inline QStringView trimmingWhitespace(QStringView text)
{
    const auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpace(text[from])) ++from;
    while (to > from && isSpace(text[to - 1])) --to;
    return text.sliced(from, to - from);
}

inline QString trimmingWhitespace(const QString& text)
{
    const QStringView trimmed = trimmingWhitespace(QStringView(text));
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

} // namespace QuorvelKit
