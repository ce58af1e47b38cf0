#pragma once

#include "Coding/Record.h"

#include <QString>

#include <functional>
#include <optional>

class QJsonValue;

namespace Quorvel {

// One key combination of a global shortcut, as stored: the key's positional
// key code (40 is the key where a US layout prints K) and the modifier flags
// shift 0x20000, control 0x40000, option 0x80000, command 0x100000. On Linux
// option is Alt and command is Super. Both fields are 64-bit values checked
// when read: a key code beyond 32 bits does not read, and of the modifiers
// only the four flags are kept.
struct KeyCombo {
    qint64 keyCode = 0;
    qint64 modifiers = 0;

    static constexpr qint64 shift = 0x20000;
    static constexpr qint64 control = 0x40000;
    static constexpr qint64 option = 0x80000;
    static constexpr qint64 command = 0x100000;
    static constexpr qint64 allModifiers = shift | control | option | command;
    // A global shortcut needs one of these.
    static constexpr qint64 anchoringModifiers = control | option | command;

    // {"keyCode":40,"modifiers":1835008}. A missing key, a value of another
    // kind or a key code outside 0…4294967295 reads as none; the modifiers
    // read are reduced to the four flags.
    static std::optional<KeyCombo> fromJson(const QJsonValue& json);
    QJsonValue toJson() const;

    // The text shown for the combination on this system: Qt's native text,
    // "Meta+Ctrl+Alt+K", "Alt+F5"; the key as the current layout prints it,
    // "?" when it prints nothing.
    QString display() const;

    static constexpr auto fields()
    {
        using S = KeyCombo;
        return std::tuple{QuorvelAPI::field("keyCode", &S::keyCode), QuorvelAPI::field("modifiers", &S::modifiers)};
    }
    QUORVEL_RECORD(KeyCombo)
};

namespace KeyCodes {

// The evdev code of a positional key code (the X keycode is 8 more); none for
// a code the table does not hold.
std::optional<int> evdevCode(qint64 keyCode);
// The positional key code of an evdev code: the shortcut recorder's reading.
std::optional<qint64> keyCode(int evdevCode);

// The positional key code of a Qt key as a US keyboard places it.
std::optional<qint64> keyCodeOfUsQtKey(int key);
// The positional key code of a key press: by its native scan code (the X
// keycode, evdev + 8, on X11 and Wayland), or where there is none (0) by its
// Qt key's place on a US keyboard.
std::optional<qint64> keyCodeOfPress(int key, quint32 nativeScanCode);

// The fixed name of a key in the symbol style ("↩", "Space", "F5"), or none.
std::optional<QString> fixedSymbolName(qint64 keyCode);
// The Qt key of a key whose name is fixed (Return, Tab, Space, Backspace,
// Escape, the arrows, F1 to F20), or none.
std::optional<int> fixedQtKey(qint64 keyCode);

// The character a layout prints on a key (given by its evdev code) with no
// modifiers; none or empty when it prints nothing.
using LayoutLookup = std::function<std::optional<QString>(int evdevCode)>;

// The symbol text: ⌃ ⌥ ⇧ ⌘ in that order for the flags set, then the key's
// fixed name or the layout's character upper-cased, "?" when there is none
// (and for key codes above 65535).
QString symbolText(const KeyCombo& combo, const LayoutLookup& layout);
// Qt's native text for the combination with the given layout.
QString nativeText(const KeyCombo& combo, const LayoutLookup& layout);

} // namespace KeyCodes

} // namespace Quorvel
