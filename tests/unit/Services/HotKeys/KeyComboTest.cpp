// Key combinations: their stored form, the key-code table and the texts
// shown for them.
#include "Services/HotKeys/KeyCombo.h"

#include "KeyboardLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace KeyComboTests {

using namespace Quorvel;

namespace {

// QJsonDocument parses only an array or an object at the top level. The brackets let a bare value
// such as 40 reach fromJson as well, instead of failing in the parser.
std::optional<KeyCombo> readCombo(const char* json)
{
    return KeyCombo::fromJson(QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0));
}

TEST(KeyCombo, StoredForm)
{
    const KeyCombo combo{40, 0x1C0000};
    // 1835008 is 0x1C0000 in decimal; the stored form holds plain numbers.
    EXPECT_EQ(QJsonDocument(combo.toJson().toObject()).toJson(QJsonDocument::Compact),
              R"({"keyCode":40,"modifiers":1835008})");
    EXPECT_EQ(readCombo(R"({"keyCode":40,"modifiers":1835008})"), combo);
    // Only the four modifier flags are kept.
    EXPECT_EQ(readCombo(R"({"keyCode":40,"modifiers":1966335})"), (KeyCombo{40, 0x1E0000}));
    // 1966335 above is 0x1E00FF, and the mask 0x1E0000 drops its low byte. A modifier value of -1
    // has every bit set and so comes out as all four flags. 4294967295 is the largest key code
    // that is read; one more is refused below.
    EXPECT_EQ(readCombo(R"({"keyCode":4294967295,"modifiers":-1})"), (KeyCombo{4294967295, 0x1E0000}));
    // Encoding writes the fields as they are.
    EXPECT_EQ(QJsonDocument(KeyCombo{1, 0x1E00FF}.toJson().toObject()).toJson(QJsonDocument::Compact),
              R"({"keyCode":1,"modifiers":1966335})");

    // Both fields must be present and be whole numbers in range. Nothing is converted or rounded:
    // the text "40", the value true and 40.5 are all refused, and so is 1e30, which no 64-bit
    // integer can hold.
    const char* unreadable[] = {
        R"({"keyCode":40})", R"({"modifiers":1835008})", R"({"keyCode":"40","modifiers":1835008})",
        R"({"keyCode":40,"modifiers":true})", R"({"keyCode":40.5,"modifiers":1835008})",
        R"({"keyCode":-1,"modifiers":1835008})", R"({"keyCode":4294967296,"modifiers":1835008})",
        R"({"keyCode":40,"modifiers":1e30})", R"({"keyCode":null,"modifiers":1835008})", R"([40,1835008])", R"(40)",
    };
    for (const char* json : unreadable) EXPECT_FALSE(readCombo(json)) << json;
}

TEST(KeyCombo, KeyCodeTableRunsBothWays)
{
    // Each pair is a key code and its evdev code. Key code 0 is a real key here (evdev 30), so a
    // missing entry has to be an empty optional and not zero.
    const std::pair<qint64, int> known[] = {{40, 37}, {1, 31}, {45, 49}, {49, 57}, {96, 63}, {0, 30},
                                            {36, 28}, {53, 1},  {122, 59}, {90, 190}, {126, 103}};
    for (const auto& [code, evdev] : known) {
        EXPECT_EQ(KeyCodes::evdevCode(code), evdev) << code;
        EXPECT_EQ(KeyCodes::keyCode(evdev), code) << evdev;
    }
    // 52 is a gap between known codes. 70000 and -1 lie outside the table and must not be cut down
    // to 16 bits, where 70000 would turn into 4464.
    EXPECT_FALSE(KeyCodes::evdevCode(52));
    EXPECT_FALSE(KeyCodes::evdevCode(70000));
    EXPECT_FALSE(KeyCodes::evdevCode(-1));
    EXPECT_FALSE(KeyCodes::keyCode(0));
}

// A US layout's characters for the keys of the cases below.
KeyCodes::LayoutLookup usLayout()
{
    // The lookup takes evdev codes, so a key code goes through the table first. It has three
    // outcomes: a character, an empty string for a key that prints nothing, and no value for a key
    // the layout does not know.
    return [](int evdev) -> std::optional<QString> {
        switch (evdev) {
        case 37: return QStringLiteral("k");
        case 31: return QStringLiteral("s");
        case 49: return QStringLiteral("n");
        case 30: return QStringLiteral("\u00e4"); // a layout that prints ä on this key
        case 39: return QString();                 // prints nothing
        default: return std::nullopt;
        }
    };
}

TEST(KeyCombo, SymbolAndNativeTexts)
{
    struct Case {
        KeyCombo combo;
        const char16_t* symbols;
        const char* native;
    };
    // The two texts order the modifiers differently: control, option, shift, command for the
    // symbols, and Meta, Ctrl, Alt, Shift for the native text. Printed characters are put in upper
    // case: key code 0 becomes evdev 30, the layout gives "ä", and the text shows "Ä". Keys such
    // as Space, F5 or Tab get their names although this layout has no entry for them.
    const Case cases[] = {
        {{40, 0x1C0000}, u"⌃⌥⌘K", "Meta+Ctrl+Alt+K"},
        {{49, 0x120000}, u"⇧⌘Space", "Meta+Shift+Space"},
        {{96, 0x80000}, u"⌥F5", "Alt+F5"},
        {{1, 0x1E0000}, u"⌃⌥⇧⌘S", "Meta+Ctrl+Alt+Shift+S"},
        {{0, 0x40000}, u"⌃Ä", "Ctrl+Ä"},
        {{36, 0}, u"↩", "Return"},
        {{48, 0x40000}, u"⌃⇥", "Ctrl+Tab"},
        {{51, 0}, u"⌫", "Backspace"},
        {{53, 0}, u"⎋", "Esc"},
        {{123, 0}, u"←", "Left"},
        {{90, 0}, u"F20", "F20"},
        {{41, 0x40000}, u"⌃?", "Ctrl+?"},      // the layout prints nothing
        {{2, 0}, u"?", "?"},                   // the layout does not know the key
        {{70000, 0x40000}, u"⌃?", "Ctrl+?"},   // beyond a 16-bit key code
        {{52, 0}, u"?", "?"},                  // not in the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native);
        EXPECT_EQ(KeyCodes::symbolText(c.combo, usLayout()), QString::fromUtf16(c.symbols));
        EXPECT_EQ(KeyCodes::nativeText(c.combo, usLayout()), QString::fromUtf8(c.native));
    }
    // With no lookup at all the key falls back to the question mark, while the modifiers are still
    // shown.
    EXPECT_EQ(KeyCodes::symbolText({40, 0x1C0000}, {}), QString::fromUtf16(u"⌃⌥⌘?"));
}

} // namespace

} // namespace KeyComboTests
