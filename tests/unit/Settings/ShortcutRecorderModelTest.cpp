// The shortcut recorder's reading of key presses.
#include "Settings/ShortcutRecorderModel.h"

#include <gtest/gtest.h>

namespace {

using Quorvel::KeyCombo;
using Quorvel::ShortcutRecorderModel;

TEST(ShortcutRecorderModel, KeyPressesReadAsTheRecorderActsOnThem)
{
    using Outcome = ShortcutRecorderModel::Outcome;
    constexpr auto ctrl = Qt::ControlModifier;
    constexpr auto alt = Qt::AltModifier;
    constexpr auto shift = Qt::ShiftModifier;
    constexpr auto meta = Qt::MetaModifier;
    // The second number of a KeyCombo is a bit mask, and the rows show its parts: Ctrl alone gives
    // 0x40000, Ctrl+Alt 0xC0000, Ctrl+Shift 0x60000 and Shift+Super 0x120000. So Alt adds 0x80000,
    // Shift 0x20000 and Super 0x100000, and Ctrl+Alt+Super is 0x1C0000. The first number stands
    // for the key's place, the same 40 for K in each row. Shift does not suffice to record a
    // letter and gives only a hint, and a modifier pressed by itself is passed on although its own
    // flag is set.
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scan;
        Outcome expected;
    } cases[] = {
        // The native scan code is the X keycode: K is 45 (evdev 37).
        {"Ctrl+Alt+Super+K", Qt::Key_K, ctrl | alt | meta, 45, ShortcutRecorderModel::Record{KeyCombo{40, 0x1C0000}}},
        {"Shift+Super+K", Qt::Key_K, shift | meta, 45, ShortcutRecorderModel::Record{KeyCombo{40, 0x120000}}},
        {"the keypad bit dropped", Qt::Key_K, ctrl | Qt::KeypadModifier, 45,
         ShortcutRecorderModel::Record{KeyCombo{40, 0x40000}}},
        {"no scan code: the Qt key's place", Qt::Key_J, ctrl | alt, 0, ShortcutRecorderModel::Record{KeyCombo{38, 0xC0000}}},
        {"no scan code, Backtab is Tab", Qt::Key_Backtab, ctrl | shift, 0,
         ShortcutRecorderModel::Record{KeyCombo{48, 0x60000}}},
        {"Escape with Super stops", Qt::Key_Escape, meta, 9, ShortcutRecorderModel::Stop{}},
        {"Return alone", Qt::Key_Return, {}, 36, ShortcutRecorderModel::Hint{}},
        {"Backspace alone", Qt::Key_Backspace, {}, 22, ShortcutRecorderModel::Hint{}},
        {"a letter alone", Qt::Key_A, {}, 38, ShortcutRecorderModel::Hint{}},
        {"Shift+A", Qt::Key_A, shift, 38, ShortcutRecorderModel::Hint{}},
        {"Ctrl pressed alone", Qt::Key_Control, ctrl, 37, ShortcutRecorderModel::PassOn{}},
        {"Super pressed alone", Qt::Key_Super_L, meta, 133, ShortcutRecorderModel::PassOn{}},
        {"a key without a place", Qt::Key_MediaPlay, ctrl, 0, ShortcutRecorderModel::Keep{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // handleKey is called without a recorder: its answer depends only on the three arguments,
        // not on whether a recording is running.
        EXPECT_TRUE(ShortcutRecorderModel::handleKey(c.key, c.modifiers, c.scan) == c.expected);
    }
}

TEST(ShortcutRecorderModel, TheLabelFollowsRecordingAndTheCombination)
{
    ShortcutRecorderModel recorder;
    EXPECT_EQ(recorder.label(), QStringLiteral("Record Shortcut"));
    EXPECT_FALSE(recorder.showsCombination());
    // The combination travels as a QVariant, so variant() packs it here and keyCombo() below has
    // to give back an equal one.
    recorder.setCombo(ShortcutRecorderModel::variant(KeyCombo{40, 0x1C0000}));
    EXPECT_TRUE(recorder.showsCombination());
    EXPECT_EQ(recorder.keyCombo(), (KeyCombo{40, 0x1C0000}));
    // Recording takes precedence over the stored combination: the prompt is shown and the
    // combination is hidden until the recording ends.
    recorder.start();
    EXPECT_EQ(recorder.label(), QStringLiteral("Press the keys\u2026"));
    EXPECT_FALSE(recorder.showsCombination());
    // While recording, toggle() ends it, as a second click on the same control would.
    recorder.toggle();
    EXPECT_FALSE(recorder.recording());
    // A variant holding a null pointer stands for no combination and clears the one set above, so
    // the label returns to its first text.
    recorder.setCombo(QVariant::fromValue(nullptr));
    EXPECT_EQ(recorder.label(), QStringLiteral("Record Shortcut"));
}

} // namespace
