/*
 * Keeps the reading state of agent logs on disk, one binary property list per log, with a manifest
 * that maps each log's path to its record file, source and modification time. Records are written
 * during a store call, or handed as bytes to the writer's threads and matched by ticket with their
 * outcome in finishWrites. The manifest is the index: a record file without an entry is not found.
 * The single store, storedLogs, saveManifest and reset call finishWrites first, so they work on
 * settled entries.
 */
#include "AgentLogs/ActivityLedger.h"

#include "Support/BinaryPlist.h"
#include "Support/Fnv1a.h"
#include "Support/ParallelLoop.h"
#include "Support/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace QuorvelKit {

namespace {

const QString manifestName = QStringLiteral("manifest.plist");

const PlistValue* memberNamed(const PlistValue& dictionary, const char* key)
{
    return dictionary.member(QLatin1String(key));
}

// None for a missing key, a value that is not text, or a name that stands for no source.
std::optional<AgentSource> sourceMember(const PlistValue& dictionary, const char* key)
{
    const PlistValue* v = memberNamed(dictionary, key);
    const QString* text = v ? v->asString() : nullptr;
    return text ? AgentSources::fromName(*text) : std::nullopt;
}

// A file that cannot be opened gives none, so callers treat it like one that was never written.
std::optional<PlistValue> readPlist(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return BinaryPlist::decode(file.readAll());
}

// Writes all of `bytes` to `fd` and closes it. False with errno set on failure.
bool writeAndClose(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    bool written = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        // A signal came before any byte was written, so the same range is tried again. A short
        // write is no error either: the loop goes on with the bytes left.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        p += n;
        left -= n;
    }
    // Kept before close, which may overwrite errno. An error from close counts only when all bytes
    // were written; otherwise the first error is the one reported.
    int failure = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    errno = failure;
    return written;
}

// Removes `path` without disturbing errno.
void unlinkKeepingError(const QByteArray& path)
{
    const int failure = errno;
    ::unlink(path.constData());
    errno = failure;
}

// The bytes under a temporary name beside `path`, then renamed over it: a
// reader sees the old file or the new one, never a part. Not synced: the
// ledger only saves work that can be redone, and a file a crash leaves
// empty or cut short reads as absent. False with errno set on failure.
bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    // The process id and this counter keep temporary names apart between processes and threads, as
    // in "x.plist.tmp-412-7" and "x.plist.tmp-412-8".
    static std::atomic<quint64> serial{0};
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary =
        target + ".tmp-" + QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(serial++);
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (writeAndClose(fd, bytes) && ::rename(temporary.constData(), target.constData()) == 0) return true;
    // Reached when the write or the rename failed, so no temporary file stays behind.
    unlinkKeepingError(temporary);
    return false;
}

// A file that does not exist yet, written in place: O_EXCL leaves any file
// already there alone. False with errno set on failure, EEXIST when one was.
bool writeNew(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (writeAndClose(fd, bytes)) return true;
    // Removing the target is right here because O_EXCL proves that this call created it.
    unlinkKeepingError(target);
    return false;
}

} // namespace

// The ledger's writer: files queued from any thread, written in queue order
// on threads of its own (one per core of the process, at most four),
// started by the first file; a manifest only once every file queued before
// it is written.
class ActivityLedger::Writer {
public:
    // One file to write, in the writer's folder. Its index in the queue is the ticket that callers
    // keep to look up the error later.
    struct Job {
        QString name;
        QByteArray bytes;
        // The manifest's entries, encoded and written here, after every file
        // queued before it; in place of `bytes`.
        std::shared_ptr<const Entries> manifest;
        int error = 0; // once written: 0, else the errno of the failure
    };

    explicit Writer(QString directory) : m_directory(std::move(directory)) {}

