#pragma once

#include "Coding/Instant.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace QuorvelKit {
class UserTime;
}

namespace Quorvel {

// What ClockField does with its text: a commit (Return, or the end of
// editing) reads the text as a time of day in the user's settings, writes a
// readable one back in the user's clock format ("9:30 am", "09:30") and
// marks unreadable text red; the arrow keys step the time. The owner reads
// and writes `text` and hears `committed` and `submitted`.
class ClockFieldModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // True after a commit of non-blank text that is no time; cleared by a
    // keystroke and by a commit of readable or blank text, never by a step
    // or by a text set from outside.
    Q_PROPERTY(bool unreadable READ unreadable NOTIFY unreadableChanged)
    // "9:30 am" on a 12-hour clock, else "9:30".
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY timeChanged)

public:
    using Clock = std::function<QuorvelAPI::Instant()>;

    // The system's time zone on a 24-hour clock until setTime.
    explicit ClockFieldModel(QObject* parent = nullptr);
    ~ClockFieldModel() override;

    QString text() const { return m_text; }
    // The owner's text: replaces the field's, keeps `unreadable`.
    void setText(const QString& text);
    bool unreadable() const { return m_unreadable; }
    QString placeholder() const;

    const QuorvelKit::UserTime& time() const { return *m_time; }
    void setTime(const QuorvelKit::UserTime& time);
    // AppClock::now unless a test sets another clock.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // A keystroke: the typed text, no longer red.
    Q_INVOKABLE void edit(const QString& text);
    // Reads the text (see above) and reports the result through `committed`.
    Q_INVOKABLE void commit();
    // Return: commit, then `submitted`.
    Q_INVOKABLE void submit();
    // Moves the time by `minutes` around the clock (23:59 + 1 is 00:00) and
    // writes it back. Empty or unreadable text changes nothing (false); the
    // view consumes the key either way and selects the text after a step.
    Q_INVOKABLE bool step(int minutes);
    // The field's keys: Up and Down step by a minute, with Shift by 15, and
    // are taken whatever the text; Return and the keypad's Enter submit.
    // Whether the key was taken.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

signals:
    void textChanged();
    void unreadableChanged();
    void timeChanged();
    // The result of a commit: the hour (0…23) and minute, or hasTime false
    // for empty or unreadable text.
    void committed(bool hasTime, int hour, int minute);
    void submitted();
    // A step wrote a new time: the view selects the whole text.
    void stepped();

private:
    void setUnreadable(bool unreadable);

    QString m_text;
    bool m_unreadable = false;
    std::unique_ptr<QuorvelKit::UserTime> m_time;
    Clock m_clock;
};

} // namespace Quorvel
