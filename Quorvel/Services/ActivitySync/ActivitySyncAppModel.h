#pragma once

#include "Activity/AgentSource.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelAPI {
struct MeResponse;
}

namespace QuorvelKit {
class QuorvelClient;
}

namespace Quorvel {

// What the activity sync reads of the app model and of the desktop settings,
// under their own names. The app implements it (tests use a fake) and
// outlives the sync. Everything is read on the main thread.
class ActivitySyncAppModel {
public:
    // The open workspace as the sync sends links for it.
    struct Workspace {
        QString id;
        // Whether the workspace's catalog knows the project (`Catalog.project`).
        std::function<bool(const QString& projectId)> knowsProject;
    };

    virtual ~ActivitySyncAppModel() = default;

    // The phase is `signedIn`.
    virtual bool isSignedIn() const = 0;
    // The signed-in user; none until known.
    virtual std::optional<QuorvelAPI::MeResponse> me() const = 0;
    // The server facade.
    virtual std::shared_ptr<QuorvelKit::QuorvelClient> client() const = 0;
    // The open workspace's tracker, as far as the sync reads it; none
    // while no workspace is open.
    virtual std::optional<Workspace> workspace() const = 0;
    // Raised for each agent-activity change that live sync announces.
    virtual qint64 agentActivityRevision() const = 0;
    // Fetches the signed-in user again; fails with the facade's error.
    virtual QCoro::Task<void> reloadMe() = 0;
    // The desktop settings' `activitySources`: the agents whose logs are read.
    virtual QSet<QuorvelKit::AgentSource> activitySources() const = 0;
};

} // namespace Quorvel
