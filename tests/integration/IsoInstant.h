#pragma once

// Instants written the way the REST bodies write them.

#include "Coding/LenientISO8601DateTranscoder.h"

namespace QuorvelTest {

// The instant an ISO 8601 text such as "2030-01-07T09:00:00Z" names.
inline QuorvelAPI::Instant isoInstant(const char* text)
{
    return QuorvelAPI::LenientISO8601DateTranscoder::decode(QString::fromLatin1(text));
}

} // namespace QuorvelTest
