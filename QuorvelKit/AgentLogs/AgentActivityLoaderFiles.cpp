/*
 * Turns one agent log into sessions, continuing from a kept parser and offset where the file still
 * matches them, and moves such kept states into the cache and out of the ledger. What parseFile
 * returns as cached is what a later call takes as previous.
 */
#include "AgentLogs/AgentActivityLoader.h"

#include "AgentLogs/ListedFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace QuorvelKit {

namespace {

std::vector<AgentSession> sortedSessions(const AgentLogParser& parser)
{
    std::vector<AgentSession> sessions = parser.collectSessions();
    std::sort(sessions.begin(), sessions.end(),
              [](const AgentSession& a, const AgentSession& b) { return a.id < b.id; });
    return sessions;
}

} // namespace

AgentActivityLoader::Parsed AgentActivityLoader::parseFile(const QString& path, const ActivityFileStamp& listed,
                                                           AgentSource source,
                                                           const std::optional<Cached>& previous,
                                                           const CancelToken& cancel)
{
    const ListedFile file(path, listed);
    const int fd = file.fd();

    AgentLogParser parser(source);
    ActivityLineReader::State position;
    // A negative listed size counts as 0; cast directly, -1 would become a huge unsigned length.
    const quint64 size = static_cast<quint64>(std::max<qint64>(listed.size, 0));
    // Resuming needs the same file, not shrunk, with unchanged fingerprinted bytes before the
    // offset. State kept at size 1000, offset 980: a listing of 1500 resumes at 980, one of 900
    // starts afresh. The fingerprint comes last because it reads the file.
    const bool resume = previous && previous->stamp.device == listed.device && previous->stamp.inode == listed.inode
                        && listed.size >= previous->stamp.size && size >= previous->state.offset
                        && Fingerprint::of(fd, previous->state.offset) == previous->fingerprint;
    if (resume) {
        parser = previous->parser;
        position = previous->state;
    }

    if (::lseek(fd, static_cast<off_t>(position.offset), SEEK_SET) < 0) {
        throw std::system_error(errno, std::generic_category(), "lseek");
    }
    const ActivityLineReader::Result read =
        ActivityLineReader::read(fd, position, size, false, lineLimit, parser, cancel);

    // The unfinished last line goes only into a copy. The kept parser must stay level with
    // read.state, or the next resume would consume that line twice.
    AgentLogParser withTail = parser;
    if (!read.tail.isEmpty()) withTail.consume(read.tail);

    Parsed parsed{Cached{listed, std::move(parser), read.state, Fingerprint::of(fd, read.state.offset),
                         sortedSessions(withTail), true},
                  read.bytes};
    return parsed;
}

std::optional<AgentActivityLoader::Index> AgentActivityLoader::readIndex(const IndexEntry& entry,
                                                                       const CancelToken& cancel, bool* failed)
{
    // An absent or non-regular index yields nothing without setting failed, which is kept for
    // system errors.
    if (!entry.stamp || !entry.stamp->isRegularFile) return std::nullopt;
    try {
        const ListedFile file(entry.path, *entry.stamp);
        Index index{*entry.stamp, {}};
        ActivityLineReader::readTitleIndex(file.fd(), {}, static_cast<quint64>(std::max<qint64>(entry.stamp->size, 0)),
                                           1048576, entry.source, index.titles, cancel);
        return index;
    } catch (const std::system_error&) {
        if (failed) *failed = true;
        return std::nullopt;
    }
}

void AgentActivityLoader::State::storeCached(Cached value, const QString& path, std::optional<quint64> walkStart)
{
    // The cost is taken before the move, while value still holds its contents.
    const qint64 cost = value.cacheCost(path);
    cache.insert(std::move(value), path, cost, walkStart);
}

std::optional<AgentActivityLoader::Cached> AgentActivityLoader::State::restoreFromLedger(const QString& path, bool anyVersion)
{
    if (!ledger) return std::nullopt;
    std::optional<ActivityLedger::Record> record = ledger->record(path, anyVersion);
    if (!record) return std::nullopt;
    // A record holds no tail: with size 1000 and offset 980, its sessions lack the last 20 bytes,
    // so parse() reads the log again instead of answering from it.
    const bool complete = record->stamp.size >= 0 && record->state.offset == static_cast<quint64>(record->stamp.size);
    // Collected before the return statement moves the parser out of the record.
    std::vector<AgentSession> sessions = sortedSessions(record->parser);
    return Cached{record->stamp,
                  std::move(record->parser),
                  record->state,
                  Fingerprint{record->prefix, record->boundary},
                  std::move(sessions),
                  complete};
}

} // namespace QuorvelKit
