#include "Activity/ActivityRepository.h"

#include "Support/UnicodeText.h"

#include <QCryptographicHash>
#include <QHashFunctions>
#include <QTextBoundaryFinder>

#include <utility>

namespace QuorvelKit {

namespace Text = UnicodeText;
using namespace Qt::StringLiterals;

namespace {

bool equalOptional(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value()) return false;
    return !a || Text::equal(*a, *b);
}

size_t hashOptional(const std::optional<QString>& s, size_t seed)
{
    seed = ::qHash(static_cast<uint>(s.has_value()), seed);
    return s ? Text::hash(*s, seed) : seed;
}

// Fewer than two user-perceived characters.
bool isShorterThanTwoCharacters(const QString& s)
{
    if (s.size() < 2) return true;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
    const qsizetype first = graphemes.toNextBoundary();
    return first < 0 || first >= s.size();
}

bool endsWithDotGit(QStringView s)
{
    if (s.size() < 4) return false;
    const QStringView tail = s.last(4);
    return tail[0] == u'.' && (tail[1] == u'g' || tail[1] == u'G') && (tail[2] == u'i' || tail[2] == u'I')
        && (tail[3] == u't' || tail[3] == u'T');
}

} // namespace

ActivityRepository::ActivityRepository(QString key, QString name, std::optional<QString> origin, bool isRepository,
                                       std::optional<QString> identity)
    : key(std::move(key)), name(std::move(name)), origin(std::move(origin)), isRepository(isRepository),
      identity(std::move(identity))
{
}

ActivityRepository::ActivityRepository(QString key, QString name, std::optional<QString> origin, bool isRepository)
    : key(std::move(key)), name(std::move(name)), origin(std::move(origin)), isRepository(isRepository)
{
    if (this->isRepository) identity = identityKey(this->key, this->origin);
}

ActivityRepository ActivityRepository::make(const QString& key, const QString& name)
{
    std::optional<QString> origin;
    if (key.startsWith(u"origin:")) origin = key.mid(7);
    return ActivityRepository(key, name, origin, true, key);
}

qint64 ActivityRepository::cacheCost() const
{
    qint64 cost = 128 + Text::cacheCost(key) + Text::cacheCost(name);
    if (origin) cost += Text::cacheCost(*origin);
    if (identity) cost += Text::cacheCost(*identity);
    return cost;
}

bool operator==(const ActivityRepository& a, const ActivityRepository& b)
{
    return a.isRepository == b.isRepository && Text::equal(a.key, b.key) && Text::equal(a.name, b.name)
        && equalOptional(a.origin, b.origin) && equalOptional(a.identity, b.identity);
}

size_t qHash(const ActivityRepository& r, size_t seed)
{
    seed = Text::hash(r.key, seed);
    seed = Text::hash(r.name, seed);
    seed = hashOptional(r.origin, seed);
    seed = ::qHash(static_cast<uint>(r.isRepository), seed);
    return hashOptional(r.identity, seed);
}

std::optional<QString> ActivityRepository::originKey(const QString& remote)
{
    const QString text = remote.trimmed();
    QString host;
    QString path;
    const qsizetype schemeEnd = text.indexOf(u"://");
    if (schemeEnd >= 0) {
        if (text.first(schemeEnd).toLower() == u"file") return std::nullopt;
        const QString rest = text.mid(schemeEnd + 3);
        const qsizetype slash = rest.indexOf(u'/');
        const QString authority = slash < 0 ? rest : rest.left(slash);
        path = slash < 0 ? QString() : rest.mid(slash);
        const QString hostPort = authority.mid(authority.lastIndexOf(u'@') + 1);
        host = hostPort.left(hostPort.indexOf(u':') < 0 ? hostPort.size() : hostPort.indexOf(u':'));
    } else {
        QString rest = text;
        const qsizetype slash = rest.indexOf(u'/');
        const qsizetype at = (slash < 0 ? rest : rest.left(slash)).lastIndexOf(u'@');
        if (at >= 0) rest = rest.mid(at + 1);
        const qsizetype colon = rest.indexOf(u':');
        if (colon < 0) return std::nullopt;
        host = rest.left(colon);
        if (host.contains(u'/') || isShorterThanTwoCharacters(host)) return std::nullopt;
        path = rest.mid(colon + 1);
    }

    QStringView p = QStringView(path);
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] == u'?' || p[i] == u'#') {
            p = p.first(i);
            break;
        }
    }
    while (p.startsWith(u'/')) p = p.sliced(1);
    while (p.endsWith(u'/')) p.chop(1);
    if (endsWithDotGit(p)) p.chop(4);

    if (host.isEmpty() || p.isEmpty()) return std::nullopt;
    const QString key = u"origin:"_s + (host + u'/' + p.toString()).toLower();
    if (key.size() > 300) return std::nullopt;
    for (const QChar c : key) {
        if (c.isSpace()) return std::nullopt;
    }
    return key;
}

QString ActivityRepository::pathKey(const QString& root)
{
    const QByteArray digest = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256);
    return u"path:"_s + QString::fromLatin1(digest.first(16).toHex());
}

QString ActivityRepository::identityKey(const QString& root, const std::optional<QString>& remote)
{
    if (remote) {
        if (std::optional<QString> key = originKey(*remote)) return *key;
    }
    return pathKey(root);
}

} // namespace QuorvelKit