    // Writes what is still queued, then ends the threads.
    ~Writer()
    {
        {
            // Set under the mutex, so a thread that has just checked its condition and is about to
            // sleep cannot miss the change.
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }

    // Queues `job`; with `start`, the writer goes through it and every job
    // queued before, else they wait for the next start.
    std::size_t queue(Job job, bool start)
    {
        const std::lock_guard lock(m_mutex);
        // Threads start with the first job, so a ledger that queues nothing has none. With 8
        // threads allowed 4 are made, with 2 allowed 2.
        if (m_threads.empty()) {
            const int threads = std::min(parallelThreads(), 4);
            for (int t = 0; t < threads; ++t) m_threads.emplace_back([this] { loop(); });
        }
        // The manifest's name is left out, so waitFor does not wait on its account.
        if (!job.manifest) m_names.insert(job.name);
        m_jobs.push_back(std::move(job));
        if (start) {
            m_started = m_jobs.size();
            m_wake.notify_all();
        }
        // The ticket is the job's index and stays valid until finish() takes the queue away.
        return m_jobs.size() - 1;
    }

    // Sets the jobs still waiting going.
    void start()
    {
        const std::lock_guard lock(m_mutex);
        m_started = m_jobs.size();
        m_wake.notify_all();
    }

    // When a file `name` is queued: starts the jobs still waiting and waits
    // until every one is written. From any thread.
    void waitFor(const QString& name)
    {
        std::unique_lock lock(m_mutex);
        // Names stay in the set until finish(), even when their file is already written; a later
        // call for such a name still waits for the whole queue.
        if (!m_names.contains(name)) return;
        m_started = m_jobs.size();
        m_wake.notify_all();
        m_idle.wait(lock, [&] { return m_done == m_jobs.size(); });
    }

    // Starts the jobs still waiting, waits until every one is written, then
    // hands them over; the next file queued takes ticket 0 again.
    std::deque<Job> finish()
    {
        std::unique_lock lock(m_mutex);
        m_started = m_jobs.size();
        m_wake.notify_all();
        m_idle.wait(lock, [&] { return m_done == m_jobs.size(); });
        std::deque<Job> jobs;
        jobs.swap(m_jobs);
        m_names.clear();
        // The counters are indexes into the queue just handed over, so they go back to 0 with it.
        // At this point no thread is still working on a job, since all are counted as done.
        m_taken = m_done = m_started = 0;
        return jobs;
    }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // A manifest waits at the head until every job before it is done.
            m_wake.wait(lock, [&] {
                // Stopping also releases jobs that were queued but not started, so they are
                // written before the threads end.
                if (m_stopping) m_started = m_jobs.size();
                // With files at 0 and 1 and a manifest at 2, both files can be written at once;
                // the manifest is taken when m_done reaches 2. Until then the jobs behind it wait
                // too, because jobs are taken strictly in order.
                return (m_taken < m_started && (!m_jobs[m_taken].manifest || m_done == m_taken))
                       || (m_stopping && m_taken == m_jobs.size());
            });
            if (m_taken == m_jobs.size()) return; // stopping, and nothing is left
            // Shared copies: a deque's elements stay put while others are added.
            const std::size_t k = m_taken++;
            const QString name = m_jobs[k].name;
            const QByteArray bytes = m_jobs[k].bytes;
            const std::shared_ptr<const Entries> manifest = m_jobs[k].manifest;
            // Encoding and disk work run without the lock, so other threads can queue and take
            // jobs meanwhile.
            lock.unlock();
            const bool written =
                manifest ? writeAtomically(m_directory + u'/' + name,
                                           BinaryPlist::encode(Manifest{currentVersion, *manifest}.toStored()))
                         : writeRecordFile(m_directory, name, bytes);
            // An error of 0 means success in a job, so a failure that left errno at 0 is recorded
            // as EIO.
            const int error = written ? 0 : (errno ? errno : EIO);
            lock.lock();
            // The index still holds: finish() cannot take the queue before this job is counted as
            // done.
            m_jobs[k].error = error;
            if (++m_done == m_jobs.size()) m_idle.notify_all();
            // Threads that found the manifest blocked are asleep; finishing the last job before it
            // has to wake them to look again.
            if (m_taken < m_jobs.size() && m_jobs[m_taken].manifest && m_done == m_taken) m_wake.notify_all();
        }
    }

    const QString m_directory;
    // Guards the jobs, the names, the counters and m_stopping. The counters keep the order m_done
    // <= m_taken <= m_started <= number of jobs.
    std::mutex m_mutex;
    // m_wake is for the writer's threads; m_idle is for callers waiting until all jobs are done.
    std::condition_variable m_wake, m_idle;
    std::deque<Job> m_jobs;
    QSet<QString> m_names; // of the record files among them
    std::size_t m_taken = 0;   // the first job no thread took yet
    std::size_t m_done = 0;    // jobs written (or failed)
    std::size_t m_started = 0; // the jobs before this one are to be written
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

