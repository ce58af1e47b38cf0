#pragma once

#include "AgentLogs/ActivityCache.h"
#include "AgentLogs/ActivityFileStamp.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

namespace QuorvelKit {

// Lists the log files under a folder and keeps each directory's listing
// while the directory's stamp is unchanged, so that an unchanged tree is
// walked again without reading any directory. Nothing is followed through a
// symbolic link. A plain value for one caller at a time.
class ActivityFileInventory {
public:
    struct File {
        QString path; // absolute
        ActivityFileStamp stamp;

        QUrl url() const { return QUrl::fromLocalFile(path); }
        friend bool operator==(const File&, const File&) = default;
    };

    // The listing of one directory: its entries' absolute paths, in the
    // order the file system gave them, names beginning with "." left out.
    struct Directory {
        ActivityFileStamp stamp;
        QStringList children;
    };

    static constexpr qint64 defaultByteLimit = 2097152;
    static constexpr qint64 defaultCountLimit = 4096;

    ActivityFileInventory(qint64 byteLimit = defaultByteLimit, qint64 countLimit = defaultCountLimit)
        : directories(byteLimit, countLimit)
    {
    }

    // Regular files whose names end in ".jsonl", at most `depthLimit`
    // directory levels below `root` (INT64_MAX: no limit), sorted by path.
    // Cached listings under `root` of directories not visited are dropped.
    std::vector<File> list(const QString& root, qint64 depthLimit);

    ActivityCache<QString, Directory> directories;

    // Test hook: called with each directory path just before it is read.
    std::function<void(const QString&)> onDirectoryRead;
};

} // namespace QuorvelKit
