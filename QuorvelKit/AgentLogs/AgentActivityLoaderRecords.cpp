/*
 * Supplies the rules by which the loader's kept results are matched, weighed and found stale:
 * request equality and hashing, file fingerprints, cache costs and checks of file stamps. It also
 * gathers listed files and cuts sessions to a time span.
 */
#include "AgentLogs/AgentActivityLoaderRecords.h"

#include "Support/Fnv1a.h"
#include "Support/UnicodeText.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace QuorvelKit::ActivityLoaderRecords {

namespace {

// A sum does not depend on order, which matters because equal QSets may iterate differently.
size_t setHash(const QSet<AgentSource>& sources)
{
    size_t sum = 0;
    for (AgentSource s : sources) sum += qHash(s);
    return sum;
}

// FNV-1a of up to `length` bytes at `offset`, read with one pread.
quint64 hashAt(int fd, quint64 offset, quint64 length)
{
    // The buffer starts uninitialized, so only the bytes pread returned are hashed; a file ending
    // early gives the hash of the shorter part.
    QByteArray buffer(static_cast<qsizetype>(length), Qt::Uninitialized);
    ssize_t got = 0;
    do {
        got = ::pread(fd, buffer.data(), length, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw std::system_error(errno, std::generic_category(), "pread");
    return fnv1a64(QByteArrayView(buffer.constData(), got));
}

} // namespace

// Must agree with qHash below: text compared through UnicodeText here is hashed through
// UnicodeText there, or equal requests could land in different buckets. Folders count in order, so
// the same ones rearranged make a different request.
bool operator==(const Request& a, const Request& b)
{
    if (a.days != b.days || a.sources != b.sources || !(a.ignoring == b.ignoring)) return false;
    if (!UnicodeText::equal(a.zone, b.zone) || !UnicodeText::equal(a.home, b.home)) return false;
    return std::equal(a.folders.begin(), a.folders.end(), b.folders.begin(), b.folders.end(), UnicodeTextEqual{});
}

size_t qHash(const Request& request, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, request.days.size());
    for (const DayKey& d : request.days) {
        seed = combine(seed, d.year);
        seed = combine(seed, d.month);
        seed = combine(seed, d.day);
    }
    seed = combine(seed, UnicodeText::hash(request.zone));
    seed = combine(seed, UnicodeText::hash(request.home));
    seed = combine(seed, request.folders.size());
    for (const QString& f : request.folders) seed = combine(seed, UnicodeText::hash(f));
    seed = combine(seed, setHash(request.sources));
    return combine(seed, qHash(request.ignoring));
}

Fingerprint Fingerprint::of(int fd, quint64 offset)
{
    // With an offset of three windows, prefix covers the first window and boundary the third; the
    // middle one is not read. An offset of 0 hashes no bytes.
    const quint64 n = std::min(offset, window);
    Fingerprint f;
    f.prefix = hashAt(fd, 0, n);
    // Within the first window both cover the same bytes: read and hash once.
    f.boundary = offset == n ? f.prefix : hashAt(fd, offset - n, n);
    return f;
}

qint64 Cached::cacheCost(const QString& path) const
{
    qint64 cost = 2 * UnicodeText::utf8Length(path) + parser.cacheCost() + 256;
    for (const AgentSession& s : sessions) cost += s.cacheCost();
    return cost;
}

// Stale once a dependency has vanished or changed its stamp, or a path noted as missing now
// exists. With both collections empty the result is current.
bool isCurrent(const Dependencies& dependencies, const Missing& missing)
{
    for (auto it = dependencies.begin(); it != dependencies.end(); ++it) {
        const std::optional<ActivityFileStamp> now = ActivityFileStamp::of(it.key());
        if (!now || !(*now == it.value())) return false;
    }
    for (const QString& path : missing) {
        if (ActivityFileStamp::of(path)) return false;
    }
    return true;
}

qint64 dependencyCost(const Dependencies& dependencies, const Missing& missing)
{
    qint64 cost = 0;
    for (auto it = dependencies.begin(); it != dependencies.end(); ++it) cost += 256 + 2 * UnicodeText::utf8Length(it.key());
    for (const QString& path : missing) cost += 64 + 2 * UnicodeText::utf8Length(path);
    return cost;
}

std::vector<ActivityFileInventory::File> allFiles(const FilesBySource& files)
{
    std::vector<ActivityFileInventory::File> all;
    // Walks allCases rather than the map, so the order of sources is fixed by that list.
    for (AgentSource source : AgentSources::allCases) {
        const auto it = files.find(source);
        if (it != files.end()) all.insert(all.end(), it->second.begin(), it->second.end());
    }
    return all;
}

// Both ends are included, and the events must already be sorted by date for the binary searches.
// Dates 10, 20, 20, 30 cut from 20 to 20 keep the two middle events.
AgentSession eventsWithin(const AgentSession& session, QuorvelAPI::Instant from, QuorvelAPI::Instant to)
{
    AgentSession cut = session;
    const auto byDate = [](const AgentEvent& e, QuorvelAPI::Instant t) { return e.date < t; };
    const auto first = std::lower_bound(session.events.begin(), session.events.end(), from, byDate);
    const auto last = std::upper_bound(session.events.begin(), session.events.end(), to,
                                       [](QuorvelAPI::Instant t, const AgentEvent& e) { return t < e.date; });
    cut.events.clear();
    // When from lies after to, first can pass last; the check then leaves the events empty instead
    // of assigning a reversed range.
    if (first < last) cut.events.assign(first, last);
    return cut;
}

} // namespace QuorvelKit::ActivityLoaderRecords