PlistValue ActivityLedger::Manifest::toStored() const
{
    PlistValue::Dictionary stored;
    for (const auto& [path, entry] : entries) {
        stored.emplace(path, PlistValue::dictionary({
                                 {QStringLiteral("file"), PlistValue::string(entry.file)},
                                 {QStringLiteral("source"), PlistValue::string(AgentSources::name(entry.source))},
                                 {QStringLiteral("modified"),
                                  PlistValue::date({PlistValue::referenceSeconds(entry.modified)})},
                             }));
    }
    return PlistValue::dictionary({
        {QStringLiteral("version"), PlistValue::integer(version)},
        {QStringLiteral("entries"), PlistValue::dictionary(std::move(stored))},
    });
}

// One entry that cannot be read makes the whole manifest none, which loadManifest takes as an
// empty one. The version is passed on without being judged here.
std::optional<ActivityLedger::Manifest> ActivityLedger::Manifest::fromStored(const PlistValue& stored)
{
    const PlistValue* version = memberNamed(stored, "version");
    const PlistValue* entries = memberNamed(stored, "entries");
    if (!version || !entries || !version->asInteger() || !entries->asDictionary()) return std::nullopt;
    Manifest manifest;
    manifest.version = *version->asInteger();
    for (const auto& [path, value] : *entries->asDictionary()) {
        const PlistValue* file = memberNamed(value, "file");
        const std::optional<AgentSource> source = sourceMember(value, "source");
        const PlistValue* modified = memberNamed(value, "modified");
        const std::optional<PlistValue::Date> date = modified ? modified->asDate() : std::nullopt;
        const std::optional<QuorvelAPI::Instant> instant =
            date ? PlistValue::instantFromReferenceSeconds(date->secondsSince2001) : std::nullopt;
        if (!file || !file->asString() || !source || !instant) return std::nullopt;
        manifest.entries.emplace(path, Entry{*file->asString(), *source, *instant});
    }
    return manifest;
}

PlistValue ActivityLedger::Record::toStored() const
{
    return PlistValue::dictionary({
        {QStringLiteral("version"), PlistValue::integer(version)},
        {QStringLiteral("path"), PlistValue::string(path)},
        {QStringLiteral("source"), PlistValue::string(AgentSources::name(source))},
        {QStringLiteral("stamp"), stamp.toStored()},
        {QStringLiteral("parser"), parser.toStored()},
        {QStringLiteral("state"), state.toStored()},
        {QStringLiteral("prefix"), PlistValue::unsignedInteger(prefix)},
        {QStringLiteral("boundary"), PlistValue::unsignedInteger(boundary)},
    });
}

