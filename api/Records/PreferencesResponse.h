#pragma once

#include "Coding/Record.h"

namespace QuorvelAPI {

// The user's display and Pomodoro preferences. The format texts are free text.
struct PreferencesResponse {
    qint32 weekStart{}; // 0 = Sunday … 6 = Saturday; not limited here
    QString dateFormat; // a Unicode date pattern such as "dd.MM.yyyy"
    QString timeFormat; // "24h" or "12h"
    QString durationFormat; // "hms", "hm" or "decimal"
    bool pomodoroEnabled{};
    qint32 pomodoroMinutes{};
    qint32 pomodoroBreakMinutes{};
    bool pomodoroAutoStop{};

    static constexpr auto fields()
    {
        using S = PreferencesResponse;
        return std::tuple{field("weekStart", &S::weekStart),
                          field("dateFormat", &S::dateFormat),
                          field("timeFormat", &S::timeFormat),
                          field("durationFormat", &S::durationFormat),
                          field("pomodoroEnabled", &S::pomodoroEnabled),
                          field("pomodoroMinutes", &S::pomodoroMinutes),
                          field("pomodoroBreakMinutes", &S::pomodoroBreakMinutes),
                          field("pomodoroAutoStop", &S::pomodoroAutoStop)};
    }
    QUORVEL_RECORD(PreferencesResponse)
};

// The date pattern while no user record is known.
inline constexpr QStringView fallbackDateFormat = u"dd.MM.yyyy";

// Whether slashed numeric dates read month first under this pattern: exactly
// when it begins with "M".
inline bool readsMonthFirst(QStringView dateFormat)
{
    return dateFormat.startsWith(u'M');
}

} // namespace QuorvelAPI
