/*
 * Converts between second counts and the text users see or type. The writers all pass through
 * wholeSeconds(), so they floor and clamp alike. parse() tries four whole-string patterns in turn,
 * adds up the captured parts as doubles and leaves rounding and the range check to
 * wholeSecondsOf().
 */
#include "Time/Durations.h"

#include "Support/Trimming.h"
#include "Time/TypedText.h"

#include <cmath>
#include <limits>

namespace QuorvelKit::Durations {

namespace {

// Floored whole seconds: negative and non-finite count as 0, too large clamps.
qint64 wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds)) return 0;
    const double floored = std::floor(seconds);
    if (floored <= 0) return 0;
    // The bound is 2^63, which a double holds exactly while the largest qint64 does not. Casting a
    // value at or above it would be undefined.
    if (floored >= 9223372036854775808.0) return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(floored);
}

// A captured number; digits other than ASCII count as 0.
double component(const QRegularExpressionMatch& match, int group)
{
    const QString captured = match.captured(group);
    // An optional group that took no part in the match captures nothing and adds 0.
    if (captured.isEmpty()) return 0;
    return TypedText::asciiNumber(captured).value_or(0.0);
}

std::optional<qint64> wholeSecondsOf(double value)
{
    const double rounded = std::round(value);
    // The upper bound is excluded because 2^63 itself does not fit. The negated test also turns
    // away NaN, and an infinite sum from a huge number fails it too.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) return std::nullopt;
    return static_cast<qint64>(rounded);
}

} // namespace

QString text(Format format)
{
    switch (format) {
    case Format::hms: return QStringLiteral("hms");
    case Format::hm: return QStringLiteral("hm");
    case Format::decimal: return QStringLiteral("decimal");
    }
    return {};
}

std::optional<Format> formatFromText(const QString& value)
{
    for (Format f : allFormats)
        if (text(f) == value) return f;
    return std::nullopt;
}

QString clock(double seconds)
{
    const qint64 s = wholeSeconds(seconds);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

QString format(Format format, double seconds)
{
    switch (format) {
    case Format::hms:
        return clock(seconds);
    case Format::hm: {
        // Minutes are cut off, not rounded: 5399 seconds give "1:29".
        const qint64 s = wholeSeconds(seconds);
        return QString::asprintf("%lld:%02lld", s / 3600, s / 60 % 60);
    }
    case Format::decimal:
        return QString::asprintf("%.2f h", double(wholeSeconds(seconds)) / 3600.0);
    }
    return {};
}

QString short_(double seconds)
{
    const qint64 s = wholeSeconds(seconds);
    if (s >= 3600) return QString::asprintf("%lldh %02lldm", s / 3600, s / 60 % 60);
    return QString::asprintf("%lldm", s / 60);
}

std::optional<qint64> parse(const QString& input)
{
    const QString text = trimmingWhitespace(input).toLower();
    if (text.isEmpty()) return std::nullopt;

    thread_local const QRegularExpression clockForm =
        TypedText::anchored(QStringLiteral(R"((\d+):([0-5]?\d)(?::([0-5]?\d))?)"));
    thread_local const QRegularExpression unitForm = TypedText::anchored(QStringLiteral(
        R"((?:(\d+(?:[.,]\d+)?)\s*h)?\s*(?:(\d+)\s*m(?:in)?)?\s*(?:(\d+)\s*s)?)"));
    thread_local const QRegularExpression decimalForm = TypedText::anchored(QStringLiteral(R"(\d+[.,]\d+)"));
    thread_local const QRegularExpression wholeForm = TypedText::anchored(QStringLiteral(R"(\d+)"));

    if (const auto m = clockForm.match(text); m.hasMatch())
        return wholeSecondsOf(component(m, 1) * 3600 + component(m, 2) * 60 + component(m, 3));

    // Every part of unitForm is optional, so a match alone is not enough: capturedStart is -1 for
    // a group that took no part, and at least one must have. "1.5h 30m 10s" gives 5400 + 1800 + 10
    // = 7210.
    if (const auto m = unitForm.match(text); m.hasMatch()
        && (m.capturedStart(1) >= 0 || m.capturedStart(2) >= 0 || m.capturedStart(3) >= 0))
        return wholeSecondsOf(component(m, 1) * 3600 + component(m, 2) * 60 + component(m, 3));

    // A bare number with a decimal mark means hours: "1,5" gives 1.5 × 3600 = 5400 seconds.
    if (const auto m = decimalForm.match(text); m.hasMatch())
        return wholeSecondsOf(component(m, 0) * 3600);

    // A bare whole number means minutes: "90" gives 90 × 60 = 5400 seconds.
    if (const auto m = wholeForm.match(text); m.hasMatch())
        return wholeSecondsOf(component(m, 0) * 60);

    return std::nullopt;
}

} // namespace QuorvelKit::Durations