// All eight members must be present and readable, else there is no record. The version is not
// judged here: record() decides whether another one is acceptable.
std::optional<ActivityLedger::Record> ActivityLedger::Record::fromStored(const PlistValue& stored)
{
    const PlistValue* version = memberNamed(stored, "version");
    const PlistValue* path = memberNamed(stored, "path");
    const std::optional<AgentSource> source = sourceMember(stored, "source");
    const PlistValue* stamp = memberNamed(stored, "stamp");
    const PlistValue* parser = memberNamed(stored, "parser");
    const PlistValue* state = memberNamed(stored, "state");
    const PlistValue* prefix = memberNamed(stored, "prefix");
    const PlistValue* boundary = memberNamed(stored, "boundary");
    if (!version || !path || !source || !stamp || !parser || !state || !prefix || !boundary) return std::nullopt;
    const std::optional<qint64> v = version->asInteger();
    const std::optional<ActivityFileStamp> s = ActivityFileStamp::fromStored(*stamp);
    std::optional<AgentLogParser> p = AgentLogParser::fromStored(*parser);
    const std::optional<ActivityLineReader::State> st = ActivityLineReader::State::fromStored(*state);
    const std::optional<quint64> pre = prefix->asUnsignedInteger();
    const std::optional<quint64> bound = boundary->asUnsignedInteger();
    if (!v || !path->asString() || !s || !p || !st || !pre || !bound) return std::nullopt;
    // The values follow the declaration order of the fields; prefix and boundary have the same
    // type, so a swap would go unnoticed by the compiler.
    return Record{*v, *path->asString(), *source, *s, std::move(*p), *st, *pre, *bound};
}

QuorvelAPI::Instant ActivityLedger::systemNow()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return QuorvelAPI::Instant::fromMicros(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

// The writer is built from the member, since the parameter has been moved from by then;
// m_directory must therefore be declared before m_writer. An empty clock is replaced by the
// system's.
ActivityLedger::ActivityLedger(QString directory, Clock clock)
    : m_directory(std::move(directory)),
      m_clock(clock ? std::move(clock) : Clock(systemNow)),
      m_writer(std::make_unique<Writer>(m_directory))
{
}

// Defaulted here, where Writer is a complete type, as the owning pointer needs for deletion.
// Destroying the writer writes out its queue, but a manifest change that was neither saved nor
// queued is lost with the object.
ActivityLedger::~ActivityLedger() = default;
ActivityLedger::ActivityLedger(ActivityLedger&&) noexcept = default;
ActivityLedger& ActivityLedger::operator=(ActivityLedger&&) noexcept = default;

// With a data folder "/d", the id "x" gives "/d/x/AgentActivity". None when the platform names no
// data folder.
std::optional<QString> ActivityLedger::defaultDirectory(const QString& appID)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) return std::nullopt;
    return base + u'/' + (appID.isEmpty() ? QStringLiteral("Quorvel") : appID) + QStringLiteral("/AgentActivity");
}

// The same path gives the same name each time, so a newer record replaces the older one. Two paths
// whose hashes collide share a file; record() notices by comparing the path stored inside.
QString ActivityLedger::recordFileName(const QString& path)
{
    return QString::number(fnv1a64(path.toUtf8()), 16) + QStringLiteral(".plist");
}

QString ActivityLedger::filePath(const QString& name) const { return m_directory + u'/' + name; }

// Reads the file on first use and answers from memory afterwards. A missing or unreadable manifest
// counts as empty.
const ActivityLedger::Entries& ActivityLedger::loadManifest()
{
    if (m_manifest) return *m_manifest;
    Entries entries;
    if (const std::optional<PlistValue> stored = readPlist(filePath(manifestName))) {
        if (std::optional<Manifest> manifest = Manifest::fromStored(*stored)) {
            entries = std::move(manifest->entries);
            // Entries of another version are kept; the mark makes the next save write them under
            // the current one.
            if (manifest->version != currentVersion) m_manifestChanged = true;
        }
    }
    const std::optional<QuorvelAPI::Instant> cutoff = m_clock().addingSeconds(-double(expirySeconds));
    for (auto it = entries.begin(); it != entries.end();) {
        // Expiry goes by the log's modification time, not by when its record was stored. An entry
        // exactly at the cutoff stays, and without a cutoff nothing expires.
        if (cutoff && it->second.modified < *cutoff) {
            // A name that is not a plain file name is never used as a path.
            const QString& file = it->second.file;
            if (!file.isEmpty() && !file.contains(u'/') && file != QLatin1String("..") && file != QLatin1String("."))
                QFile::remove(filePath(file));
            it = entries.erase(it);
            m_manifestChanged = true;
        } else {
            ++it;
        }
    }
    m_manifest = std::move(entries);
    return *m_manifest;
}

