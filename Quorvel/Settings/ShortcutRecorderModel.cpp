/*
 * Records one key combination through an event filter on the whole application, installed by
 * `start` and removed by `stop`. `eventFilter` hands each key press that reaches a window to
 * `handleKey`, which holds no state and only names an outcome; the filter then carries it out. A
 * finished combination leaves through the `recorded` signal, while `m_combo` changes only through
 * `setCombo`.
 */
#include "Settings/ShortcutRecorderModel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVariantMap>


namespace Quorvel {

namespace {

// The lock keys count too. Both the override and the press branch of `eventFilter` depend on this
// list to let such keys through.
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

std::optional<qint64> ShortcutRecorderModel::keyCodeOfQtKey(int key) { return KeyCodes::keyCodeOfUsQtKey(key); }

ShortcutRecorderModel::Outcome ShortcutRecorderModel::handleKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    // Tested before the modifiers, so Escape stops recording even with Ctrl held and can't be
    // recorded itself.
    if (key == Qt::Key_Escape) return Stop{};
    if (isModifierKey(key)) return PassOn{};
    const qint64 flags = modifiersOf(modifiers);
    // Comes before the key code lookup, so a key without a code also brings up the hint when no
    // anchoring modifier is held.
    if (!(flags & KeyCombo::anchoringModifiers)) return Hint{};
    const std::optional<qint64> keyCode = KeyCodes::keyCodeOfPress(key, nativeScanCode);
    if (!keyCode) return Keep{};
    return Record{KeyCombo{*keyCode, flags}};
}

ShortcutRecorderModel::ShortcutRecorderModel(QObject* parent) : QObject(parent) {}

ShortcutRecorderModel::~ShortcutRecorderModel()
{
    // The application object may already be gone when this runs, hence the check of `instance()`.
    if (m_installed && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

QVariant ShortcutRecorderModel::variant(const std::optional<KeyCombo>& combo)
{
    // A null pointer value reaches QML as `null`; an invalid QVariant would read as `undefined`.
    if (!combo) return QVariant::fromValue(nullptr);
    return QVariantMap{{QStringLiteral("keyCode"), combo->keyCode}, {QStringLiteral("modifiers"), combo->modifiers}};
}

std::optional<KeyCombo> ShortcutRecorderModel::fromVariant(const QVariant& value)
{
    // Anything that isn't a map converts to an empty one, so null clears the combination. Missing
    // modifiers read as 0, and bits outside `allModifiers` are masked off.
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
    // `m_installed` is kept apart from `m_recording`, so a start made before the application
    // existed can be repeated to install the filter. Starting again while recording otherwise only
    // clears the hint.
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
    // The hint text is left for the next `start` to clear; `label` doesn't show it once recording
    // is off.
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
    // Qt delivers a key press to the window first and then to the object in focus. Taking it only
    // at the window handles it once, and returning true keeps it from going further.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Outcome outcome = handleKey(key->key(), key->modifiers(), key->nativeScanCode());
    if (std::holds_alternative<PassOn>(outcome)) return false;
    if (std::holds_alternative<Stop>(outcome)) {
        stop();
    } else if (const Record* record = std::get_if<Record>(&outcome)) {
        const KeyCombo combo = record->combo;
        // Stopped before the signal, so a slot on `recorded` finds recording off and may call
        // `start` again without it being undone here.
        stop();
        emit recorded(combo.keyCode, combo.modifiers);
    } else if (std::holds_alternative<Hint>(outcome)) {
        setHint(addModifierHint);
    }
    // `Keep` arrives here as well: the press is swallowed and nothing else changes.
    return true;
}

} // namespace Quorvel

#include "moc_ShortcutRecorderModel.cpp"
