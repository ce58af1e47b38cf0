#pragma once

#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "Kit/ActionModel.h"
#include "Kit/KeyedTask.h"
#include "Services/AppModel/EntryEditing.h"
#include "Services/SplitAdvisor/SplitAdvisorKeys.h"
#include "Splitting/SplitSuggestion.h"
#include "Time/DateInterval.h"
#include "Time/DayKey.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("Timer/Editor/DayPickerModel.h")
Q_MOC_INCLUDE("Kit/ClockFieldModel.h")

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class AppModel;
class ClockFieldModel;
class DayPickerModel;
class Desktop;
class Notices;
class SplitAdvisor;

// The one-line form that adds a finished entry by hand: a day, a start and an
// end (or a duration that moves the end), an optional split chip and "Add".
// The details come from the timer bar's draft. Defaults: one hour ago to now
// by the device's clock, today. Until a day is picked the day shown is today
// and follows the device's midnight, looked at again when the computer wakes
// and at each add (a timer stops while it sleeps); the day shown is the day
// added. A duration the end field cannot hold (a day or more) is refused
// beside the duration field, and an end on the next day is marked "+1 day"
// (the rules the entry editor follows too). Its inputs are fixed when it is
// made, as its maker (the timer bar) has them: the app model (notices, the
// entry editor, the server-corrected clock the typed times are read against),
// the desktop controller (its split advisor suggests and loads the days; may
// be null) and the tracker the entry is saved to. Main thread only.
class ManualTimesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The timer bar makes the manual form.")
    Q_PROPERTY(Quorvel::DayPickerModel* dayPicker READ dayPicker CONSTANT)
    Q_PROPERTY(Quorvel::ClockFieldModel* startField READ startField CONSTANT)
    Q_PROPERTY(Quorvel::ClockFieldModel* endField READ endField CONSTANT)
    Q_PROPERTY(QString startText READ startText WRITE setStartText NOTIFY changed)
    Q_PROPERTY(QString endText READ endText WRITE setEndText NOTIFY changed)
    Q_PROPERTY(QString durationText READ shownDuration WRITE setDurationText NOTIFY changed)
    Q_PROPERTY(bool durationFocused READ durationFocused WRITE setDurationFocused NOTIFY changed)
    Q_PROPERTY(QString durationError READ durationError NOTIFY changed)
    Q_PROPERTY(QString endDayMark READ endDayMark NOTIFY changed)
    Q_PROPERTY(bool adding READ adding NOTIFY changed)
    Q_PROPERTY(QString addTitle READ addTitle NOTIFY changed)
    Q_PROPERTY(int clockWidth READ clockWidth NOTIFY changed)
    Q_PROPERTY(bool hasSuggestion READ hasSuggestion NOTIFY changed)
    Q_PROPERTY(QVariant suggestion READ suggestionValue NOTIFY changed)
    Q_PROPERTY(QVariant intervalStart READ intervalStart NOTIFY changed)
    Q_PROPERTY(QVariant intervalEnd READ intervalEnd NOTIFY changed)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker CONSTANT)
    Q_PROPERTY(QVariant userTime READ userTime CONSTANT)

