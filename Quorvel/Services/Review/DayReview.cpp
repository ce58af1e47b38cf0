/*
 * Gathers review items from entries and from the advisor's findings, and works out for each one
 * what taking it would leave or what stands in its way. Nothing is kept between calls; what the
 * calls share is the advisor and tracker passed in. The preview of an untracked block and the
 * entries made from it both get their suggestion from the same helper, so they start from the same
 * answer. The check before a one-click save builds the same kind of requests as a trial and hands
 * back a blocker, if there is one, without saving.
 */
#include "Services/Review/DayReview.h"

#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "Entries/SplitPart.h"
#include "Records/ProjectResponse.h"
#include "Records/TimeEntryResponse.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Splitting/SplitDrift.h"
#include "Time/UserTime.h"
#include "Workspace/Catalog.h"
#include "Workspace/EntryRules.h"
#include "Workspace/Tracker.h"

#include <QStringList>

#include <algorithm>
#include <set>

namespace Quorvel::DayReview {

using QuorvelAPI::Instant;
using QuorvelAPI::TimeEntryResponse;
using QuorvelKit::DayKey;
using QuorvelKit::EntryRequest;
using QuorvelKit::SplitSuggestion;

namespace {

// The engine's suggestion for an untracked stretch, as if it were an entry
// of its first project; none while suggestions are off or without projects.
std::optional<SplitSuggestion> stretchSuggestion(const UntrackedBlock& block, const QuorvelKit::Tracker& tracker,
                                                 SplitAdvisor& advisor)
{
    // The last step reads projects.front(), which is undefined on an empty vector, so this test
    // has to stay ahead of it.
    if (block.stretch.projects.empty()) return std::nullopt;
    const QuorvelKit::UserTime& time = tracker.time();
    // The order matters: the context is checked before isEnabled is asked, and with suggestions
    // off the function leaves before it refreshes any inputs.
    advisor.checkContext(time);
    if (!advisor.isEnabled()) return std::nullopt;
    const QuorvelKit::RepositoryLinks::Matcher& matcher = advisor.refreshInputs(time, tracker.catalog().projects());
    return advisor.computeSuggestion(block.stretch.range.start, block.stretch.range.end, block.stretch.projects.front(),
                                     time, matcher);
}

// The tracker's current form of the offer's entry, else the offer's own.
TimeEntryResponse latestEntry(const TimeEntryResponse& offered, const QuorvelKit::Tracker& tracker)
{
    // An offer holds a copy of its entry from when it was gathered. Looking it up by id lets edits
    // made since then count; the copy serves when the tracker no longer has that id.
    return tracker.entry(offered.id).value_or(offered);
}

// Turns the text of a failed check into the Details kind of blocker; no text means nothing blocks.
// The drift and untracked branches of prepare end here, while a split gets its blocker from
// SplitApplier::prepare.
std::optional<SplitApplier::Blocker> detailsBlocker(const std::vector<EntryRequest>& requests,
                                                    const QuorvelKit::Tracker& tracker)
{
    const std::optional<QString> text = SplitApplier::blocker(requests, tracker.rules(), tracker.catalog());
    if (!text) return std::nullopt;
    return SplitApplier::Blocker{SplitApplier::Details{*text}};
}

// `one` is the whole phrase, number included, while `many` is just the tail with its leading
// space: a count of 1 gives "1 split", a count of 3 gives "3" + " splits".
QString counted(std::size_t count, const QString& one, const QString& many)
{
    return count == 1 ? one : QString::number(count) + many;
}

} // namespace

std::vector<ReviewResult> results(const ReviewItem& item, const QuorvelKit::Tracker& tracker, SplitAdvisor& advisor)
{
    std::optional<SplitSuggestion> suggestion;
    if (const UntrackedBlock* block = item.untrackedBlock()) suggestion = stretchSuggestion(*block, tracker, advisor);
    return item.results(suggestion);
}

std::vector<ReviewItem> items(const std::vector<DayKey>& days, const std::vector<TimeEntryResponse>& entries,
                              const QuorvelKit::UserTime& time, const std::vector<QuorvelAPI::ProjectResponse>& projects,
                              const std::vector<QuorvelKit::DateInterval>& proposalSpans, Instant now,
                              SplitAdvisor& advisor, const QuorvelKit::Tracker& tracker)
{
    if (!advisor.isEnabled()) return {};
    // Entries are tested against this set of unlocked days, while the untracked blocks below get
    // the full list of days and a lock test instead.
    std::set<DayKey> open;
    for (const DayKey& day : days)
        if (!tracker.isDayLocked(day)) open.insert(day);

    std::vector<ReviewItem> gathered;
    for (const TimeEntryResponse& entry : entries) {
        if (!entry.stop) continue;
        // An entry belongs to the day of its start alone. One that runs on into an open day is
        // still left out when the day it began on is locked or not among `days`.
        if (!open.count(time.dayKey(entry.start))) continue;
        // An entry gives at most one item: an unsplit one can be offered a split, and one already
        // split can only have drifted.
        if (!QuorvelKit::isSplit(entry)) {
            if (std::optional<SplitSuggestion> suggestion = advisor.suggestion(entry, time, projects, now))
                gathered.push_back(ReviewItem::split(SplitOffer{entry, std::move(*suggestion)}));
        } else if (std::optional<DriftOffer> offer = advisor.drift(entry, time, projects, now)) {
            gathered.push_back(ReviewItem::drift(std::move(*offer)));
        }
    }
    const SplitAdvisor::DayLocked locked = [&tracker](const DayKey& day) { return tracker.isDayLocked(day); };
    for (UntrackedBlock& block : advisor.untrackedBlocks(days, entries, time, projects, proposalSpans, locked, now))
        gathered.push_back(ReviewItem::untracked(std::move(block)));

    // Put-offs are matched by item id. A drift's id contains its statement, so putting one off
    // does not hide a later drift of the same entry that reads differently.
    const std::set<QString>& putOff = advisor.putOff();
    std::erase_if(gathered, [&putOff](const ReviewItem& item) { return putOff.count(item.id()) > 0; });
    // Entry items were pushed before untracked blocks, and a stable sort keeps them ahead when
    // both start at the same instant; std::sort would not promise that.
    std::stable_sort(gathered.begin(), gathered.end(),
                     [](const ReviewItem& a, const ReviewItem& b) { return a.range().start < b.range().start; });
    return gathered;
}

QString summaryText(const std::vector<ReviewItem>& items)
{
    std::size_t splits = 0;
    std::size_t drifts = 0;
    std::size_t untracked = 0;
    // Whatever is neither a split nor a drift counts as untracked, so a fourth kind of item would
    // land there unnoticed.
    for (const ReviewItem& item : items) {
        if (item.splitOffer())
            ++splits;
        else if (item.driftOffer())
            ++drifts;
        else
            ++untracked;
    }
    QStringList phrases;
    if (splits > 0) phrases.append(counted(splits, QStringLiteral("1 split"), QStringLiteral(" splits")));
    if (drifts > 0) phrases.append(counted(drifts, QStringLiteral("1 split change"), QStringLiteral(" split changes")));
    if (untracked > 0)
        phrases.append(counted(untracked, QStringLiteral("1 untracked stretch"), QStringLiteral(" untracked stretches")));
    return phrases.join(QStringLiteral(", "));
}

std::vector<DayKey> recentDays(const DayKey& today, const QuorvelKit::UserTime& time)
{
    std::vector<DayKey> days;
    // Both ends are included, -6 to 0, which makes seven days. The steps go through UserTime in
    // days rather than by taking off 24 hours at a time.
    for (qint64 back = -6; back <= 0; ++back) days.push_back(time.addingDays(back, today));
    return days;
}

std::optional<SplitApplier::Blocker> prepare(const ReviewItem& item, const QuorvelKit::Tracker& tracker,
                                             SplitAdvisor& advisor)
{
    if (const SplitOffer* offer = item.splitOffer()) {
        // The suggestion is the one offered, but it is checked against the entry as it stands now.
        const TimeEntryResponse entry = latestEntry(offer->entry, tracker);
        SplitApplier::Preparation prepared
            = SplitApplier::prepare(offer->suggestion, entry, tracker.rules(), tracker.catalog());
        // Only a blocker is of interest here; a successful preparation is dropped.
        if (SplitApplier::Blocker* blocker = std::get_if<SplitApplier::Blocker>(&prepared)) return std::move(*blocker);
        return std::nullopt;
    }
    if (const DriftOffer* offer = item.driftOffer()) {
        const TimeEntryResponse entry = latestEntry(offer->entry, tracker);
        const QuorvelKit::Catalog& catalog = tracker.catalog();
        // The parts come from the current entry, not the offered one, and the drift is laid over
        // them. Billable flags are looked up in the catalog because these parts go into the
        // requests being checked.
        const std::vector<QuorvelKit::SplitPart> after = QuorvelKit::SplitDrift::applying(
            QuorvelKit::splitParts(entry), offer->drift,
            [&catalog](const QString& id) { return SplitApplier::projectIsBillable(id, catalog); });
        // Without a pair of requests for the entry around the drift's moment there is nothing to
        // check, and the user is told that the times changed.
        const auto pair = SplitApplier::requests(entry, offer->drift.moment(), after);
        if (!pair) return SplitApplier::Blocker{SplitApplier::Details{SplitApplier::timesChangedText}};
        return detailsBlocker({pair->first, pair->second}, tracker);
    }
    // Splits and drifts have returned above, so std::get finds its block; on another kind it would
    // throw.
    const std::optional<std::vector<EntryRequest>> requests
        = entryRequests(std::get<UntrackedBlock>(item.value), tracker, advisor);
    // entryRequests gives none in just one case, a stretch without a project, so this always means
    // Unlinked.
    if (!requests) return SplitApplier::Blocker{SplitApplier::Unlinked{}};
    return detailsBlocker(*requests, tracker);
}

std::optional<std::vector<EntryRequest>> entryRequests(const UntrackedBlock& block, const QuorvelKit::Tracker& tracker,
                                                       SplitAdvisor& advisor)
{
    if (block.stretch.projects.empty()) return std::nullopt;
    const QString& first = block.stretch.projects.front();
    const Instant start = block.stretch.range.start;
    const Instant end = block.stretch.range.end;
    const QuorvelKit::Catalog& catalog = tracker.catalog();
    const std::optional<SplitSuggestion> suggestion = stretchSuggestion(block, tracker, advisor);

    QuorvelKit::EntryDetails base;
    base.projectId = first;
    base.isBillable = SplitApplier::projectIsBillable(first, catalog);
    // Each step falls through to the next: stretches that cannot be made into separate requests
    // still leave the shares to try, and without usable shares the plain entry at the end is used.
    // With suggestions off there is no suggestion, and that plain entry is the result.
    if (suggestion) {
        if (const auto stretches = SplitApplier::stretches(*suggestion, catalog))
            if (auto separate = SplitApplier::separateRequests(*stretches, base, start, end, catalog))
                return std::move(*separate);
        // The shares become parts of a single entry from start to end, laid over the base details
        // of the first project.
        if (const auto shares = SplitApplier::shares(*suggestion, catalog))
            return std::vector<EntryRequest>{EntryRequest{base.applyingParts(*shares), start, end, std::nullopt}};
    }
    return std::vector<EntryRequest>{EntryRequest{base, start, end, std::nullopt}};
}

const QuorvelAPI::ProjectResponse* projectOf(const QString& key, const QuorvelKit::Tracker& tracker)
{
    return tracker.catalog().project(key);
}

} // namespace Quorvel::DayReview
