#pragma once

// The services of other areas that the desktop controller calls, each seen
// through an interface that holds exactly the operations the controller
// uses. Desktop::defaultServices (DesktopDefaultServices.cpp) wraps the
// app's activity watcher, split advisor, split applier, activity sync,
// proposals inbox and day review; the agent connector and the quick-entry
// controller implement their interfaces themselves. Desktop tests pass fakes.

#include "Activity/AgentSource.h"
#include "Coding/Instant.h"
#include "Entries/EntryRequest.h"
#include "Entries/SplitPart.h"
#include "Proposals/AgentProposal.h"
#include "Services/AppModel/EntryEditing.h"
#include "Services/Review/ReviewItem.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Services/SplitApplier/SavedChange.h"
#include "Splitting/SplitDrift.h"
#include "Splitting/SplitSuggestion.h"
#include "Splitting/UntrackedActivity.h"
#include "Time/DateInterval.h"
#include "Time/DayKey.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

namespace QuorvelAPI {
struct ProjectResponse;
struct TimeEntryResponse;
} // namespace QuorvelAPI

namespace QuorvelKit {
class Catalog;
class Tracker;
class UserTime;
} // namespace QuorvelKit

namespace Quorvel {

class ActivitySync;
class DesktopSettings;
class SplitAdvisor;
class AppModel;
class ProposalInbox;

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

// Saves taken suggestions and takes them back.
class SplitApplierInterface {
public:
    // What taking a suggestion came to: saved, or the editor is needed.
    struct NeedsDetails {
        friend bool operator==(const NeedsDetails&, const NeedsDetails&) = default;
    };
    using Outcome = std::variant<SavedChange, NeedsDetails>;
    // An entry cut at a moment: up to the moment as it was, from it with
    // the new parts.
    using Cut = std::pair<QuorvelKit::EntryRequest, QuorvelKit::EntryRequest>;

    virtual ~SplitApplierInterface() = default;
    // Saves the suggested split of the entry. Throws the save's error.
    virtual QCoro::Task<Outcome> apply(QuorvelKit::SplitSuggestion suggestion, QuorvelAPI::TimeEntryResponse entry,
                                       QuorvelKit::Tracker* tracker) = 0;
    // The entry cut at `moment` with `parts` from then on; none when the
    // moment is outside the entry or there are no parts.
    virtual std::optional<Cut> requests(const QuorvelAPI::TimeEntryResponse& entry, QuorvelAPI::Instant moment,
                                        const std::vector<QuorvelKit::SplitPart>& parts) const = 0;
    // The first workspace-rule problem of the requests, or none.
    virtual std::optional<QString> missingDetails(const std::vector<QuorvelKit::EntryRequest>& requests,
                                                  const QuorvelKit::Tracker& tracker) const = 0;
    // Saves the requests in place of the entry (as new entries without
    // one). Throws; a failure part way is rolled back, or thrown as
    // PartlySaved when that fails too.
    virtual QCoro::Task<SavedChange> saveSeparate(std::vector<QuorvelKit::EntryRequest> requests,
                                                  std::optional<QuorvelAPI::TimeEntryResponse> entry,
                                                  QuorvelKit::Tracker* tracker) = 0;
    // The split's text: each project with until when it ran.
    virtual QString changeSummary(const std::vector<QuorvelKit::SplitSuggestion::Part>& parts, const SplitOffer& offer,
                                  const QuorvelKit::Catalog& catalog, const QuorvelKit::UserTime& time) const = 0;
    // Undoes a saved change: deletes what it added, puts `before` back.
    // Throws the first refusal.
    virtual QCoro::Task<void> undo(SavedChange change, QuorvelKit::Tracker* tracker) = 0;
    // The parts after taking the drift, `projectOf` looking projects up.
    virtual std::vector<QuorvelKit::SplitPart>
    applying(const std::vector<QuorvelKit::SplitPart>& parts, const QuorvelKit::SplitDrift::Drift& drift,
             const std::function<const QuorvelAPI::ProjectResponse*(const QString&)>& projectOf) const;
};

// The day review's items and their checks. Defaults: no items.
class DayReviewInterface {
public:
    virtual ~DayReviewInterface() = default;
    // The ordered items of the days, leaving out agent work inside `spans`.
    virtual std::vector<ReviewItem> items(const std::vector<QuorvelKit::DayKey>&,
                                          const std::vector<QuorvelAPI::TimeEntryResponse>&,
                                          const QuorvelKit::UserTime&,
                                          const std::vector<QuorvelAPI::ProjectResponse>&,
                                          const std::vector<QuorvelKit::DateInterval>&, QuorvelAPI::Instant)
    {
        return {};
    }
    // What keeps the item from being saved in one click, or none.
    virtual std::optional<QString> prepare(const ReviewItem&, const QuorvelKit::Tracker&) const { return std::nullopt; }
    // "1 split, 2 untracked stretches".
    virtual QString summaryText(const std::vector<ReviewItem>&) const { return {}; }
    // The requests that save the block as new entries, or none.
    virtual std::optional<std::vector<QuorvelKit::EntryRequest>> entryRequests(const UntrackedBlock&,
                                                                               const QuorvelKit::Tracker&) const
    {
        return std::nullopt;
    }
    // The project of a key in the tracker's catalog, or none.
    virtual const QuorvelAPI::ProjectResponse* projectOf(const QString& key, const QuorvelKit::Tracker& tracker) const;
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

// The split applier itself behind the interface: what the app uses, and
// what a controller made without an applier gets.
std::unique_ptr<SplitApplierInterface> makeSplitApplierService();

// The day review over the app's split advisor and the model's open
// workspace, as the app's default services make it.
std::unique_ptr<DayReviewInterface> makeDayReviewService(SplitAdvisor& advisor, AppModel& model);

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
    virtual void setReviewing(bool) {}
    // The waiting proposals of the tracker's workspace, in order.
    virtual std::vector<QuorvelKit::AgentProposal> pending(const QuorvelKit::Tracker&) const { return {}; }
    // The entry that adding the proposal would save, over the entry it
    // changes (none for a new one).
    virtual QuorvelKit::EntryRequest entryRequest(const QuorvelKit::AgentProposal& proposal,
                                                  std::optional<QuorvelAPI::TimeEntryResponse> entry,
                                                  QuorvelAPI::Instant now) const
    {
        return proposal.entryRequest(std::move(entry), now);
    }
};

// The app's activity sync over the model, the settings and the split
// advisor, with the session uploader over its state file (holding what it
// reads of the model for as long as it lives), as the app's default services
// make it; the settings window reads it.
std::shared_ptr<ActivitySync> makeActivitySync(AppModel& model, DesktopSettings& settings, SplitAdvisor& advisor);

// The app's proposals inbox for the model's open account and workspace
// (holding what it reads of the model for as long as it lives), and the
// controller's service over it, as the app's default services make them.
std::shared_ptr<ProposalInbox> makeProposalInbox(AppModel& model);
std::unique_ptr<ProposalInboxInterface> makeProposalInboxService(ProposalInbox& inbox);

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
