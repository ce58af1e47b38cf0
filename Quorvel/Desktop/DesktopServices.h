#pragma once

// The services of other areas that the desktop controller calls, each seen
// through an interface that holds exactly the operations the controller
// uses. The default factory (DesktopDefaultServices.cpp) serves them with
// the app's objects; tests pass fakes.

#include "Activity/AgentSource.h"
#include "Coding/Instant.h"
#include "Splits/UntrackedActivity.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace QuorvelAPI {
struct ProjectResponse;
struct TimeEntryResponse;
} // namespace QuorvelAPI

namespace QuorvelKit {
class Tracker;
class UserTime;
} // namespace QuorvelKit

namespace Quorvel {

// Watches the agents' log folders; `revision` rises when a log changes.
class ActivityWatcherInterface {
public:
    virtual ~ActivityWatcherInterface() = default;
    virtual qint64 revision() const = 0;
    virtual bool isWatching() const = 0;
    // Starts, changes or stops watching those agents' logs under the home
    // folder; returns at once when nothing changed. No sources stops it.
    virtual void watch(const std::set<QuorvelKit::AgentSource>& sources, const QString& home) = 0;
};

// Split suggestions: what one tick asks of the advisor.
class SplitAdvisorInterface {
public:
    virtual ~SplitAdvisorInterface() = default;
    virtual bool isEnabled() const = 0;
    // The watcher it was given, or none.
    virtual ActivityWatcherInterface* watcher() const = 0;
    // Recomputes the context; a changed one resets the advisor's caches.
    virtual void checkContextNow() = 0;
    // Records a new statement when the running entry's agent work moved.
    virtual void checkRunningEntry(const QuorvelAPI::TimeEntryResponse& running, QuorvelAPI::Instant now) = 0;
    // The agents whose logs are read.
    virtual std::set<QuorvelKit::AgentSource> sources() const = 0;
    // The recent stretch of agent work that no entry covers, or none.
    virtual std::optional<QuorvelKit::UntrackedActivity::Stretch>
    recentUntrackedWork(const std::vector<QuorvelAPI::TimeEntryResponse>& entries, const QuorvelKit::UserTime& time,
                        const std::vector<QuorvelAPI::ProjectResponse>& projects, QuorvelAPI::Instant now) = 0;
};

// Pulls links and dismissals and uploads sessions.
class ActivitySyncInterface {
public:
    virtual ~ActivitySyncInterface() = default;
    // The periodic step, given the watcher's revision.
    virtual void tick(qint64 revision) = 0;
    virtual bool uploadWanted() const = 0;
    // Asks for an upload (sets `uploadWanted`).
    virtual void requestUpload() = 0;
};

// Entries that agents proposed.
class ProposalInboxInterface {
public:
    // The count of newly arrived proposals and the proposing agent's name.
    using Arrival = std::function<void(qint64 count, const std::optional<QString>& agent)>;

    virtual ~ProposalInboxInterface() = default;
    virtual void setOnArrival(Arrival arrival) = 0;
    // The periodic step: loads the proposals when due.
    virtual void refresh(QuorvelAPI::Instant now) = 0;
    // How many proposals wait in the tracker's workspace.
    virtual qint64 pendingInWorkspace(const QuorvelKit::Tracker& tracker) const = 0;
    virtual bool reviewing() const = 0;
};

// The floating quick-entry palette.
class QuickEntryInterface {
public:
    virtual ~QuickEntryInterface() = default;
    // Shows the palette, or hides it when it is shown.
    virtual void toggle() = 0;
    virtual void show() = 0;
    // Takes back the palette's last action while it is still undoable.
    virtual void undoLast() = 0;
};

// Connects the agents to the server; held for the views, never called by
// the controller.
class AgentConnectorInterface {
public:
    virtual ~AgentConnectorInterface() = default;
};

} // namespace Quorvel
