#pragma once

#include "Entries/EntryDetails.h"
#include "Entries/EntryRequest.h"
#include "Kit/InputConnections.h"
#include "Services/AppModel/EntryEditing.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Splitting/SplitSuggestion.h"
#include "Timer/Editor/ManualTimesModel.h"
#include "Timer/EntryFieldButtons.h"
#include "Timer/EntryMode.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")
Q_MOC_INCLUDE("Timer/EntryFieldButtonsModel.h")
Q_MOC_INCLUDE("Timer/RunningDescriptionModel.h")
Q_MOC_INCLUDE("Timer/RunningDurationModel.h")
Q_MOC_INCLUDE("Timer/PomodoroStatusModel.h")
Q_MOC_INCLUDE("Timer/DescriptionFieldModel.h")

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelKit {
class Tracker;
} // namespace QuorvelKit

namespace QuorvelAPI {
struct TimeEntrySuggestion;
}

namespace Quorvel {

class ActionRunner;

class AppModel;
class Desktop;
class DescriptionFieldModel;
class EntryFieldButtonsModel;
class Notices;
class PomodoroStatusModel;
class RunningDescriptionModel;
class RunningDurationModel;
class Ticker;

// The strip at the top of the timer screen. Idle, it edits a draft of the
// next entry and starts a timer with it (timer mode) or adds it with typed
// times (manual mode, kept in the user defaults); while a timer runs it edits
// the running entry in place and shows its duration, the Pomodoro capsule,
// the advisor's chips and the stop button. It keeps only the draft and the
// focus flag; everything else is worked out again from its inputs at each
// recomputation (each marks "Timer bar drawn"): the tracker's running entry,
// the app model's preferences, clock and focus request, the desktop
// controller's break and split advisor. It starts, stops and opens the editor
// through the app model. Each input may arrive or change at any time, in any
// order; without a desktop controller there are no chips and no break. Main
// thread only.
class TimerBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputsChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(QString mode READ modeName WRITE setModeName NOTIFY modeChanged)
    Q_PROPERTY(bool running READ running NOTIFY drawn)
    Q_PROPERTY(QStringList items READ items NOTIFY drawn)
    Q_PROPERTY(QString draftDescription READ draftDescription WRITE setDraftDescription NOTIFY draftChanged)
    Q_PROPERTY(bool descriptionFocused READ descriptionFocused WRITE setDescriptionFocused NOTIFY
                   descriptionFocusedChanged)
    Q_PROPERTY(Quorvel::EntryFieldButtonsModel* fields READ fields NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::PomodoroStatusModel* pomodoro READ pomodoro CONSTANT)
    Q_PROPERTY(Quorvel::RunningDescriptionModel* runningDescription READ runningDescription NOTIFY drawn)
    Q_PROPERTY(Quorvel::RunningDurationModel* runningDuration READ runningDuration NOTIFY drawn)
    Q_PROPERTY(Quorvel::ManualTimesModel* manualTimes READ manualTimes NOTIFY drawn)
    Q_PROPERTY(QString chip READ chip NOTIFY drawn)
    Q_PROPERTY(QVariant chipSuggestion READ chipSuggestion NOTIFY drawn)
    Q_PROPERTY(QVariant driftOffer READ driftOfferValue NOTIFY drawn)
    Q_PROPERTY(bool showsEarlierStart READ showsEarlierStart NOTIFY drawn)
    Q_PROPERTY(QVariant earlierStart READ earlierStartValue NOTIFY drawn)
    Q_PROPERTY(qint64 runningStartMicros READ runningStartMicros NOTIFY drawn)
    Q_PROPERTY(QVariant userTime READ userTime NOTIFY inputsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY drawn)

public:
    static constexpr double earlierStartWindow = 600;

    explicit TimerBarModel(QObject* parent = nullptr);
    ~TimerBarModel() override;

    // ---- Inputs ----
    AppModel* app() const;
    void setApp(AppModel* app);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QuorvelKit::Tracker* tracker() const { return m_tracker.data(); }
    void setTracker(QuorvelKit::Tracker* tracker);
    // The device's clock (the earlier-start window, the Pomodoro capsule, the
    // manual form's today): the system's unless a test sets another. The
    // app model's `now` is the server-corrected clock a stop and the running
    // duration read.
    using Clock = std::function<QuorvelAPI::Instant()>;
    void setClock(Clock deviceClock);

    // ---- State ----
    EntryMode mode() const { return m_mode; }
    void setMode(EntryMode mode);
    QString modeName() const;
    void setModeName(const QString& name);
    const QuorvelKit::EntryDetails& draft() const { return m_draft; }
    void setDraft(QuorvelKit::EntryDetails draft);
    QString draftDescription() const { return m_draft.description; }
    void setDraftDescription(const QString& description);
    bool descriptionFocused() const { return m_descriptionFocused; }
    void setDescriptionFocused(bool focused);

