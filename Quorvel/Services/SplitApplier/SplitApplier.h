#pragma once

#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "Entries/SplitPart.h"
#include "Records/TimeEntryResponse.h"
#include "Services/AppModel/TimeStretch.h"
#include "Services/SplitApplier/SavedChange.h"
#include "Splitting/SplitSuggestion.h"
#include "Time/AppClock.h"
#include "Workspace/EntryRules.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace QuorvelAPI {
struct ProjectResponse;
}

namespace QuorvelKit {
class Catalog;
class Tracker;
class UserTime;
} // namespace QuorvelKit

// Turns a taken split suggestion into saved entries: either separate entries
// cut where the agents' work moved, or the one entry with percent shares.
// Stateless; everything computes from its arguments, the catalog and, where
// a running entry needs one, the present moment. The savers go through the
// tracker, one save at a time, on the main thread.
namespace Quorvel::SplitApplier {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::Catalog;
using QuorvelKit::EntryDetails;
using QuorvelKit::EntryRequest;
using QuorvelKit::SplitPart;
using QuorvelKit::SplitSuggestion;

// ---- Preparing ----

// One request per stretch, in time order, covering the entry from its start
// to its stop without gap or overlap.
struct Separate {
    std::vector<EntryRequest> requests;
    friend bool operator==(const Separate&, const Separate&) = default;
};
// The whole entry, its times unchanged, with the suggestion's shares.
struct Shares {
    EntryRequest request;
    friend bool operator==(const Shares&, const Shares&) = default;
};
using Prepared = std::variant<Separate, Shares>;

// Why a split cannot be saved in one click: something must be added first,
// or the entry's times no longer fit the suggestion (the text says which).
struct Details {
    QString text;
    friend bool operator==(const Details&, const Details&) = default;
};
// A part is still a repository with no project.
struct Unlinked {
    friend bool operator==(const Unlinked&, const Unlinked&) = default;
};
using Blocker = std::variant<Details, Unlinked>;

// What prepare answers: the requests to save, or what stands in the way.
using Preparation = std::variant<Prepared, Blocker>;

inline const QString timesChangedText = QStringLiteral("Its times changed since it was suggested");

// The suggestion made ready for `entry` as it stands now: separate requests
// when it has stretches, else one request with shares; a blocker when a
// part has no project, the cut points no longer fit, or the rules want more.
// `rules` absent: nothing is required. `now` ends a running entry's pieces
// for the order test.
Preparation prepare(const SplitSuggestion& suggestion, const TimeEntryResponse& entry,
                    const std::optional<QuorvelKit::EntryRules>& rules, const Catalog& catalog,
                    Instant now = QuorvelKit::AppClock::now());

// The suggestion's stretches with project and task (a task only when the
// catalog knows it on that project, not done); none without stretches or
// when one is on a repository.
std::optional<std::vector<TimeStretch>> stretches(const SplitSuggestion& suggestion, const Catalog& catalog);

// One request per stretch, cut at the second and later stretches' starts,
// from `start` to `stop` (the last piece keeps `stop`, none while running).
// None for fewer than two stretches or when the cut points (`now` standing
// in for a missing stop) are not strictly in order.
std::optional<std::vector<EntryRequest>> separateRequests(const std::vector<TimeStretch>& stretches,
                                                          const EntryDetails& details, Instant start,
                                                          std::optional<Instant> stop, const Catalog& catalog,
                                                          Instant now = QuorvelKit::AppClock::now());

// The suggestion's parts as percent shares (tasks as for stretches); none
// when a part is on a repository.
std::optional<std::vector<SplitPart>> shares(const SplitSuggestion& suggestion, const Catalog& catalog);

// The project's own billable flag; false for one the catalog lacks.
bool projectIsBillable(const QString& projectId, const Catalog& catalog);

// The first thing the rules still want of the stopped requests, as a short
// text ("Needs a description", "Needs a task on Acme", "Needs a description
// for Beta"); none without rules or when nothing is missing. Running
// requests are skipped.
std::optional<QString> blocker(const std::vector<EntryRequest>& requests,
                               const std::optional<QuorvelKit::EntryRules>& rules, const Catalog& catalog);

// "Needs a description", "Needs a project", "Needs a task on " + the
// project's name (or "its project"), "Needs a tag".
QString fieldMessage(QuorvelKit::DetailField field, const QuorvelAPI::ProjectResponse* project);

// The first missing detail of the stopped requests under the tracker's
// rules, as "Acme: A description is required in this workspace." ("An
// entry: …" without a known project); none without rules. Shares are not
// examined.
std::optional<QString> missingDetails(const std::vector<EntryRequest>& requests, const QuorvelKit::Tracker& tracker);

// The entry cut at `moment`: before it the entry's own details, from it the
// details with `parts` applied. None without parts or when the moment is not
// strictly inside the entry (a running entry ends in the distant future).
std::optional<std::pair<EntryRequest, EntryRequest>> requests(const TimeEntryResponse& entry, Instant moment,
                                                              const std::vector<SplitPart>& parts);

// `seconds` (negative counts as 0) in whole minutes, shared over the parts
// by their percents; each part's minutes as seconds, in part order.
std::vector<double> roundedSeconds(const SplitSuggestion& suggestion, double seconds);
// The same over plain percents: `seconds` (negative counts as 0) rounded to
// whole minutes (halves away from zero), spread with SplitMath::rescale at
// minimum 0, each share as seconds.
std::vector<double> roundedSeconds(const std::vector<qint64>& percents, double seconds);

// ---- Saving ----

// A one-click take was saved; the record undoes it.
struct Saved {
    SavedChange change;
    friend bool operator==(const Saved&, const Saved&) = default;
};
// Nothing was saved: the editor must open for the user to add details.
struct NeedsDetails {
    friend bool operator==(const NeedsDetails&, const NeedsDetails&) = default;
};
using Outcome = std::variant<Saved, NeedsDetails>;

// Takes the suggestion for the entry in one click: `needsDetails` on any
// blocker (nothing saved), else the shares as one update of the entry or the
// separate requests through saveSeparate. Throws what the tracker throws.
QCoro::Task<Outcome> apply(SplitSuggestion suggestion, TimeEntryResponse entry, QuorvelKit::Tracker* tracker);

// Saves requests that replace `entry` (or stand alone without one): the last
// request first, as the update of the entry (or a create), then the others
// in order as creates, each awaited before the next. An empty list saves
// nothing. When a save fails after an earlier one succeeded, the saves made
// are undone and the error is thrown; when that undo fails as well, a
// PartlySaved (SavedChange.h) carries the record of what stayed saved.
QCoro::Task<SavedChange> saveSeparate(std::vector<EntryRequest> requests, std::optional<TimeEntryResponse> entry,
                                      QuorvelKit::Tracker* tracker);

// ---- Texts ----

// The suggestion in one line: "Alpha until 10:30, then Beta until 11:45,
// then Gamma" with stretches (the user's clock), else each part with its
// share of the entry's length up to its stop or `now`: "Alpha 1h 05m · Beta 45m".
QString changeSummary(const SplitSuggestion& suggestion, const TimeEntryResponse& entry, const Catalog& catalog,
                      const QuorvelKit::UserTime& time, Instant now = QuorvelKit::AppClock::now());

// partLabel of each part with its seconds, as far as both lists reach.
std::vector<QString> durationText(const std::vector<SplitSuggestion::Part>& parts, const std::vector<double>& seconds,
                                  const Catalog& catalog);

// The part's target (a repository's name, a project's name or "a project"),
// a blank and the seconds as a short duration: "Alpha 1h 05m".
QString partLabel(const SplitSuggestion::Part& part, const Catalog& catalog, double seconds);

} // namespace Quorvel::SplitApplier
