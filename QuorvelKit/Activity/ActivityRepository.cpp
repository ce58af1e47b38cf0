#include "Activity/ActivityRepository.h"

#include "AgentLogs/ActivityRepositoryResolver.h"
#include "Support/UnicodeText.h"

#include <QHashFunctions>

#include <utility>

namespace QuorvelKit {

namespace Text = UnicodeText;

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

qint64 textCost(const QString& s) { return 2 * static_cast<qint64>(s.toUtf8().size()); }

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
    if (this->isRepository) identity = ActivityRepositoryResolver::identity(this->key, this->origin);
}

ActivityRepository ActivityRepository::make(const QString& key, const QString& name)
{
    std::optional<QString> origin;
    if (key.startsWith(u"origin:")) origin = key.mid(7);
    return ActivityRepository(key, name, origin, true, key);
}

qint64 ActivityRepository::cacheCost() const
{
    qint64 cost = 128 + textCost(key) + textCost(name);
    if (origin) cost += textCost(*origin);
    if (identity) cost += textCost(*identity);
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

} // namespace QuorvelKit
