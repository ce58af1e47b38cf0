/*
 * Checks how a press in a command text field becomes something its host can act on, with three
 * tables run against static functions of the model, so no widget or event loop is needed. The
 * first two tables cover the separate mappings, from a press to a host key and from a press to a
 * command. The third drives the routing that joins them, using callbacks that log each question
 * and give a scripted answer. Some presses, such as Ctrl-Return, have a result in both mappings,
 * so the order of the questions decides who gets them.
 */
#include "Kit/CommandTextFieldModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace CommandTextFieldKeysTests {

using FieldModel = Quorvel::CommandTextFieldModel;
using Command = FieldModel::Command;
using Key = FieldModel::Key;
using KeyKind = FieldModel::KeyKind;

namespace {

constexpr Qt::KeyboardModifiers unmodified = Qt::NoModifier;
constexpr Qt::KeyboardModifiers withShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers withCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers withAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers onKeypad = Qt::KeypadModifier;

// Turns an optional key into text, so that one string comparison covers presence, kind and shift,
// and a failure prints something readable. The kind appears as its enum number: a tab without
// shift reads "2", and shift adds "+shift".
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
        // An empty value means the press is not offered to the host as a key.
        std::optional<Key> expected;
    } cases[] = {
        // Backspace only at the very start with nothing selected.
        {"backspace at 0", Qt::Key_Backspace, unmodified, 0, 0, Key{KeyKind::deleteAtStart}},
        {"backspace in an empty field", Qt::Key_Backspace, unmodified, 0, 0, Key{KeyKind::deleteAtStart}},
        {"backspace with a selection from 0", Qt::Key_Backspace, unmodified, 0, 4, std::nullopt},
        {"backspace after text", Qt::Key_Backspace, unmodified, 3, 0, std::nullopt},
        {"ctrl-backspace at 0", Qt::Key_Backspace, withCtrl, 0, 0, std::nullopt},
        // Arrows, anywhere in the text.
        {"left", Qt::Key_Left, unmodified, 2, 0, Key{KeyKind::left, false}},
        {"right", Qt::Key_Right, unmodified, 2, 0, Key{KeyKind::right, false}},
        {"shift-left", Qt::Key_Left, withShift, 2, 0, Key{KeyKind::left, true}},
        {"shift-right", Qt::Key_Right, withShift, 2, 1, Key{KeyKind::right, true}},
        {"keypad-flagged left", Qt::Key_Left, onKeypad, 2, 0, Key{KeyKind::left, false}},
        {"ctrl-left moves by word", Qt::Key_Left, withCtrl, 2, 0, std::nullopt},
        {"alt-right", Qt::Key_Right, withAlt, 2, 0, std::nullopt},
        // Tab and Shift-Tab, as X11 (Backtab) and QtTest (Tab with Shift) send it.
        {"tab", Qt::Key_Tab, unmodified, 0, 0, Key{KeyKind::tab}},
        {"backtab", Qt::Key_Backtab, withShift, 0, 0, Key{KeyKind::backtab}},
        {"tab with shift", Qt::Key_Tab, withShift, 0, 0, Key{KeyKind::backtab}},
        {"ctrl-tab", Qt::Key_Tab, withCtrl, 0, 0, std::nullopt},
        // Ctrl-Return of the main keyboard only.
        {"ctrl-return", Qt::Key_Return, withCtrl, 0, 0, Key{KeyKind::alternateSubmit}},
        {"ctrl-keypad enter", Qt::Key_Enter, withCtrl | onKeypad, 0, 0, std::nullopt},
        {"return", Qt::Key_Return, unmodified, 0, 0, std::nullopt},
        {"alt-return", Qt::Key_Return, withAlt, 0, 0, std::nullopt},
        // Everything else.
        {"letter", Qt::Key_A, unmodified, 0, 0, std::nullopt},
        {"up", Qt::Key_Up, unmodified, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides go through describe, so a right kind with a wrong shift flag still fails.
        EXPECT_EQ(describe(FieldModel::keyFor(c.key, c.modifiers, c.caret, c.selection)), describe(c.expected));
    }
}

// The keypad flag makes no difference here, unlike for the host's Ctrl-Return key: Enter with Ctrl
// and the keypad flag is still submit. Shift on Up and Alt on Return leave no command.
TEST(CommandTextFieldKeys, MapsCommands)
{
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<Command> expected;
    } cases[] = {
        {"up", Qt::Key_Up, unmodified, Command::up},
        {"down", Qt::Key_Down, onKeypad, Command::down},
        {"shift-up extends the selection", Qt::Key_Up, withShift, std::nullopt},
        {"return", Qt::Key_Return, unmodified, Command::submit},
        {"keypad enter", Qt::Key_Enter, onKeypad, Command::submit},
        {"ctrl-return", Qt::Key_Return, withCtrl, Command::submit},
        {"ctrl-keypad enter", Qt::Key_Enter, withCtrl | onKeypad, Command::submit},
        {"alt-return", Qt::Key_Return, withAlt, std::nullopt},
        {"escape", Qt::Key_Escape, unmodified, Command::cancel},
        {"tab", Qt::Key_Tab, unmodified, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FieldModel::commandFor(c.key, c.modifiers), c.expected);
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
        // The scripted answers of the two callbacks; each matters only in cases where its callback
        // is asked.
        bool takesKeys;
        bool handlesCommands;
        // The expected questions in order, written with the enums' numeric values: "key 5" is
        // alternateSubmit and "command 2" is submit. Reordering either enum changes these strings.
        std::vector<std::string> asked;
        bool handled;
    } cases[] = {
        {"ctrl-return claimed", Qt::Key_Return, withCtrl, true, true, {"key 5"}, true},
        {"ctrl-return declined becomes submit", Qt::Key_Return, withCtrl, false, true, {"key 5", "command 2"}, true},
        {"ctrl-keypad enter is submit", Qt::Key_Enter, withCtrl | onKeypad, true, true, {"command 2"}, true},
        {"return", Qt::Key_Return, unmodified, true, true, {"command 2"}, true},
        {"unhandled up", Qt::Key_Up, unmodified, true, false, {"command 0"}, false},
        {"declined tab", Qt::Key_Tab, unmodified, false, true, {"key 2"}, false},
        {"escape", Qt::Key_Escape, unmodified, true, true, {"command 3"}, true},
        {"letter", Qt::Key_A, unmodified, true, true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        // Caret 1 with no selection is the same for every case, so rows that depend on the caret,
        // such as Backspace at the start, belong in the first table.
        const bool handled = FieldModel::route(
            c.key, c.modifiers, 1, 0,
            [&](Key k) {
                // Logged before answering, so a declined key still shows: Ctrl-Return declined
                // gives "key 5", then "command 2".
                asked.push_back("key " + std::to_string(int(k.kind)));
                return c.takesKeys;
            },
            [&](Command command) {
                asked.push_back("command " + std::to_string(int(command)));
                return c.handlesCommands;
            });
        // Comparing the whole log also catches a callback asked needlessly, such as a command
        // after a claimed key.
        EXPECT_EQ(asked, c.asked);
        // Being asked is not enough to count as handled: the unhandled Up logs "command 0" and
        // still yields false.
        EXPECT_EQ(handled, c.handled);
    }
}

} // namespace CommandTextFieldKeysTests
