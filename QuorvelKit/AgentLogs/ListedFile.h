#pragma once

#include "AgentLogs/ActivityFileStamp.h"

#include <QString>

namespace QuorvelKit {

// A file opened for reading only when it is still the regular file a
// listing stamped: no symbolic link is followed and a FIFO never blocks the
// open. Otherwise the constructor throws `std::system_error` (ELOOP, ENXIO,
// ESTALE, …). Reads stay within the stamped size by the caller's choice.
class ListedFile {
public:
    ListedFile(const QString& path, const ActivityFileStamp& listed);
    ~ListedFile();
    ListedFile(const ListedFile&) = delete;
    ListedFile& operator=(const ListedFile&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

} // namespace QuorvelKit