std::optional<ActivityLedger::Record> ActivityLedger::record(const QString& path, bool anyVersion)
{
    // Its file may still be queued: then once written. (While readers
    // restore records, the queued files are other logs'.)
    if (m_writer) m_writer->waitFor(recordFileName(path));
    const Entries& entries = loadManifest();
    const auto it = entries.find(path);
    if (it == entries.end()) return std::nullopt;
    const QString& file = it->second.file;
    // A name with a slash is never opened, so an entry cannot lead to a file outside the ledger's
    // folder.
    if (file.isEmpty() || file.contains(u'/') || file == QLatin1String("..")) return std::nullopt;
    const std::optional<PlistValue> stored = readPlist(filePath(file));
    if (!stored) return std::nullopt;
    std::optional<Record> record = Record::fromStored(*stored);
    // The path inside the record must be the one asked for, which rules out the file of another
    // log with the same hash.
    if (!record || record->path != path) return std::nullopt;
    // With anyVersion the caller also gets a record of another version, provided it could be
    // decoded.
    if (record->version != currentVersion && !anyVersion) return std::nullopt;
    return record;
}

ActivityLedger::Entries ActivityLedger::storedLogs(const QString& root, const QSet<AgentSource>& sources,
                                                   QuorvelAPI::Instant earliest, const QSet<QString>& leaveOut)
{
    // Settles the queued records first, so that logs just stored are among the entries and failed
    // ones are not.
    finishWrites();
    const QString under = root.endsWith(u'/') ? root : root + u'/';
    Entries found;
    for (const auto& [path, entry] : loadManifest()) {
        if (path.startsWith(under) && sources.contains(entry.source) && entry.modified >= earliest
            && !leaveOut.contains(path))
            found.emplace(path, entry);
    }
    return found;
}

bool ActivityLedger::ensureDirectory()
{
    if (m_directory.isEmpty()) return false;
    if (!m_directoryMade) {
        try {
            QuorvelKit::makePrivateFolder(m_directory);
            // Success counts only when a folder is really there; the answer is then remembered, so
            // later writes skip the check.
            m_directoryMade = QFileInfo(m_directory).isDir();
        } catch (const std::filesystem::filesystem_error&) {
            m_directoryMade = false;
        }
    }
    return m_directoryMade;
}

bool ActivityLedger::writeFile(const QString& name, const QByteArray& bytes)
{
    if (!ensureDirectory()) return false;
    if (writeAtomically(filePath(name), bytes)) return true;
    // Only a missing folder is worth a second try; any other error is returned as a failure.
    if (errno != ENOENT) return false;
    // The folder went away since it was made: once more with a new one.
    m_directoryMade = false;
    return ensureDirectory() && writeAtomically(filePath(name), bytes);
}

bool ActivityLedger::store(const Record& record, bool force)
{
    // Comes before the write: an older record of the same log still in the queue could otherwise
    // land on top of this one.
    finishWrites();
    const QuorvelAPI::Instant now = m_clock();
    if (!force) {
        const auto last = m_written.find(record.path);
        // True here means that nothing failed, not that this record reached the disk: the one
        // stored less than throttleSeconds ago stays.
        if (last != m_written.end() && now.secondsSince(last->second) < double(throttleSeconds)) return true;
    }
    const QString name = recordFileName(record.path);
    if (!writeFile(name, BinaryPlist::encode(record.toStored()))) return false;
    // Noted after a successful write, so a failed one does not hold back the next attempt.
    m_written.insert_or_assign(record.path, now);
    // Makes sure m_manifest has a value before the next line uses it. The entry follows the file,
    // so it does not name a record that was not written.
    loadManifest();
    m_manifest->insert_or_assign(record.path, Entry{name, record.source, record.stamp.modified()});
    m_manifestChanged = true;
    return true;
}

