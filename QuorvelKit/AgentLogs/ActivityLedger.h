#pragma once

#include "Activity/AgentSource.h"
#include "AgentLogs/ActivityFileStamp.h"
#include "AgentLogs/ActivityLineReader.h"
#include "AgentLogs/AgentLogParser.h"
#include "Coding/Instant.h"
#include "Support/PlistValue.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace QuorvelKit {

// How far each agent log was read and the parser's state there, kept on
// disk across restarts: one binary property list per log and a manifest
// that lists them ("manifest.plist"), all in one folder. For one caller at a
// time, apart from `queue`; it reads the manifest once and writes each log's
// record at most once a minute unless forced. Files are replaced by rename
// but never synced: a record or manifest that a crash left empty, cut short
// or unreadable reads as absent, and its log is parsed again. The manifest
// is written only after every record it lists.
class ActivityLedger {
public:
    static constexpr qint64 currentVersion = 2;
    static constexpr qint64 throttleSeconds = 60;
    static constexpr qint64 expirySeconds = 34560000; // 400 days

    struct Entry {
        QString file; // the record file's name in the folder
        AgentSource source = AgentSource::claude;
        QuorvelAPI::Instant modified; // the log's modification time when last stored
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    using Entries = std::map<QString, Entry>; // by log path

    struct Manifest {
        qint64 version = currentVersion;
        Entries entries;

        PlistValue toStored() const;
        static std::optional<Manifest> fromStored(const PlistValue& stored);
    };

    struct Record {
        qint64 version = currentVersion;
        QString path;
        AgentSource source = AgentSource::claude;
        ActivityFileStamp stamp;
        AgentLogParser parser = AgentLogParser(AgentSource::claude);
        ActivityLineReader::State state;
        quint64 prefix = 0;   // FNV-1a of the first min(offset, 4096) bytes
        quint64 boundary = 0; // FNV-1a of the min(offset, 4096) bytes before the offset

        PlistValue toStored() const;
        static std::optional<Record> fromStored(const PlistValue& stored);
        friend bool operator==(const Record&, const Record&) = default;
    };

    using Clock = std::function<QuorvelAPI::Instant()>;
    static QuorvelAPI::Instant systemNow();

    // `directory` is an absolute path; nothing is read or created yet.
    explicit ActivityLedger(QString directory, Clock clock = systemNow);
    // Waits for the queued writes.
    ~ActivityLedger();
    ActivityLedger(ActivityLedger&&) noexcept;
    ActivityLedger& operator=(ActivityLedger&&) noexcept;

    // The generic data folder, then `appID` ("Quorvel" when empty), then
    // "AgentActivity"; none when the system names no such folder.
    static std::optional<QString> defaultDirectory(const QString& appID = {});
    // FNV-1a of the path's UTF-8 bytes in lower-case hex, then ".plist".
    static QString recordFileName(const QString& path);

    const QString& directory() const { return m_directory; }
    bool manifestChanged() const { return m_manifestChanged; }
    const std::map<QString, QuorvelAPI::Instant>& written() const { return m_written; }
    // How often `saveManifest` wrote (or tried to write) the manifest.
    qint64 manifestWrites() const { return m_manifestWrites; }

    // The first call reads the manifest (unreadable: empty) and drops the
    // entries, and record files, of logs last modified over 400 days ago.
    const Entries& loadManifest();
    // The record of `path`, when its file decodes, names that same path and
    // is of the current version (or any version, when asked); once written,
    // when its file is queued.
    std::optional<Record> record(const QString& path, bool anyVersion);
    // Entries under `root` + "/" of the given sources, modified at or after
    // `earliest`, and not in `leaveOut`; queued records count once written.
    Entries storedLogs(const QString& root, const QSet<AgentSource>& sources, QuorvelAPI::Instant earliest,
                       const QSet<QString>& leaveOut);
    // Writes the record and updates its manifest entry in memory. False when
    // the folder or the file could not be written; entry and throttle are
    // then unchanged. A skipped write within the minute counts as success.
    bool store(const Record& record, bool force);
    // A record of a batch, with its bytes when they are already encoded, and
    // whether its file is already written (by `writeRecordFile`, into
    // `writableDirectory`) or queued (by `queue`, the ticket it returned).
    struct Pending {
        Record record;
        bool force = false;
        std::optional<QByteArray> encoded;
        bool written = false;
        std::optional<std::size_t> queued;
    };
    // Stores each record as `store` would, in order; the files are written
    // on up to `threads` threads at once. A queued record's entry is made
    // once its file is written (`finishWrites`).
    void store(std::vector<Pending> batch, int threads);
    // Hands the file `name` with `bytes` to the ledger's writer, threads of
    // its own that write the queued files in queue order (as
    // `writeRecordFile` does, into `writableDirectory`) once `startWrites`
    // or `finishWrites` asks (or a record of theirs is read), while the
    // caller goes on. From any thread, while the ledger's one
    // caller waits for it; the ticket goes into the record's `Pending`.
    std::size_t queue(const QString& name, QByteArray bytes);
    // Waits until every queued file is written, then makes the entries of
    // the stored records whose files were (and takes back those that
    // `saveManifestLater` made for files that were not). `saveManifest`,
    // `storedLogs`, `store`, `reset` and the destructor call it first.
    void finishWrites();
    // As `saveManifest`, without waiting: makes the entries of the queued
    // records at once and hands the manifest to the writer, which writes it
    // after their files. One that names a file the writer then failed to
    // write reads as a crash leaves it (that log is parsed again), and
    // `finishWrites` marks the manifest changed again.
    void saveManifestLater();
    // Sets the writer going on what is queued, without waiting.
    void startWrites();
    // The bytes of a record's file.
    static QByteArray encode(const Record& record);
    // The folder, made when missing; none when it cannot be made.
    std::optional<QString> writableDirectory();
    // Writes the file `name` into `directory`, from any thread: straight
    // into place when there is no file of that name yet (no reader can see
    // an older one; one a crash cuts short reads as absent), else under a
    // temporary name renamed over the old one. False with errno set on failure.
    static bool writeRecordFile(const QString& directory, const QString& name, const QByteArray& bytes);
    // Writes the manifest when it changed; a failure keeps it marked. Callers
    // save once after a batch of stores, not after each.
    void saveManifest();
    // Deletes the folder and forgets everything; the manifest then counts as
    // loaded and empty. An empty or relative folder is never deleted.
    void reset();

private:
    QString filePath(const QString& name) const;
    // Makes the folder on first use (again after a reset or when it vanished).
    bool ensureDirectory();
    bool writeFile(const QString& name, const QByteArray& bytes);

    class Writer;
    struct Queued {
        Record record;
        QString name;
        std::size_t ticket = 0;
        QuorvelAPI::Instant when;
        bool entered = false; // its entry made by `saveManifestLater`, over these:
        std::optional<Entry> previous;
        std::optional<QuorvelAPI::Instant> previousWrite;
    };

    QString m_directory;
    Clock m_clock;
    std::unique_ptr<Writer> m_writer;
    std::vector<Queued> m_queued; // stored, in order, their files still queued
    std::optional<std::size_t> m_manifestTicket; // the manifest handed to the writer
    std::optional<Entries> m_manifest;
    bool m_manifestChanged = false;
    bool m_directoryMade = false;
    qint64 m_manifestWrites = 0;
    std::map<QString, QuorvelAPI::Instant> m_written;
};

} // namespace QuorvelKit
