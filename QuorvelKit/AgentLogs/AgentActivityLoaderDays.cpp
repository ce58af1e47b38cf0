/*
 * Answers a request for activity days. `days` posts one job to the loader's executor, where
 * `loadDays` plans the scan and returns a kept answer if the files, title indexes and dependencies
 * still match. Otherwise it parses inline, builds each requested day from the same parsed sessions
 * and keeps the result if nothing was unreadable. The generation read at the start ties the work
 * to the state it began with, so a reset makes the parse fail instead of storing an outdated
 * answer.
 */
#include "AgentLogs/AgentActivityLoader.h"

#include "Activity/ActivityTimeline.h"
#include "Support/Performance.h"
#include "Support/UnicodeText.h"

#include <QCoroFuture>
#include <QScopeGuard>

#include <algorithm>

namespace QuorvelKit {

namespace {

using QuorvelAPI::Instant;

// Falls back to the unshifted instant when the sum cannot be represented.
Instant shifted(Instant instant, double seconds) { return instant.addingSeconds(seconds).value_or(instant); }

// An estimate for the cache's cost limit, made of fixed amounts plus text lengths. An attention
// segment naming one session with a 36-byte id adds 128 + 64 + 72 = 264, plus its repository's
// cost.
qint64 dayCost(const ActivityDay& day)
{
    qint64 cost = 512;
    for (const AgentSession& session : day.sessions) cost += session.cacheCost();
    for (const AgentRun& run : day.runs) cost += 128 + 2 * UnicodeText::utf8Length(run.sessionID) + run.repository.cacheCost();
    for (const AttentionSegment& segment : day.attention) {
        cost += 128 + segment.repository.cacheCost();
        for (const QString& id : segment.sessionIDs) cost += 64 + 2 * UnicodeText::utf8Length(id);
    }
    cost += 32 * static_cast<qint64>(day.blocks.size() + day.ignored.size());
    for (auto it = day.totals.begin(); it != day.totals.end(); ++it) cost += 128 + it.key().cacheCost();
    return cost;
}

// Counts the key as well as the value, since both carry paths and lists that grow with the
// request.
qint64 completedCost(const ActivityLoaderRecords::Request& key, const ActivityLoaderRecords::Completed& value)
{
    qint64 cost = 32 * static_cast<qint64>(key.days.size()) + 2 * (UnicodeText::utf8Length(key.zone) + UnicodeText::utf8Length(key.home));
    for (const QString& folder : key.folders) cost += 2 * UnicodeText::utf8Length(folder);
    cost += 512;
    for (const ActivityFileInventory::File& file : value.files) cost += 128 + 2 * UnicodeText::utf8Length(file.path);
    cost += ActivityLoaderRecords::dependencyCost(value.dependencies, value.missing);
    for (const ActivityDay& day : value.days) cost += dayCost(day);
    return cost;
}

// One requested day from the sessions around it.
ActivityDay buildDay(DayKey day, const std::vector<const AgentSession*>& sessions,
                     const QHash<QString, const AgentSession*>& byID,
                     const QHash<QString, ActivityRepository>& repositories, const UserTime& time,
                     const IgnoredRepositories& ignoring, const CancelToken& cancel)
{
    cancel.check();
    const Instant dayStart = time.startOfDay(day);
    // Taken from the next calendar day rather than by adding 24 hours, because a day with a clock
    // change is shorter or longer.
    const Instant nextStart = time.startOfDay(time.addingDays(1, day));
    // The window reaches beyond the day on both sides, so that events just outside it can still
    // shape attention and runs at its edges. The surplus events are removed again at the end.
    const Instant from = shifted(dayStart, -ActivityTimeline::attentionSpan);
    const Instant to = shifted(nextStart, ActivityTimeline::runGap);

    std::vector<AgentSession> windowed;
    QSet<QString> kept;
    for (const AgentSession* session : sessions) {
        AgentSession cut = ActivityLoaderRecords::eventsWithin(*session, from, to);
        if (cut.events.empty()) continue;
        kept.insert(cut.id);
        windowed.push_back(std::move(cut));
    }
    // A sub-agent takes its working folder from its parents, near D or not.
    const size_t direct = windowed.size();
    // The bound is fixed beforehand because the loop appends to `windowed`. The parent id is
    // copied, as a reference into the vector could dangle after a `push_back`.
    for (size_t i = 0; i < direct; ++i) {
        std::optional<QString> parentID = windowed[i].parentID;
        // If C has parent B, B has parent A, and just C has events here, B and A are added with no
        // events. An unknown parent ends the chain. So does one already kept: its own ancestors
        // are handled by its own turn or were added with it, and a cycle of parents cannot loop
        // forever.
        while (parentID) {
            const AgentSession* parent = byID.value(*parentID);
            if (!parent || kept.contains(parent->id)) break;
            kept.insert(parent->id);
            windowed.push_back(ActivityLoaderRecords::eventsWithin(*parent, from, to));
            parentID = parent->parentID;
        }
    }
    // Restores id order, since the parents were appended after the sessions that led to them.
    std::stable_sort(windowed.begin(), windowed.end(),
                     [](const AgentSession& a, const AgentSession& b) { return a.id < b.id; });

    ActivityDay result = ActivityTimeline::day(
        windowed, day, time, [&](const QString& cwd) { return repositories.value(cwd); },
        [&](const ActivityRepository& repository) {
            // A repository without an identity, such as a plain folder, cannot be ignored.
            return repository.identity && ignoring.contains(*repository.identity);
        });

    // Only the sessions the day's runs and attention name, with D's events.
    QSet<QString> named;
    for (const AgentRun& run : result.runs) named.insert(run.sessionID);
    for (const AttentionSegment& segment : result.attention) {
        for (const QString& id : segment.sessionIDs) named.insert(id);
    }
    result.sessions.clear();
    // Moves out of `windowed`, so this must come after the timeline is built. A named session
    // stays even if all its events lie outside the day, and then has an empty event list.
    for (AgentSession& session : windowed) {
        if (!named.contains(session.id)) continue;
        std::erase_if(session.events, [&](const AgentEvent& e) { return e.date < dayStart || e.date >= nextStart; });
        result.sessions.push_back(std::move(session));
    }
    return result;
}

} // namespace

QCoro::Task<std::vector<ActivityDay>> AgentActivityLoader::days(std::vector<DayKey> days, UserTime time,
                                                                QSet<AgentSource> sources,
                                                                IgnoredRepositories ignoring, QString home,
                                                                std::optional<QString> fixtureRoot,
                                                                CancelToken cancel)
{
    const Performance::IntervalState wait = Performance::beginInterval(PerformanceNames::activityWait);
    // The job holds copies of the arguments, as it may start later on the executor. The wait
    // interval ends with its first statement and so measures the time spent queued.
    QFuture<std::vector<ActivityDay>> answer = run([=](State& l) {
        Performance::endInterval(PerformanceNames::activityWait, wait);
        return Performance::measure(PerformanceNames::activityLoad, [&] {
            return l.loadDays(days, time, sources, ignoring, home, fixtureRoot, cancel);
        });
    });
    co_return co_await answer;
}

std::vector<ActivityDay> AgentActivityLoader::State::loadDays(const std::vector<DayKey>& days, const UserTime& time,
                                                              const QSet<AgentSource>& sources,
                                                              const IgnoredRepositories& ignoring,
                                                              const QString& home,
                                                              const std::optional<QString>& fixtureRoot,
                                                              const CancelToken& cancel)
{
    const qint64 start = generation;
    if (sources.isEmpty()) {
        // Asking for no sources clears the whole state, ledger included. This is tested before the
        // empty day list, so it happens even when no days are requested.
        reset();
        return {};
    }
    if (days.empty()) return {};
    cancel.check();

    // The days may come in any order. One scan starting at the earliest day's window covers the
    // windows of all of them.
    const DayKey earliest = *std::min_element(days.begin(), days.end());
    const Instant since = shifted(time.startOfDay(earliest), -ActivityTimeline::attentionSpan);
    const Plan planned = plan(since, sources, home, fixtureRoot);

    Request key{days, time.timeZoneIdentifier(), home, {}, sources, ignoring};
    // Added in the fixed order of `allCases`, so that equal requests produce equal keys.
    for (AgentSource source : AgentSources::allCases) key.folders.push_back(planned.folders.at(source));
    std::vector<ActivityFileInventory::File> files = ActivityLoaderRecords::allFiles(planned.files);
    std::vector<std::optional<ActivityFileStamp>> indexes;
    for (const IndexEntry& entry : planned.indexes) indexes.push_back(entry.stamp);

    // An equal key is not enough: the listed files, the index stamps and what the earlier parse
    // depended on must also be unchanged.
    if (const Completed* hit = completed.lookup(key); hit && hit->files == files && hit->indexes == indexes
                                                       && ActivityLoaderRecords::isCurrent(hit->dependencies,
                                                                                           hit->missing)) {
        cancel.check();
        return hit->days;
    }

    Steps steps(*this, cancel);
    // The ledger's files the parse queued are written once the answer is
    // made (or the request failed): they never take the cores from it.
    const auto writeLedger = qScopeGuard([this] {
        if (ledger) ledger->startWrites();
    });
    ParseResult parsed = Performance::measure(
        PerformanceNames::activityParse, [&] { return parse(steps, planned, since, sources, home, start, false); });
    cancel.check();
    if (generation != start) throw CancellationError();

    std::vector<const AgentSession*> unique;
    QHash<QString, const AgentSession*> byID;
    // The first session with an id wins. Both containers hold pointers into `parsed.sessions`,
    // which must stay untouched until the last day is built.
    for (const AgentSession& session : parsed.sessions) {
        if (byID.contains(session.id)) continue;
        byID.insert(session.id, &session);
        unique.push_back(&session);
    }
    std::vector<ActivityDay> answer;
    answer.reserve(days.size());
    for (const DayKey& day : days) {
        answer.push_back(buildDay(day, unique, byID, parsed.repositories, time, ignoring, cancel));
    }

    // An answer that left out what could not be read is not kept: the next
    // request reads again.
    if (parsed.isComplete) {
        Completed value{std::move(files), std::move(indexes), std::move(parsed.dependencies),
                        std::move(parsed.missing), answer};
        // Computed before the insert, which moves the value away.
        const qint64 cost = completedCost(key, value);
        completed.insert(std::move(value), key, cost);
    } else {
        // Also drops an older answer stored under the same key.
        completed.remove(key);
    }
    return answer;
}

} // namespace QuorvelKit
