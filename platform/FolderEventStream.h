#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace QuorvelPlatform {

// A stream of file-system events below a list of folders, delivered on the
// thread that started it. Paths are absolute. A batch with `rescan` set means
// that events were lost: readers must look again themselves. A stream the
// system no longer serves (out of watches) stops by itself and says so
// through `stopped`; nothing is delivered after that.
class FolderEventStream {
public:
    using Batch = std::function<void(const QStringList& paths, bool rescan)>;
    // Whether a folder below a watched one may hold paths the reader cares
    // about; a stream may skip the others to save system resources.
    using FolderFilter = std::function<bool(const QString& folder)>;
    // The stream stopped by itself; not called after stop().
    using Stopped = std::function<void()>;

    virtual ~FolderEventStream() = default;

    // Starts watching `folders` and everything below them, replacing any
    // earlier start. The first batch after a quiet spell goes out at once;
    // later events are gathered for `latency`. False when the system refused
    // the watch; nothing is delivered then.
    virtual bool start(const QStringList& folders, std::chrono::milliseconds latency, Batch batch,
                       FolderFilter filter = {}, Stopped stopped = {}) = 0;
    // Stops delivery; no batch arrives after it returns.
    virtual void stop() = 0;
};

} // namespace QuorvelPlatform
