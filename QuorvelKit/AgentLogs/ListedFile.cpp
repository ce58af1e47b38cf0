/*
 * Opens a path and keeps the descriptor only if fstat on it shows a regular file with the listed
 * device and inode. Checking the open descriptor, not the path, means the file checked is the file
 * later read.
 */
#include "AgentLogs/ListedFile.h"

#include <QFile>

#include <cerrno>
#include <type_traits>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace QuorvelKit {

ListedFile::ListedFile(const QString& path, const ActivityFileStamp& listed)
{
    if (!listed.isRegularFile) throw std::system_error(EINVAL, std::generic_category(), "not a regular file");
    const QByteArray native = QFile::encodeName(path);
    do {
        m_fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) throw std::system_error(errno, std::generic_category(), "open");
    struct stat st {};
    int error = 0;
    if (::fstat(m_fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    } else if (static_cast<quint64>(static_cast<std::make_signed_t<decltype(st.st_dev)>>(st.st_dev)) != listed.device
               || static_cast<quint64>(st.st_ino) != listed.inode) {
        error = ESTALE;
    }
    // A throwing constructor never runs the destructor, so the descriptor is closed here. The
    // error was saved beforehand because close may overwrite errno.
    if (error != 0) {
        ::close(m_fd);
        m_fd = -1;
        throw std::system_error(error, std::generic_category(), "listed file changed");
    }
}

ListedFile::~ListedFile()
{
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace QuorvelKit
