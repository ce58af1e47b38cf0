#pragma once

#include "Activity/AgentSource.h"
#include "Coding/Instant.h"
#include "FolderEventStream.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace Quorvel {

// Notices, as it happens, that a coding agent wrote to one of its session
// logs, and turns that into one change counter, `revision`. It watches the
// agents' base folders in the home folder and throttles its reports, so a
// busy agent raises the counter at most once per `throttle`.
//
// The desktop controller calls `watch` on every tick with the chosen agents
// (none while split suggestions are off). Readers only read `revision` and
// `isWatching`; while `isWatching` is false a quiet `revision` proves nothing
// and they fall back to their timers. Main thread only.
class ActivityWatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(bool isWatching READ isWatching NOTIFY isWatchingChanged)

public:
    using Clock = std::function<QuorvelAPI::Instant()>;
    // Runs `work` on the main thread after `seconds`.
    using Scheduler = std::function<void(double seconds, std::function<void()> work)>;

    struct Seams {
        std::unique_ptr<QuorvelPlatform::FolderEventStream> stream; // inotify when none
        Clock now;                                                   // the app clock when none
        Scheduler schedule;                                          // a main-thread timer when none
        double throttle = 15;                                        // seconds between reports
        std::chrono::milliseconds latency{1000};                     // the stream's gathering time
    };

    explicit ActivityWatcher(QObject* parent = nullptr);
    explicit ActivityWatcher(Seams seams, QObject* parent = nullptr);
    ~ActivityWatcher() override;

    qint64 revision() const { return m_revision; }
    bool isWatching() const { return m_isWatching; }

    // Starts, changes or stops the stream so that it covers exactly the
    // existing base folders of `sources` under `home`. The same folders as
    // before change nothing; a failed start is tried again only when the
    // folder list changes. A stream that stopped by itself (the system ran
    // out of watches) leaves the watcher not watching until the next call,
    // which starts it again.
    void watch(const QSet<QuorvelKit::AgentSource>& sources, const QString& home);
    // Stops the stream, forgets the folders, and is not watching.
    void stop();
    // One batch of changed paths: when it counts, a report is scheduled.
    void handle(const QStringList& paths, bool rescan);

    // Whether a batch counts: a rescan always; else a path that ends with
    // ".jsonl" and lies in an agent's logs folder, or is Codex's title index.
    static bool counts(const QStringList& paths, bool rescan);
    // Whether a folder may hold a counted path (the stream skips the others).
    static bool mayHoldLogs(const QString& folder);

    const QStringList& watched() const { return m_watched; }

signals:
    void revisionChanged();
    void isWatchingChanged();

private:
    void report();
    void streamStopped();
    void setRevision(qint64 revision);
    void setIsWatching(bool watching);

    Seams m_seams;
    qint64 m_revision = 0;
    bool m_isWatching = false;
    bool m_streaming = false;
    QStringList m_watched;
    bool m_pending = false;
    std::optional<QuorvelAPI::Instant> m_lastReport; // none: the distant past
};

} // namespace Quorvel
