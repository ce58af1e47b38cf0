/*
 * Finds the repository behind a working folder from path text and a few file probes. The folder is
 * made absolute, then its ancestors are searched upwards for a `.git` entry, whose `gitdir:` and
 * `commondir` texts may lead on to the main checkout and its config. The origin URL from that
 * config and the root together give the identity key. `resolve` asks about files through the
 * `FileAccess` it is given; the functions at the end are the default answers.
 */
#include "AgentLogs/ActivityRepositoryResolver.h"

#include "AgentLogs/RawJSONScanner.h"
#include "Support/Trimming.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvelKit {

using namespace Qt::StringLiterals;

namespace {

QString lastComponent(const QString& path)
{
    if (path == u"/") return path;
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString parentFolder(const QString& path)
{
    // `/a` and `/` both give `/`, which is what ends the upward walk in `resolve`.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

ActivityRepository plainFolder(const QString& path)
{
    return ActivityRepository(path, lastComponent(path), std::nullopt, false, std::nullopt);
}

} // namespace

// Works on the text alone, so symbolic links are not resolved. A `..` with nothing left to remove
// is dropped: `../../../x` against `/a/b` gives `/x`.
QString ActivityRepositoryResolver::standardize(const QString& path, const QString& base)
{
    const QString joined = path.startsWith(u'/') ? path : base + u'/' + path;
    QStringList parts;
    for (const QStringView part : QStringView(joined).split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".") continue;
        if (part == u"..") {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts.append(part.toString());
    }
    return u'/' + parts.join(u'/');
}

ActivityRepository ActivityRepositoryResolver::resolve(const QString& workingFolder, const QString& home,
                                                       const FileAccess& access)
{
    // A session that never named its folder: no folder to resolve (an empty
    // path would otherwise stand for the home folder).
    if (workingFolder.isEmpty()) return ActivityRepository(QString(), QString(), std::nullopt, false, std::nullopt);

    const QString homePath = standardize(home, QStringLiteral("/"));
    const QString path = standardize(workingFolder, homePath);

    // For a home of `/` the prefix starts from an empty string; otherwise it would begin with
    // `//`, which no standardized path does.
    const QString scratchPrefix = (homePath == u"/" ? QString() : homePath) + u"/Library/Application Support/Claude/"_s;
    if (path.startsWith(scratchPrefix) && path.toLower().contains(u"scratch")) {
        return ActivityRepository(scratchPrefix + u"scratch"_s, QStringLiteral("Scratch"), std::nullopt, false,
                                  std::nullopt);
    }

    if (!access.exists(path) || path == u"/") return plainFolder(path);

    QString checkout;
    // The nearest ancestor wins, so a nested checkout hides the one around it. The loop stops
    // before testing `/`, so a `/.git` is not found.
    for (QString folder = path; folder != u"/"; folder = parentFolder(folder)) {
        if (access.exists(folder + u"/.git"_s)) {
            checkout = folder;
            break;
        }
    }
    if (checkout.isEmpty()) return plainFolder(path);

    QString root = checkout;
    QString configFolder = checkout + u"/.git"_s;
    // With the default reader a `.git` directory reads as none, and the checkout keeps its own
    // root and config.
    const std::optional<QString> dotGit = access.read(checkout + u"/.git"_s);
    if (dotGit && dotGit->startsWith(u"gitdir:")) {
        const QString gitFolder = standardize(dotGit->mid(7).trimmed(), checkout);
        // For a linked worktree, a `.git` file naming `/r/.git/worktrees/w` and a `commondir` of
        // `../..` give `/r/.git` for the config and `/r` as the root. A common folder not called
        // `.git` is itself the root.
        if (const std::optional<QString> common = access.read(gitFolder + u"/commondir"_s)) {
            const QString commonFolder = standardize(common->trimmed(), gitFolder);
            configFolder = commonFolder;
            root = lastComponent(commonFolder) == u".git" ? parentFolder(commonFolder) : commonFolder;
        } else {
            // Without a `commondir` just the config moves to the named folder; the root stays the
            // checkout.
            configFolder = gitFolder;
        }
    }

    const std::optional<QString> remote = originURL(access.read(configFolder + u"/config"_s).value_or(QString()));
    return ActivityRepository(root, lastComponent(root), remote, true, ActivityRepository::identityKey(root, remote));
}

std::optional<QString> ActivityRepositoryResolver::originURL(const QString& config)
{
    bool inside = false;
    qsizetype start = 0;
    const qsizetype n = config.size();
    for (qsizetype i = 0; i <= n; ++i) {
        // A "\n" right after "\r" is part of one CR LF character and does not
        // end a line.
        const bool lineEnd = i == n || (config[i] == u'\n' && (i == 0 || config[i - 1] != u'\r'));
        if (!lineEnd) continue;
        const QStringView raw = QStringView(config).sliced(start, i - start);
        start = i + 1;
        if (raw.isEmpty()) continue;
        const QStringView line = trimmingWhitespace(raw);
        if (line.startsWith(u'[')) {
            // Any other header ends the section, so the `url` of another remote is not taken.
            inside = line == u"[remote \"origin\"]";
            continue;
        }
        if (!inside) continue;
        // Splits at the first `=`, so further ones stay in the value.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        if (trimmingWhitespace(line.first(eq)) == u"url") return trimmingWhitespace(line.sliced(eq + 1)).toString();
    }
    return std::nullopt;
}

ActivityRepositoryResolver::FileAccess ActivityRepositoryResolver::defaultAccess()
{
    return FileAccess{&ActivityRepositoryResolver::fileExists, &ActivityRepositoryResolver::readMetadata};
}

bool ActivityRepositoryResolver::fileExists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

std::optional<QString> ActivityRepositoryResolver::readMetadata(const QString& path)
{
    return readBounded(path, lastComponent(path) == u"config" ? configFileLimit : smallFileLimit);
}

std::optional<QString> ActivityRepositoryResolver::readBounded(const QString& path, qint64 limit)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st;
    // Examines the open descriptor, not the path, so the file checked is the one read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) return std::nullopt;

    // Room for one byte more than expected tells a file that grew meanwhile;
    // it may grow up to the limit, and one byte past the limit refuses it.
    QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qint64 total = 0;
    // For a 100-byte file the buffer holds 101: typically one read gives 100 and the next gives 0,
    // which ends the loop. If byte 101 arrives, the buffer grows to `limit` + 1 and keeps what it
    // has.
    for (;;) {
        if (total == bytes.size()) {
            if (total > limit) break;
            bytes.resize(static_cast<qsizetype>(limit) + 1);
        }
        const ssize_t got = ::read(fd, bytes.data() + total, static_cast<size_t>(bytes.size() - total));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        total += got;
    }
    if (total > limit) return std::nullopt;
    bytes.truncate(total);
    // Checked first because `fromUtf8` would replace malformed bytes instead of failing.
    if (!RawJSONScanner::isWellFormedUTF8(std::string_view(bytes.constData(), static_cast<size_t>(total)))) return std::nullopt;
    return QString::fromUtf8(bytes);
}

} // namespace QuorvelKit