QByteArray ActivityLedger::encode(const Record& record) { return BinaryPlist::encode(record.toStored()); }

// Makes the folder if needed, so a caller can then use writeRecordFile on it without the ledger.
std::optional<QString> ActivityLedger::writableDirectory()
{
    if (!ensureDirectory()) return std::nullopt;
    return m_directory;
}

bool ActivityLedger::writeRecordFile(const QString& directory, const QString& name, const QByteArray& bytes)
{
    const QString path = directory + u'/' + name;
    // A new file needs no rename, since it replaces nothing; only an existing one takes the way
    // through a temporary file.
    if (writeNew(path, bytes)) return true;
    // Other errors are left in errno for the caller, which makes the folder again on ENOENT.
    if (errno != EEXIST) return false;
    return writeAtomically(path, bytes);
}

// Sorts the batch into three kinds: throttled records are skipped, queued ones are noted for
// finishWrites, the rest are written in parallel and then entered in the manifest one after
// another.
void ActivityLedger::store(std::vector<Pending> batch, int threads)
{
    if (batch.empty()) return;
    const QuorvelAPI::Instant now = m_clock();
    loadManifest();
    struct Write {
        Pending* pending = nullptr;
        QString name;
        bool written = false;
        int error = 0;
    };
    std::vector<Write> writes;
    for (Pending& pending : batch) {
        if (!pending.force) {
            const auto last = m_written.find(pending.record.path);
            if (last != m_written.end() && now.secondsSince(last->second) < double(throttleSeconds)) continue;
        }
        // The bytes are already with the writer under this ticket. The entry waits, because
        // whether the file was written is not known yet.
        if (pending.queued) {
            QString name = recordFileName(pending.record.path);
            m_queued.push_back(Queued{std::move(pending.record), std::move(name), *pending.queued, now});
            continue;
        }
        writes.push_back(Write{&pending, recordFileName(pending.record.path)});
    }
    if (writes.empty()) return;
    // Done once before the parallel part, because it changes the ledger's own state.
    const bool folder = ensureDirectory();
    // A worker touches just its own Write and Pending; the shared maps are changed in the loop
    // after this.
    inParallel(writes.size(), threads, [&](std::size_t k) {
        Write& write = writes[k];
        Pending& pending = *write.pending;
        // The caller wrote this file already; just its manifest entry and time are still to be
        // noted.
        if (pending.written) {
            write.written = true;
            return;
        }
        if (!folder) return;
        if (!pending.encoded) pending.encoded = encode(pending.record);
        write.written = writeRecordFile(m_directory, write.name, *pending.encoded);
        // Read on the thread that wrote, as errno is separate for each thread. When the folder
        // could not be made, the error stays 0 and no retry follows.
        write.error = write.written ? 0 : errno;
    });
    for (Write& write : writes) {
        const Record& record = write.pending->record;
        // The folder went away since it was made: once more with a new one.
        if (!write.written && write.error == ENOENT) write.written = writeFile(write.name, *write.pending->encoded);
        // A failed record keeps its earlier entry and write time, so the next store is not
        // throttled on its account.
        if (!write.written) continue;
        m_written.insert_or_assign(record.path, now);
        m_manifest->insert_or_assign(record.path, Entry{write.name, record.source, record.stamp.modified()});
        m_manifestChanged = true;
    }
}

// Returns the ticket to pass along with the record. The file is written after startWrites, or when
// something waits for the queue.
std::size_t ActivityLedger::queue(const QString& name, QByteArray bytes)
{
    return m_writer->queue(Writer::Job{name, std::move(bytes)}, false);
}