    // ---- What shows ----
    const std::optional<QuorvelAPI::TimeEntryResponse>& runningEntry() const { return m_running; }
    bool running() const { return m_running.has_value(); }
    // The items from leading to trailing edge: "description" or
    // "runningDescription", "fields", "earlierStart", "splitChip" or
    // "driftChip", "pomodoro", then "idleDuration" and "start", or
    // "manualTimes", or "runningDuration" and "stop", then "modePicker".
    const QStringList& items() const { return m_items; }
    EntryFieldButtonsModel* fields() const { return m_fields; }
    PomodoroStatusModel* pomodoro() const { return m_pomodoro; }
    RunningDescriptionModel* runningDescription() const { return m_runningDescription; }
    RunningDurationModel* runningDuration() const { return m_runningDuration; }
    ManualTimesModel* manualTimes() const { return m_manualTimes; }
    // "split", "drift" or "".
    QString chip() const;
    const std::optional<QuorvelKit::SplitSuggestion>& suggestion() const { return m_suggestion; }
    const std::optional<DriftOffer>& driftOffer() const { return m_drift; }
    QVariant chipSuggestion() const;
    QVariant driftOfferValue() const;
    bool showsEarlierStart() const { return m_earlierStart.has_value(); }
    QVariant earlierStartValue() const;
    qint64 runningStartMicros() const { return m_running ? m_running->start.micros : 0; }
    QVariant userTime() const;
    // The window's subtitle: "", "Running" or "Running: " + the description.
    const QString& subtitle() const { return m_subtitle; }
    static QString subtitleFor(const std::optional<QuorvelAPI::TimeEntryResponse>& running);

    // ---- Actions ----
    // The start button.
    Q_INVOKABLE void start();
    // Return in the description field: starts only in timer mode.
    Q_INVOKABLE void submit();
    // A previous entry picked from the description's suggestions.
    void pick(const QuorvelAPI::TimeEntrySuggestion& suggestion);
    // Makes the description field hand its picks and Return to the bar.
    Q_INVOKABLE void attachDescriptionField(Quorvel::DescriptionFieldModel* field);
    // The stop button.
    Q_INVOKABLE void stop();
    // The split chip: opens the editor with the suggested split.
    Q_INVOKABLE void openSplitOffer();
    // The mode picker.
    Q_INVOKABLE void chooseMode(const QString& name) { setModeName(name); }

    // The start editor's save: moves the running start; failures go to the caller.
    QCoro::Task<void> changeStart(QuorvelAPI::Instant start);
    // The manual form added an entry with these details.
    void added(const QuorvelKit::EntryDetails& details);

    // Works everything out again from the inputs.
    Q_INVOKABLE void recompute();

signals:
    void inputsChanged();
    void modeChanged();
    void draftChanged();
    void descriptionFocusedChanged();
    void drawn();

private:
    // Reads the app model's focus request and consumes it.
    void takeFocusRequest();
    // The earlier-start offer for the device clock's now.
    void refreshEarlierStart();
    EntryFieldButtons::Fields draftFields();
    EntryFieldButtons::Fields runningFields(const QuorvelAPI::TimeEntryResponse& entry);
    void openEditor(EntryEditing editing);
    void openEditorOnRunning(bool startSplit);
    void saveRunningSoon(std::function<void(QuorvelKit::EntryRequest&)> edit);
    void startSoon(QuorvelKit::EntryDetails details, QuorvelKit::EntryDetails snapshot);
    // The manual form goes, to be made again over the current inputs.
    void dropManualTimes();
    Notices* notices() const;
    QuorvelAPI::Instant now() const;
    QuorvelAPI::Instant localNow() const;

    QPointer<AppModel> m_app;
    QPointer<Desktop> m_desktop;
    QPointer<QuorvelKit::Tracker> m_tracker;
    Clock m_deviceClock;
    InputConnections m_appConnections;
    InputConnections m_desktopConnections;
    InputConnections m_trackerConnections;

    EntryMode m_mode = EntryMode::timer;
    QuorvelKit::EntryDetails m_draft;
    bool m_descriptionFocused = false;

    std::optional<QuorvelAPI::TimeEntryResponse> m_running;
    QStringList m_items;
    EntryFieldButtonsModel* m_fields = nullptr;
    PomodoroStatusModel* m_pomodoro;
    RunningDescriptionModel* m_runningDescription = nullptr;
    RunningDurationModel* m_runningDuration = nullptr;
    ManualTimesModel* m_manualTimes = nullptr;
    std::optional<QuorvelKit::SplitSuggestion> m_suggestion;
    std::optional<DriftOffer> m_drift;
    std::optional<EarlierStart> m_earlierStart;
    QString m_subtitle;
    Ticker* m_minuteTicker;
    bool m_computing = false;
    bool m_again = false;
    ActionRunner* m_actions;
};

} // namespace Quorvel
