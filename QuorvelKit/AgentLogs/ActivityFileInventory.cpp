/*
 * Walks a folder tree with an explicit stack and returns the stamped ".jsonl" files in it. A
 * directory taken from the stack is stamped first; its children then come from the cached listing
 * when that stamp is equal, else from a fresh read. Children are stamped on every walk, so a file
 * that grew inside an unchanged directory still shows its new stamp.
 */
#include "AgentLogs/ActivityFileInventory.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace QuorvelKit {

namespace {

// Entry names of a directory, without "." and "..". A directory that
// cannot be opened or read gives none; a symbolic link is not followed.
QStringList readNames(const QString& path)
{
    QStringList names;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return names;
    // The descriptor passes to the stream only on success; closedir then closes it.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.') continue;
        names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return names;
}

// Counts UTF-8 bytes without encoding: a surrogate pair is 4 bytes for two units, a lone surrogate
// counts as 3.
qint64 utf8Size(const QString& s)
{
    qint64 n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < 0x80) n += 1;
        else if (c < 0x800) n += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
            n += 4;
            ++i;
        } else n += 3;
    }
    return n;
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

} // namespace

std::vector<ActivityFileInventory::File> ActivityFileInventory::list(const QString& rootPath, qint64 depthLimit)
{
    const QString root = withoutTrailingSlash(rootPath);
    std::vector<std::pair<QString, qint64>> work{{root, 0}};
    QSet<QString> visited;
    std::vector<File> result;

    while (!work.empty()) {
        const auto [path, depth] = std::move(work.back());
        work.pop_back();
        // Taken before the listing is read: a change during the read leaves the cache with the
        // older stamp, not a new stamp on a stale listing.
        const std::optional<ActivityFileStamp> stamp = ActivityFileStamp::of(path);
        if (!stamp || !stamp->isDirectory) continue;
        visited.insert(path);

        QStringList children;
        const Directory* cached = directories.lookup(path);
        if (cached && cached->stamp == *stamp) {
            children = cached->children;
        } else {
            if (onDirectoryRead) onDirectoryRead(path);
            const QString base = path.endsWith(u'/') ? path : path + u'/';
            // For "/a/b" (4 bytes) this starts at 264; a child "/a/b/c.jsonl" (12 bytes) adds 88,
            // giving 352.
            qint64 cost = 256 + 2 * utf8Size(path);
            for (const QString& name : readNames(path)) {
                children.append(base + name);
                cost += 64 + 2 * utf8Size(children.back());
            }
            directories.insert(Directory{*stamp, children}, path, cost);
        }

        for (const QString& child : std::as_const(children)) {
            const std::optional<ActivityFileStamp> childStamp = ActivityFileStamp::of(child);
            if (!childStamp) continue;
            if (childStamp->isDirectory) {
                // The root has depth 0, so a limit of 0 lists just the files directly in it.
                if (depth < depthLimit) work.emplace_back(child, depth + 1);
            } else if (childStamp->isRegularFile && child.endsWith(QLatin1StringView(".jsonl"))) {
                result.push_back(File{child, *childStamp});
            }
        }
    }

    // The added slash keeps a root "/a/logs" from matching "/a/logs-old". The loop runs over a
    // copy of the keys, so removing entries does not disturb it.
    const QString under = root.endsWith(u'/') ? root : root + u'/';
    for (const QString& key : directories.keys()) {
        if ((key == root || key.startsWith(under)) && !visited.contains(key)) directories.remove(key);
    }

    std::sort(result.begin(), result.end(), [](const File& a, const File& b) { return a.path < b.path; });
    return result;
}

} // namespace QuorvelKit
