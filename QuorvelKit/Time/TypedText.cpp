/*
 * Holds the shared steps for reading typed numbers: building whole-string patterns and converting
 * digits independently of the locale. The patterns accept digits of other scripts but both
 * converters refuse them, so the caller decides what such input means.
 */
#include "Time/TypedText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace QuorvelKit::TypedText {

QRegularExpression anchored(const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::UseUnicodePropertiesOption);
}

std::optional<qint64> asciiInteger(QStringView digits)
{
    if (digits.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        // Each step is checked, so 9223372036854775808 gives no value instead of overflowing.
        if (__builtin_mul_overflow(value, 10, &value)) return std::nullopt;
        if (__builtin_add_overflow(value, c.unicode() - u'0', &value)) return std::nullopt;
    }
    return value;
}

std::optional<double> asciiNumber(QStringView digits)
{
    std::string ascii;
    ascii.reserve(size_t(digits.size()));
    bool mark = false;
    bool wholeNonZero = false;
    for (QChar c : digits) {
        if (c >= u'0' && c <= u'9') {
            if (!mark && c != u'0') wholeNonZero = true;
            ascii.push_back(char(c.unicode()));
        } else if ((c == u'.' || c == u',') && !mark) {
            mark = true;
            // Both marks become the point that from_chars expects: "1,5" is read as 1.5.
            ascii.push_back('.');
        } else {
            return std::nullopt;
        }
    }
    if (ascii.empty() || ascii == ".") return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value,
                                           std::chars_format::fixed);
    // from_chars reports too large and too small values alike, so a non-zero digit before the mark
    // tells infinity from 0.
    if (ec == std::errc::result_out_of_range)
        return wholeNonZero ? std::numeric_limits<double>::infinity() : 0.0;
    if (ec != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
    return value;
}

} // namespace QuorvelKit::TypedText
