/*
 * Copies preferences from the server's answer into the editable form, and from there into a
 * request body. The way in is plain copying; the way out checks three integers and can throw.
 */
#include "Connection/PreferenceChanges.h"

#include "Connection/IntegerRangeError.h"

namespace QuorvelKit {

PreferenceChanges PreferenceChanges::fromPreferences(const QuorvelAPI::PreferencesResponse& p)
{
    return PreferenceChanges{.weekStart = p.weekStart,
                             .dateFormat = p.dateFormat,
                             .timeFormat = p.timeFormat,
                             .durationFormat = p.durationFormat,
                             .pomodoroEnabled = p.pomodoroEnabled,
                             .pomodoroMinutes = p.pomodoroMinutes,
                             .pomodoroBreakMinutes = p.pomodoroBreakMinutes,
                             .pomodoroAutoStop = p.pomodoroAutoStop};
}

QuorvelAPI::PreferencesRequest PreferenceChanges::request() const
{
    // A pomodoroMinutes of 5000000000 throws here, before a request exists. Designated members are
    // initialized in order, so if several integers are out of range the error names the first,
    // weekStart ahead of the pomodoro fields.
    return QuorvelAPI::PreferencesRequest{
        .weekStart = IntegerRangeError::checked(weekStart, "weekStart"),
        .dateFormat = dateFormat,
        .timeFormat = timeFormat,
        .durationFormat = durationFormat,
        .pomodoroEnabled = pomodoroEnabled,
        .pomodoroMinutes = IntegerRangeError::checked(pomodoroMinutes, "pomodoroMinutes"),
        .pomodoroBreakMinutes = IntegerRangeError::checked(pomodoroBreakMinutes, "pomodoroBreakMinutes"),
        .pomodoroAutoStop = pomodoroAutoStop};
}

} // namespace QuorvelKit
