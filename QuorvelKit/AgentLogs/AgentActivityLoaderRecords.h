#pragma once

#include "Activity/ActivityDay.h"
#include "Activity/ActivityRepository.h"
#include "Activity/AgentSession.h"
#include "Activity/AgentSource.h"
#include "AgentLogs/ActivityFileInventory.h"
#include "AgentLogs/ActivityFileStamp.h"
#include "AgentLogs/ActivityLineReader.h"
#include "AgentLogs/AgentLogParser.h"
#include "AgentLogs/IgnoredRepositories.h"
#include "Coding/Instant.h"
#include "Time/DayKey.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace QuorvelKit::ActivityLoaderRecords {

// The parameters of one activity-days request: the key of finished answers.
// Days keep their order and repetitions; texts compare as Unicode text.
struct Request {
    std::vector<DayKey> days;
    QString zone;
    QString home;
    std::vector<QString> folders; // the Claude Code, Codex and Copilot logs folders
    QSet<AgentSource> sources;
    IgnoredRepositories ignoring;

    friend bool operator==(const Request& a, const Request& b);
};
size_t qHash(const Request& request, size_t seed = 0);

using Dependencies = QHash<QString, ActivityFileStamp>; // path → stamp when found
using Missing = QSet<QString>;                          // paths looked for and not found

// The answer of a request and what it depended on.
struct Completed {
    std::vector<ActivityFileInventory::File> files;
    std::vector<std::optional<ActivityFileStamp>> indexes;
    Dependencies dependencies;
    Missing missing;
    std::vector<ActivityDay> days;
};

// The parameters of one upload scan.
struct UploadKey {
    QuorvelAPI::Instant start;
    QSet<AgentSource> sources;
    QString home;
    std::optional<QString> fixtureRoot;

    friend bool operator==(const UploadKey&, const UploadKey&) = default;
};

// Hashes of a log's bytes around a reading position o: with n = min(o, `window`),
// `prefix` covers [0, n) and `boundary` [o − n, o).
struct Fingerprint {
    static constexpr quint64 window = 4096;

    quint64 prefix = 0;
    quint64 boundary = 0;

    // Two positioned reads on `fd`; throws `std::system_error` when one fails.
    // A short read hashes what it returned.
    static Fingerprint of(int fd, quint64 offset);

    friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

// The parse state of one log file.
struct Cached {
    ActivityFileStamp stamp; // the stamp the read was measured against
    AgentLogParser parser{}; // after the last complete line (its constructor is explicit)
    ActivityLineReader::State state;
    Fingerprint fingerprint; // at state.offset
    std::vector<AgentSession> sessions; // with an unfinished last line, by id
    bool isComplete = false;

    // The cost of keeping this value under `path`.
    qint64 cacheCost(const QString& path) const;
};

// The session a log's first line describes.
struct Metadata {
    ActivityFileStamp stamp;
    AgentSession session;
};

// The session titles of one title index file.
struct Index {
    ActivityFileStamp stamp;
    AgentLogParser::TextMap<QString> titles;
};

// A resolved repository with the paths its resolution depended on.
struct Repository {
    ActivityRepository value;
    Dependencies dependencies;
    Missing missing;
};

// An event's identity when a session's events are made unique.
struct EventKey {
    QuorvelAPI::Instant date;
    bool touch = false;

    friend bool operator==(const EventKey&, const EventKey&) = default;
    friend size_t qHash(const EventKey& key, size_t seed = 0)
    {
        return qHashMulti(seed, key.date, static_cast<unsigned char>(key.touch ? 1 : 0));
    }
};

using FilesBySource = std::map<AgentSource, std::vector<ActivityFileInventory::File>>;

// True while every dependency has its recorded stamp (status calls without
// following links) and every missing path is still absent.
bool isCurrent(const Dependencies& dependencies, const Missing& missing);
// 256 + 2 per UTF-8 byte per dependency, 64 + 2 per UTF-8 byte per missing path.
qint64 dependencyCost(const Dependencies& dependencies, const Missing& missing);
// Claude Code's files, then Codex's, then Copilot's, each in list order.
std::vector<ActivityFileInventory::File> allFiles(const FilesBySource& files);

// The session with only the events in [from, to]; events must be sorted by date.
AgentSession eventsWithin(const AgentSession& session, QuorvelAPI::Instant from, QuorvelAPI::Instant to);

} // namespace QuorvelKit::ActivityLoaderRecords
