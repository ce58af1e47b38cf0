/*
 * Holds the calendar's day or week mode and keeps it in step with the user defaults: read once on
 * construction, written back through setSavedMode.
 */
#include "CalendarView/CalendarView.h"

#include "AppModel/AppModel.h"
#include "CalendarView/CalendarState.h"
#include "Desktop/Desktop.h"
#include "Support/UserDefaults.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

CalendarViewModel::CalendarViewModel(AppModel* model, Desktop* desktop, QuorvelKit::Tracker* tracker,
                                     CalendarState* state, QObject* parent)
    : QObject(parent), m_model(model), m_desktop(desktop), m_tracker(tracker), m_state(state)
{
    if (model && model->defaults()) m_savedMode = storedMode(*model->defaults());
}

CalendarViewModel::~CalendarViewModel() = default;

// The QPointer members turn null when their object is destroyed, so these four getters can return
// null.
AppModel* CalendarViewModel::model() const { return m_model; }
Desktop* CalendarViewModel::desktop() const { return m_desktop; }
QuorvelKit::Tracker* CalendarViewModel::tracker() const { return m_tracker; }
CalendarState* CalendarViewModel::state() const { return m_state; }

CalendarMode CalendarViewModel::storedMode(const QuorvelKit::UserDefaults& defaults)
{
    // A missing value becomes an empty string; text that does not parse falls back to week.
    return calendarModeFromText(defaults.stringValue(modeKey).value_or(QString())).value_or(CalendarMode::week);
}

void CalendarViewModel::setSavedMode(CalendarMode mode)
{
    // Stored before the comparison, so choosing week also replaces unreadable text that had merely
    // been read as week.
    if (m_model && m_model->defaults()) m_model->defaults()->setValue(modeKey, calendarModeText(mode));
    if (mode == m_savedMode) return;
    m_savedMode = mode;
    emit modeChanged();
}

void CalendarViewModel::setModeText(const QString& text)
{
    // Text that names no mode is ignored and the current mode stays.
    if (const auto mode = calendarModeFromText(text)) setSavedMode(*mode);
}

} // namespace Quorvel
