#pragma once

#include <QString>

namespace QuorvelKit {

// The text without white space and line breaks at either end (Unicode
// separators, tab, line feed through carriage return, next line). The one
// trim for descriptions and names the user typed.
inline QString trimmingWhitespaceAndNewlines(const QString& text) { return text.trimmed(); }

} // namespace QuorvelKit
