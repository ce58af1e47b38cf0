/*
 * Turns inotify records into batches of changed paths. start puts watches on the folder trees and
 * ties the descriptor to the event loop; readEvents drains it into decode, which maps watch
 * descriptors back to folders and gathers paths, and deliverSoon sends them at once or by timer.
 * stop drops the descriptor and the state gathered for it, also before a new start and when a
 * watch is refused. The batch and stopped callbacks may restart the stream, so they are copied
 * before they are called.
 */
#include "InotifyFolderEventStream.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace QuorvelPlatform {

namespace {

// The last two flags make the kernel refuse anything but a real folder, so no watch goes through a
// symlink.
constexpr uint32_t folderMask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                IN_ATTRIB | IN_ONLYDIR | IN_DONT_FOLLOW;

} // namespace

InotifyFolderEventStream::InotifyFolderEventStream(QObject* parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { deliver(); });
}

InotifyFolderEventStream::~InotifyFolderEventStream() { stop(); }

bool InotifyFolderEventStream::start(const QStringList& folders, std::chrono::milliseconds latency, Batch batch,
                                     FolderFilter filter, Stopped stopped)
{
    stop();
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) return false;
    m_roots = folders;
    m_latency = latency;
    m_batch = std::move(batch);
    m_filter = std::move(filter);
    m_stopped = std::move(stopped);
    for (const QString& folder : folders) {
        if (!addTree(folder, false)) {
            stop();
            return false;
        }
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    m_sinceDelivery.invalidate();
    return true;
}

void InotifyFolderEventStream::stop()
{
    m_notifier.reset();
    if (m_fd >= 0) ::close(m_fd); // closing frees every watch
    m_fd = -1;
    m_folders.clear();
    m_roots.clear();
    m_timer->stop();
    m_pending.clear();
    m_rescan = false;
    m_batch = {};
    m_filter = {};
    m_stopped = {};
}

bool InotifyFolderEventStream::addTree(const QString& folder, bool report)
{
    if (m_fd < 0) return true;
    const QByteArray path = QFile::encodeName(folder);
    // The watch comes before the listing, so a file created in a new folder between the two is
    // still caught; a path found by both is merged at delivery.
    const int wd = inotify_add_watch(m_fd, path.constData(), folderMask);
    if (wd < 0) {
        // A folder gone meanwhile, or not a folder, is simply not watched.
        return errno == ENOENT || errno == ENOTDIR || errno == EACCES;
    }
    // A folder already watched gives its old descriptor back, so one renamed inside the tree gets
    // its new path here.
    m_folders.insert(wd, folder);
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) continue;
        if (entry.isDir()) {
            const QString sub = entry.absoluteFilePath();
            if (m_filter && !m_filter(sub)) continue;
            if (!addTree(sub, report)) return false;
        } else if (report) {
            m_pending.append(entry.absoluteFilePath());
        }
    }
    return true;
}

void InotifyFolderEventStream::readEvents()
{
    alignas(inotify_event) char buffer[16384];
    // A handler called from decode may stop the stream, which ends the loop; otherwise it ends
    // when the nonblocking read has nothing left.
    while (m_fd >= 0) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        decode(buffer, n);
    }
}

void InotifyFolderEventStream::decode(const char* data, qsizetype size)
{
    bool failed = false;
    qsizetype offset = 0;
    while (offset + qsizetype(sizeof(inotify_event)) <= size) {
        inotify_event event;
        std::memcpy(&event, data + offset, sizeof event);
        // A 16-byte header with a len of 16 makes a 32-byte record; a record cut off at the end is
        // not decoded.
        const qsizetype length = qsizetype(sizeof(inotify_event)) + event.len;
        if (offset + length > size) break;
        QString name;
        if (event.len > 0) name = QFile::decodeName(QByteArray(data + offset + sizeof(inotify_event)).left(event.len));
        offset += length;

        // Checked before the lookup, because an overflow record carries no valid watch descriptor.
        // The walk finds folders whose creation was among the lost events.
        if (event.mask & IN_Q_OVERFLOW) {
            m_rescan = true;
            const QStringList roots = m_roots;
            for (const QString& root : roots) {
                // Known folders keep their watch: adding one again is harmless.
                if (!addTree(root, false)) failed = true;
            }
            continue;
        }
        const auto folder = m_folders.constFind(event.wd);
        if (folder == m_folders.constEnd()) continue;
        if (event.mask & IN_IGNORED) {
            m_folders.remove(event.wd);
            continue;
        }
        const QString path = name.isEmpty() ? *folder : *folder + QLatin1Char('/') + name;
        m_pending.append(path);
        if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO))) {
            if ((!m_filter || m_filter(path)) && !addTree(path, true)) failed = true;
        }
    }
    if (failed) {
        // Out of watches: the stream stops, and says so after its last
        // batch, so that its owner can fall back to its timers and try again.
        const Batch batch = m_batch;
        const Stopped stopped = m_stopped;
        QStringList paths = m_pending;
        paths.removeDuplicates();
        stop();
        if (batch) batch(paths, true);
        if (stopped && m_fd < 0) stopped(); // unless the batch started it again
        return;
    }
    // Left until the loop is over, since the handler may stop the stream and clear the folder map.
    if (!m_pending.isEmpty() || m_rescan) deliverSoon();
}

void InotifyFolderEventStream::deliverSoon()
{
    if (m_timer->isActive()) return;
    const qint64 latency = m_latency.count();
    // With a latency of 1000 ms, a delivery 300 ms ago sets the timer to 700 ms; one 1200 ms ago
    // lets this batch out at once.
    if (!m_sinceDelivery.isValid() || m_sinceDelivery.elapsed() >= latency) {
        deliver();
        return;
    }
    m_timer->start(int(latency - m_sinceDelivery.elapsed()));
}

void InotifyFolderEventStream::deliver()
{
    if (m_pending.isEmpty() && !m_rescan) return;
    QStringList paths = std::exchange(m_pending, {});
    paths.removeDuplicates();
    const bool rescan = std::exchange(m_rescan, false);
    // Started before the handler runs, so that a restart from inside it can invalidate the clock
    // again and send its own first batch without waiting.
    m_sinceDelivery.start();
    if (m_batch) {
        Batch batch = m_batch; // the handler may stop or restart the stream
        batch(paths, rescan);
    }
}

} // namespace QuorvelPlatform
