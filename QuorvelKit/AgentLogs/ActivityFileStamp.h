#pragma once

#include "Coding/Instant.h"
#include "Support/PlistValue.h"

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace QuorvelKit {

// The change token of one path, as `lstat` reports it: a symbolic link gets
// a stamp of its own and is never followed. Equal stamps mean the path
// still names the same, unchanged file.
struct ActivityFileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 seconds = 0;     // modification time
    qint64 nanoseconds = 0;
    qint64 changeSeconds = 0; // status change time
    qint64 changeNanoseconds = 0;
    quint32 mode = 0;
    bool isDirectory = false;
    bool isRegularFile = false;

    // None when the path cannot be examined.
    static std::optional<ActivityFileStamp> of(const QString& path);

    // The modification time, to the microsecond.
    QuorvelAPI::Instant modified() const;

    // A dictionary of the ten fields under their names.
    PlistValue toStored() const;
    static std::optional<ActivityFileStamp> fromStored(const PlistValue& stored);

    friend bool operator==(const ActivityFileStamp&, const ActivityFileStamp&) = default;
};

size_t qHash(const ActivityFileStamp& stamp, size_t seed = 0);

} // namespace QuorvelKit
