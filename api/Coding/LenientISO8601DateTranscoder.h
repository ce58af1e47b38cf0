#pragma once

#include "Coding/Instant.h"

#include <QString>

namespace QuorvelAPI {

// The one conversion between instants and the server's ISO 8601 texts.
// Writes UTC with milliseconds ("2024-03-05T09:30:00.000Z"); reads
// YYYY-MM-DDTHH:MM:SS with an optional fraction of any length (cut after
// the third digit, never rounded) and a zone of "Z", "z", ±HH:MM or ±HHMM.
// Both take only instants in the years 0001 to 9999 in UTC.
struct LenientISO8601DateTranscoder {
    // Floors to the millisecond. Throws EncodingError (empty path) for an
    // instant outside the years 0001 to 9999 in UTC, which no reader takes.
    static QString encode(Instant instant);
    // Throws DecodingError (dataCorrupted, empty path,
    // "Not an ISO 8601 date: " + text).
    static Instant decode(QStringView text);
};

} // namespace QuorvelAPI
