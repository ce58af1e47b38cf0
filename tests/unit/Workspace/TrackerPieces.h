#pragma once

// The workspace and the entry requests shared by the tests of the tracker and
// of its copy of the server's lists.

#include "Entries/EntryRequest.h"

#include <QString>

#include <optional>

namespace QuorvelTest::TrackerPieces {

// The workspace every entry of these tests lives in.
inline const QString ws = QStringLiteral("w1");

// A request for an entry with this description and these times; nothing else set.
inline QuorvelKit::EntryRequest describedRequest(const QString& description, QuorvelAPI::Instant start,
                                                 std::optional<QuorvelAPI::Instant> stop)
{
    return QuorvelKit::EntryRequest{.details = QuorvelKit::EntryDetails{.description = description},
                                    .start = start,
                                    .stop = stop,
                                    .describeParts = std::nullopt};
}

} // namespace QuorvelTest::TrackerPieces
