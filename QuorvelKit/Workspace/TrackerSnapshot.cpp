/*
 * Turns a tracker snapshot into bytes and back with one set of coding options, and builds the key
 * of its document.
 */
#include "Workspace/TrackerSnapshot.h"

#include "Coding/Codec.h"

namespace QuorvelAPI {

QUORVEL_INSTANTIATE_RECORD(QuorvelKit::Tracker::Snapshot)

} // namespace QuorvelAPI

namespace QuorvelKit {

QString Tracker::Snapshot::documentKey(const QString& workspaceId)
{
    return QStringLiteral("workspace:") + workspaceId;
}

QByteArray Tracker::Snapshot::encoded() const
{
    return QuorvelAPI::json::encodeBody(*this, QuorvelAPI::CodingOptions::localDocument());
}

std::optional<Tracker::Snapshot> Tracker::Snapshot::decoded(const QByteArray& bytes)
{
    try {
        // Must use the same options as encoded(), or stored dates would be read in another form.
        return QuorvelAPI::json::decodeBody<Snapshot>(bytes, QuorvelAPI::CodingOptions::localDocument());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace QuorvelKit
