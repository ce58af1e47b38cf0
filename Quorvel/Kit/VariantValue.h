#pragma once

#include "Coding/Instant.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace Quorvel {

// The value a QVariant holds when it holds exactly a T, else null; valid
// while the variant is unchanged. For values handed through QML untouched
// (days, user times, suggestions), also those without a default constructor.
template <typename T>
const T* variantValue(const QVariant& variant)
{
    return variant.metaType() == QMetaType::fromType<T>() ? static_cast<const T*>(variant.constData()) : nullptr;
}

// The instant a QML input holds: an Instant handed through untouched, or a
// number of microseconds since the epoch; none when unset or unreadable.
inline std::optional<QuorvelAPI::Instant> instantOf(const QVariant& micros)
{
    if (!micros.isValid() || micros.isNull()) return std::nullopt;
    if (const auto* instant = variantValue<QuorvelAPI::Instant>(micros)) return *instant;
    bool ok = false;
    const qint64 value = micros.toLongLong(&ok);
    return ok ? std::optional<QuorvelAPI::Instant>(QuorvelAPI::Instant{value}) : std::nullopt;
}

// The id a QML input holds: its text; none when unset, null or empty.
inline std::optional<QString> optionalId(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// An optional id as QML reads it: its text, or null for none.
inline QVariant idValue(const std::optional<QString>& id)
{
    return id ? QVariant(*id) : QVariant::fromValue(nullptr);
}

} // namespace Quorvel
