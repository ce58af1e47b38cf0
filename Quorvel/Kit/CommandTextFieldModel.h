#pragma once

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace Quorvel {

// The keyboard of CommandTextField: which key press the host may claim
// (`Key`), which one is a command (`Command`), and the order in which the
// host is asked. The view calls handle() from Keys.onPressed; a press it
// answers true for is consumed, any other does what a text field does.
class CommandTextFieldModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    enum class Command { up, down, submit, cancel };
    Q_ENUM(Command)
    enum class KeyKind { left, right, tab, backtab, deleteAtStart, alternateSubmit };
    Q_ENUM(KeyKind)

    // A claimable key; `shift` is set for Shift-Left and Shift-Right (the
    // arrow extends the selection).
    struct Key {
        KeyKind kind{};
        bool shift = false;
        friend bool operator==(const Key&, const Key&) = default;
    };

    using Modifiers = Qt::KeyboardModifiers;

    using QObject::QObject;

    // The claimable key of a press, given the caret and the selection's
    // length (UTF-16 units): Left/Right alone or with Shift; Tab; Shift-Tab
    // (Backtab, or Tab with Shift); Backspace with the caret at 0 and
    // nothing selected; Ctrl-Return of the main keyboard (the keypad's Enter
    // never). None for any other press.
    static std::optional<Key> keyFor(int key, Modifiers modifiers, int caret, int selectionLength);
    // The command of a press: Up, Down (no modifier), Return or Enter (alone,
    // with Shift or Ctrl), Escape (no modifier). None for any other press.
    static std::optional<Command> commandFor(int key, Modifiers modifiers);
    // The key goes to onKey first; when there is none or onKey declines,
    // the command goes to onCommand. Whether the press was handled.
    static bool route(int key, Modifiers modifiers, int caret, int selectionLength,
                      const std::function<bool(Key)>& onKey, const std::function<bool(Command)>& onCommand);

    // route() for the view: onKey(kind, shift) and onCommand(command) are
    // the host's functions (a non-function declines).
    Q_INVOKABLE bool handle(int key, int modifiers, int caret, int selectionLength, QJSValue onKey,
                            QJSValue onCommand) const;
};

} // namespace Quorvel
