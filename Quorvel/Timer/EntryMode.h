#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace QuorvelKit {
class UserDefaults;
}

namespace Quorvel {

// How the timer bar adds time: by starting a timer or by typed times. One
// value for the whole app, kept in the user defaults under "entryMode".
enum class EntryMode { timer, manual };

namespace EntryModes {

inline const QString key = QStringLiteral("entryMode");
inline constexpr std::array<std::pair<EntryMode, const char*>, 2> rawValues{
    {{EntryMode::timer, "timer"}, {EntryMode::manual, "manual"}}};

QString rawValue(EntryMode mode);
// The mode of a raw text; none for any other text.
std::optional<EntryMode> fromRawValue(const QString& text);
// The stored mode; timer when nothing or an unknown text is stored.
EntryMode read(const QuorvelKit::UserDefaults& defaults);
void write(QuorvelKit::UserDefaults& defaults, EntryMode mode);

} // namespace EntryModes

} // namespace Quorvel
