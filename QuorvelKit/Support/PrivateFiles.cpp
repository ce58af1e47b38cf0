/*
 * Keeps folders and files owner-only through their POSIX mode bits. Folders are created first and
 * then have their modes set, from the deepest one up; a file must already exist and only has its
 * mode changed.
 */
#include "Support/PrivateFiles.h"

#include <QFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace QuorvelKit {

void makePrivateFolder(const QString& folder)
{
    if (folder.isEmpty()) return;
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    // The first missing ancestor, then every folder below it, each 0700.
    std::filesystem::path missing;
    for (std::filesystem::path at = path; !at.empty() && !std::filesystem::exists(at); at = at.parent_path()) {
        missing = at;
        if (at == at.parent_path()) break;
    }
    std::filesystem::create_directories(path);
    // With only /a present and /a/b/c asked for, missing ends as /a/b, so /a/b/c and /a/b are set
    // to 0700 and /a keeps its mode.
    if (!missing.empty()) {
        for (std::filesystem::path at = path;; at = at.parent_path()) {
            ::chmod(at.c_str(), 0700);
            if (at == missing || at == at.parent_path()) break;
        }
    }
    struct stat info {};
    // lstat does not follow a link, so a link at this path is left alone, as is a folder owned by
    // another user.
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 07777) != 0700)
        ::chmod(path.c_str(), 0700);
}

bool makePrivateFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & 07777) == 0600) return true;
    return ::chmod(name.constData(), 0600) == 0;
}

} // namespace QuorvelKit
