#pragma once

#include "Coding/Instant.h"

#include <QStringView>

#include <optional>

namespace QuorvelAPI {

// What the ISO 8601 readers of the system differ in. The server's texts
// (LenientISO8601DateTranscoder) and the agent logs' timestamps share one
// grammar: YYYY-MM-DD "T" HH:MM:SS, an optional "." and one or more digits,
// then a zone "Z" or ±HH:MM (hours ≤ 23, minutes ≤ 59), all of it ASCII and
// nothing after; the date and time must exist, and the instant must lie in
// the years 0001 to 9999 in UTC.
struct ISO8601Rules {
    // Fraction digits kept: 3 (milliseconds) or 6 (microseconds). Later
    // digits are dropped, never rounded.
    int fractionDigits = 3;
    // "z" stands for "Z".
    bool lowerCaseZ = false;
    // ±HHMM (no colon) is read only after a fraction; otherwise always.
    bool compactOffsetNeedsFraction = false;

    // The server's texts: milliseconds, "z", ±HHMM.
    static constexpr ISO8601Rules server() { return {3, true, false}; }
};

// The instant `text` names under `rules`, or none.
std::optional<Instant> readISO8601(QStringView text, const ISO8601Rules& rules);

} // namespace QuorvelAPI
