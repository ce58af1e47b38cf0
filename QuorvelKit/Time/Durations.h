#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace QuorvelKit::Durations {

// How the user wants durations written.
enum class Format { hms, hm, decimal };

inline constexpr std::array<Format, 3> allFormats{Format::hms, Format::hm, Format::decimal};

// "hms", "hm", "decimal".
QString text(Format format);
// The format whose text is exactly `text`; no value otherwise.
std::optional<Format> formatFromText(const QString& text);

inline size_t qHash(Format format, size_t seed = 0) noexcept { return ::qHash(text(format), seed); }

// The writers floor their argument to whole seconds. A negative or non-finite
// value counts as 0; a value beyond 64 bits is clamped.

// "1:02:05"; the hours have no upper limit ("25:00:00").
QString clock(double seconds);
// `hms` as clock(), `hm` "1:30", `decimal` "1.50 h" (always a point).
QString format(Format format, double seconds);
// "2h 05m" from an hour on, "45m" below ("short" is a keyword).
QString short_(double seconds);

// Reads a typed duration: "1:30", "1:30:15", "1.5h 30m 10s", "90min", "1,5",
// "90" (minutes). Whole seconds, rounded half away from zero; no value for
// text it cannot read or a value beyond 64 bits.
std::optional<qint64> parse(const QString& text);

} // namespace QuorvelKit::Durations
