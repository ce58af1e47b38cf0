#pragma once

#include "Coding/Instant.h"
#include "Records/TimeEntryResponse.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

Q_MOC_INCLUDE("Kit/ClockFieldModel.h")

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class ActionRunner;
class ClockFieldModel;
class Ticker;

// The editor of the running timer's start: it reads a typed start ("930",
// "9:30", "now", "-15"), shows once a second what it means (day, time and
// how long the timer would have run), warns of a locked day, of 12 hours or
// more and of an overlap with the previous entry, offers quick starts, and
// hands the chosen start to its owner's `onSave`; `onDone` closes it.
//
// `now` is the injected clock (AppClock::now by default) for every value
// and for the save, the same clock the clock field reads "now" and "-15"
// against. Main thread only.
class RunningStartModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The timer bar makes the start editor for its running entry.")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(bool confirmingLong READ confirmingLong NOTIFY confirmingLongChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(Quorvel::ClockFieldModel* clockField READ clockField CONSTANT)
    // Derived once a second.
    Q_PROPERTY(bool locked READ locked NOTIFY derivedChanged)
    Q_PROPERTY(bool isLong READ isLong NOTIFY derivedChanged)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY derivedChanged)
    // "Today, 9:30 am · " and the elapsed time ("0:15:07") apart, since the
    // elapsed time is semibold while long.
    Q_PROPERTY(QString summaryLead READ summaryLead NOTIFY derivedChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY derivedChanged)
    // "lock" (red), "long" or "overlap" (orange, with a warning symbol), or "".
    Q_PROPERTY(QString warningKind READ warningKind NOTIFY derivedChanged)
    Q_PROPERTY(QString warningText READ warningText NOTIFY derivedChanged)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY confirmingLongChanged)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY saveEnabledChanged)
    Q_PROPERTY(bool showsPreviousEntry READ showsPreviousEntry NOTIFY derivedChanged)
    Q_PROPERTY(QString previousEntryTitle READ previousEntryTitle NOTIFY derivedChanged)
    Q_PROPERTY(QString previousEntryHelp READ previousEntryHelp NOTIFY derivedChanged)
    Q_PROPERTY(QString hint READ hint CONSTANT)

public:
    using OnSave = std::function<QCoro::Task<void>(QuorvelAPI::Instant)>;
    using OnDone = std::function<void()>;
    using Clock = std::function<QuorvelAPI::Instant()>;

    static constexpr double longSeconds = 43200;
    static constexpr double overlapSeconds = 60;
    static constexpr double previousEntryHorizon = 86400;

    RunningStartModel(QuorvelKit::Tracker* tracker, QuorvelAPI::TimeEntryResponse entry, OnSave onSave, OnDone onDone,
                      QObject* parent = nullptr);
    ~RunningStartModel() override;

    // The present moment; AppClock::now unless a test sets another.
    void setClock(Clock clock);

    QString text() const { return m_text; }
    // A differing text clears the error and the 12-hour confirmation; an
    // equal one does nothing.
    void setText(const QString& text);
    bool focused() const { return m_focused; }
    void setFocused(bool focused);
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool confirmingLong() const { return m_confirmingLong; }
    bool saving() const { return m_saving; }
    ClockFieldModel* clockField() const { return m_clockField; }

    bool locked() const { return m_locked; }
    bool isLong() const { return m_isLong; }
    bool hasSummary() const { return m_hasSummary; }
    QString summaryLead() const { return m_summaryLead; }
    QString elapsedText() const { return m_elapsedText; }
    QString warningKind() const { return m_warningKind; }
    QString warningText() const { return m_warningText; }
    QString saveTitle() const;
    bool saveEnabled() const { return !m_locked && !m_saving; }
    bool showsPreviousEntry() const { return m_showsPreviousEntry; }
    QString previousEntryTitle() const { return m_previousEntryTitle; }
    QString previousEntryHelp() const { return m_previousEntryHelp; }
    QString hint() const;

    // What `text` stands for at `now`; a text naming the entry's start
    // minute gives the exact start.
    std::optional<QuorvelAPI::Instant> proposedStart(QuorvelAPI::Instant now) const;
    // The visible entry other than this one with the latest stop at or
    // before `now` (the first of equal stops), or none.
    std::optional<QuorvelAPI::TimeEntryResponse> previousEntry(QuorvelAPI::Instant now) const;

    // The save button and Return in the clock field.
    Q_INVOKABLE void save();
    // The quick starts: the previous entry's end, or `minutes` ago.
    Q_INVOKABLE void usePreviousEntry();
    Q_INVOKABLE void useMinutesAgo(int minutes);
    // Recomputes the derived values for the clock's now (the ticker does,
    // once a second).
    Q_INVOKABLE void refresh();

signals:
    void textChanged();
    void focusedChanged();
    void errorChanged();
    void confirmingLongChanged();
    void savingChanged();
    void derivedChanged();
    void saveEnabledChanged();

private:
    void setError(std::optional<QString> error);
    void setConfirmingLong(bool confirming);
    void setSaving(bool saving);
    QString clockText(QuorvelAPI::Instant instant) const;
    QString sentenceTime(QuorvelAPI::Instant instant) const;
    QString lockSentence() const;

    QPointer<QuorvelKit::Tracker> m_tracker;
    const QuorvelAPI::TimeEntryResponse m_entry;
    OnSave m_onSave;
    OnDone m_onDone;
    Clock m_clock;
    ClockFieldModel* m_clockField;
    Ticker* m_ticker;

    QString m_text;
    bool m_focused = true;
    std::optional<QString> m_error;
    bool m_confirmingLong = false;
    bool m_saving = false;

    bool m_locked = false;
    bool m_isLong = false;
    bool m_hasSummary = false;
    QString m_summaryLead;
    QString m_elapsedText;
    QString m_warningKind;
    QString m_warningText;
    bool m_showsPreviousEntry = false;
    QString m_previousEntryTitle;
    QString m_previousEntryHelp;
    std::optional<QuorvelAPI::Instant> m_previousStop;
    // The save.
    ActionRunner* m_actions = nullptr;
};

} // namespace Quorvel
