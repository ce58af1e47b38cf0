#pragma once

#include <QKeySequence>
#include <QString>

namespace Quorvel {

// The command modifier's own name, as a key cap shows it: "⌘" on macOS,
// "Ctrl" elsewhere, where Ctrl does what Command does on the Mac.
inline QString commandKeyName()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("⌘");
#else
    return QStringLiteral("Ctrl");
#endif
}

// The text of a key pressed with the command modifier, as the palette's rows
// show it: "⌘Z" on macOS, "Ctrl+Z" elsewhere.
inline QString commandKeyText(const QString& key)
{
#ifdef Q_OS_MACOS
    return commandKeyName() + key;
#else
    return commandKeyName() + u'+' + key;
#endif
}

// A shortcut written in Qt's portable form ("Ctrl+Alt+A") as this platform
// names its keys, in menus and help texts alike: "Ctrl+Alt+A" on Linux,
// "⌥⌘A" on macOS.
inline QString nativeShortcutText(const QString& portable)
{
    return QKeySequence(portable, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

} // namespace Quorvel
