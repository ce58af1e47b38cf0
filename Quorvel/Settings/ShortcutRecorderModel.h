#pragma once

#include "Services/HotKeys/KeyCombo.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <variant>

namespace Quorvel {

// The control that records a global shortcut from the keyboard. `combo` is
// the combination shown ({keyCode, modifiers} or null), given by its row;
// a recorded one is announced by `recorded` and never written here, so the
// row's binding stays. While recording, an application event filter takes
// every key press before any window, menu or shortcut sees it: Escape stops,
// a key with Ctrl, Alt or Super records it and stops, any other key shows
// the hint and recording goes on. Presses of a modifier key itself pass on.
class ShortcutRecorderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant combo READ combo WRITE setCombo NOTIFY comboChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    // "" for none.
    Q_PROPERTY(QString hint READ hint NOTIFY hintChanged)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    // The label shows a combination (set in the monospaced font).
    Q_PROPERTY(bool showsCombination READ showsCombination NOTIFY labelChanged)

public:
    static inline const QString addModifierHint = QStringLiteral("Add \u2318, \u2303 or \u2325");

    // What one key press does while recording.
    struct Stop {
        friend bool operator==(const Stop&, const Stop&) = default;
    };
    struct Record {
        KeyCombo combo;
        friend bool operator==(const Record&, const Record&) = default;
    };
    struct Hint {
        friend bool operator==(const Hint&, const Hint&) = default;
    };
    // Recording goes on unchanged (the key has no place to store).
    struct Keep {
        friend bool operator==(const Keep&, const Keep&) = default;
    };
    // Not a key press of its own: handed on untouched (a modifier key).
    struct PassOn {
        friend bool operator==(const PassOn&, const PassOn&) = default;
    };
    using Outcome = std::variant<Stop, Record, Hint, Keep, PassOn>;

    // The reading of a key press: the Qt key and modifiers, and the native
    // scan code (the X keycode, evdev + 8; 0 where there is none, which then
    // reads the Qt key by its place on a US keyboard).
    static Outcome handleKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);
    // The stored modifier flags of Qt's: Ctrl control, Alt option, Shift
    // shift, Meta (Super) command; the others dropped.
    static qint64 modifiersOf(Qt::KeyboardModifiers modifiers);
    // The positional key code of a Qt key as a US keyboard places it.
    static std::optional<qint64> keyCodeOfQtKey(int key);

    explicit ShortcutRecorderModel(QObject* parent = nullptr);
    ~ShortcutRecorderModel() override;

    QVariant combo() const;
    void setCombo(const QVariant& combo);
    const std::optional<KeyCombo>& keyCombo() const { return m_combo; }
    bool recording() const { return m_recording; }
    QString hint() const { return m_hint; }
    QString label() const;
    bool showsCombination() const { return m_combo && !m_recording; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // The record button: stops when recording, else starts.
    Q_INVOKABLE void toggle();

    // {keyCode, modifiers} for QML.
    static QVariant variant(const std::optional<KeyCombo>& combo);
    static std::optional<KeyCombo> fromVariant(const QVariant& value);

signals:
    void comboChanged();
    void recordingChanged();
    void hintChanged();
    void labelChanged();
    // A combination was pressed; the row stores it.
    void recorded(qint64 keyCode, qint64 modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHint(const QString& hint);

    std::optional<KeyCombo> m_combo;
    bool m_recording = false;
    bool m_installed = false;
    QString m_hint;
};

} // namespace Quorvel
