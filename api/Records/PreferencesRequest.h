/*
 * Carries the full set of display and pomodoro preferences, each bound to its JSON key.
 */
#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// Replaces the user's preferences. The app always fills all eight fields.
struct PreferencesRequest {
    // The numbers and flags can be absent, but the three formats are plain strings, so one left
    // unset is an empty string.
    std::optional<qint32> weekStart;
    QString dateFormat;
    QString timeFormat;
    QString durationFormat;
    std::optional<bool> pomodoroEnabled;
    std::optional<qint32> pomodoroMinutes;
    std::optional<qint32> pomodoroBreakMinutes;
    std::optional<bool> pomodoroAutoStop;

    static constexpr auto fields()
    {
        using S = PreferencesRequest;
        // Because the request replaces the preferences, a change to weekStart alone still has to
        // carry the current values of the other seven.
        return std::tuple{field("weekStart", &S::weekStart),
                          field("dateFormat", &S::dateFormat),
                          field("timeFormat", &S::timeFormat),
                          field("durationFormat", &S::durationFormat),
                          field("pomodoroEnabled", &S::pomodoroEnabled),
                          field("pomodoroMinutes", &S::pomodoroMinutes),
                          field("pomodoroBreakMinutes", &S::pomodoroBreakMinutes),
                          field("pomodoroAutoStop", &S::pomodoroAutoStop)};
    }
    QUORVEL_RECORD(PreferencesRequest)
};

} // namespace QuorvelAPI
