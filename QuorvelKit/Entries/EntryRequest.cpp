/*
 * Converts an entry request between three forms: a server entry it starts from, the body sent back
 * to the server, and the JSON kept by the app. Apart from the trimmed description, the fields are
 * copied as they are, and optionals stay absent rather than being given defaults. The JSON
 * functions leave the field walk to the codec; only reading adds a step of its own, which fills in
 * a missing list of shares first.
 */
#include "Entries/EntryRequest.h"

#include "Coding/Codec.h"
#include "Support/Trimming.h"

#include <QJsonObject>

namespace QuorvelAPI {
QUORVEL_INSTANTIATE_RECORD(QuorvelKit::EntryRequest)
} // namespace QuorvelAPI

namespace QuorvelKit {

EntryRequest EntryRequest::fromEntry(const QuorvelAPI::TimeEntryResponse& entry)
{
    return EntryRequest{.details = QuorvelKit::details(entry), .start = entry.start, .stop = entry.stop,
                        .describeParts = std::nullopt};
}

QuorvelAPI::TimeEntryRequest EntryRequest::apiBody() const
{
    // The parts keep their order and their own descriptions untrimmed; only the entry's
    // description is trimmed below. Percents go from 64 to 32 bits, which loses nothing for parts
    // that add up to 100 with at least 1 each.
    std::vector<QuorvelAPI::TimeShareRequest> shares;
    shares.reserve(details.shares.size());
    for (const auto& part : details.shares)
        shares.push_back(QuorvelAPI::TimeShareRequest{.projectId = part.projectId,
                                                      .taskId = part.taskId,
                                                      .isBillable = part.isBillable,
                                                      .percent = qint32(part.percent),
                                                      .description = part.description});
    return QuorvelAPI::TimeEntryRequest{.description = trimmingWhitespaceAndNewlines(details.description),
                                        .projectId = details.projectId,
                                        .taskId = details.taskId,
                                        .tagIds = details.tagIds,
                                        .isBillable = details.isBillable,
                                        .shares = std::move(shares),
                                        .describeParts = describeParts,
                                        .start = start,
                                        .stop = stop};
}

QJsonValue EntryRequest::toJson(const QuorvelAPI::CodingOptions& options) const
{
    return QuorvelAPI::json::encode(*this, options);
}

EntryRequest EntryRequest::fromJson(const QJsonValue& json, const QuorvelAPI::CodingOptions& options)
{
    if (json.isObject()) {
        QJsonObject object = json.toObject();
        const auto details = object.constFind(QStringLiteral("details"));
        // Works on a copy, so the caller's JSON is unchanged. A "details" that is absent or not an
        // object is passed on as it is, so the codec reports the error.
        if (details != object.constEnd() && details->isObject())
            object.insert(QStringLiteral("details"), withDefaultShares(*details));
        return QuorvelAPI::json::decode<EntryRequest>(object, options);
    }
    return QuorvelAPI::json::decode<EntryRequest>(json, options);
}

} // namespace QuorvelKit
