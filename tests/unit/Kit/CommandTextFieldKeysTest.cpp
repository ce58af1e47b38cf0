#include "Kit/CommandTextFieldModel.h"

#include <gtest/gtest.h>

#include <vector>

using Model = Quorvel::CommandTextFieldModel;
using Command = Model::Command;
using Key = Model::Key;
using Kind = Model::KeyKind;

namespace {

constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

std::string describe(std::optional<Key> key)
{
    if (!key) return "no key";
    return std::to_string(int(key->kind)) + (key->shift ? "+shift" : "");
}

} // namespace

// Which presses the host may claim, given the caret and the selection.
TEST(CommandTextFieldKeys, MapsClaimableKeys)
{
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int caret, selection;
        std::optional<Key> expected;
    } cases[] = {
        // Backspace only at the very start with nothing selected.
        {"backspace at 0", Qt::Key_Backspace, none, 0, 0, Key{Kind::deleteAtStart}},
        {"backspace in an empty field", Qt::Key_Backspace, none, 0, 0, Key{Kind::deleteAtStart}},
        {"backspace with a selection from 0", Qt::Key_Backspace, none, 0, 4, std::nullopt},
        {"backspace after text", Qt::Key_Backspace, none, 3, 0, std::nullopt},
        {"ctrl-backspace at 0", Qt::Key_Backspace, ctrl, 0, 0, std::nullopt},
        // Arrows, anywhere in the text.
        {"left", Qt::Key_Left, none, 2, 0, Key{Kind::left, false}},
        {"right", Qt::Key_Right, none, 2, 0, Key{Kind::right, false}},
        {"shift-left", Qt::Key_Left, shift, 2, 0, Key{Kind::left, true}},
        {"shift-right", Qt::Key_Right, shift, 2, 1, Key{Kind::right, true}},
        {"keypad-flagged left", Qt::Key_Left, keypad, 2, 0, Key{Kind::left, false}},
        {"ctrl-left moves by word", Qt::Key_Left, ctrl, 2, 0, std::nullopt},
        {"alt-right", Qt::Key_Right, alt, 2, 0, std::nullopt},
        // Tab and Shift-Tab, as X11 (Backtab) and QtTest (Tab with Shift) send it.
        {"tab", Qt::Key_Tab, none, 0, 0, Key{Kind::tab}},
        {"backtab", Qt::Key_Backtab, shift, 0, 0, Key{Kind::backtab}},
        {"tab with shift", Qt::Key_Tab, shift, 0, 0, Key{Kind::backtab}},
        {"ctrl-tab", Qt::Key_Tab, ctrl, 0, 0, std::nullopt},
        // Ctrl-Return of the main keyboard only.
        {"ctrl-return", Qt::Key_Return, ctrl, 0, 0, Key{Kind::alternateSubmit}},
        {"ctrl-keypad enter", Qt::Key_Enter, ctrl | keypad, 0, 0, std::nullopt},
        {"return", Qt::Key_Return, none, 0, 0, std::nullopt},
        {"alt-return", Qt::Key_Return, alt, 0, 0, std::nullopt},
        // Everything else.
        {"letter", Qt::Key_A, none, 0, 0, std::nullopt},
        {"up", Qt::Key_Up, none, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(Model::keyFor(c.key, c.modifiers, c.caret, c.selection)), describe(c.expected));
    }
}

TEST(CommandTextFieldKeys, MapsCommands)
{
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<Command> expected;
    } cases[] = {
        {"up", Qt::Key_Up, none, Command::up},
        {"down", Qt::Key_Down, keypad, Command::down},
        {"shift-up extends the selection", Qt::Key_Up, shift, std::nullopt},
        {"return", Qt::Key_Return, none, Command::submit},
        {"keypad enter", Qt::Key_Enter, keypad, Command::submit},
        {"ctrl-return", Qt::Key_Return, ctrl, Command::submit},
        {"ctrl-keypad enter", Qt::Key_Enter, ctrl | keypad, Command::submit},
        {"alt-return", Qt::Key_Return, alt, std::nullopt},
        {"escape", Qt::Key_Escape, none, Command::cancel},
        {"tab", Qt::Key_Tab, none, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Model::commandFor(c.key, c.modifiers), c.expected);
    }
}

// The host is asked for the key first; a declined or absent key goes on to
// the command; a press neither takes does what a text field does.
TEST(CommandTextFieldKeys, RoutesKeyThenCommand)
{
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool takesKeys;
        bool handlesCommands;
        std::vector<std::string> asked;
        bool handled;
    } cases[] = {
        {"ctrl-return claimed", Qt::Key_Return, ctrl, true, true, {"key 5"}, true},
        {"ctrl-return declined becomes submit", Qt::Key_Return, ctrl, false, true, {"key 5", "command 2"}, true},
        {"ctrl-keypad enter is submit", Qt::Key_Enter, ctrl | keypad, true, true, {"command 2"}, true},
        {"return", Qt::Key_Return, none, true, true, {"command 2"}, true},
        {"unhandled up", Qt::Key_Up, none, true, false, {"command 0"}, false},
        {"declined tab", Qt::Key_Tab, none, false, true, {"key 2"}, false},
        {"escape", Qt::Key_Escape, none, true, true, {"command 3"}, true},
        {"letter", Qt::Key_A, none, true, true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        const bool handled = Model::route(
            c.key, c.modifiers, 1, 0,
            [&](Key k) {
                asked.push_back("key " + std::to_string(int(k.kind)));
                return c.takesKeys;
            },
            [&](Command command) {
                asked.push_back("command " + std::to_string(int(command)));
                return c.handlesCommands;
            });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(handled, c.handled);
    }
}
