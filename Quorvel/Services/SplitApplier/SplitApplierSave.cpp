// The saving side of the split applier: the one-click take, separate
// requests saved one after another (rolled back when a later save fails),
// and the one-line texts of a suggestion.
#include "Kit/ClockText.h"
#include "Services/SplitApplier/SplitApplier.h"

#include "Records/ProjectResponse.h"
#include "Store/LocalStore.h"
#include "Time/Durations.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"
#include "Workspace/TrackerChanges.h"

#include <QPointer>
#include <QStringList>

namespace Quorvel::SplitApplier {

namespace {

// The tracker went away between two saves.
void checkTrackerForSave(const QPointer<QuorvelKit::Tracker>& tracker)
{
    if (!tracker) throw QuorvelKit::StoreError(QStringLiteral("The change was not saved: this account is no longer open."));
}

QString summaryTargetName(const SplitSuggestion::Target& target, const Catalog& catalog)
{
    if (const QuorvelKit::ActivityRepository* repository = target.repositoryValue()) return repository->name;
    const QuorvelAPI::ProjectResponse* project = catalog.project(*target.projectID());
    return project ? project->name : QStringLiteral("a project");
}

} // namespace

QCoro::Task<Outcome> apply(SplitSuggestion suggestion, TimeEntryResponse entry, QuorvelKit::Tracker* tracker)
{
    const QPointer<QuorvelKit::Tracker> self(tracker);
    checkTrackerForSave(self);
    Preparation preparation = prepare(suggestion, entry, self->rules(), self->catalog(), self->now());
    if (std::holds_alternative<Blocker>(preparation)) co_return Outcome{NeedsDetails{}};

    Prepared prepared = std::get<Prepared>(std::move(preparation));
    if (Shares* shares = std::get_if<Shares>(&prepared)) {
        // An update of the entry: the new id plays no part.
        auto saving = self->save(entry, shares->request, QuorvelKit::TrackerChanges::newEntryId());
        co_await std::move(saving);
        co_return Outcome{Saved{SavedChange{entry, {}}}};
    }
    auto saving = saveSeparate(std::get<Separate>(std::move(prepared)).requests, entry, self.data());
    SavedChange change = co_await std::move(saving);
    co_return Outcome{Saved{std::move(change)}};
}

QCoro::Task<SavedChange> saveSeparate(std::vector<EntryRequest> requests, std::optional<TimeEntryResponse> entry,
                                      QuorvelKit::Tracker* tracker)
{
    SavedChange change{entry, {}};
    if (requests.empty()) co_return change;
    const QPointer<QuorvelKit::Tracker> self(tracker);
    checkTrackerForSave(self);

    // The last piece first: with an entry it is the entry's update, so a
    // running entry stays the running timer.
    const QString lastId = QuorvelKit::TrackerChanges::newEntryId();
    auto savingLast = self->save(entry, requests.back(), lastId);
    co_await std::move(savingLast);
    if (!entry) change.added.push_back(lastId);

    std::exception_ptr failure;
    try {
        for (std::size_t k = 0; k + 1 < requests.size(); ++k) {
            checkTrackerForSave(self);
            const QString id = QuorvelKit::TrackerChanges::newEntryId();
            auto saving = self->save(std::nullopt, requests[k], id);
            co_await std::move(saving);
            change.added.push_back(id);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return change;

    // Some saves were made: put them back, so no tracked time is lost, then
    // report the failure. When that fails too, the record of what stayed
    // saved goes with the error, for the caller's Undo.
    bool rolledBack = true;
    try {
        auto undoing = SavedChange::undo(change, self.data());
        co_await std::move(undoing);
    } catch (...) {
        rolledBack = false;
    }
    if (!rolledBack) throw PartlySaved(change, failure, QuorvelKit::errorDescription(failure));
    std::rethrow_exception(failure);
}

QString changeSummary(const SplitSuggestion& suggestion, const TimeEntryResponse& entry, const Catalog& catalog,
                      const QuorvelKit::UserTime& time, Instant now)
{
    if (suggestion.stretches && !suggestion.stretches->empty()) {
        const std::vector<SplitSuggestion::Stretch>& stretches = *suggestion.stretches;
        const QString pattern = clockPattern(time);
        QStringList pieces;
        for (std::size_t k = 1; k < stretches.size(); ++k)
            pieces.append(time.formatDate(stretches[k].range.start, pattern) + QStringLiteral(", then ")
                          + summaryTargetName(stretches[k].target, catalog));
        QStringList summary{summaryTargetName(stretches.front().target, catalog)};
        summary.append(pieces);
        return summary.join(QStringLiteral(" until "));
    }
    const double length = entry.stop.value_or(now).secondsSince(entry.start);
    QStringList texts;
    for (const QString& text : durationText(suggestion.parts, roundedSeconds(suggestion, length), catalog))
        texts.append(text);
    return texts.join(QStringLiteral(" · "));
}

std::vector<QString> durationText(const std::vector<SplitSuggestion::Part>& parts, const std::vector<double>& seconds,
                                  const Catalog& catalog)
{
    std::vector<QString> texts;
    const std::size_t count = std::min(parts.size(), seconds.size());
    texts.reserve(count);
    for (std::size_t k = 0; k < count; ++k) texts.push_back(partLabel(parts[k], catalog, seconds[k]));
    return texts;
}

QString partLabel(const SplitSuggestion::Part& part, const Catalog& catalog, double seconds)
{
    return summaryTargetName(part.target, catalog) + u' ' + QuorvelKit::Durations::short_(seconds);
}

} // namespace Quorvel::SplitApplier
