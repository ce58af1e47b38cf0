#pragma once

// Helpers shared by the readers of typed text in Time/.

#include <QRegularExpression>
#include <QString>

#include <unicode/unistr.h>

#include <optional>

namespace QuorvelKit::TypedText {

// An anchored expression whose \d and \s take every Unicode digit and space.
// Callers keep the result in a thread_local, since one expression object is
// not shared between threads.
QRegularExpression anchored(const QString& pattern);

// A run of ASCII digits as an integer; no value for other characters, an
// empty run or a value beyond 64 bits.
std::optional<qint64> asciiInteger(QStringView digits);

// ASCII digits with at most one '.' or ',' as a decimal mark; no value for
// other characters. Too large a value is +infinity.
std::optional<double> asciiNumber(QStringView digits);

inline icu::UnicodeString toIcu(const QString& s)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size()));
}

inline QString fromIcu(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

} // namespace QuorvelKit::TypedText
