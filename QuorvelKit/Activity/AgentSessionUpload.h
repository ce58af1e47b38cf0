#pragma once

#include "Activity/AgentSource.h"

#include <QString>

#include <optional>
#include <vector>

namespace QuorvelKit {

// The summary of one agent session as this app uploads it. The facade sends
// it as the REST record of the same name (QuorvelAPI::AgentSessionUpload),
// whose keys spell "sessionId" and "parentSessionId".
struct AgentSessionUpload {
    struct Repository {
        QString identity; // keyed identity, 64 lower-case hex digits
        QString name;     // display name

        friend bool operator==(const Repository&, const Repository&) = default;
    };
    // Milliseconds since 1970 of a run's first and last event.
    struct Run {
        qint64 start = 0;
        qint64 end = 0;

        friend bool operator==(const Run&, const Run&) = default;
    };

    AgentSource source = AgentSource::claude;
    QString sessionID;
    std::optional<QString> parentSessionID;
    std::optional<Repository> repository;
    std::optional<QString> title;
    std::vector<QString> branches;
    std::vector<qint64> touches; // milliseconds since 1970, in time order
    std::vector<Run> runs;       // in time order
    qint64 parserVersion = 0;    // within the signed 32-bit range when sent

    friend bool operator==(const AgentSessionUpload&, const AgentSessionUpload&) = default;
};

} // namespace QuorvelKit
