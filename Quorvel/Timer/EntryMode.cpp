/*
 * Converts the entry mode to and from its stored text through one shared table, so both directions
 * agree, and keeps that text in the user defaults.
 */
#include "Timer/EntryMode.h"

#include "Support/UserDefaults.h"

namespace Quorvel::EntryModes {

QString rawValue(EntryMode mode)
{
    for (const auto& [value, raw] : rawValues)
        if (value == mode) return QString::fromLatin1(raw);
    return QString::fromLatin1(rawValues.front().second);
}

std::optional<EntryMode> fromRawValue(const QString& text)
{
    for (const auto& [value, raw] : rawValues)
        if (text == QLatin1String(raw)) return value;
    return std::nullopt;
}

EntryMode read(const QuorvelKit::UserDefaults& defaults)
{
    const std::optional<QString> stored = defaults.stringValue(key);
    // A missing value and an unknown text both become none here, so one fallback covers them.
    return (stored ? fromRawValue(*stored) : std::nullopt).value_or(EntryMode::timer);
}

void write(QuorvelKit::UserDefaults& defaults, EntryMode mode) { defaults.setValue(key, rawValue(mode)); }

} // namespace Quorvel::EntryModes
