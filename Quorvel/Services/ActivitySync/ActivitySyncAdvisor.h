#pragma once

#include "Activity/BranchRule.h"
#include "AgentLogs/IgnoredRepositories.h"
#include "Services/SplitAdvisor/SplitAdvisorKeys.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace QuorvelAPI {
struct RepositoryLinkResponse;
}

namespace Quorvel {

// What the activity sync reads of the split advisor and hands to it: its
// enabled state, its account, the ignored repositories, the queued choices
// (sent by the pull) and the pulled lists. The advisor implements it (tests
// use a fake). Main thread only.
class ActivitySyncAdvisor {
public:
    virtual ~ActivitySyncAdvisor() = default;

    // Split suggestions are on.
    virtual bool isEnabled() const = 0;
    virtual std::optional<QString> account() const = 0;
    // Another account than the one before drops that account's ignored
    // repositories and unsent ignores.
    virtual void setAccount(const QString& account) = 0;
    // The account and the hashes of its ignored repositories.
    virtual QuorvelKit::IgnoredRepositories ignoring() const = 0;

    // hash → true to ignore, false to stop ignoring.
    virtual std::map<QString, bool> unsentIgnores() const = 0;
    virtual void removeUnsentIgnore(const QString& hash) = 0;
    // repository identity → link.
    virtual std::map<QString, UnsentLink> unsentLinks() const = 0;
    virtual void removeUnsentLink(const QString& identity) = 0;
    // time-entry id → workspace id.
    virtual std::map<QString, QString> unsentDismissals() const = 0;
    // Removes the entry and stores the remaining map ("unsentSplitDismissals").
    virtual void removeUnsentDismissal(const QString& entryId) = 0;

    virtual void saveIgnored() = 0;
    virtual void saveLinks() = 0;
    // The entry no longer exists: removed and stored as above.
    virtual void forgetUnsentDismissal(const QString& entryId) = 0;
    // The server's lists, laid under the still unsent choices.
    virtual void applyPulledIgnores(const std::vector<QString>& hashes) = 0;
    // `workspaceId`: the open tracker's workspace, read when the pull began.
    virtual void applyPulledLinks(const std::vector<QuorvelAPI::RepositoryLinkResponse>& links,
                                  const std::optional<QString>& workspaceId) = 0;
    virtual void markDismissed(const std::vector<QString>& entryIds) = 0;
};

} // namespace Quorvel
