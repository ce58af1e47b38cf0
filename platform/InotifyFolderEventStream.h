#pragma once

#include "FolderEventStream.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <memory>

class QSocketNotifier;
class QTimer;

namespace QuorvelPlatform {

// The folder event stream of Linux, over inotify. Watches are per folder, so
// the stream adds one for every folder below the watched ones (and for each
// new folder as it appears, listing what it already holds so that a file
// written before its watch existed is reported). A lost queue reports a
// rescan and walks the tree again; a watch the system refuses later reports
// a rescan and stops the stream, which then says it stopped. Delivery is on
// the starting thread.
class InotifyFolderEventStream final : public QObject, public FolderEventStream {
public:
    explicit InotifyFolderEventStream(QObject* parent = nullptr);
    ~InotifyFolderEventStream() override;

    bool start(const QStringList& folders, std::chrono::milliseconds latency, Batch batch,
               FolderFilter filter = {}, Stopped stopped = {}) override;
    void stop() override;

    bool isRunning() const { return m_fd >= 0; }
    // Handles raw inotify event records as read from the descriptor.
    void decode(const char* data, qsizetype size);

private:
    // Adds watches for `folder` and the folders below it; false when the
    // system refused one. `report` lists the files found, for new folders.
    bool addTree(const QString& folder, bool report);
    void readEvents();
    void deliverSoon();
    void deliver();

    int m_fd = -1;
    QStringList m_roots;
    QHash<int, QString> m_folders; // watch descriptor → folder path
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_sinceDelivery;
    std::chrono::milliseconds m_latency{1000};
    Batch m_batch;
    FolderFilter m_filter;
    Stopped m_stopped;
    QStringList m_pending;
    bool m_rescan = false;
};

} // namespace QuorvelPlatform
