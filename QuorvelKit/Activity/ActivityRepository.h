#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace QuorvelKit {

// The place where an agent session worked: a git repository, a plain
// folder, or the desktop assistant's scratch folders. Texts compare as
// Unicode text (canonically equivalent texts are equal) and keep the code
// points they were made with, since `key` is a path.
struct ActivityRepository {
    QString key;                     // root folder path, working folder, or scratch key
    QString name;                    // display name
    std::optional<QString> origin;   // the "origin" remote as configured
    bool isRepository = false;
    std::optional<QString> identity; // "origin:…" or "path:…"; none unless a repository

    ActivityRepository() = default;
    // All five fields as given.
    ActivityRepository(QString key, QString name, std::optional<QString> origin, bool isRepository,
                       std::optional<QString> identity);
    // Derives `identity`: none when not a repository; else the origin key of
    // the origin when it normalizes, else the path key of `key`.
    ActivityRepository(QString key, QString name, std::optional<QString> origin, bool isRepository);

    // A repository known only by its identity string: `key` and `identity`
    // are that string; an "origin:" key gives the rest of it as `origin`.
    static ActivityRepository make(const QString& key, const QString& name);

    // "origin:" + lower-cased host "/" path of a git remote URL (URL or
    // scp-like form), or none for a file URL, a local path or anything
    // that does not normalize.
    static std::optional<QString> originKey(const QString& remote);
    // "path:" + 32 lower-case hex digits of the SHA-256 of the path's UTF-8.
    static QString pathKey(const QString& root);
    // The origin key of `remote` when there is one, else the path key of `root`.
    static QString identityKey(const QString& root, const std::optional<QString>& remote);

    // Approximate memory cost for the bounded caches.
    qint64 cacheCost() const;

};

// All five fields; texts as Unicode text, and an absent optional equals only
// an absent one.
bool operator==(const ActivityRepository& a, const ActivityRepository& b);
size_t qHash(const ActivityRepository& r, size_t seed = 0);

} // namespace QuorvelKit
