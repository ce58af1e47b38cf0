// Agent work that no entry covers: the untracked blocks of days and their
// dismissal, the earlier start of a timer just started, the recent untracked
// work the reminder names, and the entry editor's opening states for a block
// and for a split offer.
#include "Services/SplitAdvisor/SplitAdvisor.h"

#include "Services/AppModel/EntryEditing.h"
#include "Services/SplitApplier/SplitApplier.h"
#include "Time/Minutes.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <QUuid>

#include <algorithm>

namespace Quorvel {

namespace {

// Names the stored list that dismissUntracked appends block ids to. Renaming it would part new
// dismissals from those already stored.
const QString dismissedUntrackedKey = QStringLiteral("dismissedUntrackedTime");

// An earlier start must gain at least this many seconds.
constexpr double earlierStartGain = 60;
// An earlier start is offered only this long after the timer started.
constexpr double earlierStartWindow = 600;

// The latest stop at or before `moment` among the entries, raised to `floor`.
QuorvelAPI::Instant latestStop(const SplitAdvisor::Entries& entries, QuorvelAPI::Instant moment,
                               QuorvelAPI::Instant floor)
{
    // Starting from `floor` gives an answer even when no entry has a fitting stop. With a floor of
    // 00:00, a moment of 10:00 and stops at 09:30 and 10:05, the result is 09:30. Running entries
    // have no stop and are passed over.
    QuorvelAPI::Instant latest = floor;
    for (const QuorvelAPI::TimeEntryResponse& entry : entries)
        if (entry.stop && *entry.stop <= moment) latest = std::max(latest, *entry.stop);
    return latest;
}

// The editor's split of a suggestion: stretches when it splits by time, else
// its shares.
void fillSplit(EntryEditing& editing, const std::optional<QuorvelKit::SplitSuggestion>& suggestion,
               const QuorvelKit::Catalog& catalog)
{
    if (!suggestion) return;
    if (auto stretches = SplitApplier::stretches(*suggestion, catalog)) {
        // The early return means a suggestion that splits by time fills only the stretches, so the
        // editor never gets both kinds of split from here.
        editing.stretches = std::move(stretches);
        return;
    }
    editing.split = SplitApplier::shares(*suggestion, catalog);
}

} // namespace

std::vector<QuorvelKit::DateInterval> SplitAdvisor::entryIntervals(const Entries& entries, Instant now)
{
    std::vector<QuorvelKit::DateInterval> intervals;
    intervals.reserve(entries.size());
    for (const QuorvelAPI::TimeEntryResponse& entry : entries) {
        // A running entry occupies the time up to `now`.
        const Instant end = entry.stop.value_or(now);
        // An entry that starts after its end, such as a running one whose start lies ahead of
        // `now`, is turned round, so no interval runs backwards.
        intervals.push_back({std::min(entry.start, end), std::max(entry.start, end)});
    }
    return intervals;
}

std::vector<UntrackedBlock> SplitAdvisor::untrackedBlocks(const std::vector<DayKey>& days, const Entries& entries,
                                                          const QuorvelKit::UserTime& time, const Projects& projects,
                                                          const std::vector<QuorvelKit::DateInterval>& otherBusy,
                                                          const DayLocked& isLocked, Instant now)
{
    checkContext(time);
    if (!isEnabled()) return {};
    const QuorvelKit::RepositoryLinks::Matcher& matcher = refreshInputs(time, projects);
    // Captures the matcher by reference, which is enough because the function is only used within
    // this call.
    const QuorvelKit::UntrackedActivity::Placement place = [&matcher](const QuorvelKit::AttentionSegment& segment) {
        return placeSegment(segment, matcher);
    };
    // Tracked time and the caller's other busy time go into one list, so a stretch is looked for
    // only outside both.
    std::vector<QuorvelKit::DateInterval> busy = entryIntervals(entries, now);
    busy.insert(busy.end(), otherBusy.begin(), otherBusy.end());

    std::vector<UntrackedBlock> blocks;
    for (const DayKey& day : days) {
        // An empty `isLocked` locks no day. Locked days are skipped before any of their activity
        // is read.
        if (isLocked && isLocked(day)) continue;
        const auto kept = m_keptDays.find(day);
        if (kept == m_keptDays.end()) continue;
        const std::vector<QuorvelKit::AttentionSegment>& attention = kept->second.attention;
        // The day in the user's calendar: not always 24 hours long.
        const QuorvelKit::DateInterval range{time.startOfDay(day), time.startOfDay(day.plusDays(1))};
        // Collected over the whole day, so a stretch is tested against every prompt whichever
        // segment recorded it.
        std::vector<Instant> prompts;
        for (const QuorvelKit::AttentionSegment& segment : attention)
            prompts.insert(prompts.end(), segment.prompts.begin(), segment.prompts.end());

        for (QuorvelKit::UntrackedActivity::Stretch& stretch :
             QuorvelKit::UntrackedActivity::stretches(attention, busy, range, now, place)) {
            // Both ends count as inside. The test uses the stretch as found, before it is widened
            // to whole seconds, so a prompt in the added fraction does not qualify it.
            const bool prompted = std::any_of(prompts.begin(), prompts.end(), [&stretch](Instant prompt) {
                return stretch.range.start <= prompt && prompt <= stretch.range.end;
            });
            if (!prompted) continue;
            // Whole minutes from the start of the day, truncated toward zero.
            const qint64 minute = (stretch.range.start.micros - range.start.micros) / 60'000'000;
            // An entry made of it has whole seconds, as every other entry: the
            // stretch widened to them (the entries around it end and start on
            // whole seconds, so it still overlaps none).
            stretch.range = {QuorvelKit::flooredSecond(stretch.range.start), QuorvelKit::raisedSecond(stretch.range.end)};
            // On a day without a clock change, a stretch from 10:15:30.4 gets minute 615 and a
            // start of 10:15:30. The stretch is moved into the block and must not be read after
            // this.
            UntrackedBlock block{day, std::move(stretch), minute};
            // A dismissal matches by day and minute only. If later activity or an edited entry
            // moves the start of the stretch into another minute, the block has a new id and shows
            // again.
            if (m_dismissedUntracked.count(block.id())) continue;
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

void SplitAdvisor::dismissUntracked(const UntrackedBlock& block)
{
    const QString id = block.id();
    // The id is in the set before the signal goes out, so a directly connected slot that asks for
    // the blocks again no longer gets this one. Dismissing the same id twice signals once.
    if (m_dismissedUntracked.insert(id).second) emit dismissedUntrackedChanged();
    appendToStoredList(dismissedUntrackedKey, {id});
}

EntryEditing SplitAdvisor::editingForUntracked(const UntrackedBlock& block, const QuorvelKit::Tracker& tracker)
{
    const QuorvelKit::UserTime& time = tracker.time();
    checkContext(time);
    // The first project of the stretch becomes the entry's project. A stretch without projects
    // opens the editor with none chosen.
    const std::optional<QString> projectId
        = block.stretch.projects.empty() ? std::nullopt : std::optional<QString>(block.stretch.projects.front());
    std::optional<QuorvelKit::SplitSuggestion> suggestion;
    // With the advisor switched off the editor still opens for the block, only without a suggested
    // split.
    if (isEnabled()) {
        const QuorvelKit::RepositoryLinks::Matcher& matcher = refreshInputs(time, tracker.catalog().projects());
        suggestion = computeSuggestion(block.stretch.range.start, block.stretch.range.end, projectId, time, matcher);
    }

    EntryEditing editing;
    // A fresh id for each call, so opening the same block twice gives two separate editing states.
    editing.id = QUuid::createUuid();
    editing.newRange = block.stretch.range;
    editing.details = QuorvelKit::EntryDetails{.description = QString(),
                                               .projectId = projectId,
                                               .taskId = std::nullopt,
                                               .tagIds = {},
                                               .isBillable = std::nullopt,
                                               .shares = {}};
    fillSplit(editing, suggestion, tracker.catalog());
    return editing;
}

// Unlike editingForUntracked, this works on an existing entry and takes the suggestion as given
// instead of computing one. Without a suggestion the editor opens on the entry with no split
// filled in.
EntryEditing SplitAdvisor::editingForOffer(const QuorvelAPI::TimeEntryResponse& entry,
                                         const std::optional<QuorvelKit::SplitSuggestion>& suggestion,
                                         const QuorvelKit::Catalog& catalog) const
{
    EntryEditing editing;
    editing.id = QUuid::createUuid();
    editing.entry = entry;
    fillSplit(editing, suggestion, catalog);
    return editing;
}

std::optional<EarlierStart> SplitAdvisor::earlierStart(const QuorvelAPI::TimeEntryResponse& entry,
                                                       const Entries& entries, const QuorvelKit::UserTime& time,
                                                       const Projects& projects, const DateLocked& isLocked,
                                                       Instant now)
{
    checkContext(time);
    if (!isEnabled()) return std::nullopt;
    if (entry.stop) return std::nullopt;
    // The window is exclusive: 599 seconds after the start an offer is still possible, at 600 it
    // is not.
    if (now.secondsSince(entry.start) >= earlierStartWindow) return std::nullopt;
    // The day is that of the timer's start, not of `now`: a timer started at 23:58 and looked at
    // five minutes later still uses the activity of the evening before.
    const DayKey day = time.dayKey(entry.start);
    const auto kept = m_keptDays.find(day);
    if (kept == m_keptDays.end()) return std::nullopt;

    // The running entry itself has to be left out, or entryIntervals would report the time from
    // its start to `now` as busy.
    Entries others;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(others),
                 [&entry](const QuorvelAPI::TimeEntryResponse& e) { return e.id != entry.id; });
    // Never back past the previous entry's stop, nor into the day before.
    const Instant floor = latestStop(others, entry.start, time.startOfDay(day));

    const QuorvelKit::RepositoryLinks::Matcher& matcher = refreshInputs(time, projects);
    const auto stretch = QuorvelKit::UntrackedActivity::earlierStart(
        entry.start, kept->second.attention, entryIntervals(others, now), floor,
        [&matcher](const QuorvelKit::AttentionSegment& segment) { return placeSegment(segment, matcher); });
    if (!stretch) return std::nullopt;
    // For a timer started at 10:00:00, a stretch from 09:59:01 gains 59 seconds and is dropped,
    // while one from 09:59:00 gains 60 and is offered.
    if (entry.start.secondsSince(stretch->range.start) < earlierStartGain) return std::nullopt;
    // The lock is asked about the new start, since that is the time the entry would be moved to.
    if (isLocked && isLocked(stretch->range.start)) return std::nullopt;
    return EarlierStart{entry, stretch->range.start,
                        stretch->projects.empty() ? std::nullopt
                                                  : std::optional<QString>(stretch->projects.front())};
}

std::optional<QuorvelKit::UntrackedActivity::Stretch>
SplitAdvisor::recentUntrackedWork(const Entries& entries, const QuorvelKit::UserTime& time, const Projects& projects,
                                  Instant now)
{
    checkContext(time);
    if (!isEnabled()) return std::nullopt;
    // While any entry is running, time is being tracked and there is nothing to name.
    if (std::any_of(entries.begin(), entries.end(), [](const QuorvelAPI::TimeEntryResponse& e) { return !e.stop; }))
        return std::nullopt;
    // Only the activity kept for the current day is searched, so shortly after midnight the work
    // of the evening before is not found.
    const DayKey day = time.dayKey(now);
    const auto kept = m_keptDays.find(day);
    if (kept == m_keptDays.end()) return std::nullopt;

    // The search reaches back no further than the last stop up to `now`, or the start of the day
    // when there is none.
    const Instant floor = latestStop(entries, now, time.startOfDay(day));
    const QuorvelKit::RepositoryLinks::Matcher& matcher = refreshInputs(time, projects);
    return QuorvelKit::UntrackedActivity::recentStretch(
        kept->second.attention, entryIntervals(entries, now), floor, now,
        [&matcher](const QuorvelKit::AttentionSegment& segment) { return placeSegment(segment, matcher); },
        QuorvelKit::UntrackedActivity::recentMinimum);
}

} // namespace Quorvel
