/*
 * Sorts a key press into a claimable key, a command or neither, and asks the host about it.
 * handle() wraps the host's script functions and passes them to route(), which consults keyFor()
 * first and commandFor() second. No state is kept between presses, so the caret and selection must
 * come with each call.
 */
#include "Kit/CommandTextFieldModel.h"

namespace Quorvel {

namespace {

// Whether the modifiers hold nothing beyond `allowed` (the keypad flag that
// some platforms put on arrow keys never counts).
bool only(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifiers allowed)
{
    // Clears the allowed bits and the keypad bit and expects nothing to remain: with Shift
    // allowed, Shift+Keypad passes and Shift+Ctrl fails.
    return (modifiers & ~(allowed | Qt::KeypadModifier)) == Qt::NoModifier;
}

} // namespace

std::optional<CommandTextFieldModel::Key> CommandTextFieldModel::keyFor(int key, Modifiers modifiers, int caret,
                                                                        int selectionLength)
{
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Tab:
        if (!only(modifiers, Qt::ShiftModifier)) return std::nullopt;
        // Shift-Tab can arrive as Tab with Shift or as Backtab; both end up as the same kind, so
        // the host handles one case.
        return Key{shift ? KeyKind::backtab : KeyKind::tab};
    case Qt::Key_Backtab:
        if (!only(modifiers, Qt::ShiftModifier)) return std::nullopt;
        return Key{KeyKind::backtab};
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!only(modifiers, Qt::ShiftModifier)) return std::nullopt;
        return Key{key == Qt::Key_Left ? KeyKind::left : KeyKind::right, shift};
    case Qt::Key_Backspace:
        // Anywhere else Backspace has text to delete, so it is left to the field.
        if (!only(modifiers, Qt::ShiftModifier) || caret != 0 || selectionLength != 0) return std::nullopt;
        return Key{KeyKind::deleteAtStart};
    case Qt::Key_Return:
        // Ctrl is required and Shift merely tolerated; a plain Return falls through to
        // commandFor() as a submit.
        if (!modifiers.testFlag(Qt::ControlModifier) || !only(modifiers, Qt::ControlModifier | Qt::ShiftModifier))
            return std::nullopt;
        return Key{KeyKind::alternateSubmit};
    default:
        return std::nullopt;
    }
}

std::optional<CommandTextFieldModel::Command> CommandTextFieldModel::commandFor(int key, Modifiers modifiers)
{
    switch (key) {
    case Qt::Key_Up:
        return only(modifiers, {}) ? std::optional(Command::up) : std::nullopt;
    case Qt::Key_Down:
        return only(modifiers, {}) ? std::optional(Command::down) : std::nullopt;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return only(modifiers, Qt::ShiftModifier | Qt::ControlModifier) ? std::optional(Command::submit)
                                                                       : std::nullopt;
    case Qt::Key_Escape:
        return only(modifiers, {}) ? std::optional(Command::cancel) : std::nullopt;
    default:
        return std::nullopt;
    }
}

bool CommandTextFieldModel::route(int key, Modifiers modifiers, int caret, int selectionLength,
                                  const std::function<bool(Key)>& onKey,
                                  const std::function<bool(Command)>& onCommand)
{
    // A declined key is not the end of the press. Ctrl-Return is offered as alternateSubmit and,
    // if onKey returns false, again as the submit command; a declined Left has no command and goes
    // back to the text field.
    if (const std::optional<Key> claimable = keyFor(key, modifiers, caret, selectionLength))
        if (onKey && onKey(*claimable)) return true;
    if (const std::optional<Command> command = commandFor(key, modifiers)) return onCommand && onCommand(*command);
    return false;
}

bool CommandTextFieldModel::handle(int key, int modifiers, int caret, int selectionLength, QJSValue onKey,
                                   QJSValue onCommand) const
{
    // The lambdas may capture by reference because route() calls them before it returns. A host
    // function that returns nothing yields undefined, which toBool() reads as false, so it
    // declines.
    return route(
        key, Modifiers::fromInt(modifiers), caret, selectionLength,
        [&onKey](Key k) { return onKey.isCallable() && onKey.call({int(k.kind), k.shift}).toBool(); },
        [&onCommand](Command c) { return onCommand.isCallable() && onCommand.call({int(c)}).toBool(); });
}

} // namespace Quorvel

#include "moc_CommandTextFieldModel.cpp"