public:
    using OnAdded = std::function<void(QuorvelKit::EntryDetails)>;
    // The device's clock, for today and the defaults: the system's when none.
    using Clock = std::function<QuorvelAPI::Instant()>;

    ManualTimesModel(AppModel* app, Desktop* desktop, QuorvelKit::Tracker* tracker, QuorvelKit::EntryDetails draft,
                     OnAdded onAdded, Clock deviceClock = {}, QObject* parent = nullptr);
    ~ManualTimesModel() override;

    // The owner's current draft.
    void setDraft(QuorvelKit::EntryDetails draft);
    const QuorvelKit::EntryDetails& draft() const { return m_draft; }

    DayPickerModel* dayPicker() const { return m_dayPicker; }
    // The day the picker shows: the chosen day, else today by the device's
    // clock (followed at each midnight).
    QuorvelKit::DayKey selectedDay() const;
    void setDay(QuorvelKit::DayKey day);
    // The first day that is not locked for a member; none for an admin,
    // without rules or without a readable `lockedBefore`.
    std::optional<QuorvelKit::DayKey> earliest() const;

    // The two clock fields hold the typed texts.
    ClockFieldModel* startField() const { return m_startField; }
    ClockFieldModel* endField() const { return m_endField; }
    QString startText() const;
    void setStartText(const QString& text);
    QString endText() const;
    void setEndText(const QString& text);
    // The duration being typed, else the interval's, else "".
    QString shownDuration() const;
    void setDurationText(QString text);
    const std::optional<QString>& durationText() const { return m_durationText; }
    bool durationFocused() const { return m_durationFocused; }
    // Why the last committed duration was refused; "" when it was not. A
    // refused duration holds off "Add" until a time is typed again.
    QString durationError() const { return m_durationError; }
    // "+1 day" while the end falls on the day after the start; else "".
    QString endDayMark() const;
    // Gaining focus copies the shown duration in; losing it commits.
    void setDurationFocused(bool focused);
    bool adding() const { return m_adding; }
    QString addTitle() const;
    int clockWidth() const;

    // The typed time range, read afresh.
    std::optional<QuorvelKit::DateInterval> interval() const;
    const std::optional<QuorvelKit::SplitSuggestion>& suggestion() const { return m_suggestion; }
    bool hasSuggestion() const { return m_suggestion.has_value(); }
    QVariant suggestionValue() const;
    QVariant intervalStart() const;
    QVariant intervalEnd() const;
    QuorvelKit::Tracker* tracker() const;
    QVariant userTime() const;

    // Return in the duration field, and its loss of focus: a readable
    // duration with an interval moves the end; the typed text goes.
    Q_INVOKABLE void commitDuration();
    // "Add": checks, then saves in a task of its own.
    Q_INVOKABLE void add();
    // The same, awaited (tests).
    QCoro::Task<void> addNow();
    // The split chip: opens the entry editor on the new entry.
    Q_INVOKABLE void openSplitEditor();
    // Recomputes the suggestion and restarts the loading task when its key moved.
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    QuorvelKit::EntryDetails resolvedDetails(const QuorvelKit::EntryDetails& details) const;
    void showError(const QString& text);
    QString clockText(QuorvelAPI::Instant instant) const;
    void fillDefaults();
    QuorvelKit::DayKey today() const;
    // Shows today while no day is picked, and waits for the next midnight.
    void followToday();
    void setDurationError(QString text);
    Notices* notices() const;
    // The app model's clock, which the server corrects.
    QuorvelAPI::Instant now() const;
    QuorvelAPI::Instant deviceNow() const;
    std::optional<QuorvelKit::SplitSuggestion> computeSuggestion(const QuorvelKit::DateInterval& range) const;

    QPointer<AppModel> m_app;
    QPointer<QuorvelKit::Tracker> m_tracker;
    // The desktop's split advisor, whose changes redraw the suggestion.
    QPointer<SplitAdvisor> m_advisor;
    Clock m_deviceClock;
    QuorvelKit::EntryDetails m_draft;
    OnAdded m_onAdded;
    DayPickerModel* m_dayPicker;
    std::optional<QuorvelKit::DayKey> m_day;
    ClockFieldModel* m_startField;
    ClockFieldModel* m_endField;
    std::optional<QString> m_durationText;
    bool m_durationFocused = false;
    QString m_durationError;
    QTimer* m_midnight;
    bool m_adding = false;
    std::optional<QuorvelKit::SplitSuggestion> m_suggestion;
    bool m_refreshing = false;
    KeyedTask<SplitAdvisorKeys::Request> m_loading;
    ActionRunner* m_actions = new ActionRunner(this);
};

} // namespace Quorvel
