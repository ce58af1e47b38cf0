#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// A client of the workspace, as the server reports it.
struct ClientResponse {
    QString id;
    QString name;
    std::optional<Instant> archivedAt; // absent while the client is active
    qint32 activeProjectCount{};

    static constexpr auto fields()
    {
        using S = ClientResponse;
        return std::tuple{field("id", &S::id), field("name", &S::name), field("archivedAt", &S::archivedAt),
                          field("activeProjectCount", &S::activeProjectCount)};
    }
    QUORVEL_RECORD(ClientResponse)
};

// "1 active project", otherwise the count followed by " active projects".
inline QString activeProjectsText(const ClientResponse& client)
{
    if (client.activeProjectCount == 1) return QStringLiteral("1 active project");
    return QString::number(client.activeProjectCount) + QStringLiteral(" active projects");
}

} // namespace QuorvelAPI
