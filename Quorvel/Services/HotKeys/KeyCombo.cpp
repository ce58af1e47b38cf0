#include "KeyCombo.h"

#include "Coding/Codec.h"
#include "KeyboardLayout.h"

#include <QJsonValue>
#include <QKeySequence>

#include <array>
#include <limits>

namespace QuorvelAPI {

QUORVEL_INSTANTIATE_RECORD(Quorvel::KeyCombo)

} // namespace QuorvelAPI

namespace Quorvel {

namespace {

// Qt keys and the evdev codes of their keys on a US keyboard; the shifted
// characters name their unshifted key.
struct UsKey {
    int qtKey;
    int evdev;
};

constexpr UsKey kUsKeys[] = {
    {Qt::Key_A, 30},          {Qt::Key_B, 48},          {Qt::Key_C, 46},         {Qt::Key_D, 32},
    {Qt::Key_E, 18},          {Qt::Key_F, 33},          {Qt::Key_G, 34},         {Qt::Key_H, 35},
    {Qt::Key_I, 23},          {Qt::Key_J, 36},          {Qt::Key_K, 37},         {Qt::Key_L, 38},
    {Qt::Key_M, 50},          {Qt::Key_N, 49},          {Qt::Key_O, 24},         {Qt::Key_P, 25},
    {Qt::Key_Q, 16},          {Qt::Key_R, 19},          {Qt::Key_S, 31},         {Qt::Key_T, 20},
    {Qt::Key_U, 22},          {Qt::Key_V, 47},          {Qt::Key_W, 17},         {Qt::Key_X, 45},
    {Qt::Key_Y, 21},          {Qt::Key_Z, 44},          {Qt::Key_1, 2},          {Qt::Key_2, 3},
    {Qt::Key_3, 4},           {Qt::Key_4, 5},           {Qt::Key_5, 6},          {Qt::Key_6, 7},
    {Qt::Key_7, 8},           {Qt::Key_8, 9},           {Qt::Key_9, 10},         {Qt::Key_0, 11},
    {Qt::Key_Exclam, 2},      {Qt::Key_At, 3},          {Qt::Key_NumberSign, 4}, {Qt::Key_Dollar, 5},
    {Qt::Key_Percent, 6},     {Qt::Key_AsciiCircum, 7}, {Qt::Key_Ampersand, 8},  {Qt::Key_Asterisk, 9},
    {Qt::Key_ParenLeft, 10},  {Qt::Key_ParenRight, 11}, {Qt::Key_Minus, 12},     {Qt::Key_Underscore, 12},
    {Qt::Key_Equal, 13},      {Qt::Key_Plus, 13},       {Qt::Key_BracketLeft, 26}, {Qt::Key_BraceLeft, 26},
    {Qt::Key_BracketRight, 27}, {Qt::Key_BraceRight, 27}, {Qt::Key_Semicolon, 39}, {Qt::Key_Colon, 39},
    {Qt::Key_Apostrophe, 40}, {Qt::Key_QuoteDbl, 40},   {Qt::Key_QuoteLeft, 41}, {Qt::Key_AsciiTilde, 41},
    {Qt::Key_Backslash, 43},  {Qt::Key_Bar, 43},        {Qt::Key_Comma, 51},     {Qt::Key_Less, 51},
    {Qt::Key_Period, 52},     {Qt::Key_Greater, 52},    {Qt::Key_Slash, 53},     {Qt::Key_Question, 53},
    {Qt::Key_Space, 57},      {Qt::Key_Return, 28},     {Qt::Key_Enter, 96},     {Qt::Key_Tab, 15},
    {Qt::Key_Backtab, 15},    {Qt::Key_Backspace, 14},  {Qt::Key_Escape, 1},     {Qt::Key_F1, 59},
    {Qt::Key_F2, 60},         {Qt::Key_F3, 61},         {Qt::Key_F4, 62},        {Qt::Key_F5, 63},
    {Qt::Key_F6, 64},         {Qt::Key_F7, 65},         {Qt::Key_F8, 66},        {Qt::Key_F9, 67},
    {Qt::Key_F10, 68},        {Qt::Key_F11, 87},        {Qt::Key_F12, 88},       {Qt::Key_Up, 103},
    {Qt::Key_Left, 105},      {Qt::Key_Right, 106},     {Qt::Key_Down, 108},     {Qt::Key_Home, 102},
    {Qt::Key_End, 107},       {Qt::Key_PageUp, 104},    {Qt::Key_PageDown, 109}, {Qt::Key_Insert, 110},
    {Qt::Key_Delete, 111},
};

// Positional key codes and the evdev codes of the same keys.
struct KeyRow {
    qint64 keyCode;
    int evdev;
};

constexpr std::array<KeyRow, 110> kKeys{{
    {0, 30},   {1, 31},   {2, 32},   {3, 33},   {4, 35},   {5, 34},   {6, 44},   {7, 45},   {8, 46},
    {9, 47},   {10, 86},  {11, 48},  {12, 16},  {13, 17},  {14, 18},  {15, 19},  {16, 21},  {17, 20},
    {18, 2},   {19, 3},   {20, 4},   {21, 5},   {22, 7},   {23, 6},   {24, 13},  {25, 10},  {26, 8},
    {27, 12},  {28, 9},   {29, 11},  {30, 27},  {31, 24},  {32, 22},  {33, 26},  {34, 23},  {35, 25},
    {36, 28},  {37, 38},  {38, 36},  {39, 40},  {40, 37},  {41, 39},  {42, 43},  {43, 51},  {44, 53},
    {45, 49},  {46, 50},  {47, 52},  {48, 15},  {49, 57},  {50, 41},  {51, 14},  {53, 1},   {54, 126},
    {55, 125}, {56, 42},  {57, 58},  {58, 56},  {59, 29},  {60, 54},  {61, 100}, {62, 97},  {64, 187},
    {65, 83},  {67, 55},  {69, 78},  {71, 69},  {75, 98},  {76, 96},  {78, 74},  {79, 188}, {80, 189},
    {81, 117}, {82, 82},  {83, 79},  {84, 80},  {85, 81},  {86, 75},  {87, 76},  {88, 77},  {89, 71},
    {90, 190}, {91, 72},  {92, 73},  {96, 63},  {97, 64},  {98, 65},  {99, 61},  {100, 66}, {101, 67},
    {103, 87}, {105, 183}, {106, 186}, {107, 184}, {109, 68}, {111, 88}, {113, 185}, {114, 110}, {115, 102},
    {116, 104}, {117, 111}, {118, 62}, {119, 107}, {120, 60}, {121, 109}, {122, 59}, {123, 105}, {124, 106},
    {125, 108}, {126, 103},
}};

// F1 … F20 in order.
constexpr std::array<qint64, 20> kFunctionKeys{122, 120, 99, 118, 96, 97, 98, 100, 101, 109,
                                               103, 111, 105, 107, 113, 106, 64, 79, 80, 90};

struct FixedKey {
    qint64 keyCode;
    const char16_t* symbol;
    int qtKey;
};

constexpr std::array<FixedKey, 9> kFixedKeys{{
    {36, u"\u21A9", Qt::Key_Return},
    {48, u"\u21E5", Qt::Key_Tab},
    {49, u"Space", Qt::Key_Space},
    {51, u"\u232B", Qt::Key_Backspace},
    {53, u"\u238B", Qt::Key_Escape},
    {123, u"\u2190", Qt::Key_Left},
    {124, u"\u2192", Qt::Key_Right},
    {125, u"\u2193", Qt::Key_Down},
    {126, u"\u2191", Qt::Key_Up},
}};

std::optional<int> functionKeyNumber(qint64 keyCode)
{
    for (size_t i = 0; i < kFunctionKeys.size(); ++i)
        if (kFunctionKeys[i] == keyCode) return int(i) + 1;
    return std::nullopt;
}

// The layout's character for the key, upper-cased; none when it gives none.
std::optional<QString> layoutName(qint64 keyCode, const KeyCodes::LayoutLookup& layout)
{
    if (keyCode < 0 || keyCode > 0xFFFF || !layout) return std::nullopt;
    const std::optional<int> evdev = KeyCodes::evdevCode(keyCode);
    if (!evdev) return std::nullopt;
    const std::optional<QString> text = layout(*evdev);
    if (!text || text->isEmpty()) return std::nullopt;
    return text->toUpper();
}

} // namespace

std::optional<KeyCombo> KeyCombo::fromJson(const QJsonValue& json)
{
    KeyCombo combo;
    try {
        combo = QuorvelAPI::json::decode<KeyCombo>(json, QuorvelAPI::CodingOptions::localDocument());
    } catch (const QuorvelAPI::DecodingError&) {
        return std::nullopt;
    }
    if (combo.keyCode < 0 || combo.keyCode > qint64(std::numeric_limits<quint32>::max())) return std::nullopt;
    combo.modifiers &= allModifiers;
    return combo;
}

QJsonValue KeyCombo::toJson() const
{
    return QuorvelAPI::json::encode(*this, QuorvelAPI::CodingOptions::localDocument());
}

QString KeyCombo::display() const
{
    const std::unique_ptr<QuorvelPlatform::KeyboardLayout> layout = QuorvelPlatform::KeyboardLayout::current();
    return KeyCodes::nativeText(*this, [&](int evdev) { return layout->character(evdev); });
}

namespace KeyCodes {

std::optional<int> evdevCode(qint64 keyCode)
{
    for (const KeyRow& row : kKeys)
        if (row.keyCode == keyCode) return row.evdev;
    return std::nullopt;
}

std::optional<qint64> keyCode(int evdevCode)
{
    for (const KeyRow& row : kKeys)
        if (row.evdev == evdevCode) return row.keyCode;
    return std::nullopt;
}

std::optional<qint64> keyCodeOfUsQtKey(int key)
{
    for (const auto& [qtKey, evdev] : kUsKeys)
        if (qtKey == key) return keyCode(evdev);
    return std::nullopt;
}

std::optional<qint64> keyCodeOfPress(int key, quint32 nativeScanCode)
{
    return nativeScanCode > 8 ? keyCode(int(nativeScanCode) - 8) : keyCodeOfUsQtKey(key);
}

std::optional<QString> fixedSymbolName(qint64 keyCode)
{
    for (const FixedKey& key : kFixedKeys)
        if (key.keyCode == keyCode) return QString::fromUtf16(key.symbol);
    if (const auto number = functionKeyNumber(keyCode)) return QStringLiteral("F") + QString::number(*number);
    return std::nullopt;
}

std::optional<int> fixedQtKey(qint64 keyCode)
{
    for (const FixedKey& key : kFixedKeys)
        if (key.keyCode == keyCode) return key.qtKey;
    if (const auto number = functionKeyNumber(keyCode)) return Qt::Key_F1 + (*number - 1);
    return std::nullopt;
}

QString symbolText(const KeyCombo& combo, const LayoutLookup& layout)
{
    QString text;
    if (combo.modifiers & KeyCombo::control) text += u'\u2303';
    if (combo.modifiers & KeyCombo::option) text += u'\u2325';
    if (combo.modifiers & KeyCombo::shift) text += u'\u21E7';
    if (combo.modifiers & KeyCombo::command) text += u'\u2318';
    if (const auto fixed = fixedSymbolName(combo.keyCode)) return text + *fixed;
    return text + layoutName(combo.keyCode, layout).value_or(QStringLiteral("?"));
}

QString nativeText(const KeyCombo& combo, const LayoutLookup& layout)
{
    Qt::KeyboardModifiers modifiers;
    if (combo.modifiers & KeyCombo::control) modifiers |= Qt::ControlModifier;
    if (combo.modifiers & KeyCombo::option) modifiers |= Qt::AltModifier;
    if (combo.modifiers & KeyCombo::shift) modifiers |= Qt::ShiftModifier;
    if (combo.modifiers & KeyCombo::command) modifiers |= Qt::MetaModifier;
    int key = Qt::Key_Question;
    if (const auto fixed = fixedQtKey(combo.keyCode)) {
        key = *fixed;
    } else if (const auto name = layoutName(combo.keyCode, layout); name && name->size() == 1) {
        key = name->at(0).unicode();
    } else if (name) {
        // A character beyond one UTF-16 unit or several characters: Qt keys
        // name one code point, so the text is written as it is.
        const QString prefix = QKeySequence(QKeyCombination(modifiers, Qt::Key_A)).toString(QKeySequence::NativeText);
        return prefix.chopped(1) + *name;
    }
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key))).toString(QKeySequence::NativeText);
}

} // namespace KeyCodes

} // namespace Quorvel
