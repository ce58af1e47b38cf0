#pragma once

#include "Kit/InputConnections.h"
#include "Settings/SavingForm.h"

#include "Connection/PreferenceChanges.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")

namespace Quorvel {

class AppModel;
class Desktop;

// The Pomodoro tab: the account's Pomodoro switch, focus and break lengths
// and auto-stop, edited in a copy filled from the user's record each time
// the tab comes into view (`load`) and saved whole with the Save button.
//
// The tab owns four of the eight preferences. The other four are sent as
// the current record holds them when the save starts, so a change another
// device made meanwhile is kept; only the four owned fields decide whether
// there is something to save.
class PomodoroSettingsModel : public SavingForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY desktopChanged)
    // False until the tab comes into view signed in: the form shows only its sign-in line.
    Q_PROPERTY(bool hasValues READ hasValues NOTIFY valuesChanged)
    Q_PROPERTY(bool pomodoroEnabled READ pomodoroEnabled WRITE setPomodoroEnabled NOTIFY valuesChanged)
    Q_PROPERTY(qint64 pomodoroMinutes READ pomodoroMinutes WRITE setPomodoroMinutes NOTIFY valuesChanged)
    Q_PROPERTY(qint64 pomodoroBreakMinutes READ pomodoroBreakMinutes WRITE setPomodoroBreakMinutes NOTIFY valuesChanged)
    Q_PROPERTY(bool pomodoroAutoStop READ pomodoroAutoStop WRITE setPomodoroAutoStop NOTIFY valuesChanged)
    // The form differs from the user's record (always true while signed out).
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged)

public:
    static inline const QString savedNotice = QStringLiteral("Pomodoro saved");

    explicit PomodoroSettingsModel(QObject* parent = nullptr);
    ~PomodoroSettingsModel() override;

    AppModel* app() const { return m_app; }
    void setApp(AppModel* app);
    Desktop* desktop() const { return m_desktop; }
    void setDesktop(Desktop* desktop) { if (m_desktop != desktop) { m_desktop = desktop; emit desktopChanged(); } }

    const std::optional<QuorvelKit::PreferenceChanges>& values() const { return m_values; }
    bool hasValues() const { return m_values.has_value(); }
    bool pomodoroEnabled() const { return m_values && m_values->pomodoroEnabled; }
    qint64 pomodoroMinutes() const { return m_values ? m_values->pomodoroMinutes : 0; }
    qint64 pomodoroBreakMinutes() const { return m_values ? m_values->pomodoroBreakMinutes : 0; }
    bool pomodoroAutoStop() const { return m_values && m_values->pomodoroAutoStop; }
    void setPomodoroEnabled(bool on);
    void setPomodoroMinutes(qint64 minutes);
    void setPomodoroBreakMinutes(qint64 minutes);
    void setPomodoroAutoStop(bool on);
    bool changed() const;

    // What is sent: the current record's preferences with the four owned
    // fields of the form over them (the form's own copy while signed out).
    std::optional<QuorvelKit::PreferenceChanges> request() const;

    // Fills the form from the user's record, or empties it when signed out.
    Q_INVOKABLE void load();
    Q_INVOKABLE void save();

signals:
    void appChanged();
    void desktopChanged();
    void valuesChanged();
    void changedChanged();

private:
    template <typename F> void edit(F change);
    void recompute();

    QPointer<AppModel> m_app;
    QPointer<Desktop> m_desktop;
    InputConnections m_appConnections;
    std::optional<QuorvelKit::PreferenceChanges> m_values;
    bool m_changed = false;
};

} // namespace Quorvel