void ActivityLedger::finishWrites()
{
    if (!m_writer) return; // moved from
    std::deque<Writer::Job> jobs = m_writer->finish();
    if (m_queued.empty()) return;
    std::vector<Queued> queued;
    queued.swap(m_queued);
    loadManifest();
    for (const Queued& q : queued) {
        // A ticket beyond the jobs handed over matches no file and counts as not written.
        const Writer::Job* job = q.ticket < jobs.size() ? &jobs[q.ticket] : nullptr;
        bool written = job && job->error == 0;
        // The folder went away since it was made: once more with a new one.
        if (job && !written && job->error == ENOENT) written = writeFile(q.name, job->bytes);
        if (q.entered) {
            // Its entry was made, and saved, before the file was written.
            if (written && !job->error) continue;
            if (written) {
                m_manifestChanged = true; // written again, after the manifest
                continue;
            }
            // The write failed after the entry was made, so the earlier entry comes back, or none
            // if there was none.
            if (q.previous) m_manifest->insert_or_assign(q.record.path, *q.previous);
            else m_manifest->erase(q.record.path);
            // The write time is undone as well; otherwise the throttle would skip the next store
            // although no file was written.
            if (q.previousWrite) m_written.insert_or_assign(q.record.path, *q.previousWrite);
            else m_written.erase(q.record.path);
            m_manifestChanged = true;
            continue;
        }
        if (!written) continue;
        // The time of the store call, not of this one, so the throttle counts from when the record
        // was handed in.
        m_written.insert_or_assign(q.record.path, q.when);
        m_manifest->insert_or_assign(q.record.path, Entry{q.name, q.record.source, q.record.stamp.modified()});
        m_manifestChanged = true;
    }
    if (m_manifestTicket) {
        if (*m_manifestTicket >= jobs.size() || jobs[*m_manifestTicket].error != 0) m_manifestChanged = true;
        m_manifestTicket.reset();
    }
}

// Enters the queued records ahead of their outcome and queues a snapshot of the manifest behind
// their files, so the caller need not wait. What each entry replaced is remembered, and
// finishWrites puts it back if the file failed.
void ActivityLedger::saveManifestLater()
{
    if (!m_writer || (!m_manifestChanged && m_queued.empty())) return;
    loadManifest();
    for (Queued& q : m_queued) {
        // Entered by an earlier call: saving the previous values again would store the record's
        // own entry as the one to return to.
        if (q.entered) continue;
        if (const auto it = m_manifest->find(q.record.path); it != m_manifest->end()) q.previous = it->second;
        if (const auto it = m_written.find(q.record.path); it != m_written.end()) q.previousWrite = it->second;
        m_written.insert_or_assign(q.record.path, q.when);
        m_manifest->insert_or_assign(q.record.path, Entry{q.name, q.record.source, q.record.stamp.modified()});
        q.entered = true;
    }
    ++m_manifestWrites;
    // A copy of the entries, so later changes to m_manifest do not reach the thread that encodes
    // it.
    Writer::Job job{manifestName, {}, std::make_shared<const Entries>(*m_manifest)};
    m_manifestTicket = m_writer->queue(std::move(job), false);
    m_manifestChanged = false;
}

void ActivityLedger::startWrites()
{
    if (m_writer) m_writer->start();
}

void ActivityLedger::saveManifest()
{
    finishWrites();
    // Without a loaded manifest there is nothing to write, and the file on disk stays as it is.
    if (!m_manifestChanged || !m_manifest) return;
    const QByteArray bytes = BinaryPlist::encode(Manifest{currentVersion, *m_manifest}.toStored());
    // Counts attempts, including those that fail.
    ++m_manifestWrites;
    // On failure the mark stays, so the next call tries again.
    if (writeFile(manifestName, bytes)) m_manifestChanged = false;
}

void ActivityLedger::reset()
{
    // Lets the queue run dry first; a file written later would otherwise turn up in the folder
    // after it was cleared.
    finishWrites();
    // A relative path would depend on the app's current folder, so it is never removed.
    if (!m_directory.isEmpty() && QDir::isAbsolutePath(m_directory)) QDir(m_directory).removeRecursively();
    m_directoryMade = false;
    // Empty rather than unset, so loadManifest does not go back to the disk.
    m_manifest = Entries{};
    m_manifestChanged = false;
    m_written.clear();
}

} // namespace QuorvelKit
