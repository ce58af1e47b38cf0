#pragma once

#include <QtGlobal>
#include <QHashFunctions>

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

namespace QuorvelAPI {

// An absolute point in time: microseconds since 1970-01-01T00:00:00Z.
// Sub-millisecond values matter (activity timelines, ISO texts floor to ms),
// so the count is integral and 64 bits wide.
struct Instant {
    qint64 micros = 0;

    static constexpr Instant fromMicros(qint64 us) { return Instant{us}; }
    static constexpr Instant fromMillis(qint64 ms) { return Instant{ms * 1000}; }

    // Seconds since the Unix epoch; fractions kept to the microsecond.
    // No value when the result does not fit.
    static std::optional<Instant> fromSeconds(double seconds) { return fromDoubleMicros(seconds * 1e6); }

    // ICU's UDate: milliseconds since the epoch as a double.
    static std::optional<Instant> fromUDate(double udate) { return fromDoubleMicros(udate * 1000.0); }
    double toUDate() const { return static_cast<double>(micros) / 1000.0; }

    double secondsSince1970() const { return static_cast<double>(micros) / 1e6; }

    // Milliseconds, floored (so an instant before 1970 moves to the earlier ms).
    qint64 flooredMillis() const {
        qint64 q = micros / 1000;
        if (micros % 1000 < 0) --q;
        return q;
    }

    // Seconds after this instant; no value when the count of microseconds
    // would leave the 64-bit range.
    std::optional<Instant> addingSeconds(double seconds) const {
        if (!std::isfinite(seconds)) return std::nullopt;
        const double delta = std::round(seconds * 1e6);
        if (delta >= 9.2233720368547758e18 || delta < -9.2233720368547758e18) return std::nullopt;
        qint64 result = 0;
        if (__builtin_add_overflow(micros, static_cast<qint64>(delta), &result)) return std::nullopt;
        return Instant{result};
    }

    std::optional<Instant> addingMicros(qint64 us) const {
        qint64 result = 0;
        if (__builtin_add_overflow(micros, us, &result)) return std::nullopt;
        return Instant{result};
    }

    // Seconds from `other` to this instant.
    double secondsSince(Instant other) const {
        return (static_cast<double>(micros) - static_cast<double>(other.micros)) / 1e6;
    }

    friend constexpr bool operator==(Instant, Instant) = default;
    friend constexpr auto operator<=>(Instant, Instant) = default;
    friend size_t qHash(Instant i, size_t seed = 0) noexcept { return ::qHash(i.micros, seed); }

private:
    static std::optional<Instant> fromDoubleMicros(double us) {
        if (!std::isfinite(us)) return std::nullopt;
        const double r = std::floor(us + 0.5);
        if (r >= 9.2233720368547758e18 || r < -9.2233720368547758e18) return std::nullopt;
        return Instant{static_cast<qint64>(r)};
    }
};

} // namespace QuorvelAPI
