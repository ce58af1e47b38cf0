/*
 * Remembers how often and when each palette row was last used and turns that into a weight for
 * ranking. record updates the table in memory and trims it, weight and top read it, and encoded
 * and decoded translate it to and from JSON through the two stored structs. A change is written
 * only when save is called; load with the same workspace reads it back.
 */
#include "QuickEntry/PaletteUsage.h"

#include "Support/UserDefaults.h"

#include "Coding/Codec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QuorvelKit {

using QuorvelAPI::Instant;

namespace {

constexpr double secondsPerDay = 86400;
constexpr double halfLifeDays = 14;
// A single use stays above this for about 21 days: its weight d / (2 + d) exceeds 0.15 while d is
// above roughly 0.353.
constexpr double topThreshold = 0.15;

// Orders texts by Unicode scalar values (UTF-16 order puts supplementary
// characters before U+E000…U+FFFF).
bool scalarLess(const QString& a, const QString& b)
{
    // Moves surrogates above the rest: 0xD83D becomes 0xF83D and 0xFF5E becomes 0xF75E, so the
    // supplementary character sorts last.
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

// The stored form: {"uses":{"<row id>":{"count":2,"last":<seconds since 2001>}}}.
struct StoredUse {
    qint64 count{};
    Instant last;
    static constexpr auto fields()
    {
        using S = StoredUse;
        return std::tuple{QuorvelAPI::field("count", &S::count), QuorvelAPI::field("last", &S::last)};
    }
};

struct StoredUsage {
    // A map iterates in key order, unlike the QHash it is filled from, whose order can vary
    // between runs.
    std::map<QString, StoredUse> uses;
    static constexpr auto fields() { return std::tuple{QuorvelAPI::field("uses", &StoredUsage::uses)}; }
};

} // namespace

void PaletteUsage::record(const QString& identifier, Instant date)
{
    const qint64 n = uses.value(identifier).count;
    // The count stops at the maximum instead of overflowing. The given date replaces the stored
    // one even if it is earlier.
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
    // The identifier just recorded can itself be cut, if its date is the oldest.
    for (qsizetype i = maximumIdentifiers; i < entries.size(); ++i) uses.remove(entries[i].first);
}

double PaletteUsage::weight(const QString& identifier, Instant now) const
{
    const auto it = uses.constFind(identifier);
    if (it == uses.cend()) return 0;
    const double c = double(it->count);
    // A last use later than `now` counts as just now, which keeps d at most 1.
    const double seconds = std::max(0.0, now.secondsSince(it->last));
    const double d = std::exp2(-(seconds / secondsPerDay) / halfLifeDays);
    // Four uses, the latest 28 days ago, give d = 0.25 and c * d = 1, so the weight is 1/3.
    return c * d / (2 + c * d);
}

QStringList PaletteUsage::top(Instant now, qsizetype limit) const
{
    QList<std::pair<QString, double>> heavy;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
        const double w = weight(it.key(), now);
        if (w > topThreshold) heavy.append({it.key(), w});
    }
    // Ties need the identifier, since the hash yields them in no fixed order.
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
    StoredUsage stored;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it) stored.uses.emplace(it.key(), StoredUse{it->count, it->last});
    return QuorvelAPI::json::encodeBody(stored, QuorvelAPI::CodingOptions::localDocument());
}

std::optional<PaletteUsage> PaletteUsage::decoded(const QByteArray& data)
{
    try {
        const auto stored = QuorvelAPI::json::decodeBody<StoredUsage>(data, QuorvelAPI::CodingOptions::localDocument());
        PaletteUsage usage;
        usage.uses.reserve(qsizetype(stored.uses.size()));
        // Entries beyond maximumIdentifiers are kept here; the next record trims them.
        for (const auto& [id, use] : stored.uses) usage.uses.insert(id, Use{use.count, use.last});
        return usage;
    } catch (const QuorvelAPI::DecodingError&) {
        return std::nullopt;
    }
}

PaletteUsage PaletteUsage::load(const QString& workspaceID, const UserDefaults& defaults)
{
    const QVariant value = defaults.value(defaultsKey(workspaceID));
    // Checked first because toByteArray would also convert other types, such as a string.
    if (value.typeId() != QMetaType::QByteArray) return {};
    return decoded(value.toByteArray()).value_or(PaletteUsage{});
}

void PaletteUsage::save(const QString& workspaceID, UserDefaults& defaults) const
{
    // Nothing in a usage can fail to encode (no reals but finite dates);
    // should it, nothing is stored.
    try {
        // encoded() runs before setValue, so if it throws, the value stored earlier stays.
        defaults.setValue(defaultsKey(workspaceID), encoded());
    } catch (const QuorvelAPI::EncodingError&) {
    }
}

} // namespace QuorvelKit
