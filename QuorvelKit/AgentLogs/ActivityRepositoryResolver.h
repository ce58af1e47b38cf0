#pragma once

#include "Activity/ActivityRepository.h"

#include <QString>

#include <functional>
#include <optional>

namespace QuorvelKit {

// Turns a session's working folder into the git repository that holds it
// (a linked worktree gives its main repository), a plain folder, or the
// scratch pseudo-repository. Every file-system question goes through the
// caller's FileAccess, so the caller can record what an answer depends on.
class ActivityRepositoryResolver {
public:
    struct FileAccess {
        // Is anything at this path (a final symbolic link not followed)?
        std::function<bool(const QString&)> exists;
        // The file's text as UTF-8, or none when it cannot be read.
        std::function<std::optional<QString>(const QString&)> read;
    };

    // Upper bounds of the default reader: ".git" and "commondir" files,
    // and "config" files.
    static constexpr qint64 smallFileLimit = 64 * 1024;
    static constexpr qint64 configFileLimit = 1024 * 1024;

    // lstat and the bounded reader below.
    static FileAccess defaultAccess();
    static bool fileExists(const QString& path);
    // Reads a regular file of at most `limit` bytes that is well-formed
    // UTF-8. Opens without blocking (a FIFO never hangs the caller) and
    // without following a symbolic link (the paths come from log content);
    // a link, any other file type, a larger file or a failed read gives none.
    static std::optional<QString> readBounded(const QString& path, qint64 limit);

    static ActivityRepository resolve(const QString& workingFolder, const QString& home, const FileAccess& access);

    // The first "url" of the `[remote "origin"]` section of a git config.
    static std::optional<QString> originURL(const QString& config);

private:
    // readBounded with the limit for the file's name ("config" or other).
    static std::optional<QString> readMetadata(const QString& path);
    // `path` made absolute against `base` (a relative path is taken from
    // it), with "." and ".." components and empty components removed, and
    // no trailing "/".
    static QString standardize(const QString& path, const QString& base);
};

} // namespace QuorvelKit
