/*
 * Holds an editable copy of the user's preferences in `m_values` and keeps comparing it with the
 * record the app holds. The setters all pass through `edit`; `edit`, `load`, `setApp` and the
 * app's `meChanged` end in `recompute`, which decides whether there is something to save. `save`
 * takes its payload from `request` and hands it to the base class's `startSave`, which makes the
 * call and then reloads the user.
 */
#include "Settings/PomodoroSettingsModel.h"

#include "Connection/QuorvelClient.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/Notifier/Notifier.h"
#include "Settings/SavedPreferences.h"

namespace Quorvel {

namespace {

using QuorvelKit::PreferenceChanges;

// The form's four fields laid over the rest of `base`.
PreferenceChanges withPomodoro(PreferenceChanges base, const PreferenceChanges& form)
{
    base.pomodoroEnabled = form.pomodoroEnabled;
    base.pomodoroMinutes = form.pomodoroMinutes;
    base.pomodoroBreakMinutes = form.pomodoroBreakMinutes;
    base.pomodoroAutoStop = form.pomodoroAutoStop;
    return base;
}

} // namespace

PomodoroSettingsModel::PomodoroSettingsModel(QObject* parent)
    : SavingForm(parent)
{
}

PomodoroSettingsModel::~PomodoroSettingsModel() = default;

void PomodoroSettingsModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    // The old app's connection goes first; otherwise its `meChanged` would go on calling
    // `recompute` for a record no longer shown.
    m_appConnections.reset();
    m_app = app;
    m_appConnections.track(app, &AppModel::meChanged, this, &PomodoroSettingsModel::recompute);
    emit appChanged();
    // The form's values stay as they are until the next `load`; only the comparison is renewed
    // against the new app's record.
    recompute();
}

void PomodoroSettingsModel::load()
{
    // Replaces the whole copy, so edits not yet saved are dropped.
    m_values = savedPreferences(m_app);
    emit valuesChanged();
    recompute();
}

// Applies the change to a copy and compares the whole, so setting 25 minutes over 25 emits
// nothing. Before `load` has filled the form, an edit is ignored.
template <typename F> void PomodoroSettingsModel::edit(F change)
{
    if (!m_values) return;
    PreferenceChanges next = *m_values;
    change(next);
    if (next == *m_values) return;
    m_values = std::move(next);
    emit valuesChanged();
    recompute();
}

void PomodoroSettingsModel::setPomodoroEnabled(bool on)
{
    edit([on](PreferenceChanges& v) { v.pomodoroEnabled = on; });
}

void PomodoroSettingsModel::setPomodoroMinutes(qint64 minutes)
{
    edit([minutes](PreferenceChanges& v) { v.pomodoroMinutes = minutes; });
}

void PomodoroSettingsModel::setPomodoroBreakMinutes(qint64 minutes)
{
    edit([minutes](PreferenceChanges& v) { v.pomodoroBreakMinutes = minutes; });
}

void PomodoroSettingsModel::setPomodoroAutoStop(bool on)
{
    edit([on](PreferenceChanges& v) { v.pomodoroAutoStop = on; });
}

bool PomodoroSettingsModel::changed() const { return m_changed; }

void PomodoroSettingsModel::recompute()
{
    const std::optional<PreferenceChanges> record = savedPreferences(m_app);
    bool changed = true;
    // Both sides carry the record's own values for the fields outside the form, so those cancel
    // out. With 25 focus minutes in the record and 30 in the form, the two differ and the result
    // is true.
    if (record && m_values) changed = withPomodoro(*record, *m_values) != *record;
    else if (record) changed = false; // nothing loaded: nothing to save
    if (changed == m_changed) return;
    m_changed = changed;
    emit changedChanged();
}

std::optional<PreferenceChanges> PomodoroSettingsModel::request() const
{
    if (!m_values) return std::nullopt;
    const std::optional<PreferenceChanges> record = savedPreferences(m_app);
    return record ? withPomodoro(*record, *m_values) : *m_values;
}

void PomodoroSettingsModel::save()
{
    const std::optional<PreferenceChanges> changes = request();
    if (!changes || !m_app) return;
    Save save;
    // The closure owns its copy of the values, so edits made in the form while the call runs don't
    // reach it.
    save.call = [changes = *changes](std::shared_ptr<QuorvelKit::QuorvelClient> client) -> QCoro::Task<void> {
        co_await client->updatePreferences(changes);
    };
    // The values being saved decide this, so a save with Pomodoro off never asks for the
    // permission.
    if (changes->pomodoroEnabled) {
        // The permission for the interval's reminders; its answer does not matter.
        save.beforeNotice = [desktop = m_desktop]() -> QCoro::Task<void> {
            // This step runs after the call and the reload, by when the desktop may be gone; the
            // captured QPointer then reads null.
            if (desktop) co_await desktop->notifier().center().requestAuthorization();
        };
    }
    save.notice = savedNotice;
    startSave(m_app, std::move(save));
}

} // namespace Quorvel

#include "moc_PomodoroSettingsModel.cpp"
