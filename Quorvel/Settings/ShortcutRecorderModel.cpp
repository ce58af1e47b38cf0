#include "Settings/ShortcutRecorderModel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVariantMap>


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

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

qint64 ShortcutRecorderModel::modifiersOf(Qt::KeyboardModifiers modifiers)
{
    qint64 flags = 0;
    if (modifiers & Qt::ControlModifier) flags |= KeyCombo::control;
    if (modifiers & Qt::AltModifier) flags |= KeyCombo::option;
    if (modifiers & Qt::ShiftModifier) flags |= KeyCombo::shift;
    if (modifiers & Qt::MetaModifier) flags |= KeyCombo::command;
    return flags;
}

std::optional<qint64> ShortcutRecorderModel::keyCodeOfQtKey(int key)
{
    for (const auto& [qtKey, evdev] : kUsKeys)
        if (qtKey == key) return KeyCodes::keyCode(evdev);
    return std::nullopt;
}

ShortcutRecorderModel::Outcome ShortcutRecorderModel::handleKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    if (key == Qt::Key_Escape) return Stop{};
    if (isModifierKey(key)) return PassOn{};
    const qint64 flags = modifiersOf(modifiers);
    if (!(flags & KeyCombo::anchoringModifiers)) return Hint{};
    const std::optional<qint64> keyCode =
        nativeScanCode > 8 ? KeyCodes::keyCode(int(nativeScanCode) - 8) : keyCodeOfQtKey(key);
    if (!keyCode) return Keep{};
    return Record{KeyCombo{*keyCode, flags}};
}

ShortcutRecorderModel::ShortcutRecorderModel(QObject* parent) : QObject(parent) {}

ShortcutRecorderModel::~ShortcutRecorderModel()
{
    if (m_installed && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

QVariant ShortcutRecorderModel::variant(const std::optional<KeyCombo>& combo)
{
    if (!combo) return QVariant::fromValue(nullptr);
    return QVariantMap{{QStringLiteral("keyCode"), combo->keyCode}, {QStringLiteral("modifiers"), combo->modifiers}};
}

std::optional<KeyCombo> ShortcutRecorderModel::fromVariant(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    if (!map.contains(QStringLiteral("keyCode"))) return std::nullopt;
    return KeyCombo{map.value(QStringLiteral("keyCode")).toLongLong(),
                    map.value(QStringLiteral("modifiers")).toLongLong() & KeyCombo::allModifiers};
}

QVariant ShortcutRecorderModel::combo() const { return variant(m_combo); }

void ShortcutRecorderModel::setCombo(const QVariant& value)
{
    std::optional<KeyCombo> combo = fromVariant(value);
    if (combo == m_combo) return;
    m_combo = combo;
    emit comboChanged();
    emit labelChanged();
}

QString ShortcutRecorderModel::label() const
{
    if (m_recording) return m_hint.isEmpty() ? QStringLiteral("Press the keys\u2026") : m_hint;
    return m_combo ? m_combo->display() : QStringLiteral("Record Shortcut");
}

void ShortcutRecorderModel::start()
{
    setHint({});
    if (!m_installed && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_installed = true;
    }
    if (m_recording) return;
    m_recording = true;
    emit recordingChanged();
    emit labelChanged();
}

void ShortcutRecorderModel::stop()
{
    if (m_installed && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
    if (!m_recording) return;
    m_recording = false;
    emit recordingChanged();
    emit labelChanged();
}

void ShortcutRecorderModel::toggle()
{
    if (m_recording)
        stop();
    else
        start();
}

void ShortcutRecorderModel::setHint(const QString& hint)
{
    if (hint == m_hint) return;
    m_hint = hint;
    emit hintChanged();
    emit labelChanged();
}

bool ShortcutRecorderModel::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_recording) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepted, so no window shortcut or menu takes the press; the press
        // itself follows as a KeyPress.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isModifierKey(key->key())) return false;
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWindowType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Outcome outcome = handleKey(key->key(), key->modifiers(), key->nativeScanCode());
    if (std::holds_alternative<PassOn>(outcome)) return false;
    if (std::holds_alternative<Stop>(outcome)) {
        stop();
    } else if (const Record* record = std::get_if<Record>(&outcome)) {
        const KeyCombo combo = record->combo;
        stop();
        emit recorded(combo.keyCode, combo.modifiers);
    } else if (std::holds_alternative<Hint>(outcome)) {
        setHint(addModifierHint);
    }
    return true;
}

} // namespace Quorvel

#include "moc_ShortcutRecorderModel.cpp"
