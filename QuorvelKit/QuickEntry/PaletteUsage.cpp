#include "QuickEntry/PaletteUsage.h"

#include "Support/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace QuorvelKit {

using QuorvelAPI::Instant;

namespace {

constexpr double secondsPerDay = 86400;
constexpr double halfLifeDays = 14;
constexpr double topThreshold = 0.15;
// Seconds from the Unix epoch to 2001-01-01T00:00:00Z.
constexpr qint64 referenceDateMicros = 978307200LL * 1000000;

// Orders texts by Unicode scalar values (UTF-16 order puts supplementary
// characters before U+E000…U+FFFF).
bool scalarLess(const QString& a, const QString& b)
{
    auto key = [](char16_t u) -> char32_t {
        if (u >= 0xE000) return char32_t(u) - 0x800;
        if (u >= 0xD800) return char32_t(u) + 0x2000;
        return u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t x = key(a[i].unicode());
        const char32_t y = key(b[i].unicode());
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

double referenceSeconds(Instant instant)
{
    // Exact in 64 bits when the subtraction fits; saturating otherwise.
    qint64 delta = 0;
    if (__builtin_sub_overflow(instant.micros, referenceDateMicros, &delta))
        return instant.micros < 0 ? -9.2233720368547758e12 : 9.2233720368547758e12;
    return double(delta) / 1e6;
}

std::optional<Instant> fromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds)) return std::nullopt;
    const double micros = std::round(seconds * 1e6);
    if (micros >= 9.2233720368547758e18 || micros < -9.2233720368547758e18) return std::nullopt;
    return Instant::fromMicros(static_cast<qint64>(micros)).addingMicros(referenceDateMicros);
}

} // namespace

void PaletteUsage::record(const QString& identifier, Instant date)
{
    const qint64 n = uses.value(identifier).count;
    uses.insert(identifier, Use{n == std::numeric_limits<qint64>::max() ? n : n + 1, date});
    if (uses.size() <= maximumIdentifiers) return;

    QList<std::pair<QString, Instant>> entries;
    entries.reserve(uses.size());
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) entries.append({it.key(), it.value().last});
    // Latest first; equal dates by identifier, so the cut is the same every time.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return scalarLess(a.first, b.first);
    });
    for (qsizetype i = maximumIdentifiers; i < entries.size(); ++i) uses.remove(entries[i].first);
}

double PaletteUsage::weight(const QString& identifier, Instant now) const
{
    const auto it = uses.constFind(identifier);
    if (it == uses.cend()) return 0;
    const double c = double(it->count);
    const double seconds = std::max(0.0, now.secondsSince(it->last));
    const double d = std::exp2(-(seconds / secondsPerDay) / halfLifeDays);
    return c * d / (2 + c * d);
}

QStringList PaletteUsage::top(Instant now, qsizetype limit) const
{
    QList<std::pair<QString, double>> heavy;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        const double w = weight(it.key(), now);
        if (w > topThreshold) heavy.append({it.key(), w});
    }
    std::sort(heavy.begin(), heavy.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return scalarLess(a.first, b.first);
    });
    QStringList result;
    for (qsizetype i = 0; i < heavy.size() && i < limit; ++i) result.append(heavy[i].first);
    return result;
}

QString PaletteUsage::defaultsKey(const QString& workspaceID) { return QStringLiteral("paletteUsage.") + workspaceID; }

QByteArray PaletteUsage::encoded() const
{
    QJsonObject members;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        members.insert(it.key(), QJsonObject{
                                     {QStringLiteral("count"), QJsonValue(it->count)},
                                     {QStringLiteral("last"), QJsonValue(referenceSeconds(it->last))},
                                 });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("uses"), members}}).toJson(QJsonDocument::Compact);
}

std::optional<PaletteUsage> PaletteUsage::decoded(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue usesValue = document.object().value(QStringLiteral("uses"));
    if (!usesValue.isObject()) return std::nullopt;

    PaletteUsage usage;
    const QJsonObject members = usesValue.toObject();
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (!it->isObject()) return std::nullopt;
        const QJsonObject use = it->toObject();
        const QJsonValue count = use.value(QStringLiteral("count"));
        const QJsonValue last = use.value(QStringLiteral("last"));
        if (!count.isDouble() || !last.isDouble()) return std::nullopt;
        // An integer: no fraction and within 64 bits.
        constexpr qint64 notInteger = std::numeric_limits<qint64>::min();
        const qint64 n = count.toInteger(notInteger);
        if (n == notInteger && count.toDouble() != double(notInteger)) return std::nullopt;
        const std::optional<Instant> date = fromReferenceSeconds(last.toDouble());
        if (!date) return std::nullopt;
        usage.uses.insert(it.key(), Use{n, *date});
    }
    return usage;
}

PaletteUsage PaletteUsage::load(const QString& workspaceID, const UserDefaults& defaults)
{
    const QVariant value = defaults.value(defaultsKey(workspaceID));
    if (value.typeId() != QMetaType::QByteArray) return {};
    return decoded(value.toByteArray()).value_or(PaletteUsage{});
}

void PaletteUsage::save(const QString& workspaceID, UserDefaults& defaults) const
{
    defaults.setValue(defaultsKey(workspaceID), encoded());
}

} // namespace QuorvelKit
