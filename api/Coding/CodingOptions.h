#pragma once

namespace QuorvelAPI {

// How instants travel in a JSON document.
enum class DateStrategy {
    iso8601,          // text through LenientISO8601DateTranscoder (REST bodies)
    secondsSince2001, // a number: seconds since 2001-01-01T00:00:00Z (local documents)
};

// Settings of one JSON writer and reader. Keys are always written sorted.
struct CodingOptions {
    DateStrategy dates = DateStrategy::iso8601;
    bool indented = true;      // pretty-printed, line breaks and indentation
    bool escapeSlashes = true; // "/" written as "\/"

    // The REST client's settings, shared by every client of the process:
    // ISO 8601 dates, pretty-printed, slashes escaped.
    static const CodingOptions& rest();
    // Local JSON documents (snapshot, outbox rows): dates as seconds since
    // 2001, compact.
    static const CodingOptions& localDocument();
};

} // namespace QuorvelAPI
