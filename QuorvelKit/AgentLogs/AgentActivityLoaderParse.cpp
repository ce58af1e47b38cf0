#include "AgentLogs/AgentActivityLoader.h"

#include "AgentLogs/ActivityRepositoryResolver.h"
#include "AgentLogs/AgentLogFormat.h"
#include "AgentLogs/ListedFile.h"
#include "Support/ParallelLoop.h"
#include "Support/UnicodeText.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>

namespace QuorvelKit {

namespace {

using QuorvelAPI::Instant;
using Table = AgentLogParser::TextMap<AgentSession>;
using File = ActivityFileInventory::File;
using Work = std::vector<std::pair<File, AgentSource>>;

constexpr qint64 firstLineLimit = 1048576;

[[noreturn]] void failedOpen() { throw std::system_error(EIO, std::generic_category(), "open"); }

// The listed files to look at: recent ones, or with `wholeSessions` every
// file of a session group that has a recent one.
Work workList(const AgentActivityLoader::Plan& plan, Instant since, const QSet<AgentSource>& sources,
              bool wholeSessions)
{
    Work work;
    for (AgentSource source : AgentSources::allCases) {
        if (!sources.contains(source)) continue;
        const auto found = plan.files.find(source);
        if (found == plan.files.end()) continue;
        const std::vector<File>& files = found->second;
        if (!wholeSessions) {
            for (const File& file : files) {
                if (file.stamp.modified() >= since) work.emplace_back(file, source);
            }
            continue;
        }
        const AgentLogFormat format(source);
        const qsizetype n = plan.folders.at(source).size() + 1;
        std::vector<QString> keys;
        keys.reserve(files.size());
        QSet<QString> recent;
        for (const File& file : files) {
            keys.push_back(format.groupKey(file.path.size() < n ? QString() : file.path.mid(n)));
            if (file.stamp.modified() >= since) recent.insert(keys.back());
        }
        for (size_t i = 0; i < files.size(); ++i) {
            if (recent.contains(keys[i])) work.emplace_back(files[i], source);
        }
    }
    return work;
}

// Parts of one session from several files are joined in the order met.
void merge(Table& table, const AgentSession& session)
{
    const auto found = table.find(session.id);
    if (found == table.end()) {
        table.emplace(session.id, session);
        return;
    }
    AgentSession& kept = found->second;
    kept.events.insert(kept.events.end(), session.events.begin(), session.events.end());
    kept.branches.insert(session.branches);
    if (kept.title.isEmpty()) kept.title = session.title;
}

// The index title in place of the log's; events unique by (date, touch),
// by date, a non-touch before a touch at the same date.
AgentSession finished(AgentSession session, const AgentLogParser::TextMap<QString>& titles)
{
    if (const auto title = titles.find(session.id); title != titles.end()) session.title = title->second;
    std::sort(session.events.begin(), session.events.end(), [](const AgentEvent& a, const AgentEvent& b) {
        return a.date != b.date ? a.date < b.date : (!a.isTouch && b.isTouch);
    });
    session.events.erase(std::unique(session.events.begin(), session.events.end()), session.events.end());
    return session;
}

std::optional<AgentSource> agentOf(const QString& id)
{
    for (AgentSource source : AgentSources::allCases) {
        if (id.startsWith(AgentSources::name(source) + u':')) return source;
    }
    return std::nullopt;
}

} // namespace

AgentActivityLoader::ParseResult AgentActivityLoader::parse(Steps& steps, const Plan& plan, Instant since,
                                                            const QSet<AgentSource>& sources, const QString& home,
                                                            qint64 generation, bool wholeSessions)
{
    const CancelToken& cancel = steps.cancel();
    ParseResult result;
    Table table;

    // Phase 1: the listed logs, each read from where its kept state stopped,
    // a batch at a time: on the actor the batch's kept states are looked up
    // in list order; the logs that need reading are read on several threads;
    // back on the actor their new states are kept in list order. Sessions
    // are merged in list order, so the answer is the one a single reader
    // gives.
    struct Begin {
        std::optional<std::vector<AgentSession>> current; // nothing to read
        std::optional<Cached> previous;
        bool failOpen = false;
    };
    struct Read {
        std::optional<Parsed> parsed;
        std::optional<ActivityFileStamp> now; // the log's stamp once read
        std::optional<QByteArray> encoded;    // its ledger record, when a first one is to be written
        std::optional<std::size_t> queued;    // that record's file, handed to the ledger's writer
        bool cancelled = false;
    };
    const Work work = workList(plan, since, sources, wholeSessions);
    // A request that walks more logs than the cache holds keeps the states it
    // met first rather than evicting them for the ones it meets later: the
    // next request finds them.
    std::optional<quint64> walkStart;
    const int threads = parallelThreads();
    const size_t batch = static_cast<size_t>(threads) * 64;
    for (size_t first = 0; first < work.size(); first += batch) {
        const size_t count = std::min(work.size() - first, batch);
        const auto item = [&](size_t k) -> const auto& { return work[first + k]; };
        bool ledger = false;
        // Inline, the actor waits for the readers and the ledger outlives
        // them, so they hand first records to the ledger's writer, which
        // writes them once the answer is made; in the background a reset
        // may delete the folder meanwhile, so the actor writes them.
        ActivityLedger* writer = nullptr;
        std::vector<Begin> begins = steps.onActor([&](State& l) {
            steps.check(l, generation);
            ledger = l.ledger.has_value();
            if (ledger && !steps.background() && l.ledger->writableDirectory()) writer = &*l.ledger;
            if (!walkStart) walkStart = l.cache.clock();
            std::vector<Begin> all(count);
            // The states the cache lacks come from the ledger's records, read
            // and decoded on several threads: once the manifest is loaded,
            // `restoreFromLedger` only reads the ledger.
            std::vector<std::optional<Cached>> kept(count);
            std::vector<size_t> missed;
            for (size_t k = 0; k < count; ++k) {
                kept[k] = l.cache.value(item(k).first.path);
                if (!kept[k]) missed.push_back(k);
            }
            if (l.ledger && !missed.empty()) {
                l.ledger->loadManifest();
                inParallel(missed.size(), threads, [&](size_t j) {
                    kept[missed[j]] = l.restoreFromLedger(item(missed[j]).first.path, false);
                });
            }
            for (size_t k = 0; k < count; ++k) {
                const QString& path = item(k).first.path;
                Begin& b = all[k];
                std::optional<Cached> candidate = std::move(kept[k]);
                if (candidate && candidate->stamp == item(k).first.stamp && candidate->isComplete) {
                    b.current = candidate->sessions;
                    l.storeCached(std::move(*candidate), path, walkStart);
                    continue;
                }
                b.previous = std::move(candidate);
                ++l.openedFiles;
                b.failOpen = l.failOpen && l.failOpen(path);
            }
            return all;
        });

        std::vector<size_t> toRead;
        for (size_t k = 0; k < count; ++k) {
            if (!begins[k].current) toRead.push_back(k);
        }
        // The largest logs first, so that no thread is left with a large one
        // at the batch's end.
        std::vector<size_t> bySize = toRead;
        std::stable_sort(bySize.begin(), bySize.end(), [&](size_t a, size_t b) {
            return item(a).first.stamp.size > item(b).first.stamp.size;
        });
        std::vector<Read> reads(count);
        inParallel(bySize.size(), threads, [&](size_t j) {
            const size_t k = bySize[j];
            const File& file = item(k).first;
            const AgentSource source = item(k).second;
            const Begin& begin = begins[k];
            Read& read = reads[k];
            try {
                if (steps.background()) steps.beforeBackgroundFile()(cancel);
                if (begin.failOpen) failedOpen();
                read.parsed = parseFile(file.path, file.stamp, source, begin.previous, cancel);
            } catch (const CancellationError&) {
                read.cancelled = true;
                return;
            } catch (...) {
                return; // the file is left out of this answer
            }
            read.now = ActivityFileStamp::of(file.path);
            // A first record is written whatever the throttle says: encoded here, off the actor.
            if (ledger && !begin.previous && read.now && *read.now == file.stamp) {
                const Cached& c = read.parsed->cached;
                read.encoded = ActivityLedger::encode({ActivityLedger::currentVersion, file.path, source, c.stamp,
                                                       c.parser, c.state, c.fingerprint.prefix,
                                                       c.fingerprint.boundary});
                if (writer) read.queued = writer->queue(ActivityLedger::recordFileName(file.path), *read.encoded);
            }
        });
        for (size_t k : toRead) {
            if (reads[k].cancelled) throw CancellationError();
            if (!reads[k].parsed) result.isComplete = false;
        }

        steps.onActor([&](State& l) {
            steps.check(l, generation);
            std::vector<ActivityLedger::Pending> records;
            for (size_t k : toRead) {
                Read& read = reads[k];
                if (!read.parsed) continue;
                const File& file = item(k).first;
                const AgentSource source = item(k).second;
                const Begin& begin = begins[k];
                const QString& path = file.path;
                l.parsedBytes += read.parsed->bytes;
                bool keep = false;
                if (read.now) {
                    keep = *read.now == file.stamp;
                } else {
                    std::optional<Cached> stored = l.cache.value(path);
                    if (!stored) stored = l.restoreFromLedger(path, true);
                    keep = (stored && stored->stamp == file.stamp) || (!stored && !begin.previous)
                           || (stored && begin.previous && stored->stamp == begin.previous->stamp);
                }
                if (!keep) continue;
                const Cached& c = read.parsed->cached;
                if (l.ledger) {
                    // An encoded record needs no copy of the parser.
                    records.push_back({{ActivityLedger::currentVersion, path, source, c.stamp,
                                        read.encoded ? AgentLogParser(source) : c.parser, c.state,
                                        c.fingerprint.prefix, c.fingerprint.boundary},
                                       !begin.previous.has_value(), std::move(read.encoded), false, read.queued});
                }
                l.storeCached(c, path, walkStart);
            }
            if (l.ledger) l.ledger->store(std::move(records), threads);
            return 0;
        });
        for (size_t k = 0; k < count; ++k) {
            if (begins[k].current) {
                for (const AgentSession& session : *begins[k].current) merge(table, session);
            } else if (reads[k].parsed) {
                for (const AgentSession& session : reads[k].parsed->cached.sessions) merge(table, session);
            }
        }
    }

    // Phase 2: logs only the ledger still knows; never opened.
    for (const auto& stored : plan.stored) {
        const QString& path = stored.first;
        const std::vector<AgentSession> sessions = steps.onActor([&](State& l) {
            steps.check(l, generation);
            std::optional<Cached> value = l.cache.value(path);
            if (!value) value = l.restoreFromLedger(path, true);
            if (!value) return std::vector<AgentSession>{};
            std::vector<AgentSession> found = value->sessions;
            if (!walkStart) walkStart = l.cache.clock();
            l.storeCached(std::move(*value), path, walkStart);
            return found;
        });
        for (const AgentSession& session : sessions) merge(table, session);
    }
    // Inline, the queued records and then the manifest are written on the
    // ledger's writer once the caller starts it (a days request, once its
    // answer is made): neither the readers nor the answer share the cores
    // with them. The next request waits for them.
    steps.onActor([&](State& l) {
        if (!l.ledger) return 0;
        if (steps.background()) l.ledger->saveManifest();
        else l.ledger->saveManifestLater();
        return 0;
    });

    // Phase 3: parents that no listed log held, from their log's first line.
    std::set<QString> pending;
    for (const auto& [id, session] : table) {
        if (session.parentID && table.find(*session.parentID) == table.end()) pending.insert(*session.parentID);
    }
    QSet<QString> visited;
    while (!pending.empty()) {
        const QString id = *pending.begin();
        pending.erase(pending.begin());
        const bool seen = visited.contains(id);
        visited.insert(id);
        std::optional<AgentSession> parent = steps.onActor([&](State& l) -> std::optional<AgentSession> {
            steps.check(l, generation);
            if (seen) return std::nullopt;
            const std::optional<AgentSource> agent = agentOf(id);
            if (!agent) return std::nullopt;
            const QString suffix = id.mid(AgentSources::name(*agent).size() + 1) + QStringLiteral(".jsonl");
            const auto files = plan.files.find(*agent);
            if (files == plan.files.end()) return std::nullopt;
            const auto file = std::find_if(files->second.begin(), files->second.end(), [&](const File& f) {
                return f.path.mid(f.path.lastIndexOf(u'/') + 1).endsWith(suffix);
            });
            if (file == files->second.end()) return std::nullopt;
            if (const Metadata* hit = l.metadata.lookup(file->path); hit && hit->stamp == file->stamp) {
                return hit->session;
            }
            // Only a regular file is opened, and read no further than listed.
            if (!file->stamp.isRegularFile) return std::nullopt;
            ++l.openedFiles;
            QByteArray line;
            try {
                if (l.failOpen && l.failOpen(file->path)) failedOpen();
                const ListedFile opened(file->path, file->stamp);
                line = ActivityLineReader::firstLine(
                    opened.fd(), std::min<qint64>(firstLineLimit, std::max<qint64>(file->stamp.size, 0)), cancel);
            } catch (const CancellationError&) {
                throw;
            } catch (const ActivityLineReader::Failure&) {
                return std::nullopt; // no line end within the limit: not found, and not an error
            } catch (...) {
                result.isComplete = false;
                return std::nullopt;
            }
            AgentLogParser parser(*agent);
            parser.consume(line);
            for (AgentSession& session : parser.collectSessions()) {
                if (session.id != id) continue;
                const qint64 cost = 256 + 2 * UnicodeText::utf8Length(file->path) + session.cacheCost();
                l.metadata.insert(Metadata{file->stamp, session}, file->path, cost);
                return std::move(session);
            }
            return std::nullopt;
        });
        if (!parent) continue;
        if (parent->parentID && table.find(*parent->parentID) == table.end() && !visited.contains(*parent->parentID)) {
            pending.insert(*parent->parentID);
        }
        table.emplace(id, std::move(*parent));
    }

    // Phase 4: titles of the title indexes, read again only when changed.
    const AgentLogParser::TextMap<QString> titles = steps.onActor([&](State& l) {
        AgentLogParser::TextMap<QString> all;
        for (const IndexEntry& entry : plan.indexes) {
            if (!entry.stamp) continue;
            if (const Index* hit = l.indices.lookup(entry.path); hit && hit->stamp == *entry.stamp) {
                for (const auto& [id, title] : hit->titles) all.insert_or_assign(id, title);
                continue;
            }
            if (!entry.stamp->isRegularFile) continue; // nothing readable there: no titles, and not an error
            ++l.openedFiles;
            bool failed = l.failOpen && l.failOpen(entry.path);
            const std::optional<Index> index = failed ? std::nullopt : readIndex(entry, cancel, &failed);
            if (failed) result.isComplete = false;
            if (!index) continue;
            qint64 cost = 256 + 2 * UnicodeText::utf8Length(entry.path);
            for (const auto& [id, title] : index->titles) {
                all.insert_or_assign(id, title);
                cost += 128 + 2 * (UnicodeText::utf8Length(id) + UnicodeText::utf8Length(title));
            }
            l.indices.insert(*index, entry.path, cost);
        }
        return all;
    });

    // The finished session list, off the actor in the background.
    cancel.check();
    result.sessions.reserve(table.size());
    for (const auto& [id, session] : table) {
        cancel.check();
        result.sessions.push_back(finished(session, titles));
    }
    std::sort(result.sessions.begin(), result.sessions.end(),
              [](const AgentSession& a, const AgentSession& b) { return a.id < b.id; });

    // Repositories, resolved again only when a file they looked at changed.
    QSet<QString> folders;
    for (const AgentSession& session : result.sessions) {
        if (folders.contains(session.cwd)) continue;
        folders.insert(session.cwd);
        const QString& folder = session.cwd;
        const Repository record = steps.onActor([&](State& l) {
            steps.check(l, generation);
            const QString key = home + u'|' + folder;
            if (const Repository* hit = l.repositories.lookup(key);
                hit && ActivityLoaderRecords::isCurrent(hit->dependencies, hit->missing)) {
                return *hit;
            }
            Repository fresh;
            const auto note = [&fresh](const QString& path) {
                const std::optional<ActivityFileStamp> stamp = ActivityFileStamp::of(path);
                if (stamp) fresh.dependencies.insert(path, *stamp);
                else fresh.missing.insert(path);
                return stamp.has_value();
            };
            const ActivityRepositoryResolver::FileAccess base = ActivityRepositoryResolver::defaultAccess();
            const ActivityRepositoryResolver::FileAccess access{
                note, [&note, &base](const QString& path) -> std::optional<QString> {
                    note(path);
                    return base.read(path);
                }};
            fresh.value = ActivityRepositoryResolver::resolve(folder, home, access);
            const qint64 cost = 512 + 2 * UnicodeText::utf8Length(key) + fresh.value.cacheCost()
                                + ActivityLoaderRecords::dependencyCost(fresh.dependencies, fresh.missing);
            l.repositories.insert(fresh, key, cost);
            return fresh;
        });
        result.repositories.insert(folder, record.value);
        for (auto it = record.dependencies.begin(); it != record.dependencies.end(); ++it) {
            result.dependencies.insert(it.key(), it.value());
        }
        result.missing.unite(record.missing);
    }
    return result;
}

} // namespace QuorvelKit
