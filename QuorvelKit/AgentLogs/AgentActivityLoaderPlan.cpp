/*
 * Decides what a request has to look at: the listed logs per source, the title indexes, and logs
 * known only to the ledger. The steps build on each other, since the set of listed paths feeds the
 * ledger query and both results then decide which cache entries survive.
 */
#include "AgentLogs/AgentActivityLoader.h"

#include "AgentLogs/AgentLogFormat.h"

namespace QuorvelKit {

AgentActivityLoader::Plan AgentActivityLoader::State::plan(QuorvelAPI::Instant since, const QSet<AgentSource>& sources,
                                                    const QString& home, const std::optional<QString>& fixtureRoot)
{
    Plan plan;
    // Filled for every format, requested or not, so that later at() lookups by source cannot
    // throw.
    for (const AgentLogFormat& format : AgentLogFormat::all()) {
        plan.folders.emplace(format.source, format.logsFolder(home, fixtureRoot));
    }

    QSet<QString> current;
    for (const AgentLogFormat& format : AgentLogFormat::all()) {
        if (!sources.contains(format.source)) continue;
        const QString& folder = plan.folders.at(format.source);
        // Skips the folder and its separator: for "/a/logs" n is 8, so "/a/logs/x/y.jsonl" becomes
        // "x/y.jsonl".
        const qsizetype n = folder.size() + 1;
        std::vector<ActivityFileInventory::File>& kept = plan.files[format.source];
        for (ActivityFileInventory::File& file : inventory.list(folder, format.levels.upper)) {
            const QString relative = file.path.size() < n ? QString() : file.path.mid(n);
            if (!format.accepts(relative)) continue;
            current.insert(file.path);
            kept.push_back(std::move(file));
        }
    }

    for (const AgentLogFormat& format : AgentLogFormat::all()) {
        if (!sources.contains(format.source)) continue;
        const std::optional<QString> index = format.titleIndexPath(home, fixtureRoot);
        if (!index) continue;
        plan.indexes.push_back(IndexEntry{format.source, *index, ActivityFileStamp::of(*index)});
    }

    if (ledger) {
        for (const AgentLogFormat& format : AgentLogFormat::all()) {
            if (!sources.contains(format.source)) continue;
            const ActivityLedger::Entries entries =
                ledger->storedLogs(plan.folders.at(format.source), {format.source}, since, current);
            for (const auto& [path, entry] : entries) plan.stored.emplace_back(path, format.source);
        }
    }

    // Cached states stay for listed and ledger-only logs, metadata for listed ones alone, as
    // parents are looked up only among those. Logs of sources not requested are in neither set, so
    // their entries go too.
    QSet<QString> kept = current;
    for (const auto& [path, source] : plan.stored) kept.insert(path);
    for (const QString& key : cache.keys()) {
        if (!kept.contains(key)) cache.remove(key);
    }
    for (const QString& key : metadata.keys()) {
        if (!current.contains(key)) metadata.remove(key);
    }
    return plan;
}

// A parent shared by two sessions appears twice, and parents present in the map are included.
QStringList AgentActivityLoader::parentIDs(const AgentLogParser::TextMap<AgentSession>& sessions)
{
    QStringList ids;
    for (const auto& [id, session] : sessions) {
        if (session.parentID) ids.push_back(*session.parentID);
    }
    return ids;
}

} // namespace QuorvelKit
