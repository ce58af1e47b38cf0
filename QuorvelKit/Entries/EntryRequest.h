#pragma once

#include "Entries/EntryDetails.h"
#include "Records/TimeEntryRequest.h"
#include "Records/TimeEntryResponse.h"

#include <QJsonValue>

namespace QuorvelKit {

// What the app wants an entry to be. Equality and hashing walk the fields in
// order; an absent optional differs from every present one.
struct EntryRequest {
    EntryDetails details;
    QuorvelAPI::Instant start;
    std::optional<QuorvelAPI::Instant> stop;      // absent while running
    std::optional<bool> describeParts;            // passed to the server as is

    static constexpr auto fields()
    {
        using S = EntryRequest;
        return std::tuple{QuorvelAPI::field("details", &S::details), QuorvelAPI::field("start", &S::start),
                          QuorvelAPI::field("stop", &S::stop), QuorvelAPI::field("describeParts", &S::describeParts)};
    }
    QUORVEL_RECORD(EntryRequest)

    // The entry's details, start and stop; describeParts absent.
    static EntryRequest fromEntry(const QuorvelAPI::TimeEntryResponse& entry);

    // The server's body: the description trimmed of white space and line
    // breaks (present even when empty), "tagIds" and "shares" always present,
    // absent fields left absent. Validates nothing.
    QuorvelAPI::TimeEntryRequest apiBody() const;

    // The stored form: "details" and "start" always, "stop" and
    // "describeParts" only when present; dates as `options` says. Reading
    // fails without "details" or "start". Throws QuorvelAPI::DecodingError.
    QJsonValue toJson(const QuorvelAPI::CodingOptions& options) const;
    static EntryRequest fromJson(const QJsonValue& json, const QuorvelAPI::CodingOptions& options);
};

} // namespace QuorvelKit
