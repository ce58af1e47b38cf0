#pragma once

#include <QString>

namespace Quorvel {

// The text of a key pressed with the command modifier, as the palette's rows
// and hints show it: "⌘Z" on macOS, "Ctrl+Z" elsewhere, where Ctrl does what
// Command does on the Mac.
inline QString commandKeyText(const QString& key)
{
#ifdef Q_OS_MACOS
    return QStringLiteral("⌘") + key;
#else
    return QStringLiteral("Ctrl+") + key;
#endif
}

} // namespace Quorvel
